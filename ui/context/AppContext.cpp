// The application context: construction, its faces and the small services. Start-up folders and
// configuration are in AppContextStartup.cpp, initialisation and shut-down in
// AppContextLifecycle.cpp.
#include "ui/context/AppContext.h"

#include <QApplication>
#include <QGuiApplication>

#include "ui/bubbles/BubbleManager.h"
#include "ui/choice/ChoiceListControl.h"
#include "ui/config/Config.h"
#include "ui/context/AppSettings.h"
#include "ui/context/HelpUi.h"
#include "ui/effects/IdleEffect.h"
#include "ui/effects/WarnEffect.h"
#include "ui/engine/BridgeContextRef.h"
#include "ui/files/FileWatcher.h"
#include "ui/files/PathResolver.h"
#include "ui/graphics/ImageCache.h"
#include "ui/panel/Control.h"
#include "ui/panel/GestureRecognizers.h"
#include "ui/runtime/Callback.h"
#include "ui/runtime/MessageSink.h"
#include "ui/runtime/TimerManager.h"
#include "ui/tracers/PathTracerManager.h"

const QString ZvAppContext::kConfigFileName = QStringLiteral("ZorvoConfig.ini");

// Only the file name and the watcher are set here. The configuration, engine, timers and other
// services start out null, so the getters below can return null until start-up has filled them.
ZvAppContext::ZvAppContext()
    : configFileName(kConfigFileName), fileWatcher(new ZvFileWatcher()) {}

ZvAppContext::~ZvAppContext() {
    // Without a shut-down the control may outlive the context: it must not call back.
    if (observedControl) {
        observedControl->RemoveObserver(this);
    }
}

bool ZvAppContext::HasAppContext() {
    return IsAppContextSet();
}

// --- fonts ---

bool ZvAppContext::IsDefaultFontFamily(const QString& family) {
    // The leading :: reaches the free function of the same name; without it the method would call
    // itself without end. MapFontFamily relies on the same.
    return ::IsDefaultFontFamily(family);
}

QString ZvAppContext::MapFontFamily(const QString& family) {
    return ::MapFontFamily(family);
}

void ZvAppContext::InitFont() {
    // A program without a GUI application has no application font: the default one stays.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        font = QApplication::font();
    }
}

int ZvAppContext::PixelsToPoints(int pixels) {
    const int dpi = layoutContext ? layoutContext->GetDpi(true) : 0;
    // A point is 1/72 inch: at 96 dpi, 20 pixels are 1440 / 96 = 15 points, and 21 pixels also
    // give 15, as the integer division drops the rest. Without a layout context, dpi is 0 and the
    // test prevents a division by zero.
    return dpi < 1 ? 0 : pixels * 72 / dpi;
}

int ZvAppContext::InchesToPixels(double inches) {
    return IZvPanelContext::InchesToPixels(inches);
}

// --- keyboard, panel and trace ---

int ZvAppContext::GetZValue(int layer) {
    return layer + GetKeyboardZValue(layer);
}

RefPtr<ZvPathTracerManager> ZvAppContext::GetPathTracerManager() {
    return pathTracers;
}

QColor ZvAppContext::GetTraceColor() {
    const ZvPathTracerRef tracer = pathTracers ? pathTracers->GetCurrentTracer() : ZvPathTracerRef();
    return tracer ? tracer->GetColor(true) : QColor();
}

int ZvAppContext::GetOrientation() {
    // 0 and 1 are fixed orientations. Another setting, such as the initial 2, follows the layout
    // context: 1 for portrait, otherwise 0, also when there is no layout context.
    if (orientationSetting == 0 || orientationSetting == 1) {
        return orientationSetting;
    }
    return layoutContext && layoutContext->IsPortrait() ? 1 : 0;
}

int ZvAppContext::IsTraceVisible() {
    return pathTracers && pathTracers->IsTraceVisible() ? 1 : 0;
}

void ZvAppContext::ResetKeyboardUi() {
    // The engine and the tracers may each be absent and are tested separately; the key bubbles and
    // the choice list are dealt with in either case.
    if (engine) {
        engine->Reset();
    }
    HideKeyBubbles();
    DestroyChoiceListControl();
    if (pathTracers) {
        pathTracers->CancelTrace();
    }
}

void ZvAppContext::SetTraceOverlayVisible(bool visible, bool clear) {
    if (!traceSurface) {
        return;
    }
    // The old trace is cleared before the surface is switched, so showing it does not bring back
    // the previous drawing. Without a surface the method has already returned, and the trace is
    // not cleared either.
    if (clear && pathTracers) {
        pathTracers->ClearTrace();
    }
    traceSurface->SetVisible(visible);
}

// --- bubbles, tips and effects: made with the keyboard panel, none without it ---

RefPtr<ZvWarnEffect> ZvAppContext::CreateWarnEffect() {
    return nullptr;
}

RefPtr<ZvIdleEffect> ZvAppContext::CreateIdleEffect(double /*fromOpacity*/, double /*toOpacity*/,
                                                    int /*durationMs*/) {
    return nullptr;
}

RefPtr<ZvFileWatcher> ZvAppContext::GetFileWatcher() const {
    return fileWatcher;
}

