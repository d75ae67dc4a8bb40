/*
 * Builds and lays out the on-screen keyboard panel: a top panel of bars above a row of left wing,
 * keyboard and right wing, with an optional frame around them. Setup has to follow the
 * constructor, since it makes the children the other methods work on. Changes to the frame, wings
 * or bars go through InvalidateLayout, which drops the cached size; ComputeSize measures it again
 * on demand and Layout places the children while the panel is visible. Taps on choice items go to
 * the engine, button clicks to the context, and wing drags leave as a signal.
 */
#include "ui/keyboard/KeyboardPanelWidget.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QScopedValueRollback>

#include "statemachine/EngineInterface.h"
#include "ui/choice/ChoiceItem.h"
#include "ui/choice/ChoiceWidget.h"
#include "ui/config/Config.h"
#include "ui/effects/PeekABooEffect.h"
#include "ui/engine/Engine.h"
#include "ui/panel/ButtWidget.h"
#include "ui/keyboard/KeyboardControl.h"
#include "ui/panel/WidgetAdapter.h"
#include "ui/panel/WingWidget.h"

// The bar under this name holds the switcher, not a choice list itself, so one list can replace
// another without the bar being removed.
const QString KeyboardPanelWidget::kChoiceBar = QStringLiteral("choice");

namespace {
const QString kWingLeft = QStringLiteral("WingLeft");
const QString kWingRight = QStringLiteral("WingRight");
const QString kHideButton = QStringLiteral("HideButton");
const QString kResizeButton = QStringLiteral("ResizeButton");
constexpr int kDefaultItemStyle = 0;
}  // namespace

// Creates no children; Setup does that, which is why so many methods here test the child pointers
// before they use them.
KeyboardPanelWidget::KeyboardPanelWidget(const ZvPanelContextRef& context, QGraphicsItem* parent)
    : QGraphicsWidget(parent), context(context) {
    // The panel paints only its frame, which starts hidden.
    setFlag(QGraphicsItem::ItemHasNoContents, true);
}

KeyboardPanelWidget::~KeyboardPanelWidget() {
    if (topPanel) {
        // Only the layout link is cut here. The wings below are child items of the panel too, and
        // Qt deletes child items with their parent.
        topPanel->setParentLayoutItem(nullptr);
    }
    for (ZvWingWidget* wing : {leftWing, rightWing}) {
        if (wing) {
            wing->setParentLayoutItem(nullptr);
        }
    }
    // The adapter lives by its counts: out of the scene and off the panel before the panel's
    // children are deleted with it.
    if (keyboardAdapter) {
        keyboardAdapter->setParentLayoutItem(nullptr);
        if (QGraphicsScene* s = keyboardAdapter->scene()) {
            s->removeItem(keyboardAdapter.Get());
        }
        keyboardAdapter->setParentItem(nullptr);
    }
    panelStyle.Release();
    keyboardControl.Release();
    keyboardAdapter.Release();
    context.Release();
}

