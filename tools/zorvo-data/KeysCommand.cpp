// zorvo-data keys: the key centres of a main keyboard in design units, as the engine derives
// them when it loads the keyboard, in the "letter x y" form of the language generator's --keys.

#include <cstdio>
#include <string>

#include "KeyboardCharset.h"
#include "KeyboardFiles.h"
#include "ToolCommand.h"
#include "dbm/Keyboard.h"
#include "runtime/Array.h"
#include "runtime/Charset.h"
#include "runtime/Geometry.h"

namespace zorvo {

namespace {

// Encodes one character as one, two or three UTF-8 bytes; the zero-filled buffer supplies the
// terminator for fputs. For example U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
void PrintUtf8(char32_t c) {
    char text[5] = {};
    if (c < 0x80) {
        text[0] = static_cast<char>(c);
    } else if (c < 0x800) {
        text[0] = static_cast<char>(0xC0 | (c >> 6));
        text[1] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text[0] = static_cast<char>(0xE0 | (c >> 12));
        text[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text[2] = static_cast<char>(0x80 | (c & 0x3F));
    }
    std::fputs(text, stdout);
}

int RunKeys(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: zorvo-data keys <main keyboard .qkb.le>\n");
        return 2;
    }
    const std::string& path = args[0];
    // <name>-<orientation>-<charset>.qkb.le: the character set of its texts.
    const size_t dot = path.rfind(".qkb.le");
    // Searches backwards from the suffix, so dashes earlier in the name do no harm: in
    // "EnglishUS-LS-Latin1.qkb.le" dot is 19 and dash is 12, which leaves the six characters
    // "Latin1".
    const size_t dash = path.rfind('-', dot);
    int charset = -1;
    // The npos tests come first because the substr arithmetic is meaningful only when both
    // positions were found.
    if (dot == std::string::npos || dash == std::string::npos ||
        !CharsetIdFromName(path.substr(dash + 1, dot - dash - 1), charset)) {
        std::fprintf(stderr, "zorvo-data keys: %s: no character set in the name\n", path.c_str());
        return 1;
    }
    std::string bytes;
    std::string error;
    if (!ReadWholeFile(path, bytes, error)) {
        std::fprintf(stderr, "zorvo-data keys: %s\n", error.c_str());
        return 1;
    }
    // Set before the keyboard is declared and loaded, so the file's character set is current
    // during the load and until the keyboard is destroyed.
    zorvo::CurrentCharsetScope scope(charset);
    ZVDbm::Keyboard keyboard;
    if (!keyboard.LoadImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
        std::fprintf(stderr, "zorvo-data keys: %s: %s\n", path.c_str(), keyboard.GetLoadError());
        return 1;
    }
    std::printf("# Key centres of %s in design units (%d x %d), from zorvo-data keys.\n",
                path.substr(path.find_last_of('/') + 1).c_str(), keyboard.GetDesignWidth(),
                keyboard.GetDesignHeight());
    // A quarter of the key width, rounded up before the conversion to design units: a width of 41
    // gives 44 / 4 = 11.
    std::printf("repeat %d\n", keyboard.ToDesignY((keyboard.GetKeyWidth() + 3) / 4));
    for (int key = 0; key < keyboard.GetLetterKeyCount(); ++key) {
        ZVPoint centre;
        keyboard.GetKeyCenter(key, centre, true);
        ByteString letters;
        keyboard.GetKeyChars(key, &letters, false, true, false);
        // A key with several letters prints one line for each, all with the same centre. The
        // letters are bytes of the file's character set and are converted to Unicode before
        // printing.
        for (int i = 0; i < letters.GetLength(); ++i) {
            PrintUtf8(CharsetByteToUnicode(letters.GetAt(i), charset));
            std::printf(" %d %d\n", centre.x, centre.y);
        }
    }
    return 0;
}

}  // namespace

ZORVO_TOOL_COMMAND("keys", "<main keyboard .qkb.le>",
                   "prints the letter keys' centres in design units (for language --keys)",
                   RunKeys);

}  // namespace zorvo
