// The rest of the bridge for the tools, and the engine hooks: the clocks, debug output and
// assertions on standard error, engine timers (the host's timer table) and events on the Qt event
// loop when the tool runs one, and a UI without controls: drawing does nothing. The engine-file
// functions come from EngineFileHost.cpp, the editor functions (over a text model) from
// EditorBridge.cpp.

#include "runtime/qt/host/HostBridge.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "runtime/Bridge.h"
#include "runtime/EngineHost.h"
#include "runtime/EngineServices.h"
#include "runtime/Logger.h"
#include "runtime/MouseData.h"
#include "runtime/ObjectFactory.h"
#include "runtime/qt/host/EngineEventQueue.h"
#include "runtime/qt/host/EngineTimerTable.h"
#include "statemachine/EngineEvents.h"
#include "statemachine/EngineInterface.h"
#include "statemachine/HelpTextStore.h"
#include "statemachine/StateMachine.h"

namespace {

std::atomic<int> keyboardAreaWidth{0};
std::atomic<int> keyboardAreaHeight{0};
std::atomic<bool> choiceListShown{false};

const std::chrono::steady_clock::time_point hostStart = std::chrono::steady_clock::now();

constexpr int kDayMs = 24 * 60 * 60 * 1000;
std::atomic<bool> virtualClock{false};
std::atomic<int64_t> virtualTick{0};
std::atomic<int> virtualTimeOfDayStart{0};

// The thread of the tool's event loop, when it runs one.
bool HasEventLoopThread() {
    return QCoreApplication::instance() != nullptr;
}

bool OnEventLoopThread() {
    return HasEventLoopThread() &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Runs the call on the event loop's thread later.
template <typename Call>
void PostToEventLoop(Call call) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), call, Qt::QueuedConnection);
}

void PrintText(const char* what, const Str& text) {
    char* utf8 = text.ToUtf8(nullptr, -1);
    std::fprintf(stderr, "engine %s: %s\n", what, utf8 != nullptr ? utf8 : "");
    std::free(utf8);
}

// The engine's eleven single-shot timers: the host's timer table on the tick clock, driven on
// the event loop's thread by one single-shot Qt timer that wakes at the earliest due time. It
// belongs to the application object and goes with it.
QPointer<QTimer> timerDriver;

void DriveEngineTimers();

// On the event loop's thread: requests of other threads taken over, then the driver set for
// the earliest due timer, or stopped.
void ArmTimerDriver() {
    zorvo::EngineTimerTable& table = zorvo::EngineTimerTable::Instance();
    table.TakeWaiting(GetEngineTickMs());
    int64_t due = 0;
    if (!table.NextDue(&due)) {
        if (!timerDriver.isNull()) {
            timerDriver->stop();
        }
        return;
    }
    if (timerDriver.isNull()) {
        auto* timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        // The replay waits a few milliseconds at a time.
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, [] { DriveEngineTimers(); });
        timerDriver = timer;
    }
    const int64_t wait = due - GetEngineTickMs();
    timerDriver->start(static_cast<int>(std::min<int64_t>(std::max<int64_t>(wait, 0), INT_MAX)));
}

void DriveEngineTimers() {
    const int64_t now = GetEngineTickMs();
    zorvo::EngineTimerTable::Instance().FireDue(now, now, [](int id, int64_t /*due*/) {
        if (ZVOS* os = GetOS()) {
            os->OnTimer(id);
        }
    });
    ArmTimerDriver();
}

// The driver follows a changed table on the event loop's thread.
void RearmTimerDriver() {
    if (!HasEventLoopThread()) {
        return;
    }
    if (OnEventLoopThread()) {
        ArmTimerDriver();
    } else {
        PostToEventLoop([] { ArmTimerDriver(); });
    }
}

// Only the event loop's thread touches it.
zorvo::HostEventObserver& EventObserver() {
    static zorvo::HostEventObserver observer;
    return observer;
}

// The receiving end of an engine event on the UI thread. A payload that no state machine takes
// any more is freed.
void HandleOnUiThread(int eventId, int value, void* pointer) {
    ZVStateMachine* machine = ZVStateMachine::GetInstance();
    if (machine != nullptr) {
        if (const zorvo::HostEventObserver& observer = EventObserver()) {
            observer(eventId, value, pointer);
        }
        machine->HandleEvent(eventId, value, pointer);
    } else {
        FreeEngineEventPayload(eventId, pointer);
    }
}

