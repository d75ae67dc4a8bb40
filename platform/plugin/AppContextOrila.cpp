/*
 * Supplies the platform's versions of what the framework asks of an application context, and links
 * the input method, the engine, the configuration and the host. Window and panel work goes through
 * the inputMethod pointer, so it yields null or zero values until a panel or scene window exists.
 * Language work goes through GetRunningEngine, which treats an engine that has not started as
 * absent. The dialog state reaches the dialog creators through DialogContextOrila. Dialogs are
 * given counted references to the context, which is why the one the context keeps must be let go
 * in OnTearDown.
 */
#include "platform/plugin/AppContextOrila.h"

#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsWidget>
#include <QSet>
#include <QtGlobal>

#include "platform/dialogs/AboutDialog.h"
#include "platform/dialogs/DialogOrila.h"
#include "platform/dialogs/DialogState.h"
#include "platform/dialogs/HtmlViewDialog.h"
#include "platform/dialogs/ListDialog.h"
#include "platform/dialogs/MessageBoxOrila.h"
#include "platform/dialogs/SettingsDialog.h"
#include "platform/dialogs/TutorialViewDialog.h"
#include "platform/plugin/AppFeedbackOrila.h"
#include "platform/sdk/im/MAbstractInputMethodHost.h"
#include "platform/sdk/touch/MBanner.h"
#include "platform/sdk/touch/MGConfItem.h"
#include "platform/sdk/touch/MLocale.h"
#include "platform/sdk/touch/MSceneWindow.h"
#include "platform/sdk/touch/MWindow.h"
#include "platform/windows/LayoutContextOrila.h"
#include "platform/windows/Overlay.h"
#include "platform/windows/RegionTracker.h"
#include "platform/windows/SceneWindowAdapter.h"
#include "runtime/Version.h"
#include "ui/choice/ChoiceListControl.h"
#include "ui/config/Config.h"
#include "ui/context/Resource.h"
#include "ui/effects/IdleEffect.h"
#include "ui/effects/WarnEffect.h"
#include "ui/engine/LangInfo.h"
#include "ui/engine/LanguageTable.h"
#include "ui/keyboard/KeyboardPanelWidget.h"
#include "ui/panel/WidgetAdapter.h"
#include "ui/util/Languages.h"
#include "ui/util/Paths.h"
#include "ui/util/Screen.h"
#include "ui/util/Strings.h"

// These strings are built when the library is loaded. The constructor reads the multitouch key, so
// a context must not be a static object that another source file could construct earlier.
const QString ZvAppContextOrila::kMultitouchKey =
    QStringLiteral("/orilatouch/inputmethods/multitouch/enabled");
const QString ZvAppContextOrila::kEnabledLayoutsKey =
    QStringLiteral("/orilatouch/inputmethods/onscreen/enabled");
const QString ZvAppContextOrila::kAppDataKey = QStringLiteral("/zorvo/appdata");
const QString ZvAppContextOrila::kPlatformKeyboardLibrary = QStringLiteral("liborila-keyboard.so");

namespace {

// Filled when the library is loaded.
const QStringList kBannerStyles = {
    QStringLiteral("FullEventBanner"),       QStringLiteral("ShortEventBanner"),
    QStringLiteral("PrivateEventBanner"),    QStringLiteral("InformationBanner"),
    QStringLiteral("LockScreenEventBanner"), QStringLiteral("SystemBanner"),
    QStringLiteral("GenericBanner")};
// A zero-based position in kBannerStyles: 3 picks "InformationBanner". Reordering or inserting
// styles above it changes the look of native tips.
constexpr int kInformationBanner = 3;

// The lower bound keeps a faded panel from vanishing altogether.
constexpr double kMinOpacity = 0.1;
constexpr double kMaxOpacity = 1.0;
// Used for every idle fade made here, whatever duration the caller of CreateIdleEffect passes.
constexpr int kIdleFadeMs = 1000;
// How far a tip stands above the keyboard's bars.
constexpr int kTipGapMm = 3;

// "en-US" as the platform writes it: en_us.
QString PlatformLanguageCode(const QString& code) {
    // Both the layout matching and the language published to the host go through here, so the two
    // agree on one spelling. A code without a hyphen only changes case: "FR" becomes "fr".
    QString converted = code;
    converted.replace(QLatin1Char('-'), QLatin1Char('_'));
    return converted.toLower();
}

// What the dialog state sees of the context.
class DialogContextOrila : public IZvDialogContext, public RefCounted {
public:
    // Keeps a counted reference, so the context lives at least as long as this face of it.
    explicit DialogContextOrila(const ZvAppContextOrilaRef& context) : context(context) {}

