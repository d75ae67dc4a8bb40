// The application context's initialisation, its shut-down and its deferred calls.
#include <QDesktopServices>
#include <QFile>
#include <QUrl>

#include "ui/config/Config.h"
#include "ui/context/AppContext.h"
#include "ui/bubbles/BubbleManager.h"
#include "ui/choice/ChoiceListControl.h"
#include "ui/context/AppSettings.h"
#include "ui/effects/IdleEffect.h"
#include "ui/effects/WarnEffect.h"
#include "ui/engine/BridgeContextRef.h"
#include "ui/files/FileWatcher.h"
#include "ui/files/PathResolver.h"
#include "ui/graphics/ImageCache.h"
#include "ui/panel/GestureRecognizers.h"
#include "ui/runtime/Callback.h"
#include "ui/runtime/MessageSink.h"
#include "ui/runtime/TimerManager.h"
#include "ui/tracers/PathTracerImage.h"
#include "ui/tracers/PathTracerLine.h"
#include "ui/tracers/PathTracerManager.h"

namespace {

// The trace styles, in the order the settings list them, with the image kinds of the stamps.
struct TracerStyle {
    const char* name;
    int imageKind;  // -1: a line
};
// The names are what the tracers are registered under; an image kind of 0 or more goes to the
// image tracer's constructor unchanged.
constexpr TracerStyle kTracerStyles[] = {
    {"line", -1}, {"pline", -1}, {"stars", 2}, {"circles", 0}, {"squares", 1},
};

}  // namespace

// --- initialisation ---

int ZvAppContext::Init(bool withUi) {
    // The result is 0 or the code of the step that failed. A failed LoadConfig returns at once,
    // while a failed engine start first runs Shutdown to undo the steps before it.
    uiOn = withUi;
    if (config) {
        CreatePathResolver();
    } else {
        // From here on the configuration is used unchecked, so a LoadConfig that returns 0 must
        // have set it.
        const int loaded = LoadConfig();
        if (loaded != 0) {
            return loaded;
        }
    }
    if (uiOn) {
        RegisterGestureRecognizers(*config);
    }
    InitFont();
    ZvFontSpec spec;
    if (config->GetFont(QStringLiteral("font.text"), spec)) {
        const int points = spec.GetPointSize(0);
        if (points > 0) {
            font.setPointSize(points);
        }
    }
    imageFolder = config->GetDataPath(QStringLiteral("folder.name.image"));
    sink = new MessageSink();
    dialogState = CreateDialogState();
    feedback = CreateAppFeedback();
    fontLoader = CreateFontLoader();
    // The timers are built on the message sink, so the sink is made first; TearDown drops the two
    // in the opposite order.
    timers = new TimerManager(sink);
    layoutContext = CreateLayoutContext();
    if (!layoutContext) {
        layoutContext = new ZvLayoutContextDesktop();
    }
    SetAppContext(ZvBridgeContextRef(static_cast<IZvBridgeContext*>(this)));
    const int started = CreateEngine();
    if (started != 0) {
        Shutdown();
        return started;
    }
    CreatePathTracers();
    if (uiOn) {
        // This follows CreateEngine because the idle settings are watched through the engine's
        // properties.
        SetupIdleEffect();
    }
    if (const ZvFaceRef<IZvKeyboard> keyboard = engine->GetKeyboard()) {
        keyboard->AddKeyboardObserver(this);
    }
    // A configuration that cannot be written is only reported: the context still starts.
    if (config->Save() != 0) {
        qWarning("zorvo: the configuration cannot be saved to '%s'",
                 QFile::encodeName(config->GetConfigFilePath()).constData());
    }
    appSettings = CreateAppSettings();
    ObserveConfig(true);
    return 0;
}

ZvFaceRef<IZvEngine> ZvAppContext::NewEngine() {
    return ZvFaceRef<IZvEngine>(static_cast<IZvEngine*>(new ZvEngine()));
}

int ZvAppContext::CreateEngine() {
    // An engine already in place counts as success and is not started a second time.
    if (engine) {
        return 0;
    }
    engine = NewEngine();
    if (!engine) {
        return IZvEngine::kNoEngine;
    }
    // If Start fails, the engine stays in its member; Init's call to Shutdown is what stops and
    // releases it.
    return engine->Start(ZvEngineContextRef(static_cast<IZvEngineContext*>(this)));
}

RefPtr<ZvAppSettings> ZvAppContext::CreateAppSettings() {
    const RefPtr<ZvAppSettings> settings = new ZvAppSettings(RefPtr<ZvAppContext>(this));
    settings->Register();
    return settings;
}

RefPtr<ZvAppSettings> ZvAppContext::GetAppSettings() const {
    return appSettings;
}

void ZvAppContext::CreatePathTracers() {
    if (pathTracers) {
        return;
    }
    // Without a user interface there is no surface, and the manager gets an empty reference in its
    // place.
    if (uiOn && !traceSurface) {
        traceSurface = CreateTraceSurface();
    }
    pathTracers = new ZvPathTracerManager(ZvPanelContextRef(static_cast<IZvPanelContext*>(this)),
                                          uiOn ? traceSurface : ZvOverlayRef());
    for (const TracerStyle& style : kTracerStyles) {
        const QString name = QString::fromLatin1(style.name);
        // "line" and "pline" use the same class and differ only by the name they are given.
        if (style.imageKind < 0) {
            pathTracers->RegisterTracer(new ZvPathTracerLine(name));
        } else {
            pathTracers->RegisterTracer(new ZvPathTracerImage(name, style.imageKind));
        }
    }
}

