/*
 * Hosts the keyboard widget and keeps the engine, the layout and the plugin switch in step with
 * it. The constructor reads the configuration and makes the toolbar and the glass; the keyboard
 * widget arrives later through AttachKeyboardPanelWidget and must be there before AttachToolbarBar
 * or Relayout can do their work. Relayout is the centre: it sets the engine's orientation,
 * measures the keyboard, then places the panel and the glass, from which the shown, hidden and
 * region positions follow. Drags travel from the keyboard's adapter through the pan effect to
 * RequestPanSwitch, which calls the owner. Widgets and context may be missing, so the paths here
 * check for null and do nothing.
 */
#include "platform/im/KeyboardPanel.h"

#include <QEvent>
#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <cstdint>

#include "platform/dialogs/PanNotification.h"
#include "platform/im/PlainWindow.h"
#include "platform/sdk/touch/MSceneManager.h"
#include "platform/sdk/touch/MSceneWindow.h"
#include "platform/toolbar/FlickGesture.h"
#include "platform/toolbar/HandleArea.h"
#include "platform/toolbar/Toolbar.h"
#include "platform/windows/ReactionMapPainter.h"
#include "platform/windows/RegionTracker.h"
#include "runtime/Bridge.h"
#include "ui/config/Config.h"
#include "ui/config/ConfigValues.h"
#include "ui/context/AppContext.h"
#include "ui/effects/IdleEffect.h"
#include "ui/effects/PanEffect.h"
#include "ui/engine/AppEditor.h"
#include "ui/engine/Engine.h"
#include "ui/keyboard/KeyboardPanelWidget.h"
#include "ui/panel/ButtWidget.h"
#include "ui/runtime/Dispatch.h"

namespace {

// One numbering serves three sources: the stored dims, the engine keyboard's orientation and the
// scene manager's orientation. Landscape is also the fallback when there is no scene manager.
constexpr int kLandscape = 0;
constexpr int kPortrait = 1;
// The states the toolbar's copy and paste signals carry; OnToolbarSendCopyPaste ignores other
// values.
constexpr int kCopy = 1;
constexpr int kPaste = 2;
// The bar is registered, shown and hidden under this one name, so the calls must keep using the
// same string.
const char* const kToolbarBar = "toolbar";

// The final switch after a completed slide, run after the current event; a panel gone by then
// switches nothing.
class DeferredPanSwitch : public DispatchArg0<void> {
public:
    DeferredPanSwitch(ZorvoKeyboardPanel* panel, int direction)
        : panel(panel), direction(direction) {}
    void Invoke() override {
        if (panel) {
            panel->RequestPanSwitch(direction);
        }
    }
    // Copying from the guarded pointer means that a panel already deleted gives a copy holding
    // null, whose Invoke does nothing.
    RefPtr<DispatchArg0<void>> Clone() const override {
        return new DeferredPanSwitch(panel, direction);
    }

private:
    QPointer<ZorvoKeyboardPanel> panel;
    int direction;
};

}  // namespace

// --- the glass ---

ZvKeyboardPanelGlass::ZvKeyboardPanelGlass(ZorvoKeyboardPanel* panel)
    : QGraphicsWidget(panel), panel(panel) {
    setObjectName(QStringLiteral("PanelWidgetGlass"));
    setFlag(QGraphicsItem::ItemHasNoContents);
    // Presses go through to the keyboard below.
    setAcceptedMouseButtons(Qt::NoButton);
}

// --- construction ---