// Expects a fresh panel, because the child pointers are assigned without a look at earlier values.
// The order matters: the adapter exists before the control that it hosts, the buttons before the
// wings take them as content, and the switcher before the top panel takes it as a bar.
void KeyboardPanelWidget::Setup() {
    RefPtr<ZvConfig> config = context ? context->GetConfig() : RefPtr<ZvConfig>();
    if (config && context) {
        // Without a configuration the style stays null, and DrawChoiceBarBackground then paints
        // nothing.
        panelStyle = ZvChoiceItemStyle::Create(config, context->GetFontLoader(), kDefaultItemStyle);
    }

    keyboardAdapter = new ZvQGraphicsWidgetAdapter(this);
    // The panel is named as layout parent without any QGraphicsLayout in between. Qt then posts a
    // LayoutRequest to the visible panel when this child's size hint changes, and event() answers
    // it by laying out again.
    keyboardAdapter->setParentLayoutItem(this);

    keyboardControl = new ZvKeyboardControl(context, ZvWidgetRef(keyboardAdapter.Get()));
    keyboardControl->Initialize();
    keyboardControl->SetMaxFrameRate(0);
    keyboardControl->SetBackgroundColor(0);
    int width = 0;
    int height = 0;
    GetScreenSize(width, height);
    keyboardAdapter->Resize(width, height);

    ZvChoiceWidget* choice = CreateChoiceWidget();
    // No switcher exists yet, so there is no current list to disconnect and only the new list's
    // signals are connected.
    ConnectChoiceWidget(choice);
    choiceBarSwitcher = new ZvSwitchWidget(context);
    choiceBarSwitcher->SwitchToNow(choice, true);
    choiceBarSwitcher->SetDrawCallback(
        new MemDispatchArg1<KeyboardPanelWidget, void, ZvSwitchWidget::DrawInfo&>(
            this, &KeyboardPanelWidget::DrawChoiceBarBackground));

    leftWing = CreateWing(kWingLeft);
    rightWing = CreateWing(kWingRight);
    hideButton = CreateButton(kHideButton);
    // Queued, so the handler runs from the event loop after the button has finished its own click
    // handling; closing or turning the keyboard inside the signal could change the button under
    // its own feet.
    connect(hideButton, &ZvButtWidget::OnClick, this, &KeyboardPanelWidget::HandleCloseButtonClick,
            Qt::QueuedConnection);
    resizeButton = CreateButton(kResizeButton);
    connect(resizeButton, &ZvButtWidget::OnClick, this,
            &KeyboardPanelWidget::HandleResizeButtonClick, Qt::QueuedConnection);
    leftWing->SetContent(hideButton);
    rightWing->SetContent(resizeButton);

    topPanel = new ZvTopPanel(context, this);
    topPanel->setParentLayoutItem(this);
    topPanel->AddBar(kChoiceBar, choiceBarSwitcher);
    // Has to come after AddBar, because the effect is looked up in the top panel by the bar's
    // name.
    ConnectBarEffect(kChoiceBar);
    topPanel->SetDrawCallback(new MemDispatchArg1<KeyboardPanelWidget, void, ZvTopPanel::DrawInfo&>(
        this, &KeyboardPanelWidget::DrawTopPanelFrame));
    // SetFrameVisible returns early when nothing changes, so the first margins have to be set
    // here.
    UpdateTopPanelMargins();
    // Only marks the layout as due; the children are placed by a later ApplyPendingLayout on a
    // visible panel.
    InvalidateLayout(false, true);
}

ZvWingWidget* KeyboardPanelWidget::CreateWing(const QString& name) {
    auto* wing = new ZvWingWidget(context, name);
    wing->setObjectName(name);
    wing->setParentItem(this);
    wing->setParentLayoutItem(this);
    // Hidden until the wings are switched on, as the shown flags say.
    wing->setVisible(false);
    wing->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    RefPtr<ZvConfig> config = context ? context->GetConfig() : RefPtr<ZvConfig>();
    // The configured width wins over kWingWidth. It is set as preferred, minimum and maximum
    // alike, so the wing's width hint is this one value whatever its content asks for.
    const int width =
        config ? config->GetInt(QStringLiteral("panel.wing.width"), kWingWidth) : kWingWidth;
    wing->setPreferredWidth(width);
    wing->setMinimumWidth(width);
    wing->setMaximumWidth(width);
    using Signal = void (ZvWingWidget::*)(const QPointF&, const QPointF&);
    // The cast picks the overload that carries both the local and the scene position; the drag
    // handlers need the scene one.
    connect(wing, static_cast<Signal>(&ZvWingWidget::OnPress), this,
            &KeyboardPanelWidget::HandleWingPress);
    connect(wing, static_cast<Signal>(&ZvWingWidget::OnDblClick), this,
            &KeyboardPanelWidget::HandleWingDblClick);
    connect(wing, static_cast<Signal>(&ZvWingWidget::OnMove), this,
            &KeyboardPanelWidget::HandleWingMove);
    connect(wing, static_cast<Signal>(&ZvWingWidget::OnRelease), this,
            &KeyboardPanelWidget::HandleWingRelease);
    return wing;
}

ZvButtWidget* KeyboardPanelWidget::CreateButton(const QString& name) {
    auto* button = new ZvButtWidget(context, name);
    button->setObjectName(name);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    button->setOpacity(kButtonOpacity);
    return button;
}

