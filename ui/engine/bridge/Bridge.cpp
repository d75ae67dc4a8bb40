// The UI's definitions of runtime/Bridge.h: the clocks, timers, events, debug output and the
// host services and dialogs, all through the application context of ui/engine/BridgeContextRef.h.
// The engine calls them only while a context is set; without one they do nothing and answer
// what a UI without a keyboard would.

#include <QLoggingCategory>
#include <chrono>
#include <cstdarg>
#include <cstdlib>

#include "runtime/Array.h"
#include "runtime/Bridge.h"
#include "runtime/LanguageList.h"
#include "statemachine/EngineInterface.h"
#include "ui/config/Config.h"
#include "ui/engine/BridgeContextRef.h"
#include "ui/engine/bridge/BridgePosting.h"
#include "ui/engine/bridge/UiBridge.h"
#include "ui/graphics/FontLoader.h"
#include "ui/runtime/MessageSink.h"
#include "ui/runtime/ThreadTask.h"
#include "ui/runtime/TimerManager.h"
#include "ui/util/Strings.h"
#include "ui/util/Time.h"

namespace {

// The engine's debug output; off unless the logging rules switch its debug messages on
// ("zorvo.engine.debug=true").
Q_LOGGING_CATEGORY(engineLog, "zorvo.engine", QtInfoMsg)

const std::chrono::steady_clock::time_point bridgeStart = std::chrono::steady_clock::now();

constexpr int kInstalledLanguagesCapacity = 10;
constexpr int kMessageBoxAnswerYes = 0;
// ZvAppContext::ShowTip's kinds: the short and the usual auto-hide delay.
constexpr int kTipShortHide = 2;
constexpr int kTipUsualHide = 1;
constexpr int kBannerTip = 1;

RefPtr<MessageSink> SinkOf(const ZvBridgeContextRef& context) {
    return context ? context->GetMessageSink() : RefPtr<MessageSink>();
}

void OnEngineMessageBoxAnswer(int answer, int cookie) {
    // Yes (0) confirms; no (1) and every other answer decline.
    const int mapped = answer == kMessageBoxAnswerYes ? 1 : 0;
    NotifyUserWordsChanged(mapped, cookie);
}

void ShowEngineTipPosted(zorvo::ArgPair<Str, int>* pair) {
    ShowEngineTip(pair->first, pair->second);
    delete pair;
}

void RefreshControlPosted(int window) {
    RefreshControl(window);
}

void ShowEngineMessagePosted(const Str& text) {
    ShowEngineMessage(text);
}

}  // namespace

// --- clocks ---

int GetEngineTimeOfDayMs() {
    return GetTimeOfDayMs();
}

int64_t GetEngineTickMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 bridgeStart)
        .count();
}

// --- timers and events ---

void StartEngineTimer(int id, int ms) {
    const ZvBridgeContextRef context = GetAppContext();
    if (const RefPtr<TimerManager> timers = context ? context->GetTimerManager() : nullptr) {
        timers->StartTimer(id, ms);
    }
}

void KillEngineTimer(int id) {
    const ZvBridgeContextRef context = GetAppContext();
    if (const RefPtr<TimerManager> timers = context ? context->GetTimerManager() : nullptr) {
        timers->KillTimer(id);
    }
}

// Without a context, or once the sink is shut down, the event is dropped and its payload freed
// (a posted one by the cancelled task).
void DeliverSMUIEvent(int eventId, int value, void* pointer) {
    RefPtr<MessageSink> sink = SinkOf(GetAppContext());
    if (sink && sink->IsOwnerThread() && sink->IsShutDown()) {
        sink.Release();
    }
    DeliverEngineEvent(sink, eventId, value, pointer);
}

void NotifyEngineStarted() {}
void NotifyEngineStopping() {}

int WriteEngineLog(int level, const wchar_t* tag, const wchar_t* format, ...) {
    if (!engineLog().isDebugEnabled() || format == nullptr) {
        return level;
    }
    va_list args;
    va_start(args, format);
    Str text;
    text.FormatV(format, args);
    va_end(args);
    const QString line = zorvo::FromStr(text).trimmed();
    if (tag != nullptr && *tag != L'\0') {
        qCDebug(engineLog).noquote() << QString::fromWCharArray(tag) + ": " + line;
    } else {
        qCDebug(engineLog).noquote() << line;
    }
    return level;
}

// --- folders ---

Str GetUserDirectory() {
    return zorvo::ToStr(zorvo::GetEngineFileSettings().userDirectory);
}

Str GetDataDirPrefix() {
    return zorvo::ToStr(zorvo::GetEngineFileSettings().dataPrefix);
}

