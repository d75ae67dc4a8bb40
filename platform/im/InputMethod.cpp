/*
 * Connects the input method host to the keyboard: host calls go on to the editor bridge, the
 * application context and the panel, and the panel's wishes go back to the host. The bridge and
 * the started context come only with the first show, through EnsureEditor, which is why methods
 * test editor or HasAppContext before using them. Showing, hiding and rotating switch region
 * updates off at the start; the signal that ends a show or a rotation switches them on again.
 * Regions travel through RegionTracker, whose signals bring them to the host.
 */
#include "platform/im/InputMethod.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopWidget>
#include <QGraphicsScene>
#include <QScreen>
#include <QStringList>

#include "platform/dialogs/PanNotification.h"
#include "platform/im/EditorAppContext.h"
#include "platform/im/KeyboardPanel.h"
#include "platform/im/OrilaEditor.h"
#include "platform/plugin/AppContextOrila.h"
#include "platform/sdk/im/MAbstractInputMethodHost.h"
#include "platform/sdk/touch/MComponentData.h"
#include "platform/sdk/touch/MSceneManager.h"
#include "platform/sdk/touch/MSceneWindow.h"
#include "platform/windows/ReactionMapPainter.h"
#include "platform/windows/RegionTracker.h"
#include "platform/windows/ShowHideEffect.h"
#include "runtime/LanguageTable.h"
#include "statemachine/EngineLanguages.h"
#include "ui/config/Config.h"
#include "ui/effects/IdleEffect.h"
#include "ui/engine/Engine.h"
#include "ui/engine/LangInfo.h"
#include "ui/panel/Control.h"
#include "ui/util/Strings.h"

namespace {

// Compared with handlerState, in which setState keeps a handler state as an int; reset reaches the
// editor only in this state.
constexpr int kOnScreen = 0;
// The context asks the layout context for the orientation.
constexpr int kOrientationFromLayout = 2;

// The application's arguments, taken once and kept for the toolkit's component
// data.
int& Argc() {
    static int argc = QCoreApplication::arguments().size();
    return argc;
}

char** Argv() {
    // These byte arrays own the characters that the pointers in argv refer to, so both lists are
    // static and stay unchanged once filled.
    static QList<QByteArray> arguments = [] {
        QList<QByteArray> list;
        for (const QString& argument : QCoreApplication::arguments()) {
            list << argument.toLocal8Bit();
        }
        return list;
    }();
    static QVector<char*> argv = [] {
        QVector<char*> pointers;
        for (QByteArray& argument : arguments) {
            pointers << argument.data();
        }
        // The list ends in a null pointer, as the argv of main does, and Argc does not count it:
        // one argument gives a count of 1 and two pointers.
        pointers << nullptr;
        return pointers;
    }();
    return argv.data();
}

// The main window is the keyboard's screen (the whole screen on a device);
// without one, the desktop's screen.
QSize ScreenSize(QWidget* mainWindow) {
    if (mainWindow) {
        return mainWindow->size();
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        // With no screen at all the size is -1 by -1; the constructor raises the window's maximum
        // to 1 by 1 in that case, so it never falls below the minimum.
        return QSize(-1, -1);
    }
    // A screen 1080 wide at x 0 has its right edge at 1079, and 1079 - 0 + 1 gives 1080 again.
    const QRect geometry = screen->geometry();
    // Qt's rectangles end inside: right - left + 1.
    return QSize(geometry.right() - geometry.left() + 1, geometry.bottom() - geometry.top() + 1);
}

}  // namespace