// Takes the keyboard out of a panel that lives on. The host adapter goes first, then the control
// is closed and released. ComputeSize and Layout test for the missing adapter and give the
// keyboard no room.
void KeyboardPanelWidget::DestroyKeyboardControl() {
    if (keyboardAdapter) {
        keyboardAdapter->setParentLayoutItem(nullptr);
        if (QGraphicsScene* s = keyboardAdapter->scene()) {
            // QGraphicsScene::removeItem hands ownership back to the caller. The adapter lives by
            // its counts, so neither the scene nor the parent item may delete it.
            s->removeItem(keyboardAdapter.Get());
        }
        keyboardAdapter->setParentItem(nullptr);
        keyboardAdapter.Release();
    }
    if (keyboardControl) {
        keyboardControl->Close(true);
        keyboardControl.Release();
    }
}

RefPtr<ZvQGraphicsWidgetAdapter> KeyboardPanelWidget::GetKeyboardAdapter() const {
    return keyboardAdapter;
}

RefPtr<ZvKeyboardControl> KeyboardPanelWidget::GetKeyboardControl() const {
    return keyboardControl;
}

QRectF KeyboardPanelWidget::GetVisibleBarsRect() const {
    return topPanel ? topPanel->GetVisibleBarsRect() : QRectF();
}

ZvChoiceWidget* KeyboardPanelWidget::GetChoiceWidget() const {
    // Null before Setup, and also when the switcher's current widget is not a ZvChoiceWidget.
    return choiceBarSwitcher ? qobject_cast<ZvChoiceWidget*>(choiceBarSwitcher->GetCurrentWidget())
                             : nullptr;
}

// --- layout ---

void KeyboardPanelWidget::InvalidateLayout(bool applyNow, bool updateGeometryToo) {
    layoutDirty = true;
    // -1 in both fields means "not measured". They are reset before updateGeometry so that a size
    // hint asked for from there on is computed afresh.
    cachedWidth = -1;
    cachedHeight = -1;
    if (updateGeometryToo) {
        updateGeometry();
    }
    if (applyNow) {
        ApplyPendingLayout();
    }
}

void KeyboardPanelWidget::ApplyPendingLayout() {
    // A hidden panel keeps its dirty flag, so the work is put off rather than lost: the next call
    // while visible does it.
    if (!isVisible() || !layoutDirty) {
        return;
    }
    Layout();
    layoutDirty = false;
}

void KeyboardPanelWidget::EnsureSize() const {
    if (qFuzzyCompare(cachedWidth, -1.0f) && qFuzzyCompare(cachedHeight, -1.0f)) {
        // sizeHint is const but has to fill the cache on first use, hence the cast. Later calls
        // return the cached size until InvalidateLayout resets it.
        const_cast<KeyboardPanelWidget*>(this)->ComputeSize();
    }
}

// Adds up the panel from its parts. With a keyboard of 800 x 300, two shown wings of 40, a top
// panel 60 high and a frame of 8, the row is 880 wide, and the result is 880 + 16 = 896 by 300 +
// 60 + 8 = 368.
void KeyboardPanelWidget::ComputeSize() {
    // Tells SizeChoiceBar that a measurement is running, so that it does not ask for the cached
    // size; the old value comes back when the method ends.
    const QScopedValueRollback<bool> computing(computingSize, true);
    QSizeF size = keyboardAdapter ? keyboardAdapter->effectiveSizeHint(Qt::PreferredSize)
                                  : QSizeF(0, 0);
    qreal w = size.width();
    qreal h = size.height();
    if (leftWingShown && leftWing) {
        w += leftWing->effectiveSizeHint(Qt::PreferredSize).width();
    }
    if (rightWingShown && rightWing) {
        w += rightWing->effectiveSizeHint(Qt::PreferredSize).width();
    }
    if (topPanel) {
        for (const QString& name : topPanel->GetBarNames()) {
            if (name == kChoiceBar) {
                continue;
            }
            if (QGraphicsWidget* bar = GetBarWidget(name)) {
                // Bars get the width of the row without the frame. This is done before the top
                // panel's height is read, since a bar's height may depend on its width.
                bar->setPreferredWidth(w);
                bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
            }
        }
        SizeChoiceBar(GetChoiceWidget(), w);
        h += topPanel->GetPreferredHeight();
    }
    if (frameShown) {
        w += 2 * frameWidth;
        // Only the bottom edge is added to the height; the top edge is given to the top panel as a
        // margin by UpdateTopPanelMargins.
        h += frameWidth;
    }
    cachedWidth = float(w);
    cachedHeight = float(h);
}