ZorvoKeyboardPanel::ZorvoKeyboardPanel(zorvo::KeyboardPanelOwner* inputMethod,
                                       MSceneWindow* sceneWindow)
    : MWidget(sceneWindow), inputMethod(inputMethod), sceneWindow(sceneWindow) {
    setObjectName(QStringLiteral("ZorvoKeyboardPanel"));
    setFlag(QGraphicsItem::ItemHasNoContents);
    hide();
    // The owner keeps the choice as a number; anything but 0 means the large keyboard.
    // HandleResizeButtonClick writes it back as 1 or 0.
    largeLandscape = inputMethod->GetLandscapeKeyboardSize() != 0;

    const RefPtr<ZvAppContext> context = inputMethod->GetPanelContext();
    const RefPtr<ZvConfig> config = context ? context->GetConfig() : nullptr;
    // Without a configuration both flags stay false, so sizes are neither applied nor saved.
    if (config) {
        severalKeyboards = config->GetBool(QStringLiteral("multiple.keyboard.enabled"), false);
        resizable = config->GetInt(QStringLiteral("kb.dyn"), 0) != 0 &&
                    config->GetBool(QStringLiteral("kb.resize.enabled"), false);
    }
    panToast = new ZorvoPanNotification(sceneWindow);

    if (resizable) {
        const ZVRect none{};
        ZvDims dims;
        const QString key = QStringLiteral("kb.dims");
        const QSize landscape =
            config->GetOrientationDims(key, kLandscape, dims) ? dims.ResolveForRect(none) : QSize();
        // A missing or negative size becomes 0, which Relayout takes as "not chosen yet" and fills
        // in from the scene. Without resizing the fields keep their initial -1.
        landscapeWidth = landscape.width() > 0 ? landscape.width() : 0;
        landscapeHeight = landscape.height() > 0 ? landscape.height() : 0;
        if (landscapeWidth != 0) {
            landscapeRatio = landscapeHeight / landscapeWidth;
        }
        // Fresh dims keep the landscape values from carrying over into the portrait lookup.
        dims = ZvDims();
        const QSize portrait =
            config->GetOrientationDims(key, kPortrait, dims) ? dims.ResolveForRect(none) : QSize();
        portraitWidth = portrait.width() > 0 ? portrait.width() : 0;
        portraitHeight = portrait.height() > 0 ? portrait.height() : 0;
        if (portraitWidth != 0) {
            portraitRatio = portraitHeight / portraitWidth;
        }
    }

    CreateToolbar();
    FlickGestureRecognizer::registerSharedRecognizer();

    glass = new ZvKeyboardPanelGlass(this);
    glass->setZValue(kGlassZValue);
    glass->show();
    // The tracker reads its regions from the glass, so changes in the visible bars must reach the
    // glass's geometry to be reported.
    RegionTracker::instance().addRegion(glass);
    RegionTracker::instance().addInputMethodArea(glass);
}

ZorvoKeyboardPanel::~ZorvoKeyboardPanel() {
    // The toast was made with the scene window, not with this panel, so the panel deletes it
    // itself.
    delete panToast;
    if (panEffect) {
        // The effect is reference counted and may outlive our reference, so it is reset before
        // being let go.
        panEffect->Reset();
    }
    panEffect = nullptr;
}

// Makes the toolbar before the handle area that takes it. Both pointers are guarded, because the
// items can be deleted elsewhere; later uses check them for null. The two copy and paste signals
// share one slot.
void ZorvoKeyboardPanel::CreateToolbar() {
    toolbar = new MImToolbarZorvo;
    toolbar->setZValue(-1);
    connect(toolbar.data(), &MImToolbarZorvo::copyPasteRequest, this,
            &ZorvoKeyboardPanel::OnToolbarSendCopyPaste);
    connect(toolbar.data(), &MImToolbarZorvo::copyPasteClicked, this,
            &ZorvoKeyboardPanel::OnToolbarSendCopyPaste);
    connect(toolbar.data(), &MImToolbarZorvo::sendKeyEventRequest, this,
            &ZorvoKeyboardPanel::OnToolbarSendKeyEvent);
    connect(toolbar.data(), &MImToolbarZorvo::sendStringRequest, this,
            &ZorvoKeyboardPanel::OnToolbarSendText);
    connect(toolbar.data(), &MImToolbarZorvo::closeKeyboardRequest, this,
            &ZorvoKeyboardPanel::OnToolbarHideKeyboard);
    handleArea = new SharedHandleArea(toolbar, sceneWindow);
    handleArea->resize(VisibleSceneSize().width(), handleArea->size().height());
    handleArea->setPreferredHeight(toolbar->preferredHeight());
    handleArea->show();
    handleArea->setInputMethodMode(inputMethod->GetInputMethodMode());
}

