/*
 * Stacks named bars upward from the panel's bottom edge, each with its own slide effect. One hash
 * leads from a name to the effect and through it to the widget, while a list keeps the order of
 * adding, which is the stacking order; both must change together. The first bar is attached to the
 * panel and each later one to the bar before it, so a removal attaches the remaining bars anew.
 * The panel's size and margins set the bars' width, and a draw callback paints the background.
 */
#include "ui/panel/TopPanel.h"

#include "ui/config/Config.h"
#include "ui/effects/PeekABooEffect.h"

namespace {
// Attaching: the first bar slides inside the panel from its bottom edge, clipped; each next one
// slides out above the bar before it.
constexpr int kEdgeTop = 2;
constexpr int kEdgeBottom = 3;
constexpr int kInsideClipped = 3;
constexpr int kBehind = 0;
}  // namespace

ZvTopPanel::ZvTopPanel(const ZvPanelContextRef& context, QGraphicsItem* parent)
    : QGraphicsWidget(parent), context(context) {
    setFlag(QGraphicsItem::ItemHasNoContents, true);
}

ZvTopPanel::~ZvTopPanel() {
    drawCallback.Release();
    barOrder.clear();
    bars.clear();
    context.Release();
}

// In mode 0 the margins are pixels, otherwise percentages of the panel's width. For a panel of 400
// with margins 5 and 10 that gives 385 or 340. Percentages are cut to whole pixels: 5 percent of
// 333 is 16.
qreal ZvTopPanel::BarWidth() const {
    qreal left = margins.left;
    qreal right = margins.right;
    if (margins.mode != 0) {
        const int width = int(size().width());
        left = width * margins.left / 100;
        right = width * margins.right / 100;
    }
    return size().width() - left - right;
}

// A null widget or a name already in use changes nothing.
void ZvTopPanel::AddBar(const QString& name, QGraphicsWidget* widget) {
    if (!widget || bars.contains(name)) {
        return;
    }
    widget->setPreferredWidth(BarWidth());
    RefPtr<ZvConfig> config = context ? context->GetConfig() : RefPtr<ZvConfig>();
    RefPtr<ZvPeekABooEffect> effect = new ZvPeekABooEffect(config);
    // Read before the new name is appended, or the bar would be found as its own predecessor.
    RefPtr<ZvPeekABooEffect> previous =
        barOrder.isEmpty() ? RefPtr<ZvPeekABooEffect>() : bars.value(barOrder.last());
    widget->setObjectName(name);
    // The effect's object name is the bar's: owners tell the bars' completions apart by it.
    effect->setObjectName(name);
    bars.insert(name, effect);
    barOrder.append(name);
    AnchorBar(effect.Get(), widget, previous.Get());
    effect->SetAutoHideTimeout(config ? config->GetInt(QStringLiteral("choice.autohide.timeout"), 0)
                                      : 0);
    connect(widget, &QGraphicsWidget::geometryChanged, this,
            &ZvTopPanel::HandleWidgetGeometryChanged);
}

void ZvTopPanel::AnchorBar(ZvPeekABooEffect* effect, QGraphicsWidget* widget,
                           ZvPeekABooEffect* previous) {
    if (!previous || !previous->GetWidget()) {
        effect->Attach(widget, this, kEdgeBottom, kInsideClipped);
    } else {
        effect->Attach(widget, previous->GetWidget(), kEdgeTop, kBehind);
    }
}

// Walks the bars in stacking order. When B of A, B, C has been removed, A is attached to the panel
// again and C to A.
void ZvTopPanel::ReanchorBars() {
    ZvPeekABooEffect* previous = nullptr;
    for (const QString& name : qAsConst(barOrder)) {
        ZvPeekABooEffect* effect = bars.value(name).Get();
        if (!effect) {
            continue;
        }
        AnchorBar(effect, effect->GetWidget(), previous);
        previous = effect;
    }
}

