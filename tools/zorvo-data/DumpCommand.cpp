// zorvo-data dump: prints a data file back in the terms of the description it was made from.

#include <cstdio>

#include "KeyboardDescription.h"
#include "KeyboardFiles.h"
#include "KeyboardImage.h"
#include "ToolCommand.h"

namespace zorvo {

namespace {

// The size check comes first because the subtraction is unsigned and would wrap for a text shorter
// than the ending. For "a.qkb.le" the comparison starts at 8 - 7 = 1.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Reading and decoding share one error text, and the || stops at the first that fails. Nothing
// reaches stdout before both have succeeded, so redirected output never holds half a description.
int DumpKeyboard(const std::string& path) {
    std::string bytes;
    std::string error;
    KeyboardDescription description;
    if (!ReadWholeFile(path, bytes, error) ||
        !DescribeKeyboardImage(std::vector<uint8_t>(bytes.begin(), bytes.end()), path, description,
                               error)) {
        std::fprintf(stderr, "zorvo-data dump: %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    const std::string text = PrintKeyboardDescription(description);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

// Exit code 2 means wrong arguments; 1 means a file that cannot be read, decoded or matched to a
// kind by its ending.
int RunDump(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: zorvo-data dump <file>\n");
        return 2;
    }
    if (EndsWith(args[0], ".qkb.le")) {
        return DumpKeyboard(args[0]);
    }
    std::fprintf(stderr, "zorvo-data dump: %s: no dump for this kind of file\n", args[0].c_str());
    return 1;
}

}  // namespace

ZORVO_TOOL_COMMAND("dump", "<file>",
                   "prints a data file (keyboard .qkb.le) as the description it was made from",
                   RunDump);

}  // namespace zorvo