MImToolbarZorvo* ZorvoKeyboardPanel::GetToolbar() const {
    return toolbar;
}

SharedHandleArea* ZorvoKeyboardPanel::GetHandleArea() const {
    return handleArea;
}

// Asks the owner for the context only while an application context exists, so callers get null
// once it is gone.
RefPtr<ZvAppContext> ZorvoKeyboardPanel::Context() const {
    return ZvAppContext::HasAppContext() ? inputMethod->GetPanelContext() : nullptr;
}

// Without a window or scene manager this is an invalid size, -1 by -1, not 0 by 0; positions
// computed from it then mean nothing.
QSizeF ZorvoKeyboardPanel::VisibleSceneSize() const {
    ZorvoPlainWindow* window = inputMethod->GetPlainWindow();
    MSceneManager* manager = window ? window->sceneManager() : nullptr;
    return manager ? QSizeF(manager->visibleSceneSize()) : QSizeF();
}

// --- the keyboard panel widget ---

void ZorvoKeyboardPanel::AttachKeyboardPanelWidget(KeyboardPanelWidget* widget) {
    // Attach a widget once: these connections are not unique, so a second call with the same
    // widget would run the drag slots twice per signal and move the pan twice as far.
    if (!widget) {
        return;
    }
    panelWidget = widget;
    widget->setParentItem(this);
    connect(widget, &KeyboardPanelWidget::OnDrag, this,
            &ZorvoKeyboardPanel::HandleKeyboardPanelDragRequest);
    connect(widget, &KeyboardPanelWidget::OnKeyboardPanelLayoutChanged, this,
            &ZorvoKeyboardPanel::HandleKeyboardPanelLayoutChanged, Qt::QueuedConnection);
    const RefPtr<ZvQGraphicsWidgetAdapter> adapter = widget->GetKeyboardAdapter();
    // A widget without an adapter is still hosted and laid out, but gives no gestures.
    if (!adapter) {
        return;
    }
    adapter->SetGestureMode(GetGestureMode());
    ZvQGraphicsWidgetAdapter* source = adapter.Get();
    connect(source, &ZvQGraphicsWidgetAdapter::OnHold, this,
            &ZorvoKeyboardPanel::HandleKeyboardHold);
    connect(source, &ZvQGraphicsWidgetAdapter::OnHoldCancel, this,
            &ZorvoKeyboardPanel::HandleKeyboardHoldCancel);
    connect(source, &ZvQGraphicsWidgetAdapter::OnDragBegin, this,
            &ZorvoKeyboardPanel::HandleKeyboardDragBegin);
    connect(source, &ZvQGraphicsWidgetAdapter::OnDragRelease, this,
            &ZorvoKeyboardPanel::HandleKeyboardDragRelease);
    connect(source, &ZvQGraphicsWidgetAdapter::OnDrag, this,
            &ZorvoKeyboardPanel::HandleKeyboardDrag);
}

// Does nothing until a keyboard widget is attached. Calling it again is allowed: the connection
// below is unique, so the slot still runs once per signal.
void ZorvoKeyboardPanel::AttachToolbarBar() {
    if (!panelWidget) {
        return;
    }
    const QString bar = QString::fromLatin1(kToolbarBar);
    if (handleArea) {
        handleArea->show();
        panelWidget->SetBarWidget(bar, handleArea, false);
        panelWidget->CancelBarAutoHide(bar);
    }
    // The glass follows the bars that show and hide.
    connect(panelWidget.data(), &KeyboardPanelWidget::OnPeekABooComplete, this,
            &ZorvoKeyboardPanel::HandlePeekABooComplete, Qt::UniqueConnection);
}

