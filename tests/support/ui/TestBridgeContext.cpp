/*
 * Stands in for the application side of the UI's bridge and keeps what the bridge asks of it as
 * plain values a test can compare. The context builds a real configuration, message sink, timers,
 * path resolver and font loader, and hands them out beside a recording dialog state and recording
 * surfaces. Callbacks passed in with a message box or a tip bubble are stored, and the test fires
 * them through Answer and TapTipBubble. Install makes the context the bridge's; TearDown undoes
 * that after dropping the test's objects and stopping timers and sink.
 */
#include "support/ui/TestBridgeContext.h"

#include <filesystem>
#include <utility>

#include "support/Utf8.h"
#include "ui/config/Config.h"
#include "ui/config/DataPaths.h"
#include "ui/engine/BridgeContextRef.h"
#include "ui/files/PathResolver.h"
#include "ui/runtime/MessageSink.h"
#include "ui/runtime/TimerManager.h"

namespace zorvo::test {
namespace {

std::string AsFolder(const std::string& folder) {
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

// A counted object that stands for the dialog shown.
class ShownDialog : public IRefCounted, public RefCounted {
public:
    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }
};

}  // namespace

void RecordingDialogState::Record(const char* function, std::vector<std::string> texts,
                                  int deferred) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back({function, std::move(texts), deferred});
}

void RecordingDialogState::ShowMessage(const Str& title, const Str& text, int deferred) {
    Record("ShowMessage", {Utf8Of(title), Utf8Of(text)}, deferred);
}

void RecordingDialogState::ShowMessageBox(const Str& title, const Str& text,
                                          const RefPtr<DispatchArg1<void, int>>& answer,
                                          int deferred) {
    Record("ShowMessageBox", {Utf8Of(title), Utf8Of(text)}, deferred);
    // A box shown while another still waits replaces its receiver, so the earlier one can no
    // longer be answered.
    receiver = answer;
}

void RecordingDialogState::ShowSettingsDialog(int deferred) {
    Record("ShowSettingsDialog", {}, deferred);
}

void RecordingDialogState::ShowTipsDialog(const Str& tip, int deferred) {
    Record("ShowTipsDialog", {Utf8Of(tip)}, deferred);
}

void RecordingDialogState::ShowLanguageListDialog(int deferred) {
    Record("ShowLanguageListDialog", {}, deferred);
}

RefPtr<IRefCounted, PointeeTraits<IRefCounted>> RecordingDialogState::CurrentDialog() {
    if (!dialogShown) {
        return nullptr;
    }
    // Each call makes a new object, so two answers can be tested for null but not compared for
    // identity.
    return new ShownDialog();
}

std::vector<RecordingDialogState::Call> RecordingDialogState::Calls() const {
    std::lock_guard<std::mutex> lock(mutex);
    return calls;
}

bool RecordingDialogState::Answer(int result) {
    // Taken out before the call, so that a handler which shows another message box leaves its new
    // receiver in place for the next Answer.
    RefPtr<DispatchArg1<void, int>> waiting = std::move(receiver);
    if (!waiting) {
        return false;
    }
    waiting->Invoke(result);
    return true;
}

void RecordingSurface::Add(const char* name, std::vector<int> ints, const Str& text) {
    calls.push_back({name, std::move(ints), Utf8Of(text)});
}

std::vector<RecordingSurface::Call> RecordingSurface::CallsTo(const std::string& name) const {
    std::vector<Call> found;
    for (const Call& call : calls) {
        if (call.name == name) {
            found.push_back(call);
        }
    }
    return found;
}

// The points come first, then colour and width: (1, 2), (3, 4) with colour 7 and width 5 is
// recorded as {1, 2, 3, 4, 7, 5}.
void RecordingSurface::DrawPolyline(unsigned int color, const QList<QPoint>& points, int width) {
    std::vector<int> ints;
    for (const QPoint& point : points) {
        ints.push_back(point.x());
        ints.push_back(point.y());
    }
    // A colour with its top bit set becomes a negative int: 0xFF000000 is recorded as -16777216,
    // so expected values need the same cast.
    ints.push_back(static_cast<int>(color));
    ints.push_back(width);
    Add("DrawPolyline", std::move(ints));
}

