// zorvo-lab keys: where the keys of the main keyboard sit, as fractions of the engine's screen,
// which is the keyboard control's size. A script of the stand-in server anchors on the keyboard's
// adapter and traces through these points, so it needs no pixel of the drawn keyboard.

#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <vector>

#include "DriveHost.h"
#include "LabServices.h"
#include "ToolCommand.h"
#include "runtime/Str.h"
#include "statemachine/EngineInterface.h"

namespace zorvo {

namespace {

constexpr int kLandscape = 0;
constexpr int kPortrait = 1;
constexpr int kNoKey = 255;
// As drive moves a trace: four samples across the width of a key.
constexpr double kStrokeStepsPerKey = 4.0;

int Fail(const std::string& message) {
    std::fprintf(stderr, "zorvo-lab keys: %s\n", message.c_str());
    return 1;
}

struct NamedKey {
    std::string name;
    wchar_t character;
};

// The letters and punctuation keys print as themselves, the rest by name.
std::vector<NamedKey> KeysToList() {
    std::vector<NamedKey> keys;
    for (const char c : std::string("abcdefghijklmnopqrstuvwxyz,.'")) {
        keys.push_back({std::string(1, c), static_cast<wchar_t>(c)});
    }
    keys.push_back({"space", L' '});
    keys.push_back({"backspace", L'\x08'});
    keys.push_back({"enter", L'\x0D'});
    keys.push_back({"shift", L'\x12'});
    return keys;
}

int RunKeys(const char* dataFolder, int orientation) {
    QTemporaryDir user;
    if (!user.isValid()) {
        return Fail("no temporary user folder");
    }
    const std::string userFolder = user.path().toStdString();
    const std::string problem = SetLabFolders(dataFolder, userFolder.c_str());
    if (!problem.empty()) {
        return Fail(problem);
    }
    DriveHost host;
    if (CreateEngineInstance(orientation, Str()) == 0) {
        return Fail("the engine could not be created");
    }
    SetOrientation(orientation, 0);
    host.PumpEvents();
    int result = 0;
    double step = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    GetScreenSize(screenWidth, screenHeight);
    if (screenWidth <= 0 || screenHeight <= 0) {
        result = Fail("the engine has no keyboard screen");
    }
    for (const NamedKey& named : result == 0 ? KeysToList() : std::vector<NamedKey>()) {
        const int key = FindKeyForCharacter(named.character);
        int16_t left = 0;
        int16_t top = 0;
        int16_t width = 0;
        int16_t height = 0;
        if (key == kNoKey || GetKeyRect(key, left, top, width, height) == 0) {
            continue;
        }
        std::printf("%s %.4f %.4f\n", named.name.c_str(), (left + width / 2.0) / screenWidth,
                    (top + height / 2.0) / screenHeight);
        if (named.character == L'a') {
            step = width / kStrokeStepsPerKey / screenWidth;
        }
    }
    if (step > 0) {
        std::printf("step %.4f\n", step);
    }
    DestroyEngineInstance();
    return result;
}

int RunKeysCommand(const std::vector<std::string>& args) {
    const char* data = nullptr;
    int orientation = kLandscape;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--data" && i + 1 < args.size()) {
            data = args[++i].c_str();
        } else if (args[i] == "--portrait") {
            orientation = kPortrait;
        } else {
            std::fprintf(stderr, "zorvo-lab keys: unknown argument '%s'\n", args[i].c_str());
            return 2;
        }
    }
    if (data == nullptr) {
        std::fprintf(stderr, "zorvo-lab keys: --data DIR is needed\n");
        return 2;
    }
    return RunKeys(data, orientation);
}

}  // namespace

ZORVO_TOOL_COMMAND("keys", "--data DIR [--portrait]",
                   "the centre of every key of the main keyboard as fractions of the engine's "
                   "screen (NAME FX FY: letters and punctuation as themselves, space, backspace, "
                   "enter, shift by name) and the trace step S, a quarter of the a key's width",
                   RunKeysCommand);

}  // namespace zorvo
