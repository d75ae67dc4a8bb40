/*
 * Declares a push button whose touch input arrives through the mixin's overrides and leaves as Qt
 * signals. OnPress, OnMove and OnRelease each name both a handler and a signal, told apart by
 * their parameters, so connecting by member pointer has to pick the overload. A press shows as a
 * scale change driven through the pressLevel property and as a glow held from ShowGlow to
 * HideGlow.
 */
#pragma once

#include <QPointF>
#include <QString>

#include "ui/effects/ToggleEffect.h"
#include "ui/graphics/Bitmap.h"
#include "ui/panel/Bubble.h"
#include "ui/panel/PanelContext.h"
#include "ui/panel/TouchMixin.h"
#include "ui/panel/Widget.h"

// The system's push button: one image, shrinking a little while held, a glow bubble around it
// while the finger is on it, and press, click, double click, move and release as signals. Only a
// release inside (edges included) clicks. UI thread only.
class ZvButtWidget : public ZvWidget, public ZvTouchEventHandlerMixin {
    Q_OBJECT
    Q_PROPERTY(qreal pressLevel READ GetPressLevel WRITE SetPressLevel)

public:
    static constexpr float kPressShrink = 0.08f;
    static constexpr int kPressMs = 60;
    static constexpr int kReleaseMs = 350;

    ZvButtWidget(const ZvPanelContextRef& context, const QString& imageName,
                 QGraphicsItem* parent = nullptr);
    ~ZvButtWidget() override;

    // Takes effect when PaintImage next fetches a bitmap.
    void SetScaleMode(int32_t mode) { scaleMode = mode; }
    int32_t GetScaleMode() const { return scaleMode; }
    void SetImageName(const QString& name);
    QString GetImageName() const { return imageName; }
    qreal GetPressLevel() const { return pressLevel; }
    void SetPressLevel(qreal level);

    void ShowGlow();
    void HideGlow();
    // Null before ShowGlow, after HideGlow, and when the context gave no bubble.
    const ZvBubbleRef& GetGlow() const { return glow; }
    ZvToggleEffect* GetPressEffect() const { return pressEffect.Get(); }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget = nullptr) override;

    // --- ZvTouchEventHandlerMixin ---
    void OnPress(const ZvTouchPoint& point) override;
    void OnDoubleClick(const ZvTouchPoint& point) override;
    void OnMove(const ZvTouchPoint& previous, const ZvTouchPoint& current) override;
    void OnRelease(const ZvTouchPoint& point) override;
    void OnTouchModeChanged() override;

signals:
    // pos is in the widget's own coordinates, posScene in the scene's, which stays usable as a
    // reference when a handler moves the widget.
    void OnPress(QPointF pos, QPointF posScene);
    void OnClick();
    void OnDblClick(QPointF pos, QPointF posScene);
    void OnMove(QPointF pos, QPointF posScene);
    void OnRelease(QPointF pos, QPointF posScene);

protected:
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;
    bool sceneEvent(QEvent* event) override;
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;

private:
    void PaintImage(QPainter* painter);

    ZvPanelContextRef context;
    QString imageName;
    // Sized for the area inside the margins; null makes the next paint ask for it.
    RefPtr<ZvBitmap> bitmap;
    RefPtr<ZvToggleEffect> pressEffect;
    qreal pressLevel = 0.0;
    float pressShrink = kPressShrink;
    ZvBubbleRef glow;
    int32_t scaleMode = 3;
};
