// zorvo-lab drive: the engine end to end without a UI, through the flat engine interface as the
// engine facade calls it: a script of traces, taps, keys and picks on the engine's own keyboard
// into a text field, on a clock that only the driver moves, so that a run is the same every time.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "DriveHost.h"
#include "DriveScript.h"
#include "LabServices.h"
#include "ToolCommand.h"
#include "runtime/qt/host/EngineFileHost.h"

namespace zorvo {

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "zorvo-lab drive: %s\n", message.c_str());
    return 1;
}

int RunDrive(const char* dataFolder, const char* userFolder, const char* scriptFile,
             const ConfigBools& bools) {
    const std::string problem = SetLabFolders(dataFolder, userFolder);
    if (!problem.empty()) {
        return Fail(problem);
    }
    std::vector<std::string> lines;
    if (scriptFile != nullptr) {
        std::ifstream in(scriptFile);
        if (!in) {
            return Fail("cannot read the script '" + std::string(scriptFile) + "'");
        }
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            lines.push_back(line);
        }
    } else {
        lines = DriveSession::Demo();
    }

    DriveHost host([bools] { return new ConfigBoolsFactory<DriveFactory>(bools); });
    int result = 0;
    {
        DriveSession session(host, stdout);
        std::string why;
        if (!session.Begin(why)) {
            result = Fail(why);
        }
        for (size_t i = 0; result == 0 && i < lines.size(); ++i) {
            if (!session.Run(lines[i], why)) {
                result = Fail("line " + std::to_string(i + 1) + ": " + why);
            }
        }
        if (result == 0) {
            session.End();
        }
    }
    // The engine logs a failed save and tries again later; the run ends with it unsaved.
    const QString failed = FirstFailedWrite();
    if (result == 0 && !failed.isEmpty()) {
        result = Fail("a save failed: '" + failed.toStdString() + "' could not be written");
    }
    return result;
}

int RunDriveCommand(const std::vector<std::string>& args) {
    const char* data = nullptr;
    const char* user = nullptr;
    const char* script = nullptr;
    ConfigBools bools;
    for (size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--config-bool" && hasValue) {
            if (!ParseConfigBool(args[++i], bools)) {
                std::fprintf(stderr, "zorvo-lab drive: --config-bool takes INDEX=0 or INDEX=1\n");
                return 2;
            }
        } else if (args[i] == "--data" && hasValue) {
            data = args[++i].c_str();
        } else if (args[i] == "--user" && hasValue) {
            user = args[++i].c_str();
        } else if (!args[i].empty() && args[i][0] != '-' && script == nullptr) {
            script = args[i].c_str();
        } else {
            std::fprintf(stderr, "zorvo-lab drive: unknown argument '%s'\n", args[i].c_str());
            return 2;
        }
    }
    return RunDrive(data, user, script, bools);
}

}  // namespace

ZORVO_TOOL_COMMAND("drive", "--data DIR --user DIR [--config-bool INDEX=0|1]... [SCRIPT]",
                   "the engine end to end through its flat interface: a script (or the built-in "
                   "demo) of traces, taps, keys and picks on its own keyboard into a text field, "
                   "with user words, the languages, a locale and the help pages; --config-bool "
                   "changes a config.dat boolean for the run (41=1: the host's own word list)",
                   RunDriveCommand);

}  // namespace zorvo
