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

void RecordingDialogState::ShowOkBox(const Str& title, const Str& text, bool deferred) {
    Record("ShowOkBox", {Utf8Of(title), Utf8Of(text)}, deferred);
}

void RecordingDialogState::ShowYesNoBox(const Str& title, const Str& text,
                                        const RefPtr<DispatchArg1<void, int>>& answer,
                                        bool deferred) {
    Record("ShowYesNoBox", {Utf8Of(title), Utf8Of(text)}, deferred);
    receiver = answer;
}

void RecordingDialogState::ShowSettingsDialog(bool deferred) {
    Record("ShowSettingsDialog", {}, deferred);
}

void RecordingDialogState::ShowTip(const Str& tip, bool deferred) {
    Record("ShowTip", {Utf8Of(tip)}, deferred);
}

void RecordingDialogState::ShowLanguageList(bool deferred) {
    Record("ShowLanguageList", {}, deferred);
}

void RecordingDialogState::CloseDialog() {
    Record("CloseDialog", {}, false);
    dialogShown = false;
}

RefPtr<IRefCounted, PointeeTraits<IRefCounted>> RecordingDialogState::CurrentDialog() {
    if (!dialogShown) {
        return nullptr;
    }
    return new ShownDialog();
}

std::vector<RecordingDialogState::Call> RecordingDialogState::Calls() const {
    std::lock_guard<std::mutex> lock(mutex);
    return calls;
}

bool RecordingDialogState::Answer(int result) {
    RefPtr<DispatchArg1<void, int>> waiting = std::move(receiver);
    if (!waiting) {
        return false;
    }
    waiting->Invoke(result);
    return true;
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
    config->ApplyDefaults();
    config->SetValue("dir.data", QString::fromStdString(dataFolder));
    config->SetValue("dir.user", QString::fromStdString(userFolder));
    config->ResolveDirs(QString::fromStdString(dataFolder), QString::fromStdString(userFolder));
    sink = new MessageSink();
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

ZvEngineSurfaceRef TestBridgeContext::GetControl(int window) {
    const auto found = surfaces.find(window);
    return found != surfaces.end() ? ZvEngineSurfaceRef(found->second.Get()) : nullptr;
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
    tornDown = true;
    editor.Release();
    ime.Release();
    feedback.Release();
    engine.Release();
    tipTap.Release();
    timers->StopAll();
    sink->Shutdown();
    if (installed) {
        ReleaseAppContext();
    }
}

}  // namespace zorvo::test