void KeyboardPanelWidget::SizeChoiceBar(ZvChoiceWidget* widget, qreal width) {
    if (!widget || !choiceBarSwitcher) {
        return;
    }
    // Width 0 asks for the cached one; while the size is being computed that would recurse
    // (a keyboard of no width before the engine runs), so 0 stays 0 there.
    if (qFuzzyIsNull(width) && !computingSize) {
        EnsureSize();
        // The cached width includes both side edges of the frame, while the bar lies between them:
        // 896 - 16 gives 880.
        width = cachedWidth - (frameShown ? 2 * frameWidth : 0);
    }
    const QSizeF keyboard = keyboardAdapter ? keyboardAdapter->effectiveSizeHint(Qt::PreferredSize)
                                            : QSizeF(0, 0);
    // The items are sized from the keyboard first, then the hints from the items and the width.
    // The switcher copies the resulting preferred size last, so moving that step up would give it
    // an outdated one.
    widget->ApplyItemDims(QSize(int(keyboard.width()), int(keyboard.height())));
    widget->UpdateSizeHints(QSizeF(width, 0));
    // The height stays the widget's own.
    widget->setPreferredWidth(width);
    widget->setMinimumWidth(width);
    widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    choiceBarSwitcher->setPreferredSize(widget->effectiveSizeHint(Qt::PreferredSize));
}

// Places the row from left to right, with x as the next free position. In the example of a 896 x
// 368 panel with a frame of 8, wings of 40 and a top panel of 60, the left wing starts at 8, the
// keyboard at 48 and the right wing at 848, each 368 - 60 - 8 = 300 high.
void KeyboardPanelWidget::Layout() {
    EnsureSize();
    const qreal f = frameShown ? frameWidth : 0;
    const qreal W = cachedWidth;
    const qreal H = cachedHeight;
    const qreal t = topPanel ? topPanel->GetPreferredHeight() : 0;
    if (topPanel) {
        topPanel->setGeometry(0, 0, W, t);
        topPanel->UpdateBarWidths();
    }
    const qreal r = H - t - f;
    qreal x = f;
    if (leftWingShown && leftWing) {
        const qreal ww = leftWing->effectiveSizeHint(Qt::PreferredSize).width();
        leftWing->setGeometry(x, t, ww, r);
        x += ww;
    }
    if (keyboardAdapter) {
        const qreal kw = keyboardAdapter->effectiveSizeHint(Qt::PreferredSize).width();
        keyboardAdapter->setGeometry(x, t, kw, r);
        x += kw;
    }
    if (rightWingShown && rightWing) {
        // Takes what is left up to the frame instead of its own hint (896 - 8 - 848 = 40), so
        // rounding in the float cache cannot open a gap at the right edge.
        rightWing->setGeometry(x, t, W - f - x, r);
    }
    // Sent after all children are placed, so listeners get the final panel size and the keyboard's
    // position inside the panel.
    emit OnKeyboardPanelLayoutChanged(QSizeF(W, H),
                                      keyboardAdapter ? keyboardAdapter->pos() : QPointF());
}

bool KeyboardPanelWidget::event(QEvent* e) {
    // A child's changed hint arrives here as LayoutRequest. The size is measured anew, the
    // children are placed if the panel is visible, and the panel then takes its own preferred
    // size.
    if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::LayoutDirectionChange) {
        InvalidateLayout(false, true);
        ApplyPendingLayout();
        resize(effectiveSizeHint(Qt::PreferredSize));
    }
    return QGraphicsWidget::event(e);
}

void KeyboardPanelWidget::setGeometry(const QRectF& rect) {
    QGraphicsWidget::setGeometry(rect);
}

void KeyboardPanelWidget::resizeEvent(QGraphicsSceneResizeEvent* e) {
    QGraphicsWidget::resizeEvent(e);
}

// Gives the same answer for minimum, preferred and maximum, so by its own hints the panel is
// neither shrunk nor stretched.
QSizeF KeyboardPanelWidget::sizeHint(Qt::SizeHint /*which*/, const QSizeF& /*constraint*/) const {
    EnsureSize();
    return QSizeF(cachedWidth, cachedHeight);
}

void KeyboardPanelWidget::UpdateTopPanelMargins() {
    if (!topPanel) {
        return;
    }
    ZvMargins margins;
    const int f = frameShown ? frameWidth : 0;
    margins.left = f;
    margins.right = f;
    margins.top = f;
    // The bottom stays open because the top panel meets the keyboard row there; the lower frame
    // edge is drawn by paint.
    margins.bottom = 0;
    margins.mode = 0;
    topPanel->SetMargins(margins);
}