void ZorvoKeyboardPanel::SetToolbarData(const QSharedPointer<const MToolbarData>& data) {
    // The data is kept even when it is null or invisible; in those cases the bar is hidden and the
    // toolbar keeps its former content.
    toolbarData = data;
    if (handleArea) {
        handleArea->show();
    }
    if (toolbar) {
        toolbar->show();
    }
    if (!data || !data->isVisible() || !toolbar) {
        ShowToolbarBar(false);
        return;
    }
    toolbar->setToolbarData(data);
    const qreal height = toolbar->preferredHeight();
    // A toolbar that reports no height leaves the handle area's earlier height in place.
    if (handleArea && height > 0) {
        handleArea->setPreferredHeight(height);
    }
    // The layout is invalidated before the bar is shown, so the new height is taken into account.
    if (Context() && panelWidget) {
        panelWidget->InvalidateLayout(true, true);
    }
    ShowToolbarBar(true);
}

void ZorvoKeyboardPanel::SetSelectionStatus(bool hasSelection) {
    if (toolbar) {
        toolbar->setSelectionStatus(hasSelection);
    }
}

void ZorvoKeyboardPanel::ShowToolbarBar(bool show) {
    // The wish is recorded even when there is no context or widget yet; OnShown applies it when
    // the panel appears.
    toolbarShown = show;
    if (Context() && panelWidget) {
        panelWidget->ShowBar(QString::fromLatin1(kToolbarBar), show, false);
    }
}

// --- layout ---

bool ZorvoKeyboardPanel::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) {
        // The flag makes Relayout apply the pending layout instead of invalidating it.
        // Invalidating here would post another layout request, and the two could chase each other
        // without end.
        inLayoutRequest = true;
        Relayout();
        inLayoutRequest = false;
    }
    return MWidget::event(event);
}

void ZorvoKeyboardPanel::resizeEvent(QGraphicsSceneResizeEvent* event) {
    MWidget::resizeEvent(event);
    glass->setGeometry(GetGlassRect());
}

void ZorvoKeyboardPanel::Relayout() {
    const RefPtr<ZvAppContext> context = Context();
    // Placing the panel can lead back here through resize and layout calls; layoutRunning stops
    // such a nested run. It is cleared at the end, so a return added in between would block later
    // layouts for good.
    if (!context || !panelWidget || layoutRunning) {
        return;
    }
    layoutRunning = true;
    // The engine must know its orientation first, since the size hints and ApplyKeyboardSize below
    // depend on the keyboard it has chosen.
    SyncEngineKeyboard(*context);
    if (inLayoutRequest) {
        panelWidget->ApplyPendingLayout();
    } else {
        panelWidget->InvalidateLayout(false, true);
    }
    // The width limits are opened so that earlier bounds don't clamp the sizes set below.
    setMaximumWidth(kMaxWidth);
    setMinimumWidth(0);

    const QSizeF visible = VisibleSceneSize();
    if (resizable) {
        const QRectF sceneRect = scene() ? scene()->sceneRect() : QRectF();
        const QSizeF preferred = panelWidget->effectiveSizeHint(Qt::PreferredSize);
        // Width 0 means no usable stored size. The scene rectangle is taken as landscape, so a
        // scene of 854 by 480 gives a landscape width of 854 and a portrait width of 480.
        if (landscapeWidth == 0) {
            landscapeWidth = qRound(sceneRect.width());
            // Without a stored ratio the keyboard keeps its own height.
            landscapeHeight =
                landscapeRatio > 0 ? landscapeWidth * landscapeRatio : preferred.height();
        }
        if (portraitWidth == 0) {
            portraitWidth = qRound(sceneRect.height());
            portraitHeight = portraitRatio > 0 ? portraitWidth * portraitRatio : preferred.height();
        }
        // Applied before the preferred size is measured again below, because the new keyboard size
        // can change that hint.
        ApplyKeyboardSize(*context);
        SaveKeyboardDims(*context);
    }
    if (!inLayoutRequest && severalKeyboards) {
        ZorvoPlainWindow* window = inputMethod->GetPlainWindow();
        MSceneManager* manager = window ? window->sceneManager() : nullptr;
        const int angle = manager ? manager->orientationAngle() : 0;
        // The wings show at 0 and 180 degrees and hide at 90 and 270; a missing scene manager
        // counts as 0.
        panelWidget->SetWingsVisible(angle != 90 && angle != 270, true);
    }
    const QSizeF preferred = panelWidget->effectiveSizeHint(Qt::PreferredSize);
    // Centres in whole pixels: 854 visible and 800 preferred give 27. A keyboard of 900 gives -23,
    // so it overhangs both sides equally.
    xOffset = (static_cast<int>(visible.width()) - static_cast<int>(preferred.width())) / 2;

    // Made on the first run that has a keyboard widget, and only then, which also keeps the resize
    // button from being connected twice.
    if (!verticalLayout) {
        verticalLayout = new QGraphicsLinearLayout(Qt::Vertical, this);
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        verticalLayout->addItem(panelWidget);
        if (ZvButtWidget* resize = panelWidget->GetPanelObject()) {
            connect(resize, &ZvButtWidget::OnClick, this,
                    &ZorvoKeyboardPanel::HandleResizeButtonClick, Qt::QueuedConnection);
        }
    }
    if (!inLayoutRequest) {
        verticalLayout->invalidate();
    }
    verticalLayout->setPreferredHeight(preferred.height());
    // A layout request leaves the panel where it is, unless the resize button marked the geometry
    // stale; a direct Relayout sets it each time. ComputePosition reads xOffset and the layout's
    // preferred height, so both are updated before this.
    if (!inLayoutRequest || !geometryValid) {
        setGeometry(QRectF(ComputePosition(), QSizeF(static_cast<int>(preferred.width()),
                                                     verticalLayout->preferredHeight())));
    }
    glass->setGeometry(GetGlassRect());
    layoutRunning = false;
    geometryValid = true;
}

