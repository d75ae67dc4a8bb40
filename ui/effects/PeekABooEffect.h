#pragma once

#include <QEasingCurve>
#include <QGraphicsWidget>
#include <QObject>
#include <QPointer>

#include "ui/config/Config.h"
#include "ui/runtime/RefCounted.h"

class QPropertyAnimation;
class ZvToggleEffect;

// Shows and hides a bar next to a reference widget: the bar slides out from behind one of the
// reference's edges (or, living inside the reference, in from one of its edges) while it fades.
// The property level runs from 0 (hidden) to 1 (shown). The bar and the reference are not owned;
// after the reference is destroyed the level still sets the bar's opacity but places nothing.
// UI thread only.
class ZvPeekABooEffect : public QObject, public RefCounted {
    Q_OBJECT
    Q_PROPERTY(qreal level READ GetLevel WRITE SetLevel)

public:
    enum Edge { kLeft = 0, kRight = 1, kTop = 2, kBottom = 3 };
    enum Flags { kInside = 1, kClipped = 2 };

    // The configuration may be null: jumps and linear curves, the opacity on OutQuint.
    explicit ZvPeekABooEffect(const RefPtr<ZvConfig>& config);
    ~ZvPeekABooEffect() override;
    ZvPeekABooEffect(const ZvPeekABooEffect&) = delete;
    ZvPeekABooEffect& operator=(const ZvPeekABooEffect&) = delete;

    // Binds the effect to the bar and the reference (replacing any earlier pair) and places the
    // bar hidden. flags: kInside makes the bar a child of the reference, kClipped (with kInside)
    // makes the reference clip it; without kInside the bar becomes the reference's sibling,
    // stacked below it.
    void Attach(QGraphicsWidget* widget, QGraphicsWidget* reference, int edge, int flags);
    QGraphicsWidget* GetWidget() const { return widget.data(); }
    QGraphicsWidget* GetReference() const { return reference.data(); }
    // Jumps when immediately is set (no signal), else animates. Nothing before Attach.
    void SetShown(bool show, bool immediately);
    // The shown state is the current one, also while moving there; false before Attach.
    bool IsShown() const;
    // The shown bar hides by itself ms after it is fully shown; 0 never. Kept for later Attach
    // calls.
    void SetAutoHideTimeout(int ms);
    int GetAutoHideTimeout() const { return autoHideMs; }
    void RestartAutoHide();
    // Sizes the bar to the reference and places it again; nothing without a reference.
    void FitToReference();

    qreal GetLevel() const { return level; }
    // Stores the level, places the bar (when there is a reference) and, with fade on, sets its
    // opacity from the opacity curve.
    void SetLevel(qreal value);
    void SetFade(bool on) { fade = on; }
    bool IsFading() const { return fade; }
    int GetEdge() const { return edge; }
    bool IsInside() const { return inside; }
    const RefPtr<ZvToggleEffect>& GetToggleEffect() const { return toggleEffect; }

    virtual QPropertyAnimation* CreateAnimation();
    virtual RefPtr<ZvToggleEffect> CreateToggleEffect();

signals:
    void OnShowComplete();
    void OnHideComplete();

public slots:
    void HandleToggleTransitionComplete(bool isFirstToSecond);
    void HandleWidgetGeometryChanged();
    void HandleRefWidgetGeometryChanged();
    void HandleRefWidgetDestroyed(QObject* pObject);
    void HandleRefWidgetVisibilityChanged();

private:
    void Place();
    void Detach();

    RefPtr<ZvConfig> config;
    QPointer<QGraphicsWidget> widget;
    RefPtr<ZvToggleEffect> toggleEffect;
    QPointer<QGraphicsWidget> reference;
    int edge = kTop;
    bool inside = false;
    qreal level = 0.0;
    bool fade = true;
    QEasingCurve opacityCurve{QEasingCurve::OutQuint};
    int autoHideMs = 0;
};