void RecordingSurface::DrawImage(const Str& name, const ZVRect& source, const ZVRect& target) {
    // Eight numbers in the end: source at indexes 0 to 3, target at 4 to 7.
    std::vector<int> ints = Ints(source);
    const std::vector<int> to = Ints(target);
    ints.insert(ints.end(), to.begin(), to.end());
    Add("DrawImage", std::move(ints), name);
}

void RecordingSurface::DrawKeyImage(const Str& name, const ZVRect& rect, int scaleMode,
                                    int horizontal, int vertical) {
    std::vector<int> ints = Ints(rect);
    ints.insert(ints.end(), {scaleMode, horizontal, vertical});
    Add("DrawKeyImage", std::move(ints), name);
}

// The family goes after the text, behind a "|".
void RecordingSurface::DrawText(const Str& text, const ZVRect& rect, unsigned int color,
                                const Str& family, int size, int horizontal, int vertical) {
    std::vector<int> ints = Ints(rect);
    ints.insert(ints.end(), {static_cast<int>(color), size, horizontal, vertical});
    Add("DrawText", std::move(ints), Str(text + Str(L"|") + family));
}

void RecordingSurface::DrawKeyHighlight(const ZVRect& rect, int type) {
    std::vector<int> ints = Ints(rect);
    ints.push_back(type);
    Add("DrawKeyHighlight", std::move(ints));
}

// The extent depends on the length alone, not on installed fonts or fontKind: "abc" gives {0, 0,
// 30, 20}, an empty text a width of 0.
void RecordingSurface::MeasureText(const Str& text, int fontKind, ZVRect& extent) {
    constexpr int kCharacterWidth = 10;
    constexpr int kHeight = 20;
    extent = {0, 0, kCharacterWidth * text.GetLength(), kHeight};
    Add("MeasureText", {fontKind}, text);
}

void RecordingSurface::DrawText(const Str& text, const ZVRect& rect, unsigned int color,
                                unsigned int background, int fontKind, int horizontal) {
    std::vector<int> ints = Ints(rect);
    ints.insert(ints.end(),
                {static_cast<int>(color), static_cast<int>(background), fontKind, horizontal});
    // Recorded under a name of its own, so that CallsTo tells this overload from the keyboard's
    // DrawText.
    Add("DrawListText", std::move(ints), text);
}

void RecordingSurface::DrawPolygon(const QVector<QPoint>& points, unsigned int color) {
    std::vector<int> ints;
    for (const QPoint& point : points) {
        ints.push_back(point.x());
        ints.push_back(point.y());
    }
    // The colour is the last number, so a triangle gives seven: six coordinates and the colour.
    ints.push_back(static_cast<int>(color));
    Add("DrawPolygon", std::move(ints));
}

TestBridgeContext::TestBridgeContext(const std::string& data, const std::string& user) {
    if (data.empty() || user.empty()) {
        temp = std::make_unique<TempDir>();
    }
    dataFolder = AsFolder(data.empty() ? temp->File("data") : data);
    userFolder = AsFolder(user.empty() ? temp->File("user") : user);
    std::filesystem::create_directories(dataFolder);
    std::filesystem::create_directories(userFolder);
    config = new ZvConfig(QString::fromStdString(userFolder + "ZorvoConfig.ini"));
    // The defaults go in first, so they cannot overwrite the two folders set next.
    config->ApplyDefaults();
    config->SetValue("dir.data", QString::fromStdString(dataFolder));
    config->SetValue("dir.user", QString::fromStdString(userFolder));
    config->ResolveDirs(QString::fromStdString(dataFolder), QString::fromStdString(userFolder));
    sink = new MessageSink();
    // The order matters: the timer manager is built on the sink, and the resolver from the
    // configuration whose folders were just resolved.
    timers = new TimerManager(sink);
    resolver = CreateDataPathResolver(*config);
    fontLoader = new ZvFontLoader(this);
    dialogs = new RecordingDialogState();
    for (int window : {0, 1}) {
        surfaces[window] = new RecordingSurface();
    }
}

// The bridge held a reference until TearDown released it: only the floors are left to stop.
TestBridgeContext::~TestBridgeContext() {
    if (!tornDown) {
        // TearDown has done both already when it ran. Timers stop before the sink they were built
        // on shuts down.
        timers->StopAll();
        sink->Shutdown();
    }
}

RefPtr<MessageSink> TestBridgeContext::GetMessageSink() {
    return sink;
}