// With one keyboard the context picks the orientation itself. With several, portrait sends 1 for
// the large keyboard and 0 for the small one, and other orientations, or no scene manager, send 1.
void ZorvoKeyboardPanel::SyncEngineKeyboard(ZvAppContext& context) {
    if (!severalKeyboards) {
        context.UpdateEngineOrientation();
        return;
    }
    ZorvoPlainWindow* window = inputMethod->GetPlainWindow();
    MSceneManager* manager = window ? window->sceneManager() : nullptr;
    const int orientation = manager ? manager->orientation() : kLandscape;
    // In portrait the large landscape keyboard stands for the choice of keyboard.
    context.SetEngineOrientation(orientation == kPortrait ? (largeLandscape ? 1 : 0) : 1);
}

void ZorvoKeyboardPanel::ApplyKeyboardSize(ZvAppContext& context) {
    if (!resizable) {
        return;
    }
    const ZvFaceRef<IZvEngine> engine = context.GetEngine();
    const ZvFaceRef<IZvKeyboard> keyboard = engine ? engine->GetKeyboard() : nullptr;
    // The engine's keyboard decides which size is used, not the scene; without an engine or
    // keyboard the landscape size is taken.
    const bool portrait = keyboard && keyboard->GetOrientation() == kPortrait;
    const int width = static_cast<int>(portrait ? portraitWidth : landscapeWidth);
    const int height = static_cast<int>(portrait ? portraitHeight : landscapeHeight);
    // The height travels as the pointer's own value, not as an address, so it must be cast back
    // and not dereferenced. The engine is told before the panel itself resizes.
    DeliverSMUIEvent(kKeyboardSizeEvent, width,
                     reinterpret_cast<void*>(static_cast<intptr_t>(height)));
    resize(width, height);
}

// Writes whole pixels under the key the constructor reads, for example "pt=480x270;ls=854x300";
// fractions are cut off. Callers check resizable first, since otherwise the sizes may still be -1.
void ZorvoKeyboardPanel::SaveKeyboardDims(ZvAppContext& context) {
    const RefPtr<ZvConfig> config = context.GetConfig();
    if (!config) {
        return;
    }
    config->SetValue(QStringLiteral("kb.dims"), QStringLiteral("pt=%1x%2;ls=%3x%4")
                                                    .arg(static_cast<int>(portraitWidth))
                                                    .arg(static_cast<int>(portraitHeight))
                                                    .arg(static_cast<int>(landscapeWidth))
                                                    .arg(static_cast<int>(landscapeHeight)));
    config->Save();
}

