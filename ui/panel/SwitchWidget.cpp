/*
 * Shows one child widget at a time and fades between children through their opacity. The switcher
 * keeps an item for each child in a hash, with a second reference to the item now on show, and
 * each item holds the fade effect of its child. A switch starts the old item's fade-out and the
 * new item's fade-in; the effects report their end through queued calls. The end of a fade-out
 * takes the item out of the hash, and an item that goes hides its child and deletes it when owned.
 */
#include "ui/panel/SwitchWidget.h"

#include <QEasingCurve>
#include <QPropertyAnimation>

#include "ui/config/Config.h"
#include "ui/effects/ToggleEffect.h"

SwitchWidgetItem::SwitchWidgetItem(ZvSwitchWidget* switcher, QGraphicsWidget* child, bool owned)
    : switcher(switcher), child(child), owned(owned) {}

SwitchWidgetItem::~SwitchWidgetItem() {
    Release();
}

// Must run after construction and before SetShown, which does nothing without an effect.
// CreateEffect is virtual, and a call from the constructor would not reach an override.
void SwitchWidgetItem::Init() {
    effect = CreateEffect();
    // Completions are queued: several may wait for one effect, and the first can release the
    // item with its effect. Each reads the effect through a guard instead of sender().
    QPointer<ZvToggleEffect> guarded(effect.Get());
    // The lambda captures the switcher and not the item, which may be gone when the queued call
    // runs. The switcher is also the receiver, so Qt drops calls still pending when it dies.
    ZvSwitchWidget* owner = switcher;
    connect(
        effect.Get(), &ZvToggleEffect::OnToggleTransitionComplete, switcher,
        [owner, guarded](bool isFirstToSecond) {
            owner->HandleToggleTransitionComplete(guarded.data(), isFirstToSecond);
        },
        Qt::QueuedConnection);
    connect(switcher, &QGraphicsWidget::geometryChanged, this,
            &SwitchWidgetItem::HandleSwitcherGeometryChanged);
}

QPropertyAnimation* SwitchWidgetItem::CreateAnimation() {
    auto* animation = new QPropertyAnimation(child.data(), "opacity");
    animation->setLoopCount(1);
    return animation;
}

QPropertyAnimation* SwitchWidgetItem::CreateSecondAnimation() {
    return CreateAnimation();
}

RefPtr<ZvToggleEffect> SwitchWidgetItem::CreateEffect() {
    RefPtr<ZvToggleEffect> made = new ZvToggleEffect(CreateAnimation());
    const ZvPanelContextRef context = switcher->GetContext();
    RefPtr<ZvConfig> config = context ? context->GetConfig() : RefPtr<ZvConfig>();
    if (config) {
        made->SetEasingCurves(config->GetEasingCurve(QStringLiteral("choice.switcher.curve.show"),
                                                     QEasingCurve::Linear),
                              config->GetEasingCurve(QStringLiteral("choice.switcher.curve.hide"),
                                                     QEasingCurve::Linear));
        made->SetDurations(config->GetInt(QStringLiteral("choice.switcher.ms.show"), 0),
                           config->GetInt(QStringLiteral("choice.switcher.ms.hide"), 0));
    } else {
        // Without a configuration only the curves are set; the durations stay as the effect has
        // them.
        made->SetEasingCurves(QEasingCurve::Linear, QEasingCurve::Linear);
    }
    return made;
}

// The effect's first state is hidden and its second is shown, so a first-to-second completion is
// the end of a fade-in.
void SwitchWidgetItem::SetShown(bool show, bool immediate) {
    if (!child || !effect) {
        return;
    }
    if (show) {
        // Hiding cuts only the layout link, so both parents are set again here.
        child->setParentItem(switcher);
        child->setParentLayoutItem(switcher);
        // A child dropped once was hidden; shown again, it must be visible.
        child->setVisible(true);
        child->setGeometry(switcher->boundingRect());
        // Over the outgoing child, which goes to 0, while the two fade.
        child->setZValue(1.0);
        if (immediate) {
            effect->SetSecond();
        } else {
            effect->ToggleToSecond();
        }
    } else {
        // It stays a visible child item at opacity 0, out of the layout.
        child->setZValue(0.0);
        child->setParentLayoutItem(nullptr);
        if (immediate) {
            effect->SetFirst();
        } else {
            effect->ToggleToFirst();
        }
    }
}

// Connected for each item, so kept children that are hidden follow the switcher's size too.
void SwitchWidgetItem::HandleSwitcherGeometryChanged() {
    if (child) {
        child->resize(switcher->size());
    }
}

void SwitchWidgetItem::Release() {
    effect.Release();
    if (!child) {
        child = nullptr;
        return;
    }
    // The member is cleared before the child is touched: a call that comes back into the item
    // during the hiding or deletion finds no child and returns.
    QGraphicsWidget* gone = child;
    child = nullptr;
    gone->setParentLayoutItem(nullptr);
    gone->setVisible(false);
    if (owned) {
        delete gone;
    }
}