RefPtr<ZvIdleEffect> ZvAppContext::GetIdleEffect() const {
    return idleEffect;
}

RefPtr<ZvWarnEffect> ZvAppContext::GetWarnEffect() const {
    return warnEffect;
}

// --- input-method face ---

ZvImeRef ZvAppContext::GetIme() {
    // The context has several base classes, so its IZvIme part may lie at another address than the
    // object itself; converting first makes the comparison below one of like pointers.
    IZvIme* const own = this;
    // CreateIme is asked until it delivers: a null result sets neither ime nor ownIme, so the next
    // call tries again. After that the choice stays as long as these two members do.
    if (!ime && !ownIme) {
        ZvImeRef made = CreateIme();
        // The context's own face is not held by the context: that count would keep it forever.
        if (made.Get() == own) {
            ownIme = true;
        } else {
            ime = std::move(made);
        }
    }
    return ownIme ? ZvImeRef(own) : ime;
}

ZvImeRef ZvAppContext::CreateIme() {
    // The default is the context itself, which GetIme recognises by its address; an override may
    // return a separate object, which GetIme then holds in ime.
    return ZvImeRef(static_cast<IZvIme*>(this));
}

// --- members and services ---

ZvAppEditorRef ZvAppContext::GetEditor() {
    return editor;
}

ZvAppFeedbackRef ZvAppContext::GetAppFeedback() {
    return feedback;
}

RefPtr<ZvConfig> ZvAppContext::GetConfig() {
    return config;
}

RefPtr<IZvFontLoader, PointeeTraits<IRefCounted>> ZvAppContext::GetFontLoader() {
    return fontLoader;
}

RefPtr<IZvFontLoader, PointeeTraits<IRefCounted>> ZvAppContext::CreateFontLoader() {
    return new ZvFontLoader(this);
}

ZvDialogStateRef ZvAppContext::CreateDialogState() {
    return nullptr;
}

RefPtr<ZvHelpUi> ZvAppContext::GetHelpUi() {
    if (helpUi) {
        return helpUi;
    }
    const ZvFaceRef<IZvEngine> engine = GetEngine();
    RefPtr<ZvHelpUi> made(new ZvHelpUi(engine));
    // Kept only when built with an engine. One made without it would otherwise be handed out even
    // after the engine has come up.
    if (engine) {
        helpUi = made;
    }
    return made;
}

ZvAppFeedbackRef ZvAppContext::CreateAppFeedback() {
    return nullptr;
}

RefPtr<MessageSink> ZvAppContext::GetMessageSink() {
    return sink;
}

RefPtr<TimerManager> ZvAppContext::GetTimerManager() {
    return timers;
}

RefPtr<ZvPathResolver> ZvAppContext::GetPathResolver() {
    return pathResolver;
}

QRect ZvAppContext::GetScreenRect() {
    if (!layoutContext) {
        return QRect();
    }
    const ZVRect rect = layoutContext->GetScreenRect();
    // The layout rectangle holds edges while QRect takes a width and a height: left 100 and right
    // 500 give a width of 400. QRect's own right() would then answer 499, one less than the edge.
    return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

ZvDialogStateRef ZvAppContext::GetDialogState() {
    return dialogState;
}

ZvFaceRef<IZvEngine> ZvAppContext::GetEngine() {
    return engine;
}

ZvLayoutContextRef ZvAppContext::GetLayoutContext() {
    return layoutContext;
}

// --- configuration reactions ---

void ZvAppContext::ObserveConfig(bool on) {
    // Acts on the store held at this moment. The store keeps a plain pointer to the context, so
    // observing has to be ended before config is replaced or the context destroyed; afterwards the
    // old store could no longer be reached from here.
    if (!config) {
        return;
    }
    if (on) {
        config->AddObserver(this);
    } else {
        config->RemoveObserver(this);
    }
}

void ZvAppContext::OnConfigChanged(bool unchanged) {
    // The engine's properties are loaded again only after a change on disk, and before
    // ApplyConfig. ApplyConfig runs in both cases, because a save by the store itself can also
    // carry values that these members do not have yet.
    if (!unchanged && engine) {
        const ZvFaceRef<IZvProps> props = engine->GetProps();
        if (props) {
            props->Load();
        }
    }
    ApplyConfig();
}

void ZvAppContext::ApplyConfig() {
    if (!config) {
        return;
    }
    // The members' initial values, such as 100 for maxChoiceItems, last only until the first call
    // that finds a configuration; from then on these five fields come from the store each time.
    choiceShowAuto = config->GetBool(QStringLiteral("choice.show.auto"), false);
    choiceSwitchBetween = config->GetBool(QStringLiteral("choice.switch.between.enable"), false);
    choiceSwitchIn = config->GetBool(QStringLiteral("choice.switch.in.enable"), false);
    choiceSwitchOut = config->GetBool(QStringLiteral("choice.switch.out.enable"), false);
    maxChoiceItems = config->GetInt(QStringLiteral("choice.max.items"), 0);
    // There may be no swipe recognizer yet, in which case its settings are skipped here and the
    // fields above are still updated.
    if (ZvSwipeGestureRecognizer* swipe = ZvSwipeGestureRecognizer::GetInstance()) {
        swipe->Configure(*config);
    }
}