void ZorvoKeyboardPanel::RelayoutAndRepaint() {
    Relayout();
    if (ReactionMapPainter* painter = ReactionMapPainter::existingInstance()) {
        painter->repaint();
    }
}

void ZorvoKeyboardPanel::RefreshOrientation() {
    // A hidden panel is skipped; a later Relayout brings the engine's orientation up to date.
    if (!isVisible()) {
        return;
    }
    if (const RefPtr<ZvAppContext> context = Context()) {
        context->UpdateEngineOrientation();
    }
    Relayout();
}

// The resting place, with the keyboard's bottom on the scene's bottom edge: 480 visible and 200
// high give y 280. Before the first layout it is the origin.
QPointF ZorvoKeyboardPanel::ComputePosition() const {
    if (!verticalLayout) {
        return QPointF(0, 0);
    }
    return QPointF(xOffset, VisibleSceneSize().height() - verticalLayout->preferredHeight());
}

// Just below the visible scene, at the same x as the resting place, so moving between the two is
// purely vertical.
QPointF ZorvoKeyboardPanel::GetHiddenPosition() const {
    return QPointF(xOffset, VisibleSceneSize().height());
}

QRectF ZorvoKeyboardPanel::GetGlassRect() const {
    QRectF rect = boundingRect();
    if (Context() && panelWidget) {
        // setTop keeps the bottom edge, so the height changes with the bars: a rectangle from 0 to
        // 200 with bars starting at -40 becomes 240 high.
        const qreal top = panelWidget->pos().y() + panelWidget->GetVisibleBarsRect().top();
        rect.setTop(top);
    }
    return rect;
}

// Uses the resting place rather than the current one, so the result doesn't depend on how far the
// panel has slid.
QRectF ZorvoKeyboardPanel::GetRegionRect() const {
    QRectF rect = GetGlassRect();
    rect.moveTo(ComputePosition());
    return rect;
}

int ZorvoKeyboardPanel::GetZValue() const {
    MSceneWindow* window = inputMethod->GetSceneWindow();
    return window ? static_cast<int>(window->zValue()) : 0;
}

void ZorvoKeyboardPanel::WatchForIdle(ZvIdleEffect* effect) {
    if (effect) {
        effect->WatchObject(glass);
    }
}

// --- shown and hidden ---

void ZorvoKeyboardPanel::OnShown() {
    // The position is set before the context check, so the panel reaches its resting place even
    // without a context.
    setPos(ComputePosition());
    const RefPtr<ZvAppContext> context = Context();
    if (!context) {
        return;
    }
    context->SetTraceOverlayVisible(true, true);
    RegionTracker::instance().enableUpdates(true, true);
    if (panelWidget) {
        panelWidget->ShowBar(QString::fromLatin1(kToolbarBar), toolbarShown, false);
    }
}

void ZorvoKeyboardPanel::OnHidden() {
    const RefPtr<ZvAppContext> context = Context();
    if (!context) {
        return;
    }
    context->CloseDialogs();
    context->SetTraceOverlayVisible(false, true);
    if (resizable) {
        SaveKeyboardDims(*context);
    }
}

// --- gestures and the plugin switch ---

int ZorvoKeyboardPanel::GetGestureMode() const {
    const RefPtr<ZvAppContext> context = inputMethod->GetPanelContext();
    const RefPtr<ZvConfig> config = context ? context->GetConfig() : nullptr;
    if (!config) {
        return kNoGesture;
    }
    // The setting is tested first and overrides the owner's refusal, so a drag may begin while
    // switching is not allowed; HandleKeyboardDragRelease asks again. An unknown or missing mode
    // gives no gesture.
    if (!config->GetBool(QStringLiteral("switch.gesture.enable.always"), false) &&
        !inputMethod->IsPluginSwitchAllowed()) {
        return kNoGesture;
    }
    const QString mode = config->GetValue(QStringLiteral("switch.gesture"));
    if (mode == QLatin1String("zorvo")) {
        return kHoldGesture;
    }
    if (mode == QLatin1String("swipe")) {
        return kSwipeGesture;
    }
    return kNoGesture;
}