void KeyboardPanelWidget::SetFrameVisible(bool show, bool applyNow) {
    if (show == frameShown) {
        return;
    }
    frameShown = show;
    // Qt does not call paint for an item with this flag, so it has to follow the frame's state.
    setFlag(QGraphicsItem::ItemHasNoContents, !frameShown);
    // Comes before the invalidation, because the top panel's preferred height is part of the size
    // measured next.
    UpdateTopPanelMargins();
    InvalidateLayout(applyNow, true);
}

void KeyboardPanelWidget::SetWingsVisible(bool show, bool applyNow) {
    // ComputeSize and Layout go by these flags, not by the widgets' visibility, so they are set
    // before the layout can be applied below.
    leftWingShown = show;
    rightWingShown = show;
    bool changed = false;
    for (ZvWingWidget* wing : {leftWing, rightWing}) {
        // Asked of the wing's own flag: a hidden panel hides its children from isVisible().
        if (wing && wing->isVisibleTo(this) != show) {
            wing->setVisible(show);
            changed = true;
        }
    }
    if (changed) {
        InvalidateLayout(applyNow, true);
    }
}

// --- bars ---

void KeyboardPanelWidget::ConnectBarEffect(const QString& name) {
    RefPtr<ZvPeekABooEffect> effect = topPanel ? topPanel->FindBar(name) : RefPtr<ZvPeekABooEffect>();
    if (!effect) {
        return;
    }
    connect(effect.Get(), &ZvPeekABooEffect::OnHideComplete, this,
            &KeyboardPanelWidget::HandleBarHideComplete);
    connect(effect.Get(), &ZvPeekABooEffect::OnShowComplete, this,
            &KeyboardPanelWidget::HandleBarShowComplete);
}

// A null widget removes the bar; passing the current widget, or null for an unknown name, does
// nothing. The effect is connected last, since it can be found only once AddBar has run.
void KeyboardPanelWidget::SetBarWidget(const QString& name, QGraphicsWidget* widget,
                                       bool applyNow) {
    if (!topPanel) {
        return;
    }
    QGraphicsWidget* old = GetBarWidget(name);
    if (widget == old) {
        return;
    }
    if (old) {
        // Drops just the connections from the old widget to this panel; its other listeners stay
        // connected.
        disconnect(old, nullptr, this, nullptr);
    }
    if (!widget) {
        topPanel->RemoveBar(name);
        InvalidateLayout(applyNow, true);
        return;
    }
    topPanel->AddBar(name, widget);
    InvalidateLayout(applyNow, true);
    ConnectBarEffect(name);
}

QGraphicsWidget* KeyboardPanelWidget::GetBarWidget(const QString& name) const {
    const RefPtr<ZvPeekABooEffect> effect =
        topPanel ? topPanel->FindBar(name) : RefPtr<ZvPeekABooEffect>();
    return effect ? effect->GetWidget() : nullptr;
}

bool KeyboardPanelWidget::IsBarShown(const QString& name) const {
    const RefPtr<ZvPeekABooEffect> effect =
        topPanel ? topPanel->FindBar(name) : RefPtr<ZvPeekABooEffect>();
    return effect && effect->IsShown();
}

void KeyboardPanelWidget::ShowBar(const QString& name, bool show, bool immediately) {
    const RefPtr<ZvPeekABooEffect> effect =
        topPanel ? topPanel->FindBar(name) : RefPtr<ZvPeekABooEffect>();
    if (effect) {
        effect->SetShown(show, immediately);
    }
}

void KeyboardPanelWidget::CancelBarAutoHide(const QString& name) {
    const RefPtr<ZvPeekABooEffect> effect =
        topPanel ? topPanel->FindBar(name) : RefPtr<ZvPeekABooEffect>();
    if (effect) {
        effect->SetAutoHideTimeout(0);
    }
}

