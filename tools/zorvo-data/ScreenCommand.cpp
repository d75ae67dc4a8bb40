// zorvo-data screen: checks a screen description and writes it into the data folder.

#include <cstdio>

#include "KeyboardFiles.h"
#include "ToolCommand.h"
#include "dbm/ScreenDescription.h"

namespace zorvo {

namespace {

// Exit codes are 2 for a wrong call, 1 for a file that cannot be read or written or has problems,
// and 0 once the output is written. Problems are counted over two passes, so one run reports both
// bad labels and missing values.
int RunScreen(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: zorvo-data screen <ZorvoScreen.ini> <output>\n");
        return 2;
    }
    std::string text;
    std::string error;
    if (!ReadWholeFile(args[0], text, error)) {
        std::fprintf(stderr, "zorvo-data screen: %s\n", error.c_str());
        return 1;
    }
    int problems = 0;
    ZVScreenValues values;
    // The callback only reports and counts. A run with issues still goes on to the table of
    // required values before it fails.
    zorvo::ReadScreenDescription(
        reinterpret_cast<const uint8_t*>(text.data()), text.size(), values,
        [&](zorvo::ScreenIniIssue issue, const std::string& label) {
            if (issue == zorvo::ScreenIniIssue::kMissingValue) {
                std::fprintf(stderr, "zorvo-data screen: %s: no value for '%s'\n", args[0].c_str(),
                             label.c_str());
            } else if (issue == zorvo::ScreenIniIssue::kUnknownLabel) {
                std::fprintf(stderr, "zorvo-data screen: %s: unknown label '%s'\n", args[0].c_str(),
                             label.c_str());
            } else {
                std::fprintf(stderr, "zorvo-data screen: %s: '%s' refused: %s\n", args[0].c_str(),
                             label.c_str(), zorvo::ScreenIniIssueText(issue));
            }
            ++problems;
        });
    // The landscape and the portrait set (LS, PT) must both be complete. A width or height counts
    // as given only above zero, so a 0 in the file is reported like an absent one.
    const struct {
        bool set;
        const char* what;
    } required[] = {
        {!values.numberKeyboardNameLS.IsEmpty(), "NumberKeyboardNameLS"},
        {!values.editKeyboardNameLS.IsEmpty(), "EditKeyboardNameLS"},
        {values.screenWidthLS > 0, "ScreenWidthLS"},
        {values.screenHeightLS > 0, "ScreenHeightLS"},
        {!values.screenDimensionLS.IsEmpty(), "ScreenDimensionLS"},
        {!values.numberKeyboardNamePT.IsEmpty(), "NumberKeyboardNamePT"},
        {!values.editKeyboardNamePT.IsEmpty(), "EditKeyboardNamePT"},
        {values.screenWidthPT > 0, "ScreenWidthPT"},
        {values.screenHeightPT > 0, "ScreenHeightPT"},
        {!values.screenDimensionPT.IsEmpty(), "ScreenDimensionPT"},
    };
    for (const auto& value : required) {
        if (!value.set) {
            std::fprintf(stderr, "zorvo-data screen: %s: no %s\n", args[0].c_str(), value.what);
            ++problems;
        }
    }
    if (problems > 0) {
        return 1;
    }
    // What goes out is the text as it was read, not a rendering of the parsed values, so the
    // description's own layout is kept. Nothing is written while a problem stands.
    if (!WriteWholeFile(args[1], text, error)) {
        std::fprintf(stderr, "zorvo-data screen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

ZORVO_TOOL_COMMAND("screen", "<ZorvoScreen.ini> <output>",
                   "checks the screen description and writes it into the data folder", RunScreen);

}  // namespace zorvo
