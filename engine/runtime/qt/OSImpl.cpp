/*
 * Answers the engine's requests to its host. Fonts, dialogs, messages, tips and statistics go
 * straight to bridge functions, while the clock, sleeping, key mapping and thread index are worked
 * out here. The keyboard area's size is cached in each object, whereas the active flag is shared
 * by the whole process.
 */
#include "runtime/qt/OSImpl.h"

#include <sys/time.h>
#include <unistd.h>

#include <QThread>
#include <atomic>
#include <ctime>

#include "runtime/Bridge.h"
#include "runtime/EngineHost.h"
#include "runtime/ObjectFactory.h"
#include "runtime/PropertiesController.h"
#include "statemachine/HelpPages.h"
#include "trace/Thread.h"

namespace {

// Atomic, so one thread can set it while another reads it without a lock.
std::atomic<uint8_t> activeFlag{0};

constexpr int kMicrosecondsPerMs = 1000;
constexpr int kTmYearBase = 1900;
constexpr int kDeleteCharacter = 127;
constexpr int kDeleteKeyCode = 46;

// Both results come from one clock reading, so the microseconds belong to the same second as the
// broken-down time. localtime_r fills the caller's struct instead of a static one shared between
// threads.
bool LocalTimeNow(struct tm& local, long& microseconds) {
    timeval now{};
    if (gettimeofday(&now, nullptr) != 0) {
        return false;
    }
    const time_t seconds = now.tv_sec;
    microseconds = now.tv_usec;
    return localtime_r(&seconds, &local) != nullptr;
}

}  // namespace

OSImpl::OSImpl() {
    SetCommitReason(kCommitReasonNormal);
    SetLargeScreen(false);
    ReadKeyboardArea();
}

void OSImpl::ReadKeyboardArea() {
    // Starting from 0 means that a size left unset stays 0, which makes the getters ask again.
    int width = 0;
    int height = 0;
    GetKeyboardAreaSize(width, height);
    keyboardWidth = width;
    keyboardHeight = height;
}

// A height other than 0 is returned from the cache. A reread fetches both dimensions, so it can
// also refresh the width.
int OSImpl::GetScreenHeight() {
    if (keyboardHeight == 0) {
        ReadKeyboardArea();
    }
    return keyboardHeight;
}

int OSImpl::GetScreenWidth() {
    if (keyboardWidth == 0) {
        ReadKeyboardArea();
    }
    return keyboardWidth;
}

void OSImpl::SetActiveFlag() {
    activeFlag.store(1);
}

void OSImpl::ClearActiveFlag() {
    activeFlag.store(0);
}

bool OSImpl::IsActiveFlagSet() {
    return activeFlag.load() != 0;
}

void OSImpl::GetDateTimeText(Str& out) {
    out.Empty();
    struct tm local {};
    long microseconds = 0;
    if (!LocalTimeNow(local, microseconds)) {
        return;
    }
    // tm_mon counts from 0 and tm_year from 1900, hence the additions. Numbers are not padded:
    // three seconds past 9:07 reads "9:7:3". When the clock fails, the text stays empty.
    out.Format(L"%d/%d/%d %d:%d:%d", local.tm_mon + 1, local.tm_mday, local.tm_year + kTmYearBase,
               local.tm_hour, local.tm_min, local.tm_sec);
}

// On failure the record keeps what the caller had in it, unlike GetLocalTime, which clears its
// record. Milliseconds are set to 0 here even though the clock supplies them.
void OSImpl::GetLocalDateTime(ZVDateRecord& date) {
    struct tm local {};
    long microseconds = 0;
    if (!LocalTimeNow(local, microseconds)) {
        return;
    }
    date.year = static_cast<uint16_t>(local.tm_year + kTmYearBase);
    date.month = static_cast<uint16_t>(local.tm_mon + 1);
    date.day = static_cast<uint16_t>(local.tm_mday);
    date.hour = static_cast<uint16_t>(local.tm_hour);
    date.minute = static_cast<uint16_t>(local.tm_min);
    date.second = static_cast<uint16_t>(local.tm_sec);
    date.milliseconds = 0;
}