RefPtr<TimerManager> TestBridgeContext::GetTimerManager() {
    return timers;
}

RefPtr<ZvConfig> TestBridgeContext::GetConfig() {
    return config;
}

RefPtr<ZvPathResolver> TestBridgeContext::GetPathResolver() {
    return resolver;
}

RefPtr<IZvFontLoader, PointeeTraits<IRefCounted>> TestBridgeContext::GetFontLoader() {
    return fontLoader;
}

ZvDialogStateRef TestBridgeContext::GetDialogState() {
    return dialogs;
}

void TestBridgeContext::ShowTip(const QString& text, int kind) {
    std::lock_guard<std::mutex> lock(tipMutex);
    tips.push_back({text.toStdString(), kind});
}

ZvKeyboardSurfaceRef TestBridgeContext::GetKeyboardSurface(bool /*create*/) {
    if (keyboardControl) {
        return keyboardControl;
    }
    // Window 0 is never erased, so at() finds it whatever the create flag says.
    return ZvKeyboardSurfaceRef(surfaces.at(0).Get());
}

// The constructor already made window 1, so the count rises only when this is called after
// DestroyChoiceListControl.
ZvChoiceListSurfaceRef TestBridgeContext::GetChoiceListControl() {
    if (surfaces.count(1) == 0) {
        surfaces[1] = new RecordingSurface();
        ++choiceListsMade;
    }
    return ZvChoiceListSurfaceRef(surfaces.at(1).Get());
}

ZvChoiceListSurfaceRef TestBridgeContext::FindChoiceListControl() {
    const auto found = surfaces.find(1);
    return found != surfaces.end() ? ZvChoiceListSurfaceRef(found->second.Get()) : nullptr;
}

void TestBridgeContext::DestroyChoiceListControl() {
    // The recorded calls go with the surface unless someone else holds a reference, so read them,
    // and stop using what Surface(1) returned, before this.
    surfaces.erase(1);
}

std::vector<TestBridgeContext::Tip> TestBridgeContext::Tips() const {
    std::lock_guard<std::mutex> lock(tipMutex);
    return tips;
}

void TestBridgeContext::ShowWarnEffect() {
    std::lock_guard<std::mutex> lock(tipMutex);
    calls.push_back("ShowWarnEffect");
}

void TestBridgeContext::ShowTipBubble(const QString& text, const RefPtr<DispatchArg0<void>>& tap,
                                      int kind) {
    std::lock_guard<std::mutex> lock(tipMutex);
    calls.push_back("ShowTipBubble " + text.toStdString() + " " + std::to_string(kind));
    // HideTipBubble leaves this handler in place, so TapTipBubble still runs it after the bubble
    // was hidden.
    tipTap = tap;
}

void TestBridgeContext::HideTipBubble() {
    std::lock_guard<std::mutex> lock(tipMutex);
    calls.push_back("HideTipBubble");
}

void TestBridgeContext::HandleCloseGesture() {
    std::lock_guard<std::mutex> lock(tipMutex);
    calls.push_back("HandleCloseGesture");
}

std::vector<std::string> TestBridgeContext::Calls() const {
    std::lock_guard<std::mutex> lock(tipMutex);
    return calls;
}

bool TestBridgeContext::TapTipBubble() {
    RefPtr<DispatchArg0<void>> tap;
    {
        // Only the copy is made under the lock. The mutex is not recursive, so a handler that
        // calls HideTipBubble or ShowTip would deadlock if it were invoked while locked.
        std::lock_guard<std::mutex> lock(tipMutex);
        tap = tipTap;
    }
    if (!tap) {
        return false;
    }
    tap->Invoke();
    return true;
}

void TestBridgeContext::Install() {
    installed = true;
    SetAppContext(this);
}

void TestBridgeContext::TearDown() {
    if (tornDown) {
        return;
    }
    // Set before anything is released, so a nested or second call returns at once and the
    // destructor skips its own stop.
    tornDown = true;
    editor.Release();
    ime.Release();
    feedback.Release();
    engine.Release();
    keyboardControl.Release();
    tipTap.Release();
    timers->StopAll();
    sink->Shutdown();
    if (installed) {
        // Has to stay last: the reference released here may be the final one, and then this object
        // is gone and no member may be touched.
        ReleaseAppContext();
    }
}

}  // namespace zorvo::test