    RefCounted* GetRefCounted() override { return this; }
    // The object deletes itself when its count runs out, so it has to be made with new.
    void DeleteThis() override { delete this; }

    // Hands out a further counted reference, typed as the framework's base context.
    RefPtr<ZvAppContext> GetAppContext() override { return RefPtr<ZvAppContext>(context.Get()); }
    ZvDialogRef CreateLangListDialog() override { return context->CreateLangListDialog(); }
    ZvDialogRef CreateSettingsDialog() override { return context->CreateSettingsDialog(); }
    ZvDialogRef CreateTutorialDialog(int mode) override {
        return context->CreateTutorialDialog(mode);
    }
    RefPtr<ZvHtmlDialog> CreateTipsDialog() override { return context->CreateTipsDialog(); }
    RefPtr<ZvHtmlDialog> CreateHelpDialog(int page) override {
        return context->CreateHelpDialog(page);
    }
    ZvDialogRef CreateOkBox(const Str& title, const Str& text) override {
        return context->CreateOkBox(title, text);
    }
    ZvDialogRef CreateYesNoBox(const Str& title, const Str& text,
                               const RefPtr<DispatchArg1<void, int>>& receiver) override {
        return context->CreateYesNoBox(title, text, receiver);
    }
    ZvDialogRef CreateAboutDialog() override { return context->CreateAboutDialog(); }
    void PostDeferred(const RefPtr<DispatchArg0<void>>& call) override {
        context->PostDeferred(call);
    }
    void SetTraceOverlayVisible(bool visible, bool clear) override {
        context->SetTraceOverlayVisible(visible, clear);
    }
    int IsTraceVisible() override { return context->IsTraceVisible(); }

private:
    ZvAppContextOrilaRef context;
};

}  // namespace

const QStringList& ZvAppContextOrila::BannerStyles() {
    return kBannerStyles;
}

// The multitouch setting is read once; a later change of the platform's value does not reach this
// context. An unset key gives an invalid value, which converts to false.
ZvAppContextOrila::ZvAppContextOrila()
    : multitouch(MGConfItem(kMultitouchKey).value().toBool()),
      systemShare(QStringLiteral("/usr/share")) {}

ZvAppContextOrila::~ZvAppContextOrila() {
    aboutDialog.Release();
    languages.clear();
}

// --- windows and panel ---

QGraphicsWidget* ZvAppContextOrila::GetPanel() const {
    // A non-null result also proves that inputMethod is set, and CreateIdleEffect relies on that.
    return inputMethod ? inputMethod->GetPanelItem() : nullptr;
}

QGraphicsScene* ZvAppContextOrila::GetScene() {
    // There are two ways to get null: no scene window, or a window that has not been added to a
    // scene yet.
    MSceneWindow* const window = inputMethod ? inputMethod->GetSceneWindow() : nullptr;
    return window ? window->scene() : nullptr;
}

QGraphicsItem* ZvAppContextOrila::GetKeyboardPanelRoot() {
    return GetPanel();
}

KeyboardPanelWidget* ZvAppContextOrila::CreateKeyboardPanel() {
    KeyboardPanelWidget* const widget = ZvAppContext::CreateKeyboardPanel();
    if (const RefPtr<ZvQGraphicsWidgetAdapter> adapter = widget->GetKeyboardAdapter()) {
        adapter->SetTouchMode(multitouch);
        // The keyboard is part of the input method's panel, not a panel of its own.
        adapter->setFlag(QGraphicsItem::ItemIsPanel, false);
    }
    // Without an input method the widget is still made and returned, but no panel has adopted it.
    if (inputMethod) {
        inputMethod->AttachKeyboardPanelWidget(widget);
    }
    return widget;
}

RefPtr<ZvChoiceListControl> ZvAppContextOrila::CreateChoiceListControl() {
    const RefPtr<ZvMSceneWindowAdapter> adapter = new ZvMSceneWindowAdapter;
    adapter->SetTouchMode(multitouch);
    // The same layer as the tip bubbles, which PlaceTipBubble also puts at GetZValue(2).
    adapter->setZValue(GetZValue(2));
    // Without a scene the control is still built and returned; its adapter is just not added to
    // one.
    if (QGraphicsScene* const scene = GetScene()) {
        scene->addItem(adapter.Get());
    }
    const RefPtr<ZvChoiceListControl> control = new ZvChoiceListControl(
        ZvPanelContextRef(static_cast<IZvPanelContext*>(this)), ZvWidgetRef(adapter.Get()));
    control->Initialize();
    // A transparent background paints over nothing, so the surface must be cleared before each
    // paint or the previous list would show through the new one.
    control->SetBackgroundColor(0);
    control->SetClearBeforePaint(true);
    // The list has a scene window of its own outside the keyboard panel, so the panel's region
    // does not account for it.
    RegionTracker::instance().addRegion(adapter.Get());
    return control;
}