void ZvTopPanel::RemoveBar(const QString& name) {
    const auto found = bars.find(name);
    if (found == bars.end()) {
        return;
    }
    // This reference keeps the effect alive after the erase, since its widget is still needed.
    RefPtr<ZvPeekABooEffect> effect = found.value();
    bars.erase(found);
    barOrder.removeAll(name);
    // The widget is deleted here, so pointers to it end with this call. Both entries are already
    // gone, and a lookup during the deletion no longer finds the bar.
    delete effect->GetWidget();
    ReanchorBars();
    effect.Release();
}

void ZvTopPanel::RemoveAllBars() {
    QHash<QString, RefPtr<ZvPeekABooEffect>> gone;
    // Emptied before the deletions, so that nothing running meanwhile finds a half-removed bar or
    // changes the hash being walked.
    gone.swap(bars);
    barOrder.clear();
    for (const RefPtr<ZvPeekABooEffect>& effect : qAsConst(gone)) {
        delete effect->GetWidget();
    }
}

RefPtr<ZvPeekABooEffect> ZvTopPanel::FindBar(const QString& name) const {
    return bars.value(name);
}

// Hidden bars count as well. An extra height of 30 with bars of 40 and 50 gives 120.
qreal ZvTopPanel::GetPreferredHeight() const {
    qreal height = extraHeight;
    for (const RefPtr<ZvPeekABooEffect>& effect : bars) {
        if (QGraphicsWidget* widget = effect->GetWidget()) {
            height += widget->effectiveSizeHint(Qt::PreferredSize, QSizeF(-1, -1)).height();
        }
    }
    return height;
}

QRectF ZvTopPanel::GetVisibleBarsRect() const {
    const QRectF r = boundingRect();
    // A strip of zero height on the bottom edge, so the result reaches down to that edge: in a
    // panel 200 high, a visible bar from 150 to 190 gives 150 to 200. With no visible bar the
    // height stays 0.
    QRectF rect(r.x(), r.bottom(), r.width(), 0);
    for (const QString& name : barOrder) {
        const RefPtr<ZvPeekABooEffect> effect = bars.value(name);
        QGraphicsWidget* widget = effect ? effect->GetWidget() : nullptr;
        if (widget && widget->isVisible()) {
            rect = rect.united(widget->geometry());
        }
    }
    return rect;
}

void ZvTopPanel::SetMargins(const ZvMargins& value) {
    if (value.left == margins.left && value.right == margins.right && value.top == margins.top &&
        value.bottom == margins.bottom && value.mode == margins.mode) {
        return;
    }
    margins = value;
    UpdateBarWidths();
    update();
}

void ZvTopPanel::SetDrawCallback(const RefPtr<DrawCallback>& callback) {
    // The copy keeps the new callback alive if releasing the old one destroys what the reference
    // points to.
    RefPtr<DrawCallback> held = callback;
    drawCallback = held;
    setFlag(QGraphicsItem::ItemHasNoContents, !drawCallback);
}

void ZvTopPanel::UpdateBarWidths() {
    const qreal width = BarWidth();
    for (const QString& name : qAsConst(barOrder)) {
        const RefPtr<ZvPeekABooEffect> effect = bars.value(name);
        if (!effect || !effect->GetWidget()) {
            continue;
        }
        // Set before the fit, so that the effect works with the new width.
        effect->GetWidget()->setPreferredWidth(width);
        effect->FitToReference();
    }
}

void ZvTopPanel::paint(QPainter* painter, const QStyleOptionGraphicsItem* /*option*/,
                       QWidget* /*widget*/) {
    if (drawCallback) {
        DrawInfo info{painter, boundingRect(), GetVisibleBarsRect()};
        drawCallback->Invoke(info);
    }
}

void ZvTopPanel::HandleWidgetGeometryChanged() {
    // The background follows bars that slide.
    if (drawCallback) {
        update();
    }
}

void ZvTopPanel::resizeEvent(QGraphicsSceneResizeEvent* event) {
    QGraphicsWidget::resizeEvent(event);
    // The bar width derives from the panel's own, so each resize passes it on.
    UpdateBarWidths();
}

// Adds nothing for the bars; their total height comes from GetPreferredHeight.
QSizeF ZvTopPanel::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const {
    return QGraphicsWidget::sizeHint(which, constraint);
}