void ZorvoKeyboardPanel::UpdateGestureMode() {
    if (!panelWidget) {
        return;
    }
    if (const RefPtr<ZvQGraphicsWidgetAdapter> adapter = panelWidget->GetKeyboardAdapter()) {
        adapter->SetGestureMode(GetGestureMode());
    }
}

void ZorvoKeyboardPanel::HandleKeyboardDragBegin(const ZvDragInfo& info) {
    // Made on the first drag, and again after ResetPan has dropped it, with the configuration
    // current at that time.
    if (!panEffect) {
        const RefPtr<ZvAppContext> context = inputMethod->GetPanelContext();
        panEffect = new ZvPanEffect(this, context ? context->GetConfig() : nullptr);
        connect(panEffect.Get(), &ZvPanEffect::OnDestComplete, this,
                &ZorvoKeyboardPanel::HandlePanDestComplete);
        connect(panEffect.Get(), &ZvPanEffect::OnHomeComplete, this,
                &ZorvoKeyboardPanel::HandlePanHomeComplete);
    }
    // Remembered because the effect's completion signal leads to a slot without a direction. 0 is
    // forward, 1 backward; others become SwitchUndefined, which RequestPanSwitch drops.
    panDirection = info.direction;
    panEffect->SetGeometry(geometry(), info.direction);
    const int prepare = info.direction == 0   ? MInputMethod::SwitchPreparationForward
                        : info.direction == 1 ? MInputMethod::SwitchPreparationBackward
                                              : MInputMethod::SwitchUndefined;
    RequestPanSwitch(prepare);
}

void ZorvoKeyboardPanel::HandleKeyboardDrag(const ZvDragInfo& info) {
    if (panEffect) {
        panEffect->DragBy(info.delta);
    }
}

void ZorvoKeyboardPanel::HandleKeyboardDragRelease(const ZvDragInfo& info) {
    if (panToast) {
        panToast->StartHideTimer(false);
    }
    if (!panEffect) {
        return;
    }
    // An unfinished drag, or one the owner doesn't allow, slides back home and ends as a cancelled
    // switch.
    if (info.finished && inputMethod->IsPluginSwitchAllowed()) {
        panEffect->CompleteSlide(info.velocity);
    } else {
        panEffect->ReturnHome(info.velocity);
    }
}

void ZorvoKeyboardPanel::HandlePanHomeComplete() {
    RequestPanSwitch(MInputMethod::SwitchCanceled);
}

void ZorvoKeyboardPanel::HandlePanDestComplete() {
    const int direction = panDirection == 0   ? MInputMethod::SwitchForward
                          : panDirection == 1 ? MInputMethod::SwitchBackward
                                              : MInputMethod::SwitchUndefined;
    if (const RefPtr<ZvAppContext> context = inputMethod->GetPanelContext()) {
        // Posted rather than called, so that the switch, which may lead to the effect being
        // released, doesn't run inside the effect's own signal. Without a context no switch is
        // requested.
        context->PostDeferred(new DeferredPanSwitch(this, direction));
    }
}

void ZorvoKeyboardPanel::RequestPanSwitch(int direction) {
    if (direction == MInputMethod::SwitchUndefined) {
        return;
    }
    // Region updates stop while the panel is being dragged, so the moving keyboard isn't reported.
    // Cancelling resumes them; a completed switch leaves them off until OnShown turns them on.
    if (direction == MInputMethod::SwitchPreparationForward ||
        direction == MInputMethod::SwitchPreparationBackward) {
        RegionTracker::instance().enableUpdates(false, true);
    } else if (direction == MInputMethod::SwitchCanceled) {
        RegionTracker::instance().enableUpdates(true, true);
    }
    inputMethod->SwitchInputMethod(static_cast<MInputMethod::SwitchDirection>(direction));
}

