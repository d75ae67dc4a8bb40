// zorvo-data keyboard: generates a keyboard layout database from a keyboard description.

#include <cstdio>

#include "KeyboardDescription.h"
#include "KeyboardFiles.h"
#include "KeyboardImage.h"
#include "ToolCommand.h"

namespace zorvo {

namespace {

// Checks everything that can be told from the description before building, and the && order of the
// last step means the output is written only after the image was built.
int RunKeyboard(const std::vector<std::string>& args) {
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: zorvo-data keyboard <description.kbd> <LS|PT> <output>\n");
        return 2;
    }
    std::string text;
    std::string error;
    KeyboardDescription description;
    if (!ReadWholeFile(args[0], text, error) ||
        !ParseKeyboardDescription(text, args[0], description, error)) {
        std::fprintf(stderr, "zorvo-data keyboard: %s\n", error.c_str());
        return 1;
    }
    // Points into description.images, so the description must not change while it is in use. The
    // parser refuses a second image line for an orientation, so at most one entry matches. An
    // argument other than LS or PT simply finds none.
    const KbdImageSize* image = nullptr;
    for (const KbdImageSize& candidate : description.images) {
        if (candidate.orientation == args[1]) {
            image = &candidate;
        }
    }
    if (image == nullptr) {
        std::fprintf(stderr, "zorvo-data keyboard: %s has no image line for %s\n", args[0].c_str(),
                     args[1].c_str());
        return 1;
    }
    // The engine finds the file by this name, so the output must carry it.
    const std::string expected = KeyboardFileName(description, image->orientation);
    const std::string& output = args[2];
    // Only the part after the last slash is compared: for "out/a.qkb.le" that is "a.qkb.le".
    // Without a slash the whole argument is the name.
    const size_t slash = output.find_last_of('/');
    if (output.substr(slash == std::string::npos ? 0 : slash + 1) != expected) {
        std::fprintf(stderr, "zorvo-data keyboard: %s describes %s, not %s\n", args[0].c_str(),
                     expected.c_str(), output.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes;
    if (!BuildKeyboardImage(description, *image, bytes, error) ||
        !WriteWholeFile(args[2], std::string(bytes.begin(), bytes.end()), error)) {
        std::fprintf(stderr, "zorvo-data keyboard: %s (%s): %s\n", args[0].c_str(), args[1].c_str(),
                     error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

ZORVO_TOOL_COMMAND("keyboard", "<description.kbd> <LS|PT> <output>",
                   "generates the keyboard layout database (.qkb.le) of one orientation",
                   RunKeyboard);

}  // namespace zorvo