// The bridge object of the integration: the answers of a UI without a keyboard panel.
class HostIntegrationBridge : public ApplicationIntegrationBridgeIface {
public:
    int IsFeatureSupported(int kind) override { return kind != 2 ? 1 : 0; }
    int IsTraceVisible() override { return 0; }
    void OnKeyboardLayerChanged(int /*layer*/) override {}
    int NotifyKeyboardChanged() override { return 0; }
    int ShowWarning(int /*type*/) override { return 1; }
    int OnKeyPressed(int /*record*/) override { return 0; }
    int CommitText(int count, const Str& text) override { return CommitEditorText(count, text); }
};

}  // namespace

namespace zorvo {

void SetHostKeyboardAreaSize(int width, int height) {
    keyboardAreaWidth.store(width);
    keyboardAreaHeight.store(height);
}

void SetHostEventObserver(HostEventObserver observer) {
    EventObserver() = std::move(observer);
}

void UseHostVirtualClock(int timeOfDayMs) {
    virtualTick.store(0);
    virtualTimeOfDayStart.store(((timeOfDayMs % kDayMs) + kDayMs) % kDayMs);
    virtualClock.store(true);
}

void AdvanceHostVirtualClock(int64_t ms) {
    if (ms > 0) {
        virtualTick.fetch_add(ms);
    }
}

void SetHostVirtualTickAtLeast(int64_t tick) {
    int64_t current = virtualTick.load();
    while (tick > current && !virtualTick.compare_exchange_weak(current, tick)) {
    }
}

}  // namespace zorvo

// --- clocks ---

int GetEngineTimeOfDayMs() {
    if (virtualClock.load()) {
        return static_cast<int>((virtualTimeOfDayStart.load() + virtualTick.load()) % kDayMs);
    }
    return QTime::currentTime().msecsSinceStartOfDay();
}

int64_t GetEngineTickMs() {
    if (virtualClock.load()) {
        return virtualTick.load();
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 hostStart)
        .count();
}

// --- timers and events ---

// Without an event loop no timer fires.
void StartEngineTimer(int id, int ms) {
    zorvo::EngineTimerTable::Instance().Start(id, ms, GetEngineTickMs());
    RearmTimerDriver();
}

void KillEngineTimer(int id) {
    zorvo::EngineTimerTable::Instance().Kill(id);
    RearmTimerDriver();
}

// With an event loop, an event from another thread waits for the loop. Without one, the
// hand-over of analyzer samples is taken at once (the sample pools have their own lock); other
// events from other threads wait in the engine-event queue, which frees what is left of them
// when the tool's engine goes (HostEngine).
void DeliverSMUIEvent(int eventId, int value, void* pointer) {
    if (HasEventLoopThread()) {
        if (OnEventLoopThread()) {
            HandleOnUiThread(eventId, value, pointer);
        } else {
            PostToEventLoop(
                [eventId, value, pointer] { HandleOnUiThread(eventId, value, pointer); });
        }
        return;
    }
    ZVEngineHost* host = GetEngineHost();
    if (eventId == MouseDataPool::kRecycleMouseDataEvent && host != nullptr) {
        host->RecycleMouseData(static_cast<Array<ZVCMouseData*>*>(pointer));
        return;
    }
    zorvo::EngineEventQueue::Instance().Deliver(eventId, value, pointer);
}

void NotifyEngineStarted() {}
void NotifyEngineStopping() {}

int WriteEngineLog(int level, const wchar_t* tag, const wchar_t* format, ...) {
    if (tag != nullptr && *tag != L'\0') {
        std::fprintf(stderr, "%ls: ", tag);
    }
    va_list args;
    va_start(args, format);
    PrintEngineLogV(stderr, format, args);
    va_end(args);
    return level;
}

int ReportAssertionMessage(const char* file, int line, const char* expression,
                           const char* message) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s%s%s\n", file, line, expression,
                 message != nullptr ? ": " : "", message != nullptr ? message : "");
    return 0;
}

int ReportAssertion(const char* file, int line, const char* expression) {
    return ReportAssertionMessage(file, line, expression, nullptr);
}

// The help-text store of the tool's engine while it is started.
Str GetHelpText(const Str& code) {
    const ZVStateMachine* machine = ZVStateMachine::GetInstance();
    HelpTextStore* store =
        machine != nullptr && machine->IsStarted() ? GetHelpTextStore() : nullptr;
    return store != nullptr ? store->GetText(code) : Str();
}

