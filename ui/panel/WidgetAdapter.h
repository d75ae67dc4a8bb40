#pragma once

#include <QGraphicsWidget>
#include <QMetaType>
#include <QPointF>
#include <QPointer>

#include "statemachine/Rect.h"
#include "ui/graphics/DrawContext.h"
#include "ui/panel/TouchMixin.h"
#include "ui/panel/WidgetInterfaces.h"
#include "ui/runtime/RefCounted.h"

class QGestureEvent;
class ZvGesture;
class ZvHoldGesture;
class ZvSwipeGesture;
class ZvQGraphicsWidgetAdapter;

// What the drag signals carry.
struct ZvDragInfo {
    QPointF pos;       // the gesture's current screen position
    QPointF delta;     // since the gesture's previous update, in the host's coordinates
    QPointF velocity;  // px per ms
    ZvQGraphicsWidgetAdapter* source = nullptr;
    bool finished = false;  // the swipe finished, the hold released after dragging
    int direction = 4;      // zorvo::ZvDirection: a swipe's, or the first of a hold's drag
};

Q_DECLARE_METATYPE(ZvDragInfo)

// The graphics-scene host of an engine-drawn control: IZvWidget over a QGraphicsWidget, and the
// paint, geometry, visibility and pointer events back to the control. It also carries the
// keyboard's drag gestures (a hold that drags, or an edge swipe), reported by signals; a drag cuts
// the current touch off from the control. Lives by its counts: its owner takes it out of the
// scene and off its parent before either goes. UI thread only.
class ZvQGraphicsWidgetAdapter : public QGraphicsWidget,
                                 public ZvTouchEventHandlerMixin,
                                 public IZvWidget,
                                 public RefCounted {
    Q_OBJECT

public:
    // The values of "switch.gesture".
    enum GestureMode { kHoldMode = 0, kSwipeMode = 1, kNoGestureMode = 2 };
    enum DragState { kIdle = 0, kHolding = 1, kDragging = 2 };

    explicit ZvQGraphicsWidgetAdapter(QGraphicsItem* parent = nullptr,
                                      Qt::WindowFlags flags = Qt::WindowFlags());
    ~ZvQGraphicsWidgetAdapter() override;

    // "zorvo" 0, "swipe" 1, anything else 2; exact.
    static int GestureModeFromConfig(const QString& value);

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    // --- IZvWidget ---
    void SetContext(IZvWidgetContext* value) override { context = value; }
    void Close() override { close(); }
    void SetGeometry(const ZVRect& rect) override;
    void Resize(int width, int height) override;
    void SetSizeFlexible(bool flexible) override;
    void SetFocusMode(int mode) override;
    QSize GetSize() override;
    ZVRect GetGeometry() override;
    ZVRect GetScreenRect() override { return GetScreenGeometry(); }
    ZVRect GetScreenGeometry() override;
    void SetPos(int x, int y) override { setPos(x, y); }
    bool IsMouseGrabber() override;
    bool IsVisible() override { return isVisible(); }
    void SetVisible(bool visible) override { setVisible(visible); }
    void Update() override { update(); }
    void InvalidateRect(const ZVRect& rect) override { UpdateRect(rect); }
    void Invalidate() override { update(); }
    void UpdateRect(const ZVRect& rect) override;
    void NotifyReady(int /*value*/) override {}
    void SetHostFlag(int /*flag*/) override {}
    void NotifyPrimaryTouch(bool /*down*/) override {}
    RefPtr<ZvDrawContext> BeginPaint() override;
    void EndPaint() override;

    // --- the mixin ---
    void OnPress(const ZvTouchPoint& point) override;
    void OnDoubleClick(const ZvTouchPoint& /*point*/) override {}
    void OnMove(const ZvTouchPoint& previous, const ZvTouchPoint& current) override;
    void OnRelease(const ZvTouchPoint& point) override;
    bool IsMouseGrabber() const override;
    void OnTouchModeChanged() override { setAcceptTouchEvents(IsTouchMode()); }

    // A drag in progress ends first; then the mode's gesture is grabbed.
    void SetGestureMode(int mode);
    int GetGestureMode() const { return gestureMode; }
    // Ends a hold or a drag in progress at once.
    void CancelGesture();
    int GetDragState() const { return dragState; }
    bool IsTouchCutOff() const { return touchCutOff; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget = nullptr) override;

signals:
    void OnHold(QPointF posScene);
    void OnHoldCancel();
    void OnDragBegin(const ZvDragInfo& di);
    void OnDragRelease(const ZvDragInfo& di);
    void OnDrag(const ZvDragInfo& di);
    void OnSwipeGesture(const ZvSwipeGesture* pSwipeGesture);
    void OnHoldGesture(const ZvHoldGesture* pHoldGesture);

public slots:
    void HandleGestureDestroyed(QObject* gesture);

protected:
    bool event(QEvent* event) override;
    bool sceneEvent(QEvent* event) override;
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QGraphicsSceneMoveEvent* event) override;
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ApplySizePolicy();
    bool HandleGestureEvent(QGestureEvent* event);
    void HandleSwipe(ZvSwipeGesture* gesture);
    void HandleHold(ZvHoldGesture* gesture);
    ZvDragInfo MakeDragInfo(const ZvGesture* gesture) const;
    void DragStep(const ZvDragInfo& info);
    void BeginDrag(const ZvDragInfo& info);
    void EndDrag(const ZvDragInfo& info);
    void Watch(ZvGesture* gesture);
    void StopWatching();

    IZvWidgetContext* context = nullptr;
    RefPtr<ZvDrawContext> drawContext;
    int paintDepth = 0;
    QPainter* currentPainter = nullptr;
    bool flexibleSize = false;
    int width = 0;
    int height = 0;
    int focusMode = 1;
    int gestureMode = -1;  // set to kNoGestureMode by the constructor
    QPointer<QObject> watchedGesture;
    int dragState = kIdle;
    bool touchCutOff = false;
};
