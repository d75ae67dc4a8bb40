#include "support/FakeBridge.h"

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>

#include "runtime/Bridge.h"
#include "runtime/qt/host/EngineFileHost.h"
#include "support/TempDir.h"

namespace {

// The analyzer thread reads the clock while a test advances it.
std::atomic<int> timeOfDayMs{0};

// The analyzer thread may log too.
std::mutex logMutex;
std::vector<std::string>& Log() {
    static std::vector<std::string> lines;
    return lines;
}

std::unique_ptr<TempDir>& Folders() {
    static std::unique_ptr<TempDir> folders;
    return folders;
}

std::string HostFolder(const QString& folder) { return folder.toStdString(); }

void MakeFolders() {
    std::unique_ptr<TempDir>& folders = Folders();
    folders = std::make_unique<TempDir>();
    std::filesystem::create_directory(folders->File("data"));
    std::filesystem::create_directory(folders->File("user"));
    EngineFileHost::Instance().SetFolders(QString::fromStdString(folders->File("data")),
                                          QString::fromStdString(folders->File("user")));
}

// Tests that never reset still get folders of their own.
const bool foldersMade = (MakeFolders(), true);

}  // namespace

namespace FakeBridge {

void SetTimeOfDayMs(int ms) { timeOfDayMs.store(ms); }
void AdvanceTimeMs(int ms) { timeOfDayMs.fetch_add(ms); }

std::string DataDir() { return HostFolder(EngineFileHost::Instance().DataFolder()); }
std::string UserDir() { return HostFolder(EngineFileHost::Instance().UserFolder()); }
std::string UserDataDir() { return HostFolder(EngineFileHost::Instance().UserDataFolder()); }

std::vector<std::string> LogLines() {
    std::lock_guard<std::mutex> lock(logMutex);
    return Log();
}

bool LogContains(const std::string& text) {
    for (const std::string& line : LogLines()) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void Reset() {
    (void)foldersMade;
    timeOfDayMs.store(0);
    {
        std::lock_guard<std::mutex> lock(logMutex);
        Log().clear();
    }
    MakeFolders();
}

}  // namespace FakeBridge

int GetEngineTimeOfDayMs() { return timeOfDayMs.load(); }

int EngineDebugPrint(int level, const wchar_t* source, const wchar_t* format, ...) {
    Str message;
    va_list args;
    va_start(args, format);
    message.FormatV(format, args);
    va_end(args);
    Str line(source);
    line += L": ";
    line += message;
    char* utf8 = line.ToUtf8(nullptr, -1);
    {
        std::lock_guard<std::mutex> lock(logMutex);
        Log().emplace_back(utf8);
    }
    std::free(utf8);
    return level;
}
