#pragma once

#include <QFont>
#include <QImage>
#include <QList>
#include <QLocale>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "runtime/Str.h"
#include "runtime/qt/EngineFolders.h"
#include "ui/config/ConfigObserver.h"
#include "ui/config/ConfigValues.h"
#include "ui/engine/AppEditor.h"
#include "ui/engine/AppFeedback.h"
#include "ui/engine/Engine.h"
#include "ui/engine/EngineContext.h"
#include "ui/engine/Ime.h"
#include "ui/engine/bridge/BridgeContext.h"
#include "ui/graphics/FontLoader.h"
#include "ui/bubbles/Bubble.h"
#include "ui/context/KeyboardPanelFace.h"
#include "ui/panel/LayoutContext.h"
#include "ui/panel/PanelContext.h"
#include "ui/panel/WidgetInterfaces.h"
#include "ui/props/PropInterfaces.h"
#include "ui/runtime/Dispatch.h"
#include "ui/runtime/RefCounted.h"
#include "ui/tracers/Overlay.h"

class Callback;
class KeyboardPanelWidget;
class MessageSink;
class QGraphicsItem;
class TimerManager;
class ZvBitmap;
class ZvBubbleManager;
class ZvChoiceListControl;
class ZvConfig;
class ZvFileWatcher;
class ZvHelpUi;
class ZvIdleEffect;
class ZvImageCache;
class ZvKeyboardControl;
class ZvQGraphicsWidgetAdapter;
class ZvPathResolver;
class ZvPathTracerManager;
class ZvAppSettings;
class ZvWarnEffect;

// What the start-up did to the user's folders, for the tools that show it.
struct ZvStartupReport {
    // The configuration came from the data folder's copy (first start or a new factory copy).
    bool factoryCopyLoaded = false;
    // The stamp changed and the user data folder was emptied: how many files went; -1 when not.
    int userDataCleared = -1;
    // A new factory configuration: the user's values carried into it, the factory values that
    // replaced the user's, "key=value" each, and the name the old copy was kept under.
    QStringList kept;
    QStringList taken;
    QString asideName;
};

