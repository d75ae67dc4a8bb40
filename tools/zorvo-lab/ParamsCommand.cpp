// zorvo-lab params: the word search's first parameter refresh on a data folder and a user folder
// (the calibration included), then the search parameters of speed/accuracy values.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "LabServices.h"
#include "ToolCommand.h"
#include "dbm/Dbm.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"
#include "runtime/SettingsStore.h"
#include "runtime/qt/host/HostEngine.h"
#include "search/SearchDB.h"

namespace zorvo {

namespace {

// Parses the command's arguments, opens the engine on the two folders and prints a word search's
// parameters. The folders must be set before the host engine is built, and the language and its
// keyboards must be in place before the search object refreshes. That first refresh settles the
// device speed, which the header lines print. Each requested value is then applied to the same
// search object and its resulting limits printed.
constexpr int kLandscape = 0;
constexpr int kConfigDeviceSpeed = 51;

int Fail(const std::string& message) {
    std::fprintf(stderr, "zorvo-lab params: %s\n", message.c_str());
    return 1;
}

// Where the calibration's device speed came from, judged before it ran.
const char* SpeedSource() {
    // A nonzero config integer wins over the stored setting; zero in either counts as absent, and
    // only then is the speed reported as measured.
    const ZVCSettingsManager* config = GetSettingsManager();
    if (config != nullptr && config->HasEntries() && config->GetInt(kConfigDeviceSpeed, 0) != 0) {
        return "config.dat integer 51";
    }
    const SettingsStore* store = GetSettingsStore();
    return store != nullptr && store->Get(kSettingCPUSpeedTestTime) != 0
               ? "setting CPUSpeedTestTime"
               : "measured";
}

// The value only labels the line; the limits come from the search's present state, so call this
// after the refresh or SetSpeedAccuracy.
void PrintParameters(const ZVCSearchDB& search, int32_t value) {
    const search::SearchParameters& p = search.GetParameters();
    std::printf(
        "speed/accuracy %d: passes %d, levels %d %d %d, suffix limits %u %u %u, word limits "
        "%u %u %u, watchdog %d\n",
        value, p.passLimit, p.passLevel[0], p.passLevel[1], p.passLevel[2], p.suffixEffortLimit[0],
        p.suffixEffortLimit[1], p.suffixEffortLimit[2], p.wordEffortLimit[0], p.wordEffortLimit[1],
        p.wordEffortLimit[2], ZVCSearchDB::searchWatchdogTicks.load());
}

int RunParams(const char* dataFolder, const char* userFolder, const std::vector<int32_t>& values) {
    const std::string problem = SetLabFolders(dataFolder, userFolder);
    if (!problem.empty()) {
        return Fail(problem);
    }
    HostEngine engine(new LabFactory(kLandscape));
    ZVDbm* dbm = GetDbm();  // the engine opened the user database
    if (dbm->GetLanguageName().IsEmpty()) {
        return Fail("no language could be opened");
    }
    if (!dbm->LoadKeyboards()) {
        return Fail("the keyboards of " + Utf8(dbm->GetLanguageName()) + " did not load");
    }

    ZVBackEndLinks links;
    ZVCSearchDB search(&links);
    // The two objects point at each other, so the back link can only be set once both exist.
    links.searchDB = &search;
    // Must stay ahead of the refresh, or a speed stored by the calibration could be taken for one
    // that was there before.
    const char* source = SpeedSource();
    search.RefreshParameters();
    std::printf("language: %s, %s database\n", Utf8(search.languageName).c_str(),
                search.secondSection ? "two-section" : "one-section");
    std::printf("device speed: %u ms (%s)\n", search.deviceSpeed, source);
    std::printf("default speed/accuracy %d, time factor %.7g\n",
                ZVCSearchDB::speedAccuracyDefault.load(), double(ZVCSearchDB::timeFactor.load()));
    const int32_t current = ZVCSearchDB::speedAccuracyValue.load();
    std::printf("current speed/accuracy %d\n", current);
    // With no values given, the state left by the refresh is printed as it stands.
    if (values.empty()) {
        PrintParameters(search, current);
    }
    for (int32_t value : values) {
        search.SetSpeedAccuracy(value);
        PrintParameters(search, value);
    }
    // Reached only on success; the early returns above leave without this commit.
    dbm->CommitDatabases();
    return 0;
}

int RunParamsCommand(const std::vector<std::string>& args) {
    const char* data = nullptr;
    const char* user = nullptr;
    std::vector<int32_t> values;
    for (size_t i = 0; i < args.size(); ++i) {
        // An option that comes last, without its value, fails this test and ends up as an unknown
        // argument.
        if (args[i] == "--data" && i + 1 < args.size()) {
            // The pointer stays valid because args outlives the RunParams call.
            data = args[++i].c_str();
        } else if (args[i] == "--user" && i + 1 < args.size()) {
            user = args[++i].c_str();
        } else if (args[i] == "--value" && i + 1 < args.size()) {
            char* end = nullptr;
            const long value = std::strtol(args[++i].c_str(), &end, 10);
            // Rejects text without digits, trailing characters and values outside 0 to 1000: "12x"
            // stops at the x, and an overflowing number is clamped by strtol far outside the
            // range.
            if (end == args[i].c_str() || *end != '\0' || value < 0 || value > 1000) {
                std::fprintf(stderr, "zorvo-lab params: --value takes 0 to 1000, not '%s'\n",
                             args[i].c_str());
                // Status 2 marks a usage error, while Fail returns 1 for a run that could not be
                // done.
                return 2;
            }
            values.push_back(int32_t(value));
        } else {
            std::fprintf(stderr, "zorvo-lab params: unknown argument '%s'\n", args[i].c_str());
            return 2;
        }
    }
    return RunParams(data, user, values);
}

}  // namespace

ZORVO_TOOL_COMMAND("params", "--data DIR --user DIR [--value V]...",
                   "run the word search's first parameter refresh (the calibration included) and "
                   "print the search parameters of the current or the given speed/accuracy values",
                   RunParamsCommand);

}  // namespace zorvo
