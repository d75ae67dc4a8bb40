// zorvo-lab help-text: a section of the data folder's English help page, as the running engine's
// help-text store reads it.

#include <cstdio>
#include <string>
#include <vector>

#include "LabServices.h"
#include "ToolCommand.h"
#include "runtime/ObjectFactory.h"
#include "runtime/qt/host/HostEngine.h"
#include "statemachine/HelpTextStore.h"

namespace zorvo {

namespace {

constexpr wchar_t kHelpLanguage[] = L"EnglishUS";
constexpr int kLandscape = 0;

// The byte length is passed along with the pointer, so the conversion covers the argument's whole
// UTF-8 text.
Str Wide(const std::string& utf8) {
    Str text;
    text.SetUtf8(utf8.c_str(), int(utf8.size()));
    return text;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "zorvo-lab help-text: %s\n", message.c_str());
    return 1;
}

// Returns 2 for a wrong argument count, 1 with a message for a failure after that, and 0 once the
// section is printed. An option name that comes last has no value and lands among the positional
// arguments.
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
    if (rest.empty() || rest.size() > 2) {
        std::fprintf(stderr, "zorvo-lab help-text: --data DIR --user DIR CODE [INSERTION]\n");
        return 2;
    }
    const std::string problem = SetLabFolders(data.c_str(), user.c_str());
    if (!problem.empty()) {
        return Fail(problem);
    }
    const Str code = Wide(rest[0]);
    // The length is that of the converted text, not of the UTF-8 bytes, so a code of two accented
    // letters, four bytes on the command line, still passes.
    if (code.GetLength() != 1 && code.GetLength() != 2) {
        return Fail("no section '" + rest[0] + "': a code has one or two characters");
    }
    // Built only after the folders are set and the code is accepted; the store below is fetched
    // while this engine is alive.
    HostEngine engine(new LabFactory(kLandscape));
    HelpTextStore* store = GetHelpTextStore();
    if (store == nullptr) {
        return Fail("the engine has no help-text store");
    }
    store->SetLanguage(Str(kHelpLanguage));
    const Str insertion = rest.size() == 2 ? Wide(rest[1]) : Str();
    // A null pointer tells the store that no insertion was given, which is different from an empty
    // one passed on the command line.
    const Str text = store->GetText(code, rest.size() == 2 ? &insertion : nullptr);
    // Tested before the text, because a page that did not open leaves the text empty too, and the
    // message would then wrongly blame the code.
    if (store->GetLanguage().IsEmpty()) {
        return Fail("cannot open the help page \"EnglishUS.htm\" of the data folder '" + data + "'");
    }
    if (text.IsEmpty()) {
        return Fail("no section '" + rest[0] + "' in the help page \"EnglishUS.htm\"");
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