ZVRect ZvAppContextOrila::GetKeyboardScreenRect(int /*area*/) {
    QGraphicsWidget* const panel = GetPanel();
    const ZvLayoutContextRef layout = GetLayoutContext();
    if (!panel || !layout) {
        return ZVRect{};
    }
    const QRectF mapped = layout->MapRectToGlobal(panel, panel->rect());
    // The right and bottom edges are summed before the fraction is cut off. With x 0.6 and width
    // 479.6 the sum is 480.2, so the edges are 0 and 480; cutting each part first would give 479
    // and lose a pixel.
    ZVRect rect{};
    rect.left = static_cast<int>(mapped.x());
    rect.top = static_cast<int>(mapped.y());
    rect.right = static_cast<int>(mapped.x() + mapped.width());
    rect.bottom = static_cast<int>(mapped.y() + mapped.height());
    return rect;
}

int ZvAppContextOrila::GetKeyboardZValue(int /*layer*/) {
    MSceneWindow* const window = inputMethod ? inputMethod->GetSceneWindow() : nullptr;
    // Both the window and the panel must exist; a scene window without a panel still reports 0.
    return window && GetPanel() ? static_cast<int>(window->zValue()) : 0;
}

ZvOverlayRef ZvAppContextOrila::CreateTraceSurface() {
    return ZvOverlayRef(new ZvOverlayOrila(RefPtr<ZvAppContext>(this)));
}

ZvLayoutContextRef ZvAppContextOrila::CreateLayoutContext() {
    MSceneWindow* const anchor = inputMethod ? inputMethod->GetSceneWindow() : nullptr;
    // A non-null anchor implies an input method, so the call below needs no check of its own. The
    // plain window may be null and is passed on as it is.
    if (!anchor) {
        return ZvLayoutContextRef();
    }
    return ZvLayoutContextRef(new ZvLayoutContextOrila(inputMethod->GetPlainWindow(), anchor));
}

// --- effects and feedback ---

RefPtr<ZvWarnEffect> ZvAppContextOrila::CreateWarnEffect() {
    KeyboardPanelWidget* const widget = GetKeyboardPanelWidget();
    return widget ? new ZvWarnEffect(widget, GetConfig()) : nullptr;
}

RefPtr<ZvIdleEffect> ZvAppContextOrila::CreateIdleEffect(double fromOpacity, double toOpacity,
                                                         int /*durationMs*/) {
    QGraphicsWidget* const panel = GetPanel();
    if (!panel) {
        return nullptr;
    }
    // Out-of-range requests are pulled to the nearest bound: 0.0 becomes 0.1 and 1.5 becomes 1.0.
    const double from = qBound(kMinOpacity, fromOpacity, kMaxOpacity);
    const double to = qBound(kMinOpacity, toOpacity, kMaxOpacity);
    RefPtr<ZvIdleEffect> effect = new ZvIdleEffect(panel, "opacity", from, to, kIdleFadeMs);
    // The effect is handed to the panel before it is returned, so activity in the input area can
    // reach it from the start.
    inputMethod->WatchForIdle(effect);
    return effect;
}

ZvAppFeedbackRef ZvAppContextOrila::CreateAppFeedback() {
    return ZvAppFeedbackRef(new ZvAppFeedbackOrila(RefPtr<ZvAppContext>(this)));
}

// --- tips ---

void ZvAppContextOrila::ShowTip(const QString& text, int kind) {
    // Only the native style is handled here; other styles go to the framework unchanged, empty
    // texts included.
    if (GetTipStyle() != kTipNative) {
        ZvAppContext::ShowTip(text, kind);
        return;
    }
    QGraphicsScene* const scene = GetScene();
    if (!scene || text.isEmpty()) {
        return;
    }
    auto* banner = new MBanner;
    banner->setObjectName(QStringLiteral("ZorvoTip"));
    banner->setStyleName(kBannerStyles.at(kInformationBanner));
    banner->setTitle(text);
    // The banner is destroyed once it has disappeared, so no pointer to it is kept here.
    banner->appear(scene, MSceneWindow::DestroyWhenDone);
}