void ZorvoKeyboardPanel::ResetPan() {
    if (panelWidget) {
        if (const RefPtr<ZvQGraphicsWidgetAdapter> adapter = panelWidget->GetKeyboardAdapter()) {
            adapter->CancelGesture();
        }
    }
    // An effect away from home has announced a switch, so the owner gets a matching cancel, which
    // also resumes region updates. At home there is nothing to take back.
    if (panEffect && panEffect->GetState() != ZvPanEffect::kHome) {
        panEffect->Reset();
        RequestPanSwitch(MInputMethod::SwitchCanceled);
    }
    panEffect = nullptr;
}

void ZorvoKeyboardPanel::HandleKeyboardHold(QPointF /*pos*/) {}
void ZorvoKeyboardPanel::HandleKeyboardHoldCancel() {}
void ZorvoKeyboardPanel::HandleKeyboardPanelDragRequest(QPointF /*pos*/) {}
void ZorvoKeyboardPanel::HandleKeyboardPanelLayoutChanged(QSizeF /*size*/, QPointF /*fixed*/) {}

void ZorvoKeyboardPanel::HandleResizeButtonClick() {
    largeLandscape = !largeLandscape;
    inputMethod->SetLandscapeKeyboardSize(largeLandscape ? 1 : 0);
    // Set last, so the next layout, even one run from a layout request, places the panel anew.
    geometryValid = false;
}

void ZorvoKeyboardPanel::HandlePeekABooComplete(QString /*name*/, bool /*isShow*/) {
    glass->setGeometry(GetGlassRect());
}

// --- the toast ---

void ZorvoKeyboardPanel::ShowPanToast(const QString& text) {
    if (!panToast || !panelWidget || !handleArea) {
        return;
    }
    const QSizeF visible = VisibleSceneSize();
    const RefPtr<ZvQGraphicsWidgetAdapter> adapter = panelWidget->GetKeyboardAdapter();
    const qreal keyboardHeight = adapter ? adapter->geometry().height() : 0;
    // With 480 visible and a keyboard of 200, top is 280: the first rectangle covers 0 to 280 and
    // the toast's band 200 to 280, right above the keyboard. Without an adapter the band sits at
    // the scene's bottom.
    const qreal top = visible.height() - keyboardHeight;
    panToast->ShowText(text, QRectF(0, 0, visible.width(), top),
                       QRectF(0, top - kToastBandHeight, visible.width(), kToastBandHeight));
}

void ZorvoKeyboardPanel::StartPanToastHideTimer(bool hideNow) {
    if (panToast) {
        panToast->StartHideTimer(hideNow);
    }
}

// --- the toolbar's requests ---

void ZorvoKeyboardPanel::OnToolbarSendKeyEvent(const QKeyEvent& event) {
    const RefPtr<ZvAppContext> context = Context();
    if (const ZvAppEditorRef editor = context ? context->GetEditor() : nullptr) {
        editor->SendRawKeyEvent(event);
    }
}

void ZorvoKeyboardPanel::OnToolbarSendCopyPaste(int state) {
    const RefPtr<ZvAppContext> context = Context();
    const ZvAppEditorRef editor = context ? context->GetEditor() : nullptr;
    if (!editor) {
        return;
    }
    if (state == kCopy) {
        editor->Copy();
    } else if (state == kPaste) {
        editor->Paste();
    }
}

void ZorvoKeyboardPanel::OnToolbarSendText(const QString& text) {
    const RefPtr<ZvAppContext> context = Context();
    if (const ZvAppEditorRef editor = context ? context->GetEditor() : nullptr) {
        // Text still being composed is committed first, so that it stands before the inserted
        // string.
        editor->CommitPreEdit(false);
        editor->InsertText(text);
    }
}

void ZorvoKeyboardPanel::OnToolbarHideKeyboard() {
    // Hidden before the signal goes out, so listeners already find the panel invisible.
    hide();
    emit OnUserInitiatedHide();
}