// --- shut-down ---

void ZvAppContext::Shutdown() {
    // Closing objects may call back into Shutdown; the flag turns such a nested call into a no-op.
    // It also makes PostDeferred drop new calls and keeps the keyboard panel and the choice list
    // from being made anew during the tear-down.
    if (shuttingDown) {
        return;
    }
    // Held from the start: the global context pointer, dropped near the end, may be the last
    // reference.
    const RefPtr<ZvAppContext> self(this);
    shuttingDown = true;
    TearDown();
    if (config) {
        config->ClearObservers();
    }
    OnShutdownComplete();
    shuttingDown = false;
}

void ZvAppContext::TearDown() {
    int step = 0;
    // Reports each finished step with a running number: the tear-down hook is 1, the file watcher
    // 2, and so on. Inserting a step shifts the numbers of those after it.
    const auto done = [this, &step](const char* name) { OnTearDownStep(++step, name); };

    OnTearDown();
    done("tear-down hook");
    fileWatcher->Clear();
    done("file watcher");
    if (keyBubbles) {
        keyBubbles->Clear();
        keyBubbles.Release();
    }
    if (textBubbles) {
        textBubbles->Clear();
        textBubbles.Release();
    }
    keyBubbleNames.clear();
    done("bubbles");
    if (pathTracers) {
        // The tracer manager was handed the trace surface, so it shuts down before the surface is
        // released.
        pathTracers->Shutdown();
        pathTracers.Release();
    }
    done("path tracers");
    traceSurface.Release();
    done("trace surface");
    if (dialogState) {
        // Moved out of the member first, so that code called back by CloseDialog finds no dialog
        // state to close again.
        const ZvDialogStateRef closing = std::move(dialogState);
        closing->CloseDialog();
    }
    done("dialog state");
    // Calls already queued run while the engine still exists. One pass is enough: PostDeferred
    // refuses further calls by now.
    RunDeferred();
    done("deferred calls");
    // Has to come before the engine leaves its member, since the watcher is removed through the
    // engine's properties.
    StopWatchingIdleProps();
    if (engine) {
        const ZvFaceRef<IZvEngine> stopping = std::move(engine);
        if (const ZvFaceRef<IZvKeyboard> keyboard = stopping->GetKeyboard()) {
            // Undoes the registration made in Init, so the stopping engine's keyboard no longer
            // notifies this context.
            keyboard->RemoveKeyboardObserver(this);
        }
        stopping->Stop();
    }
    done("engine");
    if (choiceListControl) {
        const RefPtr<ZvChoiceListControl> closing = std::move(choiceListControl);
        // DestroyChoiceListControl passes false to leave the closing to a deferred pass; here that
        // pass has already run, so the control is told to close at once.
        closing->Close(true);
    }
    done("choice list");
    warnEffect.Release();
    idleEffect.Release();
    done("warn effect");
    ReleaseKeyboardPanel();
    done("keyboard panel");
    feedback.Release();
    editor.Release();
    ime.Release();
    ownIme = false;
    layoutContext.Release();
    fontLoader.Release();
    pathResolver.Release();
    appSettings.Release();
    done("services");
    if (timers) {
        // Stopped while their message sink is still alive; the sink goes next.
        timers->StopAll();
        timers.Release();
    }
    done("timers");
    if (sink) {
        sink->Shutdown();
        sink.Release();
    }
    done("message sink");
    ReleaseAppContext();
    done("global context");
}

// --- deferred calls ---

void ZvAppContext::PostDeferred(const RefPtr<DispatchArg0<void>>& call) {
    // What the tear-down is handed would hold its objects past it: dropped.
    if (!call || shuttingDown) {
        return;
    }
    // One timer serves the whole queue: three calls posted before it fires are appended in order,
    // arm it once and run in a single pass.
    deferredCalls.append(call);
    if (deferredTimer) {
        return;
    }
    deferredTimer = new Callback(new RefPtrDispatchArg0<RefPtr<ZvAppContext>, void>(
        RefPtr<ZvAppContext>(this), &ZvAppContext::OnDeferredTimer));
    deferredTimer->Start(0);
}

void ZvAppContext::OnDeferredTimer() {
    // The timer's callback holds a reference to this context, and RunDeferred drops the timer.
    // This local reference keeps the object alive until the pass is over.
    const RefPtr<ZvAppContext> self(this);
    RunDeferred();
}

void ZvAppContext::RunDeferred() {
    QList<RefPtr<DispatchArg0<void>>> pass;
    // The swap gives the pass a list of its own: a call that posts another adds to the fresh
    // queue, so it neither disturbs this loop nor keeps it from ending.
    pass.swap(deferredCalls);
    // The timer goes before the pass, so that a call posted by the pass arms the next one.
    const RefPtr<Callback> finished = std::move(deferredTimer);
    for (const RefPtr<DispatchArg0<void>>& call : pass) {
        const RefPtr<DispatchArg0<void>> running = call;
        running->Invoke();
    }
}

void ZvAppContext::OpenUrl(const QString& url) {
    using Open = RefPtrDispatchArg1<RefPtr<ZvAppContext>, void, const QString&>;
    // The URL is bound to the call and opened by OpenUrlNow in a later pass, outside the caller's
    // stack. During a shut-down the request is dropped like any deferred call.
    PostDeferred(new BoundDispatchV<Open>(new Open(RefPtr<ZvAppContext>(this),
                                                   &ZvAppContext::OpenUrlNow),
                                          url));
}

void ZvAppContext::OpenUrlNow(const QString& url) {
    QDesktopServices::openUrl(QUrl(url));
}