// Prepares the window, the panel and the signals, but starts neither the engine nor the bridge;
// that waits for the first show.
ZorvoInputMethod::ZorvoInputMethod(const RefPtr<ZvAppContextOrila>& context,
                                   MAbstractInputMethodHost* host, QWidget* mainWindow)
    : MAbstractInputMethod(host, mainWindow), context(context) {
    const RefPtr<ZvConfig> config = context ? context->GetConfig() : nullptr;
    landscapeKeyboardSize = config ? config->GetInt(QString::fromLatin1(kLandscapeSizeKey), 0) : 0;

    // Made only when the process has none yet, and remembered, because the destructor may delete
    // only what was made here.
    if (!MComponentData::instance()) {
        MComponentData::createInstance(Argc(), Argv(), QCoreApplication::applicationName());
        madeComponentData = true;
    }

    // The window outlives an input method (it is the main window's child): a new
    // input method of the same server takes it over.
    plainWindow = ZorvoPlainWindow::Instance();
    if (plainWindow) {
        qWarning(
            "ZorvoInputMethod: the keyboard window of an earlier input method "
            "is reused");
        // The window was built with the earlier input method's host and has to talk to the new one
        // from now on.
        plainWindow->SetHost(host);
        if (plainWindow->parentWidget() != mainWindow) {
            plainWindow->setParent(mainWindow);
        }
    } else {
        plainWindow = new ZorvoPlainWindow(host, mainWindow);
    }
    const QSize screen = ScreenSize(mainWindow);
    plainWindow->resize(screen);
    plainWindow->setMinimumSize(1, 1);
    plainWindow->setMaximumSize(screen.expandedTo(QSize(1, 1)));

    // The painter and the region tracker are shared single instances, and this object's destructor
    // destroys both.
    ReactionMapPainter::createInstance();
    RegionTracker& tracker = RegionTracker::instance();
    connect(&tracker, &RegionTracker::regionChanged, this,
            &ZorvoInputMethod::HandleSetScreenRegion);
    connect(&tracker, &RegionTracker::inputMethodAreaChanged, this,
            &ZorvoInputMethod::HandleSetInputMethodArea);

    plainWindow->setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    plainWindow->setOptimizationFlag(QGraphicsView::DontSavePainterState);
    plainWindow->lockOrientationAngle();

    sceneWindow = new MSceneWindow;
    sceneWindow->setManagedManually(true);

    panel = new ZorvoKeyboardPanel(this, sceneWindow);
    connect(panel, &ZorvoKeyboardPanel::OnUserInitiatedHide, this,
            &ZorvoInputMethod::OnUserHideRequest);

    if (MSceneManager* manager = plainWindow->sceneManager()) {
        connect(manager, &MSceneManager::orientationChangeFinished, this,
                &ZorvoInputMethod::FinalizeOrientationChange);
    }
    if (host) {
        connect(host, &MAbstractInputMethodHost::pluginsChanged, this,
                &ZorvoInputMethod::HandleImPluginsChange);
    }

    // Moves the panel and reports the end of each run to HandleShowHideAnimationFinished, where
    // showing and hiding are completed.
    showHideEffect = new ZvShowHideEffect(panel);
    connect(showHideEffect.Get(), &ZvShowHideEffect::OnShowHideComplete, this,
            &ZorvoInputMethod::HandleShowHideAnimationFinished);
}

// The effect goes first, since it works on the panel. The member editor is emptied before
// Shutdown, so that calls arriving here meanwhile find no bridge, while the local reference keeps
// the bridge alive until its hold on the context has been dropped.
ZorvoInputMethod::~ZorvoInputMethod() {
    showHideEffect = nullptr;
    const RefPtr<ZvOrilaEditor> bridge = editor;
    editor = nullptr;
    if (ZvAppContext::HasAppContext() && context) {
        context->Shutdown();
    }
    // Others may still hold the context after this object is gone, so its references to the bridge
    // and to this object are cleared.
    if (context) {
        context->SetEditor(ZvAppEditorRef());
        context->SetInputMethod(nullptr);
    }
    // The bridge's hold on the context ends with the context's life here.
    if (bridge) {
        bridge->SetAppContext(ZvEditorAppContextRef());
    }
    editor = nullptr;
    // The panel was built on the scene window and therefore goes before it.
    delete panel;
    panel = nullptr;
    delete sceneWindow;
    sceneWindow = nullptr;
    RegionTracker::destroyInstance();
    ReactionMapPainter::destroyInstance();
    context = nullptr;
    // Only a component data of our own: the server's outlives its input methods.
    if (madeComponentData) {
        delete MComponentData::instance();
    }
}

