#pragma once

#include <QCoreApplication>
#include <QGraphicsItem>
#include <QString>

#include "support/ui/EventLoop.h"
#include "ui/bubbles/BubbleWidget.h"

namespace zorvo::test {

// The base bubble with the toggle effect a subclass makes: linear, with the given times, its
// completion queued; it counts its level effects.
class PlainBubble : public ZvBubbleWidget {
public:
    PlainBubble(const ZvPanelContextRef& context, QGraphicsItem* parent, int showMs = 100,
                int hideMs = 100, const QString& bubbleName = QString())
        : ZvBubbleWidget(context, parent) {
        toggleEffect = new ZvToggleEffect(this, "level");
        toggleEffect->SetDurations(showMs, hideMs);
        connect(toggleEffect.Get(), &ZvToggleEffect::OnToggleTransitionComplete, this,
                &ZvBubbleWidget::HandleToggleTransitionComplete, Qt::QueuedConnection);
        toggleEffect->SetFirst();
        SetName(bubbleName);
    }

    int effects = 0;

protected:
    void ApplyLevelEffects() override {
        ++effects;
        ZvBubbleWidget::ApplyLevelEffects();
    }
};

// Delivers the queued completions: the state's to its effect, then the effect's to the bubble.
// Posted events only: a short real timer (the 10 ms scheduled hide) must not fire on a slow run;
// tests drive timers through their slots.
inline void DeliverCompletions() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
}

}  // namespace zorvo::test