// The one application context of the UI side: it owns the configuration, the engine facade, the
// message sink, the timers, the trace drawing and the other services, and is the face through
// which the lower floors reach the top (bridge, engine, panel, font and observer faces).
//
// Abstract: the keyboard's screen rectangle and z value, the trace surface and the layout context
// are the platform's. Everything runs on the UI thread, except ResolveWritablePath, which reads
// only a value set before the engine starts. Held through RefPtr; the tear-down breaks the
// cycles of the objects that hold the context back.
class ZvAppContext : public RefCounted,
                     public IZvEngineContext,
                     public IZvPropWatcher,
                     public IZvIme,
                     public IZvKeyboardObserver,
                     public IZvWidgetObserver,
                     public IZvConfigObserver,
                     public IZvBridgeContext,
                     public IZvPanelContext,
                     public IZvFontContext {
public:
    // Results of Init and CreateEngine besides the configuration's load errors.
    static constexpr int kOk = 0;
    // The name of the configuration file in the user and data folders.
    static const QString kConfigFileName;

    ZvAppContext();
    ~ZvAppContext() override;
    ZvAppContext(const ZvAppContext&) = delete;
    ZvAppContext& operator=(const ZvAppContext&) = delete;

    // --- virtual operations, in slot order ---
    virtual int Init(bool withUi);
    virtual int GetFlags() { return 0; }
    virtual bool IsDefaultFontFamily(const QString& family);
    virtual QString MapFontFamily(const QString& family);
    virtual void Shutdown();
    // The keyboard control's screen rectangle; all zero without one.
    ZVRect GetKeyboardRect() override;
    // The keyboard panel's rectangle on the screen; the area is passed along unused.
    ZVRect GetKeyboardScreenRect(int area) override = 0;
    virtual int GetZValue(int layer);
    virtual int GetKeyboardZValue(int layer) = 0;
    virtual RefPtr<ZvPathTracerManager> GetPathTracerManager();
    // The current tracer's colour with its alpha; invalid without a manager or a current tracer.
    QColor GetTraceColor() override;
    void ShowTip(const QString& text, int kind) override;
    void OnPropChanged(const ZvPropRef<IZvProp>& prop) override;
    ZvAppEditorRef GetEditor() override;
    ZvImeRef GetIme() override;
    int GetOrientation() override;
    ZvAppFeedbackRef GetAppFeedback() override;
    RefPtr<ZvConfig> GetConfig() override;
    virtual QString GetInputLocale();
    virtual void OnLanguageCode(const QString& code);
    QStringList GetLocaleNames() override;
    virtual QString GetSystemLocaleCode();
    QStringList GetSystemLocaleNames() override;
    // The language-table code of a locale's language and country; empty when the table lacks it.
    static QString LocaleCode(const QLocale& locale);
    // A locale's name split at "_", empty parts kept: the language, then the country if any.
    static QStringList LocaleNameParts(const QLocale& locale);
    // Tells the platform the engine's current language.
    void PublishCurrentLanguage();
    // Makes the input locale's language the engine's when the engine has it installed.
    void SelectInputLocaleLanguage();
    // The engine's resource text; empty without an engine.
    Str GetResourceString(int id);
    void GetEnabledLayouts() override {}
    void HandleCloseGesture() override {}
    RefPtr<IZvFontLoader, PointeeTraits<IRefCounted>> GetFontLoader() override;
    void SetInputMode(int mode) override;
    int GetInputMode() override { return inputMode; }
    int GetImeFlags() override { return 0; }
    void SetPreEdit(const ZvPreEditItems& items) override;
    void SetCandidateList(const ZvCandidateItems& items, int selected) override;
    int GetMaxChoiceItems() override { return maxChoiceItems; }
    void OnKeyboardChanged() override {}
    void OnOrientationChanged() override;
    using IZvWidgetObserver::OnVisibilityChanged;
    void OnVisibilityChanged(bool) override {}
    void OnKeyboardEvent(intptr_t) override {}
    void OnTouch(const RefPtr<ZvControl>& control, int type, const ZvTouchInfo& info) override;
    void OnConfigChanged(bool unchanged) override;
    virtual void OnTearDown() {}
    virtual void OnShutdownComplete() {}
    virtual QString GetUserDataSetting();
    virtual QString GetAppDataSetting();
    virtual QString GetDefaultUserDir();
    virtual QString GetUserDir();
    virtual QString GetAppDataDir();
    virtual ZvOverlayRef CreateTraceSurface() = 0;
    // Null makes initialisation use a desktop layout context.
    virtual ZvLayoutContextRef CreateLayoutContext() = 0;
    virtual void InitFont();
    virtual ZvImeRef CreateIme();
    virtual RefPtr<IZvFontLoader, PointeeTraits<IRefCounted>> CreateFontLoader();
    virtual RefPtr<ZvWarnEffect> CreateWarnEffect();
    virtual RefPtr<ZvIdleEffect> CreateIdleEffect(double fromOpacity, double toOpacity,
                                                  int durationMs);
    virtual void SetupIdleEffect();
    // The dialogs are the platform's: the base has no dialog state.
    virtual ZvDialogStateRef CreateDialogState();
    virtual ZvAppFeedbackRef CreateAppFeedback();
    virtual QString GetVersionText() { return QString(); }
    // The parent of bubbles and popups: the keyboard panel; null without one.
    virtual QGraphicsItem* GetKeyboardPanelRoot();
    // The adapter that hosts the keyboard control in the panel; null without a panel.
    virtual QGraphicsItem* GetKeyboardPanelItem();
    // A new keyboard panel without a parent item, set up, its bars and opacity configured; the
    // platform puts it into its scene window, which owns it.
    virtual KeyboardPanelWidget* CreateKeyboardPanel();
    // The engine's own choice-list window; the platform's. Null in the base.
    virtual RefPtr<ZvChoiceListControl> CreateChoiceListControl();
    // The help pages' service, made from the engine on first use once there is one, and kept;
    // before that a fresh one each time, whose texts are empty.
    virtual RefPtr<ZvHelpUi> GetHelpUi();

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    // --- the bridge's and the panel's faces ---
    RefPtr<MessageSink> GetMessageSink() override;
    RefPtr<TimerManager> GetTimerManager() override;
    RefPtr<ZvPathResolver> GetPathResolver() override;
    // The layout context's screen rectangle; empty without one.
    QRect GetScreenRect() override;
    ZvDialogStateRef GetDialogState() override;
    // The keyboard control's drawing face (GetKeyboardControl).
    ZvKeyboardSurfaceRef GetKeyboardSurface(bool create) override;
    // GetChoiceListControl (true) and (false).
    ZvChoiceListSurfaceRef GetChoiceListControl() override;
    ZvChoiceListSurfaceRef FindChoiceListControl() override;
    // Closes the control on the next deferred pass and forgets it.
    void DestroyChoiceListControl() override;
    int IsChoiceBarShown() override;
    ZvFaceRef<IZvEngine> GetEngine() override;
    void ShowWarnEffect() override;

    // Nothing with the UI off; the tip stays for the delay (0: until hidden).
    void ShowTipBubble(const QString& text, const RefPtr<DispatchArg0<void>>& tap,
                       int delayMs) override;
    void HideTipBubble() override;
    int IsTraceVisible() override;
    ZvLayoutContextRef GetLayoutContext() override;
    void PostDeferred(const RefPtr<DispatchArg0<void>>& call) override;
    void ResetKeyboardUi() override;
    int InchesToPixels(double inches) override;

    // --- images ---
    // The named picture of the image folder at the size (below 1 px in either axis: its own);
    // scale modes 0-3 (ScaleModeToAspectRatio, or FitSizeToAspect for a drawing); flag bit 0
    // makes a pixmap-backed bitmap, bit 1 keeps it out of the cache; an empty extension tries
    // the SVG drawing first, then the configured file type. Null when nothing loads.
    RefPtr<ZvBitmap> GetBitmap(const QString& name, const QSize& size, int scaleMode, int flags,
                               const QString& extension) override;
    // The panel context's one-argument form stays callable beside this one.
    using IZvPanelContext::GetBitmapUnscaled;
    RefPtr<ZvBitmap> GetBitmapUnscaled(const QString& name, int flags, const QString& extension);
    // Made on first use; null while caching is off.
    RefPtr<ZvImageCache> GetImageCache() override;
    // Only asks a cache that exists.
    RefPtr<ZvBitmap> FindCachedBitmap(const QString& name, const QSize& size,
                                      const QString& extension = QString());
    RefPtr<ZvBitmap> LoadBitmap(const QString& name, const QSize& size, int scaleMode, int flags,
                                const QString& extension);
    QImage LoadImage(const QString& name, const QSize& size, int scaleMode,
                     const QString& extension) override;
    QPixmap LoadPixmap(const QString& name, const QSize& size, int scaleMode,
                       const QString& extension);
    QImage LoadSvgImage(const QString& name, const QSize& size, int scaleMode) const;
    QImage LoadRasterImage(const QString& name, const QString& extension) const;
    QString GetImagePath(const QString& name, const QString& extension) const;
    // 1 keeps the aspect ratio, 2 keeps it by expanding; any other mode ignores it.
    static Qt::AspectRatioMode ScaleModeToAspectRatio(int mode);

    // --- fonts and screen units ---
    QFont GetFont() override { return font; }
    void SetFont(const QFont& value) { font = value; }
    int PixelsToPoints(int pixels) override;

    // --- start-up configuration and folders ---
    // 0, or the error of the load: 2 when no configuration file can be found.
    int LoadConfig();
    int LoadUserOrFactoryConfig();
    int CheckFactoryUpdate();
    void OnConfigLoaded();
    void CreatePathResolver();
    // The user's data copy, then the data folder, separated by ";"; the data folder alone when
    // the two are one.
    QString GetDataSearchPath() const;
    // Where the engine may write the file a resource path stands for; flag bit 0 creates a
    // missing folder. Empty when it cannot be written. Any thread.
    QString ResolveWritablePath(const QString& resourcePath, int flags) const;
    bool IsFactoryDataPath(const QString& path) const;
    // 0 when at least one database was copied; 1 when none had to be.
    int CopyFactoryDatabases();
    const ZvStartupReport& GetStartupReport() const { return startupReport; }
    // The file waits of the stores the start-up loads (ZvConfig::SetFileWaitInterval); tools and
    // tests shorten them. Negative keeps the store's own.
    void SetConfigFileWaitInterval(int ms) { configWaitMs = ms; }

    // --- initialisation, shut-down and deferred calls ---
    int CreateEngine();
    // A new ZvAppSettings for this context, registered.
    virtual RefPtr<ZvAppSettings> CreateAppSettings();
    void CreatePathTracers();
    void RunDeferred();
    void OpenUrl(const QString& url);

    // --- bubbles, tips and popups ---
    // Where a text bubble goes that is given no point.
    static const QPointF kUnsetPoint;
    // Tip styles.
    static constexpr int kTipNative = 0;
    static constexpr int kTipBar = 1;
    static constexpr int kTipBubble = 2;
    // "Key:touch:key".
    static QString MakeKeyBubbleName(int key, int touch);
    // The rectangle snapped to whole tens of pixels, centred on the original.
    static ZVRect SnapKeyBubbleRect(const ZVRect& rect);
    void SetupKeyBubbles();
    // A key's glow bubble for the touch: the one already shown, else a new one over the
    // rectangle (keyboard-control pixels). Null with the UI off or without a glow image.
    ZvBubbleRef ShowKeyBubble(const ZVRect& rect, int key, int touch) override;
    ZvBubbleRef ShowKeyBubbleAt(const ZVRect& rect) override;
    ZvBubbleRef CreateKeyBubble(const QString& imageName, const ZVRect& rect);
    ZvBubbleRef FindKeyBubble(int key, int touch) override;
    void HideKeyBubbles() override;
    // Hides the key bubbles of one finger only.
    void HideKeyBubblesOf(int touch) override;
    ZvTextBubbleRef CreateTextBubble(const QString& name, const QString& text,
                                     const QPointF& point, int corner);
    ZvTextBubbleRef FindTextBubble(const QString& name);
    void ShowTextBubble(const QString& name, const QString& text, const QPointF& point,
                        int corner);
    // The keyboard control's form: the anchor in keyboard pixels.
    void ShowTextBubble(const QString& name, const QString& text, const QPoint& anchor,
                        int corner) override;
    void PlaceTextBubble(const QString& name, const QPointF& point, int corner);
    void ShowTextBubbleText(const QString& name, const QString& text);
    void HideTextBubble(const QString& name) override;
    void HideTextBubbles();
    int GetTipStyle();
    // The panel's "notifybar" bar: made with an empty white text when shown, removed when not.
    void SetNotifyBarVisible(KeyboardPanelWidget* panel, bool show);
    static const QString kNotifyBar;
    // A new tip bubble (the one on show is hidden first), shown and placed.
    ZvTextBubbleRef GetTipBubble(const QString& text);
    virtual void PlaceTipBubble(const ZvTextBubbleRef& tip);
    // The bubble's widget over the rectangle of the keyboard panel item, in the root.
    void PlacePopup(const ZvBubbleRef& bubble, const ZVRect& rect);
    // Margins in pixels, or with mode nonzero in percent of the area's width (left, right) and
    // height (top, bottom); alignment 2: centred horizontally at the top of the inset area.
    void PlaceInKeyboardArea(const ZvBubbleRef& bubble, const ZvMargins& margins, int alignment);
    void PlaceBubble(const ZvBubbleRef& bubble, const QPointF& point, int corner);
    // The rectangle, in the item's coordinates, in those of the keyboard panel item.
    QRectF MapRectToPanelItem(QGraphicsItem* item, const QRectF& rect) override;
    ZvBubbleManager* GetKeyBubbleManager() const;
    ZvBubbleManager* GetTextBubbleManager() const;
    const QString& GetTipBubbleName() const { return tipBubbleName; }

    // --- keyboard panel and controls ---
    // The keyboard panel's keyboard control; with create, the panel is made first when there is
    // none, and the context observes its control. Null with the UI off.
    RefPtr<ZvControl> GetKeyboardControl(bool create) override;
    // The keyboard panel; null before the first GetKeyboardControl (true) and after the shut-down.
    KeyboardPanelWidget* GetKeyboardPanelWidget() const;
    // Null with the UI off; made by the platform on first use when create is set.
    RefPtr<ZvChoiceListControl> GetChoiceListControl(bool create);
    // The open dialog closes and the choice-list control goes.
    void CloseDialogs();
    void ShowChoiceBar(bool show, bool immediately);

    // --- keyboard and trace ---
    // False for null and for any control but the keyboard panel's keyboard control.
    bool IsKeyboardControl(const RefPtr<ZvControl>& control);
    // Nothing without a trace surface; clear first drops the drawn trace.
    void SetTraceOverlayVisible(bool visible, bool clear);

    // --- orientation ---
    void SetEngineOrientation(int orientation);
    void UpdateEngineOrientation();
    // The resize button: the other orientation, fixed from now on (0 while the engine has none).
    void ToggleOrientation() override;

    // --- choice bar ---
    // With an editor whose field shows its text, unless "choice.widget.enable" is off.
    bool IsChoiceWidgetWanted();

    // --- configuration reactions ---
    void ObserveConfig(bool on);
    void ApplyConfig();

    // --- accessors ---
    // The keyboard panel as the settings reach it, not counted; null while there is none.
    virtual IZvKeyboardPanel* GetKeyboardPanel();
    RefPtr<ZvAppSettings> GetAppSettings() const;
    RefPtr<ZvFileWatcher> GetFileWatcher() const;
    RefPtr<ZvIdleEffect> GetIdleEffect() const;
    RefPtr<ZvWarnEffect> GetWarnEffect() const;
    void SetEditor(const ZvAppEditorRef& value) { editor = value; }
    void SetOrientationSetting(int value) { orientationSetting = value; }
    int GetOrientationSetting() const { return orientationSetting; }
    bool IsUiOn() const { return uiOn; }
    bool IsShuttingDown() const { return shuttingDown; }
    const QString& GetImageFolder() const { return imageFolder; }
    int GetDeferredCount() const { return deferredCalls.size(); }
    bool HasDeferredTimer() const { return static_cast<bool>(deferredTimer); }
    static bool HasAppContext();
    static bool AcceptsKeyPresses() { return true; }

protected:
    // Makes the engine facade; tests give a fake.
    virtual ZvFaceRef<IZvEngine> NewEngine();
    // After each step of the tear-down, numbered from 1.
    virtual void OnTearDownStep(int /*step*/, const char* /*name*/) {}
    void TearDown();

private:
    // The settings' face of the keyboard panel.
    class PanelFace final : public IZvKeyboardPanel {
    public:
        explicit PanelFace(ZvAppContext& owner) : owner(owner) {}
        void SetFrameVisible(bool show, bool applyNow) override;
        ZvQGraphicsWidgetAdapter* GetKeyboardAdapter() override;

    private:
        ZvAppContext& owner;
    };

    void OnDeferredTimer();
    // The tear-down's end of the keyboard panel: no more observing, the control closed.
    void ReleaseKeyboardPanel();
    // Replaces the user's copy by a new factory configuration, carrying the user's own values.
    int TakeFactoryConfig(const QString& factoryPath, const QString& digest);
    // Empties the user data folder for a new factory data set; false when it was refused or
    // failed.
    bool ClearUserData(const QString& userData);
    void OpenUrlNow(const QString& url);
    // The tear-down ends the property registry's hold on the context.
    void StopWatchingIdleProps();
    void SetupTextBubbles();
    // The bar style of a tip: the keyboard panel's notify bar.
    void ShowTipInBar(const QString& text);
    QRectF MapFromPanelItemToRoot(const QRectF& rect);

    int orientationSetting = 2;
    QString imageFolder;
    QString configFileName;
    RefPtr<ZvConfig> config;
    RefPtr<ZvPathResolver> pathResolver;
    RefPtr<TimerManager> timers;
    RefPtr<MessageSink> sink;
    RefPtr<ZvPathTracerManager> pathTracers;
    ZvOverlayRef traceSurface;
    ZvLayoutContextRef layoutContext;
    ZvAppEditorRef editor;
    ZvImeRef ime;
    // The input-method face is the context's own (not counted in ime).
    bool ownIme = false;
    ZvFaceRef<IZvEngine> engine;
    ZvDialogStateRef dialogState;
    RefPtr<ZvHelpUi> helpUi;
    // Owned by the platform's scene window; guarded, since that window may go first.
    QPointer<KeyboardPanelWidget> keyboardPanel;
    // The control the context observes, so that it can stop even when the panel went first.
    RefPtr<ZvControl> observedControl;
    PanelFace panelFace{*this};
    RefPtr<ZvChoiceListControl> choiceListControl;
    ZvAppFeedbackRef feedback;
    RefPtr<ZvBubbleManager> keyBubbles;
    RefPtr<ZvBubbleManager> textBubbles;
    // The names of the key bubbles shown, for hiding those of one finger.
    QStringList keyBubbleNames;
    QString tipBubbleName;
    RefPtr<ZvImageCache> imageCache;
    QList<RefPtr<DispatchArg0<void>>> deferredCalls;
    RefPtr<Callback> deferredTimer;
    bool shuttingDown = false;
    bool uiOn = false;
    RefPtr<ZvFileWatcher> fileWatcher;
    RefPtr<ZvWarnEffect> warnEffect;
    RefPtr<ZvIdleEffect> idleEffect;
    bool watchingIdleProps = false;
    RefPtr<IZvFontLoader, PointeeTraits<IRefCounted>> fontLoader;
    int inputMode = 0;
    QFont font;
    RefPtr<ZvAppSettings> appSettings;
    QString glowImageName;
    bool choiceShowAuto = false;
    bool choiceSwitchBetween = false;
    bool choiceSwitchIn = true;
    bool choiceSwitchOut = true;
    int maxChoiceItems = 100;

    // The folder rules of the engine's writes, taken from the configuration after each load.
    zorvo::EngineFolders writableFolders;
    ZvStartupReport startupReport;
    int configWaitMs = -1;
};

using ZvAppContextRef = RefPtr<ZvAppContext>;
