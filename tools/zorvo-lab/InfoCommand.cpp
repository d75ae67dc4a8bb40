// zorvo-lab info: starts the dictionary side of the engine on a data folder and a user folder
// and prints what it loaded.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "LabServices.h"
#include "ToolCommand.h"
#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/Charset.h"
#include "runtime/LanguageList.h"
#include "runtime/LanguageTable.h"
#include "runtime/ObjectFactory.h"
#include "runtime/qt/host/EngineFileHost.h"
#include "runtime/qt/host/HostEngine.h"

namespace zorvo {

namespace {

constexpr int kLandscape = 0;
constexpr int kPortrait = ZVDbm::kPortrait;

using Clock = std::chrono::steady_clock;

// Reads the steady clock, so a change of the system time during a load cannot distort the result.
double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "zorvo-lab info: %s\n", message.c_str());
    return 1;
}

// Prints one table row. The keyboard is labelled by its name, a hyphen and the current character
// set's name. Without an image the row ends at "not loaded" and none of the counts or sizes are
// read.
void PrintKeyboard(const char* role, const Str& name, const ZVDbm::Keyboard& keyboard) {
    const std::string file = Utf8(name) + "-" + GetCharsetName(CurrentCharset);
    if (!keyboard.HasImage()) {
        std::printf("  %-7s %-20s not loaded\n", role, file.c_str());
        return;
    }
    std::printf("  %-7s %-20s %2d keys (%2d letters), %d rows, image %4d x %-4d design %d x %d\n",
                role, file.c_str(), keyboard.GetKeyCount(), keyboard.GetLetterKeyCount(),
                keyboard.GetRowCount(), keyboard.GetBoundsWidth(), keyboard.GetBoundsHeight(),
                keyboard.GetDesignWidth(), keyboard.GetDesignHeight());
}

// Whether the database opened, its words, and what the open converted or kept aside.
void PrintUserDatabase(const ZVUserDb& database) {
    const UdbImage* image = database.GetImage();
    if (image == nullptr) {
        std::printf("user database: none\n");
        return;
    }
    unsigned words = 0;
    // Entry 0 is not counted and idxLimit is exclusive. With idxLimit 5 the loop looks at entries
    // 1 to 4, and if one of them is marked free the result is 3 words.
    for (unsigned i = 1; i < image->idxLimit; ++i) {
        words += udb::EntryAt(image, i)->charset != udb::kFreeCharset ? 1 : 0;
    }
    std::printf("user database: open, %u words", words);
    // Zero means that the open converted nothing, so the version is mentioned only when it is set.
    if (database.GetConvertedVersion() != 0) {
        std::printf(", converted from version 0x%X", unsigned(database.GetConvertedVersion()));
    }
    if (!database.GetKeptAsideName().IsEmpty()) {
        std::printf(", the old file kept as %s", Utf8(database.GetKeptAsideName()).c_str());
    }
    std::printf("\n");
}

