/*
 * Turns one number, the level, into the position and opacity of a bar at an edge of a reference
 * widget. Attach binds the two widgets and builds a ZvToggleEffect, whose jumps and animation
 * steps write the level property and so go through SetLevel and then Place. SetShown only chooses
 * the toggle's target state; the end of an animated run comes back through queued signals as
 * OnShowComplete or OnHideComplete. Changes of the reference arrive as signals too: a new geometry
 * sizes and places the bar again, a new visibility is copied to it.
 */
#include "ui/effects/PeekABooEffect.h"

#include <QGraphicsScene>
#include <QPropertyAnimation>
#include <QSizePolicy>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

#include "ui/effects/ToggleEffect.h"

namespace {

constexpr qreal kTolerance = 0.00001;

bool Differs(const QPointF& a, const QPointF& b) {
    return std::fabs(a.x() - b.x()) > kTolerance || std::fabs(a.y() - b.y()) > kTolerance;
}

// The tolerance is a share of the larger value here, not a distance: 1000 and 1000.005 count as
// equal, since 0.005 is below 0.01. Two zeros are equal as well, because the comparison is strict.
bool DiffersRelatively(qreal a, qreal b) {
    return std::fabs(a - b) > kTolerance * std::max(std::fabs(a), std::fabs(b));
}

bool Expands(QSizePolicy::Policy policy) {
    return (policy & QSizePolicy::ExpandFlag) != 0;
}

// The extent of the axis along the reference's edge: the reference's when the bar expands and
// would be shorter, else the bar's preferred one, else (ignored policy) the bar's own.
qreal AlongTheEdge(QSizePolicy::Policy policy, qreal preferred, qreal reference, qreal current) {
    // With an expanding policy and a reference of 300, a preferred 120 becomes 300, while a
    // preferred 400 stays 400 and sticks out at both ends.
    if (Expands(policy) && preferred < reference) {
        return reference;
    }
    return policy == QSizePolicy::Ignored ? current : preferred;
}

}  // namespace

ZvPeekABooEffect::ZvPeekABooEffect(const RefPtr<ZvConfig>& config) : config(config) {
    if (config) {
        opacityCurve = QEasingCurve(config->GetEasingCurve(
            QStringLiteral("choice.peekaboo.curve.opacity"), QEasingCurve::OutQuint));
    }
}

ZvPeekABooEffect::~ZvPeekABooEffect() {
    Detach();
}

// Works on the present pair and toggle effect, so it must run before Attach overwrites those
// members. It does not undo what Attach did to the old widgets: parent, stacking order and
// clipping flag stay.
void ZvPeekABooEffect::Detach() {
    if (widget) {
        disconnect(widget.data(), nullptr, this, nullptr);
    }
    if (reference) {
        disconnect(reference.data(), nullptr, this, nullptr);
    }
    if (toggleEffect) {
        disconnect(toggleEffect.Get(), nullptr, this, nullptr);
    }
}