void ZvAppContextOrila::PlaceTipBubble(const ZvTextBubbleRef& tip) {
    // A tip can be null, have no bubble, or have a bubble that is not a graphics widget. Each case
    // ends with a null widget and leaves at the check below.
    const ZvBubbleRef bubble = tip ? tip->QueryBubble() : ZvBubbleRef();
    QGraphicsWidget* const widget =
        bubble ? qobject_cast<QGraphicsWidget*>(bubble->GetQObject()) : nullptr;
    KeyboardPanelWidget* const panelWidget = GetKeyboardPanelWidget();
    QGraphicsItem* const root = GetKeyboardPanelRoot();
    if (!widget || !panelWidget || !root) {
        return;
    }
    const QSizeF size = widget->effectiveSizeHint(Qt::PreferredSize);
    const QRectF bounds = panelWidget->boundingRect();
    const int gap = kTipGapMm * GetScreenMetrics().wholePixelsPerMm;
    const qreal x = (bounds.width() - size.width()) * 0.5;
    // Worked out in the panel widget's coordinates, where y grows downwards. With 10 pixels per mm
    // the gap is 30; bars that start at 40 and a bubble 50 high give 40 - 30 - 50 = -40, so the
    // bubble may stand above the widget's top edge.
    const qreal y = bounds.top() + static_cast<int>(panelWidget->GetVisibleBarsRect().top()) - gap -
                    size.height();
    const QRectF placed = panelWidget->mapRectToItem(root, QRectF(QPointF(x, y), size));
    // An item's geometry is read in its parent's coordinates, so the bubble must belong to root
    // before it gets the rectangle that was mapped to root.
    widget->setParentItem(root);
    widget->setZValue(GetZValue(2));
    widget->setGeometry(placed);
    RegionTracker::instance().addRegion(widget);
}

ZvScreenMetrics ZvAppContextOrila::GetScreenMetrics() const {
    // Measured anew on each call, so no resolution is kept between placements.
    return ZvScreenMetrics();
}

// --- locale, layouts, folders, version ---

QStringList ZvAppContextOrila::GetLocaleNames() {
    MLocale locale;
    MLocale::setDefault(locale);
    return {locale.language(), locale.country()};
}

void ZvAppContextOrila::GetEnabledLayouts() {
    // The setting is a flat list of pairs, a library and then one of its sub-views. The loop holds
    // the first of a pair until the second arrives; a last entry without a partner is dropped.
    const QStringList entries = MGConfItem(kEnabledLayoutsKey).value().toStringList();
    QStringList layouts;
    QString remembered;
    bool holding = false;
    for (const QString& entry : entries) {
        if (!holding) {
            remembered = entry;
            holding = true;
            continue;
        }
        // The library "liborila-keyboard.so" followed by "en_us.xml" yields the layout "en_us",
        // with the four characters of ".xml" cut off. Pairs of other libraries, or without that
        // ending, add nothing.
        if (remembered == kPlatformKeyboardLibrary && entry.endsWith(QLatin1String(".xml"))) {
            layouts << entry.left(entry.size() - 4);
        }
        remembered.clear();
        holding = false;
    }
    const ZvFaceRef<IZvEngine> engine = GetRunningEngine();
    const ZvFaceRef<IZvLang> langs = engine ? engine->GetLanguages() : ZvFaceRef<IZvLang>();
    if (!langs) {
        return;
    }
    // The language list has to be loaded before its count, codes and default index are read.
    langs->Load();
    QSet<int> enabled;
    const int count = langs->GetCount();
    for (int index = 0; index < count; ++index) {
        // The engine's "en-US" is turned into "en_us" before the lookup, which compares case.
        if (layouts.contains(PlatformLanguageCode(langs->GetCodeAt(index)))) {
            enabled.insert(index);
        }
    }
    // The default is added even if no layout matched, so the enabled set is never empty. Being a
    // set, it takes a default that already matched without a duplicate.
    enabled.insert(langs->GetDefaultIndex());
    langs->SetEnabledSet(enabled);
    langs->Commit();
}

QString ZvAppContextOrila::GetAppDataSetting() {
    const QString setting = MGConfItem(kAppDataKey).value().toString();
    // A configured folder wins and is returned without a check that it exists. The shared folder
    // counts only if it is there; otherwise the result is a null string.
    if (!setting.isEmpty()) {
        return setting;
    }
    const QString shared = JoinPath(systemShare, QStringLiteral("zorvo/data"), false);
    return QFile::exists(shared) ? shared : QString();
}