RefPtr<ZvOrilaEditor> ZorvoInputMethod::GetEditorBridge() const {
    return editor;
}

RefPtr<ZvAppContext> ZorvoInputMethod::GetPanelContext() {
    return RefPtr<ZvAppContext>(context.Get());
}

// --- show and hide ---

void ZorvoInputMethod::show() {
    panel->StartPanToastHideTimer(false);
    plainWindow->setEnabled(true);
    plainWindow->show();
    plainWindow->raise();
    // Region updates stay off while the panel moves in; HandleShowHideAnimationFinished switches
    // them on again.
    RegionTracker::instance().enableUpdates(false, true);
    if (MSceneManager* manager = plainWindow->sceneManager()) {
        manager->appearSceneWindowNow(sceneWindow);
    }
    EnsureEditor();
    // Tested again after EnsureEditor, because the start may have failed; the window is then up,
    // but the panel is neither laid out nor shown.
    if (!ZvAppContext::HasAppContext()) {
        return;
    }
    if (const RefPtr<ZvIdleEffect> idle = context->GetIdleEffect()) {
        idle->OnActivity();
    }
    // Applies the last reported angle before the layout, so that the positions below are computed
    // for the right orientation.
    handleAppOrientationChanged(orientationAngle);
    panel->RelayoutAndRepaint();
    if (showHideEffect) {
        showHideEffect->SetPositions(panel->ComputePosition(), panel->GetHiddenPosition());
        // The panel becomes visible before UpdateRegions, which takes a hidden panel as an empty
        // area.
        panel->setVisible(true);
        UpdateRegions();
        showHideEffect->Show();
    } else {
        panel->setPos(panel->ComputePosition());
        panel->setVisible(true);
        UpdateRegions();
        // Without an effect no completion signal will come, so the panel is told here.
        panel->OnShown();
    }
    PublishLanguage();
}

// Starts the application context once; later calls return at the first test. The context gets this
// object and the bridge before Init, so that both are in place while it starts, and the bridge
// gets its view of the context only after Init has returned 0.
void ZorvoInputMethod::EnsureEditor() {
    if (ZvAppContext::HasAppContext() || !context) {
        return;
    }
    context->SetInputMethod(this);
    editor = new ZvOrilaEditor(inputMethodHost());
    context->SetEditor(ZvAppEditorRef(editor.Get()));
    context->SetOrientationSetting(kOrientationFromLayout);
    // After a failure the bridge stays without a context. As long as HasAppContext remains false,
    // the next show tries again with a new bridge.
    if (context->Init(true) != 0) {
        return;
    }
    // The keyboard panel comes with the started context: the panel's first layout needs it.
    context->GetKeyboardControl(true);
    editor->SetAppContext(context->GetEditorAppContext());
    panel->AttachToolbarBar();
}

void ZorvoInputMethod::hide() {
    // Text still being composed is committed while the bridge and the context are connected,
    // before the keyboard goes away.
    if (context) {
        if (const ZvAppEditorRef current = context->GetEditor()) {
            current->CommitPreEdit(false);
        }
    }
    RegionTracker& tracker = RegionTracker::instance();
    tracker.enableUpdates(false, true);
    tracker.setInputMethodArea(QRegion());
    tracker.setRegion(QRegion());
    plainWindow->setEnabled(false);
    if (!ZvAppContext::HasAppContext()) {
        panel->setVisible(false);
        return;
    }
    if (showHideEffect) {
        // The panel stays visible while it moves out; ClearRegions hides it when the effect
        // reports its end.
        showHideEffect->SetPositions(panel->ComputePosition(), panel->GetHiddenPosition());
        showHideEffect->Hide();
    } else {
        ClearRegions();
    }
}