void ZvPeekABooEffect::Attach(QGraphicsWidget* newWidget, QGraphicsWidget* newReference,
                              int newEdge, int flags) {
    Detach();
    widget = newWidget;
    edge = newEdge;
    reference = newReference;
    inside = (flags & kInside) != 0;
    if (newWidget != nullptr && newReference != nullptr) {
        if (!inside) {
            // A sibling below the reference, so that the reference covers it where they overlap.
            QGraphicsItem* parent = newReference->parentItem();
            newWidget->setParentItem(parent);
            // A top-level reference has no parent whose scene the bar could join, so the bar is
            // added to the scene by hand.
            if (parent == nullptr && newReference->scene() != nullptr &&
                newWidget->scene() != newReference->scene()) {
                newReference->scene()->addItem(newWidget);
            }
            newWidget->stackBefore(newReference);
        } else {
            newWidget->setParentItem(newReference);
            if (flags & kClipped) {
                // The flag clips every child of the reference, not just the bar.
                newReference->setFlag(QGraphicsItem::ItemClipsChildrenToShape);
            }
        }
    }
    if (newWidget != nullptr) {
        newWidget->setParentLayoutItem(nullptr);  // the effect alone places it
    }
    if (newReference != nullptr) {
        connect(newReference, &QGraphicsWidget::geometryChanged, this,
                &ZvPeekABooEffect::HandleRefWidgetGeometryChanged);
        connect(newReference, &QGraphicsObject::visibleChanged, this,
                &ZvPeekABooEffect::HandleRefWidgetVisibilityChanged);
        connect(newReference, &QObject::destroyed, this,
                &ZvPeekABooEffect::HandleRefWidgetDestroyed);
    }
    // The new toggle effect starts without a current state or a countdown, so the auto-hide delay
    // has to be handed over again.
    toggleEffect = CreateToggleEffect();
    connect(toggleEffect.Get(), &ZvToggleEffect::OnToggleTransitionComplete, this,
            &ZvPeekABooEffect::HandleToggleTransitionComplete, Qt::QueuedConnection);
    if (autoHideMs > 0) {
        toggleEffect->SetSecondAutoToggle(autoHideMs);
    }
    if (newWidget != nullptr) {
        connect(newWidget, &QGraphicsWidget::geometryChanged, this,
                &ZvPeekABooEffect::HandleWidgetGeometryChanged);
    }
    // Goes last because it writes level 0 through the property, and Place needs the widgets, edge
    // and inside already set. The bar keeps its size here until FitToReference runs.
    toggleEffect->SetFirst();
}

QPropertyAnimation* ZvPeekABooEffect::CreateAnimation() {
    return new QPropertyAnimation(this, "level");
}

RefPtr<ZvToggleEffect> ZvPeekABooEffect::CreateToggleEffect() {
    RefPtr<ZvToggleEffect> effect(new ZvToggleEffect(CreateAnimation()));
    // Without a configuration the durations stay 0, so a toggle ends within its own start, yet it
    // still reports completion, unlike a jump.
    effect->SetValues(QVariant(qreal(0.0)), QVariant(qreal(1.0)));
    if (config) {
        // A negative time from the file is no time.
        effect->SetDurations(
            std::max(0, config->GetInt(QStringLiteral("choice.peekaboo.ms.show"), 0)),
            std::max(0, config->GetInt(QStringLiteral("choice.peekaboo.ms.hide"), 0)));
        effect->SetEasingCurves(config->GetEasingCurve(QStringLiteral("choice.peekaboo.curve.show"),
                                                       QEasingCurve::Linear),
                                config->GetEasingCurve(QStringLiteral("choice.peekaboo.curve.hide"),
                                                       QEasingCurve::Linear));
    }
    return effect;
}

void ZvPeekABooEffect::SetShown(bool show, bool immediately) {
    if (!toggleEffect) {
        return;
    }
    if (show) {
        // A jump ends a run towards the same state at once, whereas toggling to a state that is
        // already current does nothing.
        immediately ? toggleEffect->SetSecond() : toggleEffect->ToggleToSecond();
    } else {
        immediately ? toggleEffect->SetFirst() : toggleEffect->ToggleToFirst();
    }
}

bool ZvPeekABooEffect::IsShown() const {
    return toggleEffect && toggleEffect->IsSecond();
}

void ZvPeekABooEffect::SetAutoHideTimeout(int ms) {
    if (ms < 0) {
        return;
    }
    autoHideMs = ms;
    if (toggleEffect) {
        toggleEffect->SetSecondAutoToggle(ms);
    }
}

void ZvPeekABooEffect::RestartAutoHide() {
    if (toggleEffect) {
        toggleEffect->RestartSecondAutoToggle();
    }
}

void ZvPeekABooEffect::SetLevel(qreal value) {
    level = value;
    Place();
    // The default OutQuint curve rises early: at level 0.5 the opacity is already 1 - 0.5^5, about
    // 0.97. Switching fade off leaves the last opacity on the bar.
    if (fade && widget) {
        widget->setOpacity(opacityCurve.valueForProgress(value));
    }
}