QString ZvAppContextOrila::GetVersionText() {
    // Both values go into one arg call, which fills the places in a single pass, so a percent sign
    // in the version text is not taken for a place marker.
    return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(GetEngineVersion()),
                                         QString::fromUtf8(GetEngineBuildType()));
}

// --- the keyboard and the close gesture ---

void ZvAppContextOrila::HandleCloseGesture() {
    const RefPtr<ZvConfig> config = GetConfig();
    // The gesture is off unless the setting turns it on, since a missing value reads as false.
    if (!inputMethod || !config ||
        !config->GetBool(QStringLiteral("zorvo.gesture.close.enabled"), false)) {
        return;
    }
    // The order matters: the input is reset while the keyboard is still up, then it hides, and
    // only then does the host hear that the user closed it.
    inputMethod->reset();
    inputMethod->hide();
    inputMethod->OnUserHideRequest();
}

void ZvAppContextOrila::OnKeyboardChanged() {
    // The two notices are independent: the editor is told even when there is no input method.
    if (inputMethod) {
        inputMethod->RefreshSwitchGesture();
    }
    if (const ZvAppEditorRef editor = GetEditor()) {
        editor->OnImeNotice();
    }
}

// --- languages and the host ---

void ZvAppContextOrila::ScanLanguages() {
    // Cleared before the checks, so a missing configuration or folder leaves an empty list, not
    // the result of an earlier scan.
    languages.clear();
    const RefPtr<ZvConfig> config = GetConfig();
    const QString folder = config ? config->GetValue(QStringLiteral("dir.data")) : QString();
    // An empty name would list the working folder.
    if (folder.isEmpty()) {
        return;
    }
    for (const QString& name : FindLanguageDatabases(folder)) {
        // A database's English name leads to a language code and the code to a table row, which
        // supplies the language and country numbers. Two databases that lead to the same row give
        // two equal entries.
        const ZvLanguageTable::Locale* row =
            ZvLanguageTable::FindByCode(EnglishNameToLanguageCode(name));
        if (row) {
            languages.append(LanguagePair(row->language, row->country));
        }
    }
}

void ZvAppContextOrila::AttachHost(MAbstractInputMethodHost* value, int languageIndex) {
    // Stored first, because PublishInputLanguage reads it. Attaching null therefore detaches the
    // host and publishes nothing.
    host = value;
    PublishInputLanguage(languageIndex);
}

void ZvAppContextOrila::PublishInputLanguage(int languageIndex) {
    const ZvFaceRef<IZvEngine> engine = GetRunningEngine();
    const ZvFaceRef<IZvLang> langs = engine ? engine->GetLanguages() : ZvFaceRef<IZvLang>();
    if (!langs || !host) {
        return;
    }
    langs->Load();
    const QString code = langs->GetCodeAt(languageIndex);
    // An empty code means there is no language to announce, so the host keeps the one it was last
    // told.
    if (!code.isEmpty()) {
        host->setLanguage(PlatformLanguageCode(code));
    }
}

ZvFaceRef<IZvEngine> ZvAppContextOrila::GetRunningEngine() {
    const ZvFaceRef<IZvEngine> engine = GetEngine();
    // Callers need a single null check to cover both a missing engine and one that is not started.
    return engine && engine->IsStarted() ? engine : ZvFaceRef<IZvEngine>();
}

// --- faces ---

ZvEditorAppContextRef ZvAppContextOrila::GetEditorAppContext() {
    // Each call makes a new face, so two results are different objects over the same context.
    return ZvEditorAppContextRef(new ZvEditorAppContextOf(RefPtr<ZvAppContext>(this)));
}

ZvDialogContextRef ZvAppContextOrila::GetDialogContext() {
    return ZvDialogContextRef(new DialogContextOrila(ZvAppContextOrilaRef(this)));
}

// --- dialogs ---

namespace {

// A page dialog of the kind wrapped as a model; placed by the toolkit unless placed is set.
RefPtr<ZvHtmlDialog> MakeHtmlDialog(const RefPtr<ZvAppContext>& context, int kind, int page,
                                    bool placed) {
    // The page is narrowed to eight bits, so only 0 to 255 arrive unchanged; 256 would open page
    // 0.
    RefPtr<ZvHtmlDialog> dialog(new ZvHtmlDialogOrila(
        context, new HtmlViewDialogOrila(context, kind, static_cast<uint8_t>(page))));
    if (!placed) {
        dialog->SetLayoutStrategy(nullptr);
    }
    return dialog;
}

}  // namespace

