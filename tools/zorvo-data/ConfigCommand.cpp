// zorvo-data config: writes the read-only configuration "config.dat" from its text source, and
// prints a "config.dat" back as that text.
//
// Source format, one entry a line: the entry index, its type (bool, int or text) and its value;
// "identifier" and the file's identifier as 8-4-4-4-12 hexadecimal digits. A "#" at the start of
// a line or after white space starts a comment. A text runs to the end of its line (or its
// comment), with "\e" for the ESC character, "\n" for a line feed, "\#" for "#" and "\\" for a
// backslash. Every index of the table is written, those not listed as unset
// entries, so that every reader finds its index in the table.

#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ToolCommand.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"
#include "runtime/qt/host/EngineFileHost.h"
#include "runtime/qt/host/HostEngine.h"

namespace zorvo {

namespace {

using Entry = ZVCSettingsManager::Entry;

constexpr char kIdentifierKeyword[] = "identifier";
constexpr char kWhitespace[] = " \t\r";
constexpr wchar_t kEscape = 0x1B;
// The highest value that fits a 16-bit unit.
constexpr wchar_t kLastUnit = 0xFFFF;
// Where the dashes of an identifier stand.
constexpr size_t kIdentifierDashes[] = {8, 13, 18, 23};
// 32 hexadecimal digits and 4 dashes.
constexpr size_t kIdentifierChars = 36;

// What a source text is parsed into. The entries have their full number from the start, so a line
// can be stored straight at its index and an index that no line names keeps its default entry.
struct Source {
    std::vector<Entry> entries = std::vector<Entry>(zorvo::cfg::kEntryCount);
    uint8_t identifier[zorvo::cfg::kIdentifierBytes] = {};
};

// The conversion hands over a buffer that the caller must release with free, so the bytes are
// copied into the string first. A null result becomes an empty string.
std::string ToUtf8(const Str& text) {
    char* bytes = text.ToUtf8(nullptr, -1);
    std::string result(bytes != nullptr ? bytes : "");
    std::free(bytes);
    return result;
}

// Returns -1 for anything that isn't a hexadecimal digit. Both cases of letters are accepted.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Reads the bytes in the order in which their digits are written. On failure some of them may
// already be overwritten, so the caller must drop the result.
bool ParseIdentifier(const std::string& text, uint8_t bytes[zorvo::cfg::kIdentifierBytes]) {
    if (text.size() != kIdentifierChars) {
        return false;
    }
    std::string digits;
    for (size_t i = 0; i < text.size(); ++i) {
        bool dashHere = false;
        for (size_t dash : kIdentifierDashes) {
            dashHere = dashHere || dash == i;
        }
        // Fails both for a missing dash and for one in the wrong place. With the length check
        // above, this leaves exactly 32 characters in digits.
        if (dashHere != (text[i] == '-')) {
            return false;
        }
        if (!dashHere) {
            digits += text[i];
        }
    }
    for (int i = 0; i < zorvo::cfg::kIdentifierBytes; ++i) {
        int high = HexDigit(digits[2 * i]);
        int low = HexDigit(digits[2 * i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        // "4f" gives 4 << 4 | 15 = 79.
        bytes[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return true;
}

// The text of a source value: UTF-8 with the escapes resolved, every character a 16-bit unit.
bool ParseText(const std::string& value, Str& text, std::string& error) {
    Str raw(value.c_str());
    text = Str();
    for (int i = 0; i < raw.GetLength(); ++i) {
        wchar_t c = raw[i];
        if (c == L'\\') {
            // A backslash at the very end has no next character. The 0 used instead matches no
            // escape, so it is reported as unknown.
            wchar_t next = i + 1 < raw.GetLength() ? raw[++i] : 0;
            if (next == L'e') {
                c = kEscape;
            } else if (next == L'n') {
                c = L'\n';
            } else if (next == L'\\' || next == L'#') {
                c = next;
            } else {
                error = "unknown escape in the text";
                return false;
            }
        }
        if (c > kLastUnit) {
            error = "a character beyond U+FFFF";
            return false;
        }
        text += c;
    }
    // Counted after the escapes are resolved: "a\nb" takes four characters in the source but only
    // three here.
    if (text.GetLength() > zorvo::cfg::kTextMaxChars) {
        error = "text too long";
        return false;
    }
    return true;
}

// Accepts a decimal number from low to high that fills the whole text. The value is written even
// on failure, so it counts only when the result is true.
bool ParseNumber(const std::string& text, long low, long high, long& value) {
    // strtol reads an empty text as 0 and stops at its end, which would pass the test below.
    if (text.empty()) {
        return false;
    }
    // strtol sets errno on overflow but never clears it, so an older error would otherwise look
    // like a failure here.
    errno = 0;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && value >= low && value <= high;
}

// Fills the entry from the type word and the rest of the line. Only a text may have an empty
// value, and it then becomes a text entry of length 0, which is not the same as an unset one.
bool ParseEntry(const std::string& type, const std::string& value, Entry& entry,
                std::string& error) {
    long number = 0;
    if (type == "bool") {
        if (value != "true" && value != "false") {
            error = "a bool is true or false";
            return false;
        }
        entry.type = kConfigBoolean;
        entry.value = value == "true" ? 1 : 0;
    } else if (type == "int") {
        // The bounds are needed because long may be wider than 32 bits, in which case strtol
        // itself accepts larger numbers.
        if (!ParseNumber(value, INT32_MIN, INT32_MAX, number)) {
            error = "not a 32-bit decimal integer: '" + value + "'";
            return false;
        }
        entry.type = kConfigInteger;
        entry.value = static_cast<int32_t>(number);
    } else if (type == "text") {
        entry.type = kConfigText;
        return ParseText(value, entry.text, error);
    } else {
        error = "unknown type '" + type + "' (bool, int or text)";
        return false;
    }
    return true;
}

// The line without its comment: from a "#" at the start or after white space, not escaped.
std::string WithoutComment(const std::string& line) {
    // A backslash shields the character after it, so "a \# b" stays whole, and ParseText resolves
    // the escape later. "5 # five" is cut to "5 ", while the "#" in "a#b" has no white space
    // before it and stays.
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\') {
            ++i;
        } else if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
            return line.substr(0, i);
        }
    }
    return line;
}

// Reads the source line by line and stops at the first error, which is reported with its line
// number. Blank and comment lines are skipped but still counted, so the number matches what an
// editor shows.
bool ParseSource(std::istream& in, Source& source, std::string& error) {
    std::vector<bool> seen(zorvo::cfg::kEntryCount, false);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::string where = "line " + std::to_string(number) + ": ";
        line = WithoutComment(line);
        // Also removes the "\r" of files with Windows line ends, which would otherwise become part
        // of the value.
        size_t end = line.find_last_not_of(kWhitespace);
        line = end == std::string::npos ? std::string() : line.substr(0, end + 1);
        size_t start = line.find_first_not_of(kWhitespace);
        if (start == std::string::npos) {
            continue;
        }
        std::istringstream fields(line.substr(start));
        std::string first;
        std::string type;
        // Without a second word, type stays empty and is refused by the identifier or entry
        // parser.
        fields >> first >> type;
        if (first == kIdentifierKeyword) {
            if (!ParseIdentifier(type, source.identifier)) {
                error = where + "the identifier is 8-4-4-4-12 hexadecimal digits";
                return false;
            }
            continue;
        }
        std::string value;
        // Takes the rest of the line with its inner spaces, so "3 text two words" has the value
        // "two words". For "3 text" nothing is left and the value stays empty.
        std::getline(fields >> std::ws, value);
        long index = 0;
        // The upper bound also keeps the index inside both seen and source.entries.
        if (!ParseNumber(first, 0, zorvo::cfg::kEntryCount - 1, index)) {
            error = where + "an entry index is 0 to " + std::to_string(zorvo::cfg::kEntryCount - 1);
            return false;
        }
        if (seen[static_cast<size_t>(index)]) {
            error = where + "entry " + first + " is given twice";
            return false;
        }
        seen[static_cast<size_t>(index)] = true;
        std::string problem;
        if (!ParseEntry(type, value, source.entries[static_cast<size_t>(index)], problem)) {
            error = where + problem;
            return false;
        }
    }
    return true;
}

// The reverse of the escapes in ParseText. Each "#" is escaped, even where it couldn't start a
// comment, so WithoutComment never cuts a printed text.
std::string EscapeText(const Str& text) {
    Str escaped;
    for (int i = 0; i < text.GetLength(); ++i) {
        wchar_t c = text[i];
        if (c == kEscape) {
            escaped += L"\\e";
        } else if (c == L'\n') {
            escaped += L"\\n";
        } else if (c == L'\\') {
            escaped += L"\\\\";
        } else if (c == L'#') {
            escaped += L"\\#";
        } else {
            escaped += c;
        }
    }
    return ToUtf8(escaped);
}

int WriteConfig(const std::string& sourcePath, const std::string& outputPath) {
    std::ifstream in(sourcePath);
    if (!in) {
        std::fprintf(stderr, "zorvo-data config: cannot read %s\n", sourcePath.c_str());
        return 1;
    }
    Source source;
    std::string error;
    // The source is parsed completely before the output is opened, so a mistake in it leaves an
    // existing output file as it was.
    if (!ParseSource(in, source, error)) {
        std::fprintf(stderr, "zorvo-data config: %s: %s\n", sourcePath.c_str(), error.c_str());
        return 1;
    }
    std::vector<uint8_t> image = ZVCSettingsManager::BuildImage(source.entries, source.identifier);
    std::ofstream out(outputPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
    // Closing flushes the last bytes, so the test of the stream below also catches an error that
    // appears only then, such as a full disk. A failed open shows up there too.
    out.close();
    if (image.empty() || !out) {
        std::fprintf(stderr, "zorvo-data config: cannot write %s\n", outputPath.c_str());
        return 1;
    }
    return 0;
}

// Reads the file the way the engine does, from a data folder that holds it.
int DumpConfig(const std::string& path) {
    QFileInfo file(QString::fromStdString(path));
    if (!file.isFile()) {
        std::fprintf(stderr, "zorvo-data config: %s: no such file\n", path.c_str());
        return 1;
    }
    // The folder must be set before LoadFile, which gets only the bare file name.
    zorvo::EngineFileHost::Instance().SetFolders(file.absolutePath(), QString());
    // Stands before the manager is fetched and lasts until the function returns, so the manager is
    // used only while the engine exists.
    zorvo::HostEngine engine;
    ZVCSettingsManager* manager = GetSettingsManager();
    manager->LoadFile(Str(file.fileName().toStdWString().c_str()));
    if (!manager->IsLoadedFromFile()) {
        std::fprintf(stderr, "zorvo-data config: %s: refused\n", path.c_str());
        return 1;
    }
    Str identifier;
    manager->GetIdentifier(identifier);
    // Starts with "#" so that the dump can be read back as a source.
    std::printf("# %s: %d entries\n", file.fileName().toUtf8().constData(),
                manager->GetEntryCount());
    std::printf("%s %s\n", kIdentifierKeyword, ToUtf8(identifier).c_str());
    for (int index = 0; index < manager->GetEntryCount(); ++index) {
        const Entry& entry = *manager->GetEntry(index);
        switch (entry.type) {
            case kConfigBoolean:
                std::printf("%d bool %s\n", index, entry.value != 0 ? "true" : "false");
                break;
            case kConfigInteger:
                std::printf("%d int %d\n", index, entry.value);
                break;
            case kConfigText:
                // An empty text is printed without the space after its type, as in "3 text", which
                // ParseSource reads back as an empty value.
                std::printf("%d text%s%s\n", index, entry.text.IsEmpty() ? "" : " ",
                            EscapeText(entry.text).c_str());
                break;
            // Nothing is printed, because an index missing from the source already means an unset
            // entry.
            case kConfigUnset:
                break;
            default:
                // Printed as a comment, since the source format has no word for such a type and
                // ParseSource would refuse the line.
                std::printf("# %d: unknown type %d, value %d\n", index, entry.type, entry.value);
                break;
        }
    }
    return 0;
}

int RunConfig(const std::vector<std::string>& args) {
    // Tested first because both forms take two arguments, and "--dump" would otherwise be taken
    // for the name of a source file.
    if (args.size() == 2 && args[0] == "--dump") {
        return DumpConfig(args[1]);
    }
    if (args.size() == 2) {
        return WriteConfig(args[0], args[1]);
    }
    std::fprintf(stderr,
                 "usage: zorvo-data config <config.txt> <config.dat>\n"
                 "       zorvo-data config --dump <config.dat>\n");
    return 2;
}

}  // namespace

ZORVO_TOOL_COMMAND("config", "<config.txt> <config.dat> | --dump <config.dat>",
                   "writes config.dat from its text source, or prints one as that text", RunConfig);

}  // namespace zorvo
