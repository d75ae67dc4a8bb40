#pragma once

#include <string>
#include <vector>

// Control of the link-time fake of the engine's bridge. Every value has a reset, and
// FakeBridgeScope restores the defaults around a test.
//
// The engine-file functions are those of the tools' host (runtime/qt/host) over two fresh temp
// folders: a data folder and a user folder (with the user's copy of the data folder inside).
namespace FakeBridge {

// The engine clock answers this value until it is changed again (default 0).
void SetTimeOfDayMs(int ms);
void AdvanceTimeMs(int ms);

// The folders the engine sees, absolute and ending in "/".
std::string DataDir();
std::string UserDir();
// The user's copy of the data folder, where writable copies of data files go.
std::string UserDataDir();

// The engine's debug output since the last reset, one "source: message" line per call.
std::vector<std::string> LogLines();
// Whether some line contains the text.
bool LogContains(const std::string& text);

// Restores every fake value to its default: the clock at 0, an empty log and new empty folders.
void Reset();

}  // namespace FakeBridge

class FakeBridgeScope {
public:
    FakeBridgeScope() { FakeBridge::Reset(); }
    ~FakeBridgeScope() { FakeBridge::Reset(); }
    FakeBridgeScope(const FakeBridgeScope&) = delete;
    FakeBridgeScope& operator=(const FakeBridgeScope&) = delete;
};