RefPtr<ZvHtmlDialog> ZvAppContextOrila::CreateHelpDialog(int page) {
    return MakeHtmlDialog(RefPtr<ZvAppContext>(this), HtmlViewDialogOrila::kHelp, page, false);
}

RefPtr<ZvHtmlDialog> ZvAppContextOrila::CreateTipsDialog() {
    return MakeHtmlDialog(RefPtr<ZvAppContext>(this), HtmlViewDialogOrila::kTips, 0, false);
}

ZvDialogRef ZvAppContextOrila::CreateTutorialDialog(int mode) {
    const RefPtr<ZvAppContext> context(this);
    ZvDialogRef dialog(
        new ZvTutorialDialogOrila(context, new TutorialViewDialogOrila(context, mode)));
    dialog->SetLayoutStrategy(nullptr);
    return dialog;
}

ZvDialogRef ZvAppContextOrila::CreateSettingsDialog() {
    return ZvDialogRef(new ZvDialogOrila(RefPtr<ZvAppContext>(this),
                                         new SettingsDialogOrila(RefPtr<ZvAppContext>(this))));
}

ZvDialogRef ZvAppContextOrila::CreateLangListDialog() {
    auto* list = new LangListDialogOrila(RefPtr<ZvAppContext>(this));
    // Items are loaded before the list is wrapped, so the dialog handed out is already filled.
    list->LoadItems();
    return ZvDialogRef(new ZvDialogOrila(RefPtr<ZvAppContext>(this), list));
}

ZvDialogRef ZvAppContextOrila::CreateOkBox(const Str& title, const Str& text) {
    // No receiver is passed, so unlike the yes/no box this one reports no answer to its caller.
    return new ZvMessageBoxOrila(RefPtr<ZvAppContext>(this), ZvMessageBox::kOk, title, text,
                                 nullptr);
}

ZvDialogRef ZvAppContextOrila::CreateYesNoBox(const Str& title, const Str& text,
                                              const RefPtr<DispatchArg1<void, int>>& receiver) {
    return new ZvMessageBoxOrila(RefPtr<ZvAppContext>(this), ZvMessageBox::kYesNo, title, text,
                                 receiver);
}

ZvDialogStateRef ZvAppContextOrila::CreateDialogState() {
    return ZvDialogStateRef(new ZvDialogStateOrila(GetDialogContext()));
}

RefPtr<ZvDialogStateOrila> ZvAppContextOrila::GetDialogStateOrila() {
    const ZvDialogStateRef state = GetDialogState();
    // The result is null both when there is no state and when the state is of another type.
    return RefPtr<ZvDialogStateOrila>(dynamic_cast<ZvDialogStateOrila*>(state.Get()));
}

RefPtr<ZvHtmlDialog> ZvAppContextOrila::CreateMarkupDialog() {
    // The only page dialog made with placed set, so it keeps its own layout strategy.
    return MakeHtmlDialog(RefPtr<ZvAppContext>(this), HtmlViewDialogOrila::kTutorial, 0, true);
}

void ZvAppContextOrila::OnTearDown() {
    // The context holds the about dialog and the dialog holds the context. Unless this link is
    // cut, neither count can reach zero and the destructor never runs.
    aboutDialog.Release();
    ZvAppContext::OnTearDown();
}

ZvDialogRef ZvAppContextOrila::CreateAboutDialog() {
    // Replaces the kept reference only; an earlier dialog lives on while someone else still holds
    // it.
    aboutDialog = ZvDialogRef(new ZvDialogOrila(
        RefPtr<ZvAppContext>(this), new AboutDialogOrila(RefPtr<ZvAppContext>(this)), QString()));
    return aboutDialog;
}

QString LoadResourceString(const RefPtr<ZvAppContext>& context, int resourceId) {
    const ZvFaceRef<IZvEngine> engine = context ? context->GetEngine() : ZvFaceRef<IZvEngine>();
    // Resources are asked for only once the engine has started, so an early caller gets an empty
    // string and has to ask again later.
    if (!engine || !engine->IsStarted()) {
        return QString();
    }
    const ZvFaceRef<IZvResource> resource = engine->GetResource();
    return resource ? zorvo::FromStr(resource->GetString(resourceId)) : QString();
}