// Automatic hiding runs only when the configuration switches it on; otherwise a pending one is
// cancelled. The timeout is read on each call, so a changed setting counts from the next restart.
void KeyboardPanelWidget::RestartChoiceBarAutoHide() {
    const RefPtr<ZvPeekABooEffect> effect =
        topPanel ? topPanel->FindBar(kChoiceBar) : RefPtr<ZvPeekABooEffect>();
    if (!effect || !GetChoiceWidget()) {
        return;
    }
    RefPtr<ZvConfig> config = context ? context->GetConfig() : RefPtr<ZvConfig>();
    if (config && config->GetBool(QStringLiteral("choice.show.auto"), false)) {
        effect->SetAutoHideTimeout(config->GetInt(QStringLiteral("choice.autohide.timeout"), 0));
        effect->RestartAutoHide();
    } else {
        CancelChoiceBarAutoHide();
    }
}

// --- choice list ---

ZvChoiceWidget* KeyboardPanelWidget::CreateChoiceWidget() {
    auto* widget = new ZvChoiceWidget(context, Qt::Horizontal, nullptr);
    RefPtr<ZvConfig> config = context ? context->GetConfig() : RefPtr<ZvConfig>();
    const bool overshoot =
        config && config->GetBool(QStringLiteral("choice.overshoot.enable"), false);
    // Without a configuration the list stops at its ends.
    widget->SetOvershootMode(overshoot ? ZvPanWidget::kSpringBack : ZvPanWidget::kStopAtEnds);
    return widget;
}

// Call this before the switcher changes lists: the list to disconnect is found as the current one,
// and after a switch the old list would stay connected. Passing the current list again does not
// double its signals, because they are dropped first. Null only disconnects.
void KeyboardPanelWidget::ConnectChoiceWidget(ZvChoiceWidget* widget) {
    if (ZvChoiceWidget* current = GetChoiceWidget()) {
        disconnect(current, nullptr, this, nullptr);
    }
    if (!widget) {
        return;
    }
    connect(widget, &ZvChoiceWidget::OnClickItem, this, &KeyboardPanelWidget::HandleChoiceSelect);
    connect(widget, &ZvChoiceWidget::OnLongPressItem, this,
            &KeyboardPanelWidget::HandleChoiceLongPress);
}

void KeyboardPanelWidget::ShowInChoiceBar(ZvChoiceWidget* widget, bool immediately) {
    if (!widget || !choiceBarSwitcher) {
        return;
    }
    // Connected before the switch, while the switcher still reports the outgoing list.
    ConnectChoiceWidget(widget);
    if (immediately) {
        choiceBarSwitcher->SwitchToNow(widget, true);
    } else {
        choiceBarSwitcher->SwitchTo(widget, true);
    }
}

// --- slots ---

void KeyboardPanelWidget::HandleChoiceSelect(int idItem) {
    ZvFaceRef<IZvEngine> engine = context ? context->GetEngine() : ZvFaceRef<IZvEngine>();
    if (!engine) {
        return;
    }
    if (ZvFaceRef<IZvChoiceContext> choice = engine->GetChoiceContext()) {
        choice->SelectChoiceItem(idItem);
    }
}

void KeyboardPanelWidget::HandleChoiceLongPress(int idItem) {
    ZvFaceRef<IZvEngine> engine = context ? context->GetEngine() : ZvFaceRef<IZvEngine>();
    if (!engine) {
        return;
    }
    if (ZvFaceRef<IZvChoiceContext> choice = engine->GetChoiceContext()) {
        choice->LongPressChoiceItem(idItem);
    }
}

void KeyboardPanelWidget::HandleCloseButtonClick() {
    if (context) {
        context->HandleCloseGesture();
    }
}

void KeyboardPanelWidget::HandleResizeButtonClick() {
    if (context) {
        context->ToggleOrientation();
    }
}

void KeyboardPanelWidget::HandleWingPress(const QPointF& /*pos*/, const QPointF& posScene) {
    // The first wing pressed owns the drag; a press on the other wing is ignored until the first
    // is released.
    if (draggedWing) {
        return;
    }
    auto* wing = qobject_cast<ZvWingWidget*>(sender());
    if (!wing) {
        return;
    }
    draggedWing = wing;
    // Scene coordinates are kept because the wing moves along with the panel, which would shift
    // local ones during the drag.
    wingPressPos = posScene;
    panelPosAtPress = pos();
}

void KeyboardPanelWidget::HandleWingDblClick(const QPointF& /*pos*/, const QPointF& /*posScene*/) {}

void KeyboardPanelWidget::HandleWingMove(const QPointF& /*pos*/, const QPointF& posScene) {
    if (draggedWing && sender() == draggedWing) {
        // Computed from the press, not from the last move, so no error adds up. With the panel at
        // (20, 30), a press at (100, 50) and the finger now at (130, 60), the signal carries (50,
        // 40). The panel does not move itself; that is left to the receiver.
        emit OnDrag(panelPosAtPress + posScene - wingPressPos);
    }
}