bool HasInstalledLanguages() {
    Array<Str*> names(kInstalledLanguagesCapacity);
    ListInstalledLanguageNames(&names, nullptr);
    const bool any = names.GetCount() > 0;
    for (int i = 0; i < names.GetCount(); ++i) {
        delete names[i];
    }
    return any;
}

// --- host services ---

void GetKeyboardAreaSize(int& width, int& height) {
    const ZvBridgeContextRef context = GetAppContext();
    const QRect rect = context ? context->GetScreenRect() : QRect();
    width = rect.width();
    height = rect.height();
    if (width <= 0 || height <= 0) {
        width = 0;
        height = 0;
    }
}

namespace {

// The font loader reports failure as true.
bool AskFontLoader(const Str& family, bool load) {
    const QString name = zorvo::FromStr(family);
    if (IsDefaultFontFamily(name)) {
        return true;
    }
    const ZvBridgeContextRef context = GetAppContext();
    const auto loader = context ? context->GetFontLoader() : nullptr;
    if (!loader) {
        return false;
    }
    return load ? !loader->LoadFont(name) : !loader->UnloadFont(name);
}

}  // namespace

bool LoadEngineFont(const Str& family) {
    return AskFontLoader(family, true);
}

bool UnloadEngineFont(const Str& family) {
    return AskFontLoader(family, false);
}

// Off the UI thread the caller waits until the box is shown; after the sink's shut-down it
// returns at once.
void ShowEngineMessage(const Str& text) {
    const ZvBridgeContextRef context = GetAppContext();
    const RefPtr<MessageSink> sink = SinkOf(context);
    if (!sink) {
        return;
    }
    if (!sink->IsOwnerThread()) {
        zorvo::PostValue<const Str&>(sink, &ShowEngineMessagePosted, text, true);
        return;
    }
    // Made and used on the UI thread only: the engine's texts are not counted atomically.
    static const Str title(L"Zorvo");
    if (const ZvDialogStateRef dialogs = context->GetDialogState()) {
        dialogs->ShowOkBox(title, text, false);
    }
}

void ShowEngineDialog(const Str& title, const Str& text, int cookie) {
    const ZvBridgeContextRef context = GetAppContext();
    const ZvDialogStateRef dialogs = context ? context->GetDialogState() : nullptr;
    if (!dialogs) {
        return;
    }
    using Answer = FuncDispatchArg2<void, int, int>;
    const RefPtr<Answer> answer = new Answer(&OnEngineMessageBoxAnswer);
    const RefPtr<DispatchArg1<void, int>> receiver =
        new BoundDispatchSecondV<Answer>(answer, cookie);
    dialogs->ShowYesNoBox(title, text, receiver, false);
}

void ShowEngineTip(const Str& text, int kind) {
    const ZvBridgeContextRef context = GetAppContext();
    const RefPtr<MessageSink> sink = SinkOf(context);
    if (!sink) {
        return;
    }
    if (!sink->IsOwnerThread()) {
        // A block of its own: the engine's texts are not counted atomically.
        auto* pair = new zorvo::ArgPair<Str, int>{BoundValue<Str>::Copy(text), kind};
        zorvo::PostRecord(sink, pair, &ShowEngineTipPosted);
        return;
    }
    context->ShowTip(zorvo::FromStr(text), kind == kBannerTip ? kTipShortHide : kTipUsualHide);
}

void ReportEngineStatistics(const Str& /*report*/, const Str& /*detail*/) {}

// --- dialogs of the handler interfaces ---

void ShowHelpTip(const Str& tip) {
    const ZvBridgeContextRef context = GetAppContext();
    const RefPtr<ZvConfig> config = context ? context->GetConfig() : nullptr;
    if (!config || !config->GetBool(QStringLiteral("tip.html.enable"), false)) {
        return;
    }
    if (const ZvDialogStateRef dialogs = context->GetDialogState()) {
        dialogs->ShowTip(tip, true);
    }
}

void ShowSettingsDialog() {
    const ZvBridgeContextRef context = GetAppContext();
    if (const ZvDialogStateRef dialogs = context ? context->GetDialogState() : nullptr) {
        dialogs->ShowSettingsDialog(false);
    }
}

bool IsDialogOpen() {
    const ZvBridgeContextRef context = GetAppContext();
    const ZvDialogStateRef dialogs = context ? context->GetDialogState() : nullptr;
    return dialogs && dialogs->CurrentDialog();
}

// --- surfaces ---

void RefreshControl(int window) {
    const ZvBridgeContextRef context = GetAppContext();
    const RefPtr<MessageSink> sink = SinkOf(context);
    if (!sink) {
        return;
    }
    if (!sink->IsOwnerThread()) {
        zorvo::PostValue<int>(sink, &RefreshControlPosted, window);
        return;
    }
    if (const ZvEngineSurfaceRef surface = FindEngineSurface(*context, window)) {
        surface->Invalidate();
    }
}