void OSImpl::GetLocalTime(ZVTimeRecord& time) {
    struct tm local {};
    long microseconds = 0;
    if (!LocalTimeNow(local, microseconds)) {
        time = {};
        return;
    }
    time.year = static_cast<uint16_t>(local.tm_year + kTmYearBase);
    time.month = static_cast<uint16_t>(local.tm_mon + 1);
    time.day = static_cast<uint16_t>(local.tm_mday);
    time.hour = static_cast<uint16_t>(local.tm_hour);
    time.minute = static_cast<uint16_t>(local.tm_min);
    time.second = static_cast<uint16_t>(local.tm_sec);
    // Whole milliseconds, rounded down: 987654 microseconds give 987, so the value stays within 0
    // to 999.
    time.milliseconds = static_cast<uint16_t>(microseconds / kMicrosecondsPerMs);
}

bool OSImpl::LoadFont(const Str& family) {
    return LoadEngineFont(family);
}

bool OSImpl::UnloadFont(const Str& family) {
    return UnloadEngineFont(family);
}

void OSImpl::ReportStatistics(const Str& report, const Str& detail) {
    ReportEngineStatistics(report, detail);
}

// The bridge takes the title before the text. The result is a constant and says nothing about what
// the user chose.
int OSImpl::ShowDialog(const Str& text, const Str& title, int cookie) {
    ShowEngineDialog(title, text, cookie);
    return 2;
}

void OSImpl::ShowProperties() {
    ZVCPropertiesController* properties = GetPropertiesController();
    if (properties != nullptr) {
        properties->ShowPropertiesDialog(ZVCPropertiesController::OpenDialog{});
    }
}

// Backspace, tab, return, escape and space map to themselves. Delete, 127, becomes 46, which is a
// key code here and not the character "."; anything else, such as 65, gives 0.
int OSImpl::MapControlChar(int character) {
    switch (character) {
        case 8:
        case 9:
        case 13:
        case 27:
        case 32:
            return character;
        case kDeleteCharacter:
            return kDeleteKeyCode;
        default:
            return 0;
    }
}

// Tests by opening for reading, so a file that cannot be opened counts as missing. The handle is
// closed at once, as only its existence matters.
bool OSImpl::FileExists(const Str& name) {
    EngineFile* file = OpenEngineFile(name, kEngineFileRead, false, false);
    if (file == nullptr) {
        return false;
    }
    CloseEngineFile(file);
    return true;
}

// The leading "::" picks the global function; without it the method would call itself without end.
void OSImpl::ResetHelpPages() {
    ::ResetHelpPages();
}

void OSImpl::Sleep(int ms) {
    // Keeps a negative time from turning into a huge unsigned one in the cast. 25 ms become 25000
    // microseconds.
    if (ms > 0) {
        usleep(static_cast<useconds_t>(ms) * kMicrosecondsPerMs);
    }
}

// Each thread gets a ring of its own in the trace log, so that the analyzer's entries do not
// push the UI thread's out.
int OSImpl::GetThreadIndex() {
    ZVEngineHost* host = GetEngineHost();
    if (host != nullptr && host->IsUiThread()) {
        return kUiThreadIndex;
    }
    // The analyzer is recognised by the class of its thread object. This comes after the UI test,
    // and without a host it is the only test made.
    if (dynamic_cast<ZVThread*>(QThread::currentThread()) != nullptr) {
        return kAnalyzerThreadIndex;
    }
    return kNoThreadIndex;
}

void OSImpl::ShowMessage(const Str& text) {
    ShowEngineMessage(text);
}

void OSImplQt::HandleUiRequest(const Str& text, int kind) {
    ShowEngineTip(text, kind);
}