void ZvPeekABooEffect::Place() {
    if (!widget || !reference) {
        return;  // every placement reads the reference
    }
    // Inside, the bar lives in the reference's own coordinates.
    const QRectF frame = inside ? reference->rect() : reference->geometry();
    const qreal x = frame.x();
    const qreal y = frame.y();
    const qreal W = frame.width();
    const qreal H = frame.height();
    const qreal w = widget->size().width();
    const qreal h = widget->size().height();
    const qreal L = level;
    QPointF p;
    // For an outside bar 40 wide on a left edge at x = 100, x runs from 100 through 80 at level
    // 0.5 to 60. Inside, with the frame starting at 0, it runs from -40 to 0. On the other axis
    // the bar is centred: a frame height of 200 and a bar height of 50 give an offset of 75.
    switch (edge) {
        case kLeft:
            p = inside ? QPointF(x - w + w * L, y + (H - h) / 2)
                       : QPointF(x - w * L, y + (H - h) / 2);
            break;
        case kRight:
            p = inside ? QPointF(x + W - w * L, y + (H - h) / 2)
                       : QPointF(x + W - w + w * L, y + (H - h) / 2);
            break;
        case kTop:
            p = inside ? QPointF(x + (W - w) / 2, y - h + h * L)
                       : QPointF(x + (W - w) / 2, y - h * L);
            break;
        case kBottom:
            p = inside ? QPointF(x + (W - w) / 2, y + H - h * L)
                       : QPointF(x + (W - w) / 2, y + H - h + h * L);
            break;
        default:
            // An edge outside the four values places nothing, though FitToReference still sizes
            // the bar as it does for top and bottom.
            return;
    }
    const QPointF rounded(qRound(p.x()), qRound(p.y()));
    if (Differs(rounded, widget->pos())) {
        widget->setPos(inside ? p : rounded);
    }
}

void ZvPeekABooEffect::FitToReference() {
    if (!widget || !reference) {
        return;
    }
    const QSizeF frame = reference->size();
    const QSizeF preferred = widget->effectiveSizeHint(Qt::PreferredSize);
    const QSizePolicy policy = widget->sizePolicy();
    const QSizeF current = widget->size();
    if (edge == kLeft || edge == kRight) {
        // On a side edge the height runs along the edge; the width is the bar's thickness and does
        // not depend on the reference.
        const qreal height = AlongTheEdge(policy.verticalPolicy(), preferred.height(),
                                          frame.height(), current.height());
        const qreal width =
            policy.horizontalPolicy() == QSizePolicy::Ignored ? current.width() : preferred.width();
        widget->resize(width, height);
    } else {
        const qreal width = AlongTheEdge(policy.horizontalPolicy(), preferred.width(),
                                         frame.width(), current.width());
        const qreal height =
            policy.verticalPolicy() == QSizePolicy::Ignored ? current.height() : preferred.height();
        if (DiffersRelatively(width, current.width()) ||
            DiffersRelatively(height, current.height())) {
            widget->resize(width, height);
        }
    }
    // The position depends on the size, and the widget's own limits may have changed the one asked
    // for, so Place reads it back. It uses the present level, so a resize during a slide keeps the
    // same fraction.
    Place();
}

void ZvPeekABooEffect::HandleToggleTransitionComplete(bool isFirstToSecond) {
    if (isFirstToSecond) {
        emit OnShowComplete();
    } else {
        emit OnHideComplete();
    }
}

void ZvPeekABooEffect::HandleWidgetGeometryChanged() {}

// The signal also comes when the reference only moves; an outside bar is a sibling and would
// otherwise stay behind.
void ZvPeekABooEffect::HandleRefWidgetGeometryChanged() {
    FitToReference();
}

void ZvPeekABooEffect::HandleRefWidgetDestroyed(QObject* /*pObject*/) {
    reference = nullptr;
}

// Hiding the reference would not hide an outside bar, which is no child of it. Level and toggle
// state are not touched.
void ZvPeekABooEffect::HandleRefWidgetVisibilityChanged() {
    if (widget && reference) {
        widget->setVisible(reference->isVisible());
    }
}