// The last step of hiding, reached from the effect's completion signal or, without an effect,
// straight from hide.
void ZorvoInputMethod::ClearRegions() {
    panel->OnHidden();
    RegionTracker& tracker = RegionTracker::instance();
    tracker.enableUpdates(false, true);
    tracker.setInputMethodArea(QRegion());
    tracker.setRegion(QRegion());
    panel->setVisible(false);
}

void ZorvoInputMethod::HandleShowHideAnimationFinished(bool showing) {
    if (showing) {
        panel->OnShown();
        RegionTracker::instance().enableUpdates(true, true);
    } else {
        ClearRegions();
    }
    // existingInstance is asked, so that a repaint never has to create a painter; null means there
    // is nothing to repaint.
    if (ReactionMapPainter* painter = ReactionMapPainter::existingInstance()) {
        painter->repaint();
    }
}

// Gives the tracker the panel's rectangle in scene coordinates, or an empty region when the panel
// is hidden. Position and size are rounded separately: x 10.4 and width 99.6 become 10 and 100.
void ZorvoInputMethod::UpdateRegions() {
    QRectF rect;
    if (panel->isVisible()) {
        rect = rect.united(panel->GetRegionRect());
    }
    const QRectF inScene = sceneWindow->mapRectToScene(rect);
    const QRegion region(QRect(qRound(inScene.x()), qRound(inScene.y()), qRound(inScene.width()),
                               qRound(inScene.height())));
    RegionTracker& tracker = RegionTracker::instance();
    tracker.setInputMethodArea(region);
    tracker.setRegion(region);
}

void ZorvoInputMethod::HandleSetScreenRegion(const QRegion& region) {
    inputMethodHost()->setScreenRegion(region);
    PublishLanguage();
}

void ZorvoInputMethod::HandleSetInputMethodArea(const QRegion& region) {
    inputMethodHost()->setInputMethodArea(region);
}

// Does nothing until a started engine offers its languages. Load comes before GetCurrentIndex, so
// that the index belongs to the loaded list. It runs after every show and again with each change
// of the screen region.
void ZorvoInputMethod::PublishLanguage() {
    if (!context || !ZvAppContext::HasAppContext()) {
        return;
    }
    const ZvFaceRef<IZvEngine> engine = context->GetEngine();
    const ZvFaceRef<IZvLang> languages = engine ? engine->GetLanguages() : nullptr;
    if (!languages) {
        return;
    }
    languages->Load();
    context->AttachHost(inputMethodHost(), languages->GetCurrentIndex());
}

// --- the field ---

void ZorvoInputMethod::setPreedit(const QString& preeditString, int cursorPos) {
    if (editor) {
        editor->SetHostPreEdit(preeditString, cursorPos);
    }
}

void ZorvoInputMethod::update() {
    if (context) {
        if (const RefPtr<ZvIdleEffect> idle = context->GetIdleEffect()) {
            idle->OnActivity();
        }
    }
    bool valid = false;
    const int mode = inputMethodHost()->inputMethodMode(valid);
    // When the host cannot tell the mode, the last known one is kept.
    if (valid) {
        inputMethodMode = mode;
    }
    if (editor) {
        editor->Update();
        // Read after Update, so that the panel sees the selection as the bridge has just found it.
        panel->SetSelectionStatus(editor->HasSelection());
    }
}

void ZorvoInputMethod::reset() {
    if (handlerState == kOnScreen && editor) {
        editor->Reset();
    }
}

void ZorvoInputMethod::handleMouseClickOnPreedit(const QPoint& /*pos*/,
                                                 const QRect& /*preeditRect*/) {
    // The bridge asks the host where the tap was.
    if (editor) {
        editor->HandlePreEditTap();
    }
}

void ZorvoInputMethod::handleFocusChange(bool focusIn) {
    if (editor) {
        editor->SetActive(focusIn);
    }
}

void ZorvoInputMethod::handleVisualizationPriorityChange(bool /*priority*/) {}

// --- rotation ---

