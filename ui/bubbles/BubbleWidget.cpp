#include "ui/bubbles/BubbleWidget.h"

#include <QGraphicsScene>

#include "ui/config/Config.h"

namespace {

// Phases of the toggle effect.
constexpr int kAtFirst = 0;
constexpr int kAtSecond = 2;

}  // namespace

ZvBubbleWidget::ZvBubbleWidget(const ZvPanelContextRef& context, QGraphicsItem* parent)
    : QGraphicsWidget(parent),
      context(context),
      observed(context ? context->GetConfig() : RefPtr<ZvConfig>()) {
    setFlag(QGraphicsItem::ItemIgnoresParentOpacity);
    if (observed) {
        observed->AddObserver(this);
    }
}

ZvBubbleWidget::~ZvBubbleWidget() {
    if (observed) {
        observed->RemoveObserver(this);
        observed.Release();
    }
    RemoveFromScene();
    name.clear();
    // The effect's animation writes this widget's level: it goes before the widget does.
    toggleEffect.Release();
    context.Release();
}

void ZvBubbleWidget::Show() {
    setVisible(true);
    if (toggleEffect) {
        toggleEffect->SetSecondAutoToggle(dwellTime);
        toggleEffect->ToggleToSecond();
    }
}

void ZvBubbleWidget::Hide() {
    if (toggleEffect) {
        toggleEffect->ToggleToFirst();
    }
}

void ZvBubbleWidget::ScheduleHide() {
    if (!toggleEffect) {
        return;
    }
    toggleEffect->SetSecondAutoToggle(dwellTime != 0 ? dwellTime : kScheduledHideMs);
    // Still coming in: the automatic return hides it after its arrival.
    if (toggleEffect->GetPhase() == kAtSecond) {
        toggleEffect->ToggleToFirst();
    }
}

void ZvBubbleWidget::HideImmediately(int /*unused*/) {
    if (toggleEffect) {
        toggleEffect->SetFirst();
    }
}

void ZvBubbleWidget::SetDwellTime(int ms) {
    dwellTime = ms < 0 ? 0 : ms;
}

bool ZvBubbleWidget::IsShown() {
    return toggleEffect && toggleEffect->IsSecond();
}

void ZvBubbleWidget::RemoveFromScene() {
    if (QGraphicsScene* owner = scene()) {
        owner->removeItem(this);
    }
    // A parent item outside any scene keeps its children: it would delete a counted bubble.
    if (parentItem() != nullptr) {
        setParentItem(nullptr);
    }
}

void ZvBubbleWidget::SetAutoRelease(bool on) {
    if (on == autoRelease) {
        return;
    }
    autoRelease = on;
    if (on && toggleEffect && toggleEffect->GetPhase() == kAtFirst) {
        RefPtr<ZvBubbleWidget> self(this);
        emit OnComplete(this);
    }
}

void ZvBubbleWidget::OnConfigChanged(bool /*unchanged*/) {}

void ZvBubbleWidget::SetLevel(qreal value) {
    const float x = float(value);
    if (x == level) {
        return;
    }
    level = x;
    setOpacity(qreal(x * maxOpacity));
    ApplyLevelEffects();
    update();
}

void ZvBubbleWidget::ApplyLevelEffects() {
    const QRectF bounds = boundingRect();
    setTransformOriginPoint(bounds.width() / 2, bounds.height() / 2);
    setScale(qreal(level));
    if (rotationEffect) {
        setRotation(360.0 * qreal(level));
    }
}

void ZvBubbleWidget::HandleToggleTransitionComplete(bool isFirstToSecond) {
    if (!isFirstToSecond) {
        Complete();
    }
}

void ZvBubbleWidget::Complete() {
    // The manager may drop its last reference to this bubble inside OnComplete (a full pool, a
    // pool of 0): this one keeps it alive until the emit has returned here.
    RefPtr<ZvBubbleWidget> self(this);
    setVisible(false);
    emit OnComplete(this);
}
