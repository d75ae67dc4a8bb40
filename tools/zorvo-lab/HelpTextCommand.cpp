// zorvo-lab help-text: a section of the data folder's English help page, as the engine's
// help-text store reads it.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "LabServices.h"
#include "ToolCommand.h"
#include "statemachine/HelpTextStore.h"

namespace zorvo {

namespace {

constexpr char kHelpPage[] = "English.htm";

Str Wide(const std::string& utf8) {
    Str text;
    text.SetUtf8(utf8.c_str(), int(utf8.size()));
    return text;
}

int RunHelpText(const std::vector<std::string>& args) {
    std::string data;
    std::string user;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--data" && i + 1 < args.size()) {
            data = args[++i];
        } else if (args[i] == "--user" && i + 1 < args.size()) {
            user = args[++i];
        } else {
            rest.push_back(args[i]);
        }
    }
    if (data.empty() || user.empty() || rest.empty() || rest.size() > 2) {
        std::fprintf(stderr, "zorvo-lab help-text: --data DIR --user DIR CODE [INSERTION]\n");
        return 2;
    }
    const std::string path = data + "/" + kHelpPage;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "zorvo-lab help-text: cannot open the help page '%s'\n", path.c_str());
        return 1;
    }
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    HelpTextStore store(
        [&file](const Str&, std::vector<uint8_t>& image) {
            image.assign(file.begin(), file.end());
            return true;
        },
        Str(L"English"));
    const Str insertion = rest.size() == 2 ? Wide(rest[1]) : Str();
    const Str text = store.GetText(Wide(rest[0]), rest.size() == 2 ? &insertion : nullptr);
    if (text.IsEmpty()) {
        std::fprintf(stderr, "zorvo-lab help-text: no section '%s' in %s\n", rest[0].c_str(),
                     path.c_str());
        return 1;
    }
    std::printf("%s\n", Utf8(text).c_str());
    return 0;
}

}  // namespace

ZORVO_TOOL_COMMAND("help-text", "--data DIR --user DIR CODE [INSERTION]",
                   "print the section of a code (one or two characters) of the data folder's "
                   "English help page, with the insertion filled in",
                   RunHelpText);

}  // namespace zorvo