void ZorvoInputMethod::handleAppOrientationAboutToChange(int angle) {
    panel->StartPanToastHideTimer(true);
    // Stored before the early return, so that show can still apply an angle that came while there
    // was no scene manager.
    orientationAngle = angle;
    MSceneManager* manager = plainWindow->sceneManager();
    if (!manager || manager->orientationAngle() == angle) {
        return;
    }
    // The composed text, candidates, bubbles and panning belong to the old layout, so they are
    // finished or cleared before the scene turns.
    if (editor) {
        editor->CommitPreEdit(true);
        editor->ClearCandidates();
    }
    reset();
    RegionTracker::instance().enableUpdates(false, true);
    if (ZvAppContext::HasAppContext() && context) {
        panel->ResetPan();
        context->HideKeyBubbles();
        context->HideTextBubbles();
        context->ResetKeyboardUi();
    }
    // The turn has no animation. The manager's orientationChangeFinished signal then leads to
    // FinalizeOrientationChange, which lays the panel out anew.
    manager->setOrientationAngle(M::OrientationAngle(angle), MSceneManager::ImmediateTransition);
}

// Takes the same path as the announcement. If that has already turned the scene, the angles match
// and only the toast timer is touched; if no announcement came, the whole change happens here.
void ZorvoInputMethod::handleAppOrientationChanged(int angle) {
    handleAppOrientationAboutToChange(angle);
}

void ZorvoInputMethod::FinalizeOrientationChange(M::Orientation /*orientation*/) {
    if (ZvAppContext::HasAppContext() && context) {
        // The engine learns the new orientation before the panel is laid out for it.
        context->UpdateEngineOrientation();
        panel->RelayoutAndRepaint();
    }
    RegionTracker::instance().enableUpdates(true, true);
    if (ReactionMapPainter* painter = ReactionMapPainter::existingInstance()) {
        painter->repaint();
    }
}

int ZorvoInputMethod::ChangeMOrientationToScreenOrientation(M::Orientation orientation) {
    // The toolkit's landscape is the screen's portrait and back.
    switch (orientation) {
        case M::Landscape:
            return 1;
        case M::Portrait:
            return 0;
        default:
            return 0;
    }
}

// --- the rest of the framework's requests ---

void ZorvoInputMethod::setToolbar(QSharedPointer<const MToolbarData> toolbar) {
    panel->SetToolbarData(toolbar);
}

void ZorvoInputMethod::processKeyEvent(const QKeyEvent& /*event*/) {}

void ZorvoInputMethod::setState(const QSet<MInputMethod::HandlerState>& state) {
    if (state.isEmpty()) {
        return;
    }
    const int first = *state.begin();
    if (first == handlerState) {
        return;
    }
    // Has to run before handlerState changes: reset looks at the old state, so leaving the
    // on-screen state still resets the bridge.
    reset();
    handlerState = first;
    panel->RefreshOrientation();
}

// A new client starts with a reset bridge and a closed keyboard, so nothing composed for the
// previous one carries over.
void ZorvoInputMethod::handleClientChange() {
    reset();
    hide();
}

void ZorvoInputMethod::switchContext(MInputMethod::SwitchDirection /*direction*/,
                                     bool /*enableAnimation*/) {}

// A query with a side effect: an existing bridge becomes active whatever state is asked about.
// Only the on-screen state has a subview, with the same text as id and title.
QList<MInputMethodSubView> ZorvoInputMethod::subViews(MInputMethod::HandlerState state) const {
    if (editor) {
        editor->SetActive(true);
    }
    QList<MInputMethodSubView> views;
    if (state == MInputMethod::OnScreen) {
        MInputMethodSubView view;
        view.subViewId = QString::fromLatin1(kSubView);
        view.subViewTitle = QString::fromLatin1(kSubView);
        views << view;
    }
    return views;
}

// There is a single subview, so the requested id is not read and the fixed one is reported back.
void ZorvoInputMethod::setActiveSubView(const QString& /*subViewId*/,
                                        MInputMethod::HandlerState state) {
    if (state == MInputMethod::OnScreen) {
        emit activeSubViewChanged(QString::fromLatin1(kSubView), MInputMethod::OnScreen);
    }
}