// --- ZvSwitchWidget ---

ZvSwitchWidget::ZvSwitchWidget(const ZvPanelContextRef& context, QGraphicsItem* parent)
    : QGraphicsWidget(parent), context(context) {
    // Qt skips paint for an item with this flag; SetDrawCallback clears it once there is a
    // callback.
    setFlag(QGraphicsItem::ItemHasNoContents, true);
}

ZvSwitchWidget::~ZvSwitchWidget() {
    // Keeps a completion handled during teardown from removing items out of the hash.
    beingDestroyed = true;
    for (const RefPtr<SwitchWidgetItem>& item : qAsConst(items)) {
        item->SetShown(false, true);
    }
    drawCallback.Release();
    current.Release();
    // Moved out first: releasing an item deletes its owned child while the hash is walked.
    QHash<QGraphicsWidget*, RefPtr<SwitchWidgetItem>> gone;
    gone.swap(items);
    gone.clear();
    context.Release();
}

SwitchWidgetItem* ZvSwitchWidget::FindItem(QGraphicsWidget* child) const {
    const auto found = items.constFind(child);
    return found == items.constEnd() ? nullptr : found.value().Get();
}

// The latest caller decides on ownership: a child first passed as owned and later as not owned is
// no longer deleted with its item.
RefPtr<SwitchWidgetItem> ZvSwitchWidget::FindOrCreate(QGraphicsWidget* child, bool owned) {
    const auto found = items.constFind(child);
    if (found != items.constEnd()) {
        found.value()->SetOwned(owned);
        return found.value();
    }
    RefPtr<SwitchWidgetItem> item = new SwitchWidgetItem(this, child, owned);
    item->Init();
    items.insert(child, item);
    return item;
}

// For the child already current only the ownership changes, and a fade in progress goes on.
void ZvSwitchWidget::SwitchTo(QGraphicsWidget* child, bool owned) {
    if (!child) {
        return;
    }
    if (current && current->GetChild() == child) {
        current->SetOwned(owned);
        return;
    }
    RefPtr<SwitchWidgetItem> next = FindOrCreate(child, owned);
    if (current) {
        current->SetShown(false, false);
    }
    // An outgoing item in the hash outlives this assignment and is dropped when its fade-out ends.
    current = next;
    current->SetShown(true, false);
    // The size hint is that of the current child, so the parent layout has to ask again.
    updateGeometry();
}

void ZvSwitchWidget::SwitchToNow(QGraphicsWidget* child, bool owned) {
    if (!child) {
        return;
    }
    if (current && current->GetChild() == child) {
        current->SetOwned(owned);
        // Puts a child that is still fading in straight into its shown state.
        current->SetShown(true, true);
        return;
    }
    // Set before the loop, which compares each kept item with it: the match is shown and the
    // others are hidden, including any still fading.
    current = FindOrCreate(child, owned);
    updateGeometry();
    for (const RefPtr<SwitchWidgetItem>& item : qAsConst(items)) {
        item->SetShown(item == current, true);
    }
}

QGraphicsWidget* ZvSwitchWidget::GetCurrentWidget() const {
    return current ? current->GetChild() : nullptr;
}

void ZvSwitchWidget::SetDrawCallback(const RefPtr<DrawCallback>& callback) {
    // The parameter is a reference, and the assignment may release the object that holds it; the
    // copy keeps the callback alive meanwhile.
    RefPtr<DrawCallback> held = callback;
    drawCallback = held;
    setFlag(QGraphicsItem::ItemHasNoContents, !drawCallback);
}

void ZvSwitchWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem* /*option*/,
                           QWidget* /*widget*/) {
    if (drawCallback) {
        DrawInfo info{painter, boundingRect()};
        drawCallback->Invoke(info);
    }
}

void ZvSwitchWidget::HandleToggleTransitionComplete(ZvToggleEffect* effect, bool isFirstToSecond) {
    if (!effect) {
        return;
    }
    QGraphicsWidget* widget = qobject_cast<QGraphicsWidget*>(effect->GetTarget());
    if (isFirstToSecond) {
        emit OnSwitchInComplete(widget);
    } else {
        // Emitted before the removal, which can delete an owned child, so a directly connected
        // slot still gets a live widget.
        emit OnSwitchOutComplete(widget);
        if (!beingDestroyed && widget) {
            // A current item lives on through the current reference.
            items.remove(widget);
        }
    }
    update();
}

// The switcher measures as its current child; the other kept children do not count.
QSizeF ZvSwitchWidget::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const {
    if (current && current->GetChild()) {
        return current->GetChild()->effectiveSizeHint(which, constraint);
    }
    return QGraphicsWidget::sizeHint(which, constraint);
}

bool ZvSwitchWidget::event(QEvent* event) {
    return QGraphicsWidget::event(event);
}

void ZvSwitchWidget::resizeEvent(QGraphicsSceneResizeEvent* event) {
    QGraphicsWidget::resizeEvent(event);
}