// --- host services ---

void GetKeyboardAreaSize(int& width, int& height) {
    width = keyboardAreaWidth.load();
    height = keyboardAreaHeight.load();
    if (width <= 0 || height <= 0) {
        width = 0;
        height = 0;
    }
}

bool LoadEngineFont(const Str& /*family*/) {
    return true;
}

bool UnloadEngineFont(const Str& /*family*/) {
    return true;
}

void ShowEngineMessage(const Str& text) {
    PrintText("message", text);
}

void ShowEngineDialog(const Str& title, const Str& text, int /*cookie*/) {
    PrintText("dialog", title + L": " + text);
}

void ShowEngineTip(const Str& text, int /*kind*/) {
    PrintText("tip", text);
}

void ReportEngineStatistics(const Str& /*report*/, const Str& /*detail*/) {}

void ShowHelpTip(const Str& tip) {
    PrintText("help tip", tip);
}

void ShowSettingsDialog() {}

bool IsDialogOpen() {
    return false;
}

// --- surfaces: none ---

void RefreshControl(int /*window*/) {}
void UpdateControl(int /*window*/) {}
void InvalidateControlRect(int /*window*/, const ZVRect& /*rect*/) {}
void KeyboardBeginPaint() {}
void KeyboardEndPaint() {}
void KeyboardDrawImage(const Str& /*image*/, int /*x*/, int /*y*/, int /*extra*/) {}
void KeyboardDrawPolyline(uint32_t /*color*/, int /*width*/, const int16_t* /*values*/,
                          int /*count*/) {}
void KeyboardDrawSourceImage(const Str& /*image*/, const ZVRect& /*source*/,
                             const ZVRect& /*target*/, int /*scaleMode*/, int /*horizontal*/,
                             int /*vertical*/) {}
void KeyboardDrawAlignedImage(const Str& /*image*/, const ZVRect& /*rect*/, int /*scaleMode*/,
                              int /*horizontal*/, int /*vertical*/) {}
void KeyboardDrawText(const Str& /*text*/, const ZVRect& /*rect*/, uint32_t /*color*/,
                      int /*fontSize*/, int /*fontFamily*/, int /*horizontal*/, int /*vertical*/,
                      int /*last*/) {}
void KeyboardDrawLine(int /*x1*/, int /*y1*/, int /*x2*/, int /*y2*/, uint32_t /*color*/,
                      int /*width*/) {}
void KeyboardDrawFrame(uint32_t /*color*/) {}
void KeyboardDrawKeyGlow(const ZVRect& /*rect*/, int /*type*/) {}
void GetKeyboardOrigin(int16_t& /*x*/, int16_t& /*y*/) {}
void ChoiceListBeginPaint() {}
void ChoiceListEndPaint() {}
void ChoiceListMeasureText(const Str& /*text*/, ZVRect& extent, int /*fontKind*/, int /*extra*/) {
    extent = ZVRect();
}
void ChoiceListDrawText(const Str& /*text*/, const ZVRect& /*rect*/, uint32_t /*color*/,
                        int /*fontKind*/, int /*horizontal*/) {}
void ChoiceListDrawPolygon(uint32_t /*color*/, const int16_t* /*values*/, int /*count*/) {}
void SetChoiceListBackground(uint32_t /*color*/) {}
// The list window draws nothing, but it shows and hides as the engine asks, so that the engine
// sees its own list as the user would.
void ShowChoiceList(int /*mode*/) {
    choiceListShown.store(true);
}
void CloseChoiceList() {
    choiceListShown.store(false);
}
void SetChoiceListGeometry(int /*left*/, int /*top*/, int /*right*/, int /*bottom*/) {}
bool IsChoiceListVisible() {
    return choiceListShown.load();
}
bool IsChoiceBarShown() {
    return false;
}
void ChoiceListDrawImage(const Str& /*image*/, int /*x*/, int /*y*/) {}
void ChoiceListDrawTiledImage(const Str& /*image*/, int /*x*/, int /*y*/, int /*count*/) {}

// --- editor: the text model of EditorBridge.cpp ---

ApplicationIntegrationBridgeIface* CreateApplicationIntegrationBridge() {
    return new HostIntegrationBridge();
}