void KeyboardPanelWidget::HandleWingRelease(const QPointF& /*pos*/, const QPointF& /*posScene*/) {
    // A release from the wing that is not being dragged leaves the drag running.
    if (sender() == draggedWing) {
        draggedWing = nullptr;
    }
}

void KeyboardPanelWidget::HandleBarHideComplete() {
    if (QObject* effect = sender()) {
        // One slot serves the effects of several bars, so the sender's object name tells listeners
        // which bar has finished.
        emit OnPeekABooComplete(effect->objectName(), false);
    }
}

void KeyboardPanelWidget::HandleBarShowComplete() {
    if (QObject* effect = sender()) {
        emit OnPeekABooComplete(effect->objectName(), true);
    }
}

// --- painting ---

void KeyboardPanelWidget::DrawFrame(QPainter* painter, const QRectF& rect, OpenSide open,
                                    const QColor& fill) const {
    const qreal f = frameWidth;
    // A stroke is centred on its line, so the line runs half a frame width inside the rectangle.
    // For a width of 896 and a frame of 8, it lies at x = 4 and x = 892, and the strokes cover 0
    // to 8 and 888 to 896.
    const qreal h = frameWidth / 2;
    const qreal x = rect.x();
    const qreal y = rect.y();
    const qreal w = rect.width();
    const qreal hgt = rect.height();
    const qreal xl = x + h;
    const qreal xr = x + h + (w - 2 * h);
    const qreal yt = y + h;
    const qreal yb = y + hgt - h;
    QPolygonF line;
    QRectF fillRect;
    if (open == OpenSide::kBottom) {
        // The two open ends reach the rectangle's bottom exactly, and the flat cap adds nothing
        // beyond them.
        line << QPointF(xl, y + hgt) << QPointF(xl, yt) << QPointF(xr, yt) << QPointF(xr, y + hgt);
        fillRect = QRectF(x + f, y + f, w - 2 * f, hgt - f);
    } else {
        // The sides start one whole frame width below the rectangle's top (yt + h), which is where
        // the top panel's own frame ends.
        line << QPointF(xl, yt + h) << QPointF(xl, yb) << QPointF(xr, yb) << QPointF(xr, yt + h);
        fillRect = QRectF(x + f, y, w - 2 * f, hgt - f);
    }
    // An invalid colour means no fill. The fill is drawn before the frame's opacity is set, so
    // that opacity applies to the line alone.
    if (fill.isValid() && fillRect.width() > 0 && fillRect.height() > 0) {
        painter->setPen(Qt::NoPen);
        painter->fillRect(fillRect, fill);
    }
    painter->setPen(QPen(QBrush(Qt::darkGray, Qt::SolidPattern), f, Qt::SolidLine, Qt::FlatCap,
                         Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->setOpacity(kFrameOpacity);
    painter->drawPolyline(line);
}

void KeyboardPanelWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem* /*option*/,
                                QWidget* /*widget*/) {
    if (!frameShown || !topPanel) {
        return;
    }
    QRectF rect = boundingRect();
    // Moves the top up by one frame width to make up for the offset in DrawFrame: with the top
    // panel ending at 60 and a frame of 8, the rectangle starts at 52 and the sides at 60. The two
    // outlines meet there without overlapping, which would blend the translucent line twice.
    rect.setTop(topPanel->geometry().bottom() - frameWidth);
    DrawFrame(painter, rect, OpenSide::kTop, QColor());
}

void KeyboardPanelWidget::DrawTopPanelFrame(ZvTopPanel::DrawInfo& info) {
    if (!frameShown) {
        return;
    }
    QRectF rect = info.rect;
    // The frame starts just above the bars' rectangle instead of at the panel's top, so its upper
    // edge follows the bars when their rectangle changes.
    rect.setTop(info.barsRect.top() - frameWidth);
    DrawFrame(info.painter, rect, OpenSide::kBottom, QColor(Qt::black));
}

void KeyboardPanelWidget::DrawChoiceBarBackground(ZvSwitchWidget::DrawInfo& info) {
    if (panelStyle) {
        panelStyle->PaintBackground(info.painter, info.rect, false);
    }
}
