#pragma once

#include <QGraphicsWidget>
#include <QPointF>
#include <QString>

#include "ui/bubbles/Bubble.h"
#include "ui/config/Config.h"
#include "ui/config/ConfigObserver.h"
#include "ui/effects/ToggleEffect.h"
#include "ui/panel/PanelContext.h"
#include "ui/runtime/RefCounted.h"

// The animated bubble: a graphics widget whose look follows its level, 0 hidden to 1 shown. The
// level sets the opacity (level x max opacity), the scale and, with the rotation effect, a turn of
// 360 x level degrees; a toggle effect that the subclass makes animates it. A completed hide
// makes the bubble invisible and emits OnComplete, through which its manager releases or pools
// it.
//
// A bubble is counted and usually a child item of the panel root as well: it is always held
// through RefPtr, RemoveFromScene leaves both scene and parent item, and its destructor does the
// same, so that whoever drops the last reference takes it out of the item tree. Its managers go
// before the parent item does. UI thread only.
class ZvBubbleWidget : public QGraphicsWidget,
                       public IZvBubble,
                       public IZvConfigObserver,
                       public RefCounted {
    Q_OBJECT
    Q_PROPERTY(qreal level READ GetLevel WRITE SetLevel)

public:
    // Below the hidden level, so that the first level set always takes effect.
    static constexpr float kInitialLevel = -0.1f;
    // The automatic hide of ScheduleHide without a dwell time.
    static constexpr int kScheduledHideMs = 10;

    ZvBubbleWidget(const ZvPanelContextRef& context, QGraphicsItem* parent);
    ~ZvBubbleWidget() override;
    ZvBubbleWidget(const ZvBubbleWidget&) = delete;
    ZvBubbleWidget& operator=(const ZvBubbleWidget&) = delete;

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    // --- IZvBubble ---
    void Show() override;
    void Hide() override;
    void ScheduleHide() override;
    void HideImmediately(int unused) override;
    void SetDwellTime(int ms) override;
    bool IsShown() override;
    void RemoveFromScene() override;
    void SetAutoRelease(bool on) override;
    bool IsAutoRelease() override { return autoRelease; }
    QString GetName() override { return name; }
    void SetName(const QString& value) override { name = value; }
    void SetTag(int value) override { tag = value; }
    int GetTag() override { return tag; }
    void SetAnchor(const QPointF& value) override { anchor = value; }
    QPointF GetAnchor() override { return anchor; }
    QObject* GetQObject() override { return this; }
    ZvTextBubbleRef QueryTextBubble() override { return {}; }

    // --- IZvConfigObserver ---
    void OnConfigChanged(bool unchanged) override;

    // Takes effect at the next level change.
    void SetMaxOpacity(float value) { maxOpacity = value; }
    float GetMaxOpacity() const { return maxOpacity; }
    qreal GetLevel() const { return level; }
    // The property's write: opacity, the level effects and a repaint, unless the level is the
    // current one.
    void SetLevel(qreal value);
    int GetDwellTime() const { return dwellTime; }
    void SetRotationEffect(bool on) { rotationEffect = on; }
    bool IsRotationEffect() const { return rotationEffect; }
    void SetSizeEffect(bool on) { sizeEffect = on; }
    bool IsSizeEffect() const { return sizeEffect; }
    // Null until the subclass made it.
    const RefPtr<ZvToggleEffect>& GetToggleEffect() const { return toggleEffect; }
    const ZvPanelContextRef& GetContext() const { return context; }

signals:
    void OnComplete(IZvBubble* pBubble);

public slots:
    // A hide completed (false): invisible, then OnComplete.
    virtual void HandleToggleTransitionComplete(bool isFirstToSecond);

protected:
    // Scale and rotation by the level about the centre.
    virtual void ApplyLevelEffects();
    // Invisible, then OnComplete; the bubble lives until the signal returned, also when a
    // manager lets go of it inside.
    void Complete();

    ZvPanelContextRef context;
    float maxOpacity = 1.0f;
    RefPtr<ZvToggleEffect> toggleEffect;
    QString name;
    int dwellTime = 0;
    bool rotationEffect = true;
    bool sizeEffect = true;
    float level = kInitialLevel;
    bool autoRelease = true;
    int tag = 0;
    QPointF anchor;

private:
    // The configuration it observes, left by the destructor whatever the context holds then.
    RefPtr<ZvConfig> observed;
};
