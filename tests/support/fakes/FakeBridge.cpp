/*
 * Plays the UI side of the engine's bridge: the free functions the engine calls record their
 * arguments and return values a test has set. Clocks and switches are atomics, events and log
 * lines sit behind recordMutex, and the other calls, the answers and the keyboard size sit behind
 * callMutex. The FakeBridge functions return copies taken under these locks, so a test can read
 * while the analyzer thread is still calling. A reset discards records, answers and clocks and
 * makes new folders, so a test sets its values after the reset.
 */
#include "support/fakes/FakeBridge.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "runtime/Bridge.h"
#include "runtime/Str.h"
#include "runtime/qt/host/EditorModel.h"
#include "runtime/qt/host/EngineEventQueue.h"
#include "runtime/qt/host/EngineFileHost.h"
#include "support/FakeResets.h"
#include "support/TempDir.h"
#include "support/Utf8.h"

namespace {

// The analyzer thread reads the clock while a test advances it.
std::atomic<int> timeOfDayMs{0};
// Independent of timeOfDayMs: advancing one clock does not move the other.
std::atomic<int64_t> tickMs{0};
// Added to the tick clock at each read. With 0 the clock stands still, and code that waits for
// ticks to pass needs a step or another thread that advances it.
std::atomic<int64_t> tickStepMs{0};
std::atomic<int> tickReads{0};

// Events and log lines arrive from the analyzer thread too.
std::mutex recordMutex;
std::vector<FakeBridge::Event> events;
std::vector<FakeBridge::LogCall> logCalls;
std::atomic<bool> echoLog{false};
std::atomic<bool> deliverEvents{false};

// The other bridge calls and the answers the fake gives; calls arrive from the analyzer thread
// too.
std::mutex callMutex;
std::vector<FakeBridge::BridgeCall> calls;
// A function without an entry answers 0, which the bool functions return as false.
std::map<std::string, int> answers;
int keyboardAreaWidth = 0;
int keyboardAreaHeight = 0;
// The thread that counts as the test's own. Calls from a different one are marked offThread.
std::thread::id resetThread = std::this_thread::get_id();

const std::map<std::string, int>& DefaultAnswers() {
    // Fonts load and unload successfully after a reset unless a test says otherwise, while
    // functions not listed here answer 0.
    static const std::map<std::string, int> defaults = {{"LoadEngineFont", 1},
                                                        {"UnloadEngineFont", 1}};
    return defaults;
}

int AnswerOf(const std::string& function) {
    // Takes callMutex, which is not recursive, so it must not be called with that lock held.
    std::lock_guard<std::mutex> lock(callMutex);
    const auto found = answers.find(function);
    return found != answers.end() ? found->second : 0;
}

void Record(const char* function, std::vector<long long> ints,
            std::initializer_list<const Str*> texts = {}) {
    // The texts are turned into UTF-8 before the lock is taken, which keeps the locked part short.
    // The pointers need to stay valid only during this call.
    FakeBridge::BridgeCall call{function, std::move(ints), {}, false};
    for (const Str* text : texts) {
        call.texts.push_back(Utf8Of(*text));
    }
    std::lock_guard<std::mutex> lock(callMutex);
    // Compared under the lock because ResetBridge writes resetThread under the same one.
    call.offThread = std::this_thread::get_id() != resetThread;
    calls.push_back(std::move(call));
}

std::vector<long long> RectInts(const ZVRect& rect) {
    return {rect.left, rect.top, rect.right, rect.bottom};
}

// ints followed by the rectangle's four.
std::vector<long long> WithRect(std::vector<long long> ints, const ZVRect& rect) {
    for (long long value : RectInts(rect)) {
        ints.push_back(value);
    }
    return ints;
}

std::vector<long long> Values(const int16_t* values, int count) {
    std::vector<long long> ints;
    // A null pointer or a count of zero or less gives an empty list.
    for (int i = 0; values != nullptr && i < count; ++i) {
        ints.push_back(values[i]);
    }
    return ints;
}

std::unique_ptr<TempDir>& Folders() {
    // A local static exists from its first use, so the folders can be made during static
    // initialisation.
    static std::unique_ptr<TempDir> folders;
    return folders;
}

void MakeFolders() {
    std::unique_ptr<TempDir>& folders = Folders();
    // The new TempDir is complete before the assignment destroys the old one.
    folders = std::make_unique<TempDir>();
    std::filesystem::create_directory(folders->File("data"));
    std::filesystem::create_directory(folders->File("user"));
    // The file host learns of the folders only once both exist.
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
    // There is no wrap at the end of a day: 86399000 advanced by 2000 gives 86401000.
    timeOfDayMs.fetch_add(ms);
}

void SetTickMs(int64_t ms) {
    tickMs.store(ms);
}
void AdvanceTickMs(int64_t ms) {
    tickMs.fetch_add(ms);
}
void SetTickStepMs(int64_t step) {
    tickStepMs.store(step);
}
int TickReads() {
    return tickReads.load();
}

std::vector<BridgeCall> Calls() {
    std::lock_guard<std::mutex> lock(callMutex);
    return calls;
}

std::vector<BridgeCall> CallsTo(const std::string& function) {
    std::vector<BridgeCall> found;
    for (BridgeCall& call : Calls()) {
        if (call.function == function) {
            // Calls returned a copy, so moving entries out of it leaves the recorded list intact.
            found.push_back(std::move(call));
        }
    }
    return found;
}

void ClearCalls() {
    std::lock_guard<std::mutex> lock(callMutex);
    // Answers and the keyboard size stay as they were; only the record is emptied.
    calls.clear();
}

void SetKeyboardAreaSize(int width, int height) {
    std::lock_guard<std::mutex> lock(callMutex);
    keyboardAreaWidth = width;
    keyboardAreaHeight = height;
}

zorvo::EditorModel& Editor() {
    return zorvo::EditorModel::Instance();
}

void SetAnswer(const std::string& function, int value) {
    std::lock_guard<std::mutex> lock(callMutex);
    // The key must be the exact name passed to AnswerOf, such as
    // "ApplicationIntegrationBridge::IsTraceVisible" for a method of the bridge object. The value
    // holds until it is set again or a reset comes. For functions that never consult AnswerOf it
    // has no effect.
    answers[function] = value;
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
    // Only the record is emptied; events waiting in the engine's queue are still there for
    // PumpEvents.
    events.clear();
}

std::vector<LogCall> LogCalls() {
    std::lock_guard<std::mutex> lock(recordMutex);
    return logCalls;
}

std::string LogText() {
    std::string text;
    for (const LogCall& call : LogCalls()) {
        // Lines are joined without a separator, level or tag, so a search in the result can match
        // across two of them. LogContains looks at one line at a time.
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

void SetEventDelivery(bool on) {
    // Applies to events that arrive from now on; those already recorded are not delivered
    // afterwards.
    deliverEvents.store(on);
}

int PumpEvents() {
    return zorvo::EngineEventQueue::Instance().Pump();
}

void Reset() {
    // Runs the resets of all registered fakes, with ResetBridge as one of them.
    zorvo::test::ResetFakes();
}

}  // namespace FakeBridge

namespace {

void ResetBridge() {
    timeOfDayMs.store(0);
    tickMs.store(0);
    tickStepMs.store(0);
    tickReads.store(0);
    echoLog.store(false);
    // Delivery goes off before the queue is cleared, so that events sent after this point do not
    // fill it again for the next test.
    deliverEvents.store(false);
    zorvo::EngineEventQueue::Instance().Clear();
    {
        // The two locks are taken one after the other and never nested, here as in the rest of the
        // file, so there is no lock order to observe.
        std::lock_guard<std::mutex> lock(recordMutex);
        events.clear();
        logCalls.clear();
    }
    {
        std::lock_guard<std::mutex> lock(callMutex);
        calls.clear();
        answers = DefaultAnswers();
        keyboardAreaWidth = 0;
        keyboardAreaHeight = 0;
        // The thread that resets becomes the one offThread is measured against.
        resetThread = std::this_thread::get_id();
    }
    zorvo::EditorModel::Instance().Reset();
    // Paths a test took from DataDir or UserDir before the reset no longer name the current
    // folders.
    MakeFolders();
}

// Registers the reset while static objects are initialised. The comma expression only gives the
// constant a value, and kBridge states the place among the other resets.
[[maybe_unused]] const bool resetRegistered =
    (zorvo::test::AddFakeReset(zorvo::test::ResetOrder::kBridge, ResetBridge), true);

}  // namespace

int GetEngineTimeOfDayMs() {
    // Reading this clock neither moves it nor counts, unlike the tick clock.
    return timeOfDayMs.load();
}

int64_t GetEngineTickMs() {
    tickReads.fetch_add(1);
    // Returns the value from before the step: starting at 100 with a step of 5, three reads give
    // 100, 105 and 110. Being one atomic operation, it gives two threads different values when the
    // step is not zero.
    return tickMs.fetch_add(tickStepMs.load());
}

void StartEngineTimer(int id, int ms) {
    // No timer runs. A test that wants one to expire has to trigger the expiry itself.
    Record("StartEngineTimer", {id, ms});
}

void KillEngineTimer(int id) {
    Record("KillEngineTimer", {id});
}

void DeliverSMUIEvent(int eventId, int value, void* pointer) {
    bool offThread = false;
    {
        // Held just long enough to read resetThread and released before recordMutex is taken.
        std::lock_guard<std::mutex> lock(callMutex);
        offThread = std::this_thread::get_id() != resetThread;
    }
    {
        std::lock_guard<std::mutex> lock(recordMutex);
        // The pointer is stored as it is, without ownership. The object may be gone by the time a
        // test reads the event, so compare it rather than follow it.
        events.push_back({eventId, value, pointer, offThread});
    }
    // Comes after the recording and outside both locks, so code reached through the delivery can
    // call bridge functions without a deadlock.
    if (deliverEvents.load()) {
        zorvo::EngineEventQueue::Instance().Deliver(eventId, value, pointer);
    }
}

void NotifyEngineStarted() {
    Record("NotifyEngineStarted", {});
}

void NotifyEngineStopping() {
    Record("NotifyEngineStopping", {});
}

int WriteEngineLog(int level, const wchar_t* tag, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    Str text;
    text.FormatV(format, args);
    va_end(args);
    // A null tag is recorded as an empty string.
    FakeBridge::LogCall call{level, Utf8Of(Str(tag != nullptr ? tag : L"")), Utf8Of(text)};
    if (echoLog.load()) {
        // Written as formatted, with no line break added.
        std::fputs(call.text.c_str(), stderr);
    }
    std::lock_guard<std::mutex> lock(recordMutex);
    logCalls.push_back(std::move(call));
    return level;
}

// --- host services ---

void GetKeyboardAreaSize(int& width, int& height) {
    {
        // The lock ends with this block because Record takes the same mutex; calling it inside
        // would deadlock.
        std::lock_guard<std::mutex> lock(callMutex);
        width = keyboardAreaWidth;
        height = keyboardAreaHeight;
    }
    // The recorded numbers are the size handed out, not something the caller passed in.
    Record("GetKeyboardAreaSize", {width, height});
}

bool LoadEngineFont(const Str& family) {
    Record("LoadEngineFont", {}, {&family});
    return AnswerOf("LoadEngineFont") != 0;
}

bool UnloadEngineFont(const Str& family) {
    Record("UnloadEngineFont", {}, {&family});
    return AnswerOf("UnloadEngineFont") != 0;
}

void ShowEngineMessage(const Str& text) {
    Record("ShowEngineMessage", {}, {&text});
}

void ShowEngineDialog(const Str& title, const Str& text, int cookie) {
    // The cookie is the only integer; the title comes first in texts and the body second.
    Record("ShowEngineDialog", {cookie}, {&title, &text});
}

void ShowEngineTip(const Str& text, int kind) {
    Record("ShowEngineTip", {kind}, {&text});
}

void ReportEngineStatistics(const Str& report, const Str& detail) {
    Record("ReportEngineStatistics", {}, {&report, &detail});
}

void ShowHelpTip(const Str& tip) {
    Record("ShowHelpTip", {}, {&tip});
}

void ShowSettingsDialog() {
    Record("ShowSettingsDialog", {});
}

bool IsDialogOpen() {
    // Questions are recorded like other calls, so code that polls adds an entry each time.
    Record("IsDialogOpen", {});
    return AnswerOf("IsDialogOpen") != 0;
}

// --- surfaces ---

void RefreshControl(int window) {
    Record("RefreshControl", {window});
}

void UpdateControl(int window) {
    Record("UpdateControl", {window});
}

void InvalidateControlRect(int window, const ZVRect& rect) {
    Record("InvalidateControlRect", WithRect({window}, rect));
}

void KeyboardBeginPaint() {
    Record("KeyboardBeginPaint", {});
}

void KeyboardEndPaint() {
    Record("KeyboardEndPaint", {});
}

void KeyboardDrawImage(const Str& image, int x, int y, int extra) {
    Record("KeyboardDrawImage", {x, y, extra}, {&image});
}

void KeyboardDrawPolyline(uint32_t color, int width, const int16_t* values, int count) {
    // Colours are widened without a sign here: 0xFF000000 is recorded as 4278190080, not as a
    // negative number as in InputWindowLog. Here count is the number of values, whereas
    // ChoiceListDrawPolygon counts points of two values each.
    std::vector<long long> ints = {color, width, count};
    for (long long value : Values(values, count)) {
        ints.push_back(value);
    }
    Record("KeyboardDrawPolyline", std::move(ints));
}

void KeyboardDrawSourceImage(const Str& image, const ZVRect& source, const ZVRect& target,
                             int scaleMode, int horizontal, int vertical) {
    // Source at indices 0 to 3, target at 4 to 7, then the scale mode and the alignments.
    std::vector<long long> ints = WithRect(RectInts(source), target);
    ints.insert(ints.end(), {scaleMode, horizontal, vertical});
    Record("KeyboardDrawSourceImage", std::move(ints), {&image});
}

void KeyboardDrawAlignedImage(const Str& image, const ZVRect& rect, int scaleMode, int horizontal,
                              int vertical) {
    std::vector<long long> ints = RectInts(rect);
    ints.insert(ints.end(), {scaleMode, horizontal, vertical});
    Record("KeyboardDrawAlignedImage", std::move(ints), {&image});
}

void KeyboardDrawText(const Str& text, const ZVRect& rect, uint32_t color, int fontSize,
                      int fontFamily, int horizontal, int vertical, int last) {
    std::vector<long long> ints = RectInts(rect);
    ints.insert(ints.end(), {color, fontSize, fontFamily, horizontal, vertical, last});
    Record("KeyboardDrawText", std::move(ints), {&text});
}

void KeyboardDrawLine(int x1, int y1, int x2, int y2, uint32_t color, int width) {
    Record("KeyboardDrawLine", {x1, y1, x2, y2, color, width});
}

void KeyboardDrawFrame(uint32_t color) {
    Record("KeyboardDrawFrame", {color});
}

void KeyboardDrawKeyGlow(const ZVRect& rect, int type) {
    std::vector<long long> ints = RectInts(rect);
    ints.push_back(type);
    Record("KeyboardDrawKeyGlow", std::move(ints));
}

void GetKeyboardOrigin(int16_t& x, int16_t& y) {
    // Both arguments are read and left unchanged, so the caller gets back its own values and must
    // have set them beforehand.
    Record("GetKeyboardOrigin", {x, y});
}

void ChoiceListBeginPaint() {
    Record("ChoiceListBeginPaint", {});
}

void ChoiceListEndPaint() {
    Record("ChoiceListEndPaint", {});
}

void ChoiceListMeasureText(const Str& text, ZVRect& extent, int fontKind, int extra) {
    Record("ChoiceListMeasureText", {fontKind, extra}, {&text});
    // The extent is a default rectangle whatever the text, so layout that depends on measured
    // widths does not vary with the text here.
    extent = ZVRect();
}

void ChoiceListDrawText(const Str& text, const ZVRect& rect, uint32_t color, int fontKind,
                        int horizontal) {
    std::vector<long long> ints = RectInts(rect);
    ints.insert(ints.end(), {color, fontKind, horizontal});
    Record("ChoiceListDrawText", std::move(ints), {&text});
}

void ChoiceListDrawPolygon(uint32_t color, const int16_t* values, int count) {
    // The UI reads at most 8 points; the fake records what the UI would read.
    const int points = count < 0 ? 0 : (count < 8 ? count : 8);
    // The count is recorded as passed, even when fewer points follow: a count of 10 gives the
    // colour, 10 and then 16 coordinates. A null pointer adds no coordinates.
    std::vector<long long> ints = {color, count};
    for (long long value : Values(values, 2 * points)) {
        ints.push_back(value);
    }
    Record("ChoiceListDrawPolygon", std::move(ints));
}

void SetChoiceListBackground(uint32_t color) {
    Record("SetChoiceListBackground", {color});
}

void ShowChoiceList(int mode) {
    Record("ShowChoiceList", {mode});
}

void CloseChoiceList() {
    Record("CloseChoiceList", {});
}

void SetChoiceListGeometry(int left, int top, int right, int bottom) {
    Record("SetChoiceListGeometry", {left, top, right, bottom});
}

bool IsChoiceListVisible() {
    Record("IsChoiceListVisible", {});
    // Not linked to ShowChoiceList or CloseChoiceList: after either call the answer is still the
    // one the test has set.
    return AnswerOf("IsChoiceListVisible") != 0;
}

bool IsChoiceBarShown() {
    Record("IsChoiceBarShown", {});
    return AnswerOf("IsChoiceBarShown") != 0;
}

void ChoiceListDrawImage(const Str& image, int x, int y) {
    Record("ChoiceListDrawImage", {x, y}, {&image});
}

void ChoiceListDrawTiledImage(const Str& image, int x, int y, int count) {
    Record("ChoiceListDrawTiledImage", {x, y, count}, {&image});
}

// --- editor: the functions are those of the text model (EditorBridge.cpp) ---

namespace {

// The UI framework's bridge object as the fake records it.
class FakeIntegrationBridge : public ApplicationIntegrationBridgeIface {
public:
    int IsFeatureSupported(int kind) override {
        Record("ApplicationIntegrationBridge::IsFeatureSupported", {kind});
        // Kind 2 is the one reported as unsupported. The result is fixed, so SetAnswer does not
        // change it.
        return kind != 2 ? 1 : 0;
    }
    int IsTraceVisible() override {
        Record("ApplicationIntegrationBridge::IsTraceVisible", {});
        return AnswerOf("ApplicationIntegrationBridge::IsTraceVisible");
    }
    void OnKeyboardLayerChanged(int layer) override {
        Record("ApplicationIntegrationBridge::OnKeyboardLayerChanged", {layer});
    }
    int NotifyKeyboardChanged() override {
        Record("ApplicationIntegrationBridge::NotifyKeyboardChanged", {});
        return 0;
    }
    int ShowWarning(int type) override {
        Record("ApplicationIntegrationBridge::ShowWarning", {type});
        return 1;
    }
    int OnKeyPressed(int record) override {
        Record("ApplicationIntegrationBridge::OnKeyPressed", {record});
        return 0;
    }
    int CommitText(int count, const Str& text) override {
        Record("ApplicationIntegrationBridge::CommitText", {count}, {&text});
        // Besides being recorded, the text goes on to the editor functions, and their result is
        // returned. Tests can therefore check the call as well as its effect on the editor.
        return CommitEditorText(count, text);
    }
};

}  // namespace

ApplicationIntegrationBridgeIface* CreateApplicationIntegrationBridge() {
    Record("CreateApplicationIntegrationBridge", {});
    // A new object for each call. No pointer to it is kept here, so its lifetime is up to the
    // caller.
    return new FakeIntegrationBridge();
}
