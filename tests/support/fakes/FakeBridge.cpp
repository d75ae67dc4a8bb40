#include "support/fakes/FakeBridge.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <utility>

#include "runtime/Bridge.h"
#include "runtime/Str.h"
#include "runtime/qt/host/EngineFileHost.h"
#include "support/FakeResets.h"
#include "support/TempDir.h"
#include "support/Utf8.h"

namespace {

// The analyzer thread reads the clock while a test advances it.
std::atomic<int> timeOfDayMs{0};

// Events and log lines arrive from the analyzer thread too.
std::mutex recordMutex;
std::vector<FakeBridge::Event> events;
std::vector<FakeBridge::LogCall> logCalls;
std::atomic<bool> echoLog{false};

std::unique_ptr<TempDir>& Folders() {
    static std::unique_ptr<TempDir> folders;
    return folders;
}

void MakeFolders() {
    std::unique_ptr<TempDir>& folders = Folders();
    folders = std::make_unique<TempDir>();
    std::filesystem::create_directory(folders->File("data"));
    std::filesystem::create_directory(folders->File("user"));
    zorvo::EngineFileHost::Instance().SetFolders(QString::fromStdString(folders->File("data")),
                                                 QString::fromStdString(folders->File("user")));
}

// Tests that never reset still get folders of their own.
[[maybe_unused]] const bool foldersMade = (MakeFolders(), true);

}  // namespace

namespace FakeBridge {

void SetTimeOfDayMs(int ms) {
    timeOfDayMs.store(ms);
}
void AdvanceTimeMs(int ms) {
    timeOfDayMs.fetch_add(ms);
}

std::string DataDir() {
    return zorvo::EngineFileHost::Instance().DataFolder().toStdString();
}
std::string UserDir() {
    return zorvo::EngineFileHost::Instance().UserFolder().toStdString();
}
std::string UserDataDir() {
    return zorvo::EngineFileHost::Instance().UserDataFolder().toStdString();
}

std::vector<Event> Events() {
    std::lock_guard<std::mutex> lock(recordMutex);
    return events;
}

void ClearEvents() {
    std::lock_guard<std::mutex> lock(recordMutex);
    events.clear();
}

std::vector<LogCall> LogCalls() {
    std::lock_guard<std::mutex> lock(recordMutex);
    return logCalls;
}

std::string LogText() {
    std::string text;
    for (const LogCall& call : LogCalls()) {
        text += call.text;
    }
    return text;
}

bool LogContains(const std::string& text) {
    for (const LogCall& call : LogCalls()) {
        if (call.text.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void ClearLog() {
    std::lock_guard<std::mutex> lock(recordMutex);
    logCalls.clear();
}

void SetEchoLog(bool echo) {
    echoLog.store(echo);
}

void Reset() {
    zorvo::test::ResetFakes();
}

}  // namespace FakeBridge

namespace {

void ResetBridge() {
    timeOfDayMs.store(0);
    echoLog.store(false);
    {
        std::lock_guard<std::mutex> lock(recordMutex);
        events.clear();
        logCalls.clear();
    }
    MakeFolders();
}

[[maybe_unused]] const bool resetRegistered =
    (zorvo::test::AddFakeReset(zorvo::test::ResetOrder::kBridge, ResetBridge), true);

}  // namespace

int GetEngineTimeOfDayMs() {
    return timeOfDayMs.load();
}

void DeliverSMUIEvent(int eventId, int value, void* pointer) {
    std::lock_guard<std::mutex> lock(recordMutex);
    events.push_back({eventId, value, pointer});
}

int WriteEngineLog(int level, const wchar_t* tag, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    Str text;
    text.FormatV(format, args);
    va_end(args);
    FakeBridge::LogCall call{level, Utf8Of(Str(tag != nullptr ? tag : L"")), Utf8Of(text)};
    if (echoLog.load()) {
        std::fputs(call.text.c_str(), stderr);
    }
    std::lock_guard<std::mutex> lock(recordMutex);
    logCalls.push_back(std::move(call));
    return level;
}