// Also more than a query: in the on-screen state it activates the bridge and shows the current
// language's own name as a toast on the panel. Other states return an empty id before either
// happens.
QString ZorvoInputMethod::activeSubView(MInputMethod::HandlerState state) const {
    if (state != MInputMethod::OnScreen) {
        return QString();
    }
    if (editor) {
        editor->SetActive(true);
    }
    if (panel) {
        panel->ShowPanToast(zorvo::FromStr(NativeNameFromEnglishName(GetCurrentLanguageName())));
    }
    return QString::fromLatin1(kSubView);
}

void ZorvoInputMethod::setKeyOverrides(
    const QMap<QString, QSharedPointer<MKeyOverride>>& /*overrides*/) {}

bool ZorvoInputMethod::imExtensionEvent(MImExtensionEvent* /*event*/) {
    return false;
}

void ZorvoInputMethod::handleHint(int hint) {
    panel->HandleHint(hint);
}

// --- the panel's and the context's ---

void ZorvoInputMethod::SetLandscapeKeyboardSize(int size) {
    // The new size counts at once, even without a configuration; with one it is also saved, and
    // the next input method's constructor reads it back.
    landscapeKeyboardSize = size;
    const RefPtr<ZvConfig> config = context ? context->GetConfig() : nullptr;
    if (config) {
        config->SetInt(QString::fromLatin1(kLandscapeSizeKey), size);
        config->Save();
    }
}

// Needs at least two enabled plugins, keyboard type 0 and a shift state from 0 to 2. With one
// plugin the answer is no before the engine is asked, and a missing engine or keyboard also means
// no.
bool ZorvoInputMethod::IsPluginSwitchAllowed() {
    if (enabledPlugins < 2 || !context) {
        return false;
    }
    const ZvFaceRef<IZvEngine> engine = context->GetEngine();
    const ZvFaceRef<IZvKeyboard> keyboard = engine ? engine->GetKeyboard() : nullptr;
    if (!keyboard) {
        return false;
    }
    const int shift = keyboard->GetShiftState();
    return keyboard->GetKeyboardType() == 0 && shift >= 0 && shift <= 2;
}

QGraphicsWidget* ZorvoInputMethod::GetPanelItem() {
    return panel;
}

void ZorvoInputMethod::AttachKeyboardPanelWidget(KeyboardPanelWidget* widget) {
    panel->AttachKeyboardPanelWidget(widget);
}

void ZorvoInputMethod::WatchForIdle(const RefPtr<ZvIdleEffect>& effect) {
    panel->WatchForIdle(effect.Get());
}

void ZorvoInputMethod::RefreshSwitchGesture() {
    panel->UpdateGestureMode();
}

void ZorvoInputMethod::SwitchInputMethod(MInputMethod::SwitchDirection direction) {
    inputMethodHost()->switchPlugin(direction);
}

// Only tells the host that the user closed the keyboard; the work of hiding is done in hide.
void ZorvoInputMethod::OnUserHideRequest() {
    inputMethodHost()->notifyImInitiatedHiding();
}

// The layout's name goes out in the place of the subview id, always for the on-screen state.
void ZorvoInputMethod::handleZorvoKeyboardLayoutChanged(const QString& layout) {
    emit activeSubViewChanged(layout, MInputMethod::OnScreen);
}

// Counts the enabled on-screen plugins for IsPluginSwitchAllowed: three plugins with one disabled
// give 2, which is enough. The count is kept even before the context has started, but the gesture
// is updated only afterwards.
void ZorvoInputMethod::HandleImPluginsChange() {
    int count = 0;
    for (const MImPluginDescription& description :
         inputMethodHost()->pluginDescriptions(MInputMethod::OnScreen)) {
        if (description.enabled()) {
            ++count;
        }
    }
    enabledPlugins = count;
    if (ZvAppContext::HasAppContext()) {
        panel->UpdateGestureMode();
    }
}