// Prints the languages, the current language and its keyboards for both orientations, with load
// times; 1 with a message on standard error when the folders or the data are unusable.
int RunInfo(const char* dataFolder, const char* userFolder) {
    // The folders must be in place before the engine is constructed, since the construction
    // already opens files.
    const std::string problem = SetLabFolders(dataFolder, userFolder);
    if (!problem.empty()) {
        return Fail(problem);
    }

    // The engine's construction opens the user database and its language.
    Clock::time_point start = Clock::now();
    // The pointer is kept after the engine receives it because the factory's OS object is needed
    // below to switch the orientation. The cast to LabOS is unchecked and relies on the factory
    // being a LabFactory.
    LabFactory* factory = new LabFactory(kLandscape);
    zorvo::HostEngine engine(factory);
    const double openTime = MillisecondsSince(start);
    LabOS* os = static_cast<LabOS*>(factory->GetOS());
    ZVDbm* dbm = GetDbm();

    Array<Str*> installed;
    Array<uint8_t> active;
    // The two arrays run in parallel: active[i] belongs to installed[i], and count bounds both.
    const int count = ListInstalledLanguages(nullptr, &installed, &active);
    std::printf("data folder: %s\n",
                zorvo::EngineFileHost::Instance().DataFolder().toUtf8().constData());
    std::printf("user folder: %s\n",
                zorvo::EngineFileHost::Instance().UserFolder().toUtf8().constData());
    std::printf("languages:");
    for (int i = 0; i < count; ++i) {
        std::printf("%s %s%s", i > 0 ? "," : "", Utf8(*installed[i]).c_str(),
                    active[i] != 0 ? "" : " (inactive)");
    }
    std::printf("\n");
    // The names are held by pointer, so this has to stay behind the loop that prints them.
    installed.DeleteAll();

    const Str language = dbm->GetLanguageName();
    // Checked after the folders and the installed languages are printed, so a failed start still
    // shows what was found. Everything below needs an open language.
    if (language.IsEmpty()) {
        return Fail("no language could be opened (default language '" +
                    Utf8(GetDefaultLanguageName()) + "')");
    }
    uint32_t words = 0;
    int16_t continuations = 0;
    int16_t groups = 0;
    // The call fills three values, but only the word count is printed.
    dbm->GetQdbVersionInfo(&words, &continuations, &groups);
    std::printf("current language: %s (%s), database \"%s\", %u words, character set %s\n",
                Utf8(language).c_str(), Utf8(LanguageCodeFromEnglishName(language)).c_str(),
                dbm->GetQdbName(), words, GetCharsetName(CurrentCharset));
    PrintUserDatabase(dbm->GetUserDb());

    double keyboardTimes[2] = {};
    // The orientation has to be set on the OS object before LoadKeyboards, which loads for the
    // orientation in force. Landscape comes first, and its failure ends the command before
    // portrait is tried.
    for (int orientation : {kLandscape, kPortrait}) {
        os->SetLabOrientation(orientation);
        start = Clock::now();
        const bool loaded = dbm->LoadKeyboards();
        // The comparison gives index 0 for landscape and 1 for portrait, whatever number kPortrait
        // has. Only LoadKeyboards lies between the two clock readings, not the switch of
        // orientation.
        keyboardTimes[orientation == kPortrait] = MillisecondsSince(start);
        std::printf("%s keyboards%s:\n", orientation == kPortrait ? "portrait" : "landscape",
                    loaded ? "" : " (not all loaded)");
        const bool portrait = orientation == kPortrait;
        const ZVScreenValues& screen = dbm->GetScreenValues();
        // The main keyboard's names come from the dbm itself, those of the number and edit
        // keyboards from the screen values. The keyboard objects are the same in both passes and
        // hold what the last load put there.
        PrintKeyboard("main",
                      portrait ? dbm->GetMainKeyboardNamePT() : dbm->GetMainKeyboardNameLS(),
                      dbm->GetKeyboard(ZVDbm::kMainKeyboard));
        PrintKeyboard("number",
                      portrait ? screen.numberKeyboardNamePT : screen.numberKeyboardNameLS,
                      dbm->GetKeyboard(ZVDbm::kNumberKeyboard));
        PrintKeyboard("edit", portrait ? screen.editKeyboardNamePT : screen.editKeyboardNameLS,
                      dbm->GetKeyboard(ZVDbm::kEditKeyboard));
        // Tested after the three rows are printed, so the output shows which keyboard is missing
        // before the command fails.
        if (!loaded) {
            return Fail("the keyboards of " + Utf8(language) + " did not load");
        }
    }
    // Only the first list is looked at; a null pointer there is reported as no hints.
    std::printf("English pair hints: %s\n",
                dbm->GetPairHintsA().lists[0] != nullptr ? "yes" : "no");
    // The first time covers creating the factory and constructing the engine together.
    std::printf(
        "load times: user database and language %.1f ms, landscape keyboards %.1f ms, "
        "portrait keyboards %.1f ms\n",
        openTime, keyboardTimes[0], keyboardTimes[1]);
    dbm->CommitDatabases();
    return 0;
}

// Returns 2 for an unknown argument, which includes an option name without a value after it. A
// folder that was not given stays null and is reported by SetLabFolders, with result 1. When an
// option is repeated, the last value wins.
int RunInfoCommand(const std::vector<std::string>& args) {
    const char* data = nullptr;
    const char* user = nullptr;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--data" && i + 1 < args.size()) {
            // The pointer refers to the string inside args, which outlives the RunInfo call below.
            data = args[++i].c_str();
        } else if (args[i] == "--user" && i + 1 < args.size()) {
            user = args[++i].c_str();
        } else {
            std::fprintf(stderr, "zorvo-lab info: unknown argument '%s'\n", args[i].c_str());
            return 2;
        }
    }
    return RunInfo(data, user);
}

}  // namespace

ZORVO_TOOL_COMMAND("info", "--data DIR --user DIR",
                   "start the dictionaries on a data folder and a user folder and print the "
                   "languages, the current language and its keyboards",
                   RunInfoCommand);

}  // namespace zorvo
