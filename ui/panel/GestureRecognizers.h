#pragma once

#include <QGestureRecognizer>
#include <QPointer>

#include "ui/panel/Gestures.h"
#include "ui/runtime/RefCounted.h"

class QGraphicsSceneMouseEvent;
class ZvConfig;

// The recognizers of the system's own gestures. They read the scene's mouse events of the
// target and the timer events of the gesture; a touch with a second finger cancels a started
// gesture. Millimetres become pixels at the recognizer's pixels per millimetre (the screen's
// vertical physical resolution unless set), and sample times come from its clock (each
// gesture's own elapsed timer unless set). UI thread only.
class ZvGestureRecognizer : public QGestureRecognizer {
public:
    ZvGestureRecognizer();

    QGesture* create(QObject* target) override;
    Result recognize(QGesture* gesture, QObject* watched, QEvent* event) override;
    void reset(QGesture* gesture) override;

    // Reads the recognizer's settings; nothing in the base.
    virtual void Configure(const ZvConfig& /*config*/) {}

    // Seams: gestures made afterwards take these.
    void SetPixelsPerMm(float value) { pixelsPerMm = value; }
    float GetPixelsPerMm() const { return pixelsPerMm; }
    void SetClock(const ZvGestureClock& value) { clock = value; }
    // The gesture that create made last; null when Qt deleted it.
    ZvGesture* LastCreated() const { return lastCreated.data(); }

protected:
    virtual Result OnPress(Qt::GestureState state, ZvGesture* gesture) = 0;
    virtual Result OnMove(Qt::GestureState state, ZvGesture* gesture) = 0;
    virtual Result OnRelease(Qt::GestureState state, ZvGesture* gesture) = 0;
    virtual ZvGesture* CreateGesture() = 0;

    virtual Result HandleMousePress(Qt::GestureState state, ZvGesture* gesture, QObject* watched,
                                    QGraphicsSceneMouseEvent* event);
    virtual Result HandleMouseMove(Qt::GestureState state, ZvGesture* gesture, QObject* watched,
                                   QGraphicsSceneMouseEvent* event);
    virtual Result HandleMouseRelease(Qt::GestureState state, ZvGesture* gesture, QObject* watched,
                                      QGraphicsSceneMouseEvent* event);
    virtual Result HandleTimer(Qt::GestureState state, ZvGesture* gesture, QEvent* event);

    ZvGestureClock clock;

private:
    float pixelsPerMm = 0;
    QPointer<ZvGesture> lastCreated;
};

// The one registered instance of a recognizer class and the gesture type Qt gave it.
template <class Recognizer>
class ZvRecognizerInstance {
public:
    static Recognizer* GetInstance() { return instance; }
    static Qt::GestureType GetGestureType() { return type; }
    static void SetInstance(Recognizer* recognizer, Qt::GestureType gestureType) {
        instance = recognizer;
        type = gestureType;
    }

private:
    static inline Recognizer* instance = nullptr;
    static inline Qt::GestureType type = Qt::LastGestureType;
};

class ZvHoldGestureRecognizer : public ZvGestureRecognizer,
                                public ZvRecognizerInstance<ZvHoldGestureRecognizer> {
protected:
    Result OnPress(Qt::GestureState state, ZvGesture* gesture) override;
    Result OnMove(Qt::GestureState state, ZvGesture* gesture) override;
    Result OnRelease(Qt::GestureState state, ZvGesture* gesture) override;
    ZvGesture* CreateGesture() override;
};

class ZvPanGestureRecognizer : public ZvGestureRecognizer,
                               public ZvRecognizerInstance<ZvPanGestureRecognizer> {
protected:
    Result OnPress(Qt::GestureState state, ZvGesture* gesture) override;
    Result OnMove(Qt::GestureState state, ZvGesture* gesture) override;
    Result OnRelease(Qt::GestureState state, ZvGesture* gesture) override;
    ZvGesture* CreateGesture() override;
};

class ZvTapGestureRecognizer : public ZvGestureRecognizer,
                               public ZvRecognizerInstance<ZvTapGestureRecognizer> {
protected:
    Result OnPress(Qt::GestureState state, ZvGesture* gesture) override;
    Result OnMove(Qt::GestureState state, ZvGesture* gesture) override;
    Result OnRelease(Qt::GestureState state, ZvGesture* gesture) override;
    ZvGesture* CreateGesture() override;
};

// Its parameters are shared with every swipe it made: a change reaches them at once.
class ZvSwipeGestureRecognizer : public ZvGestureRecognizer,
                                 public ZvRecognizerInstance<ZvSwipeGestureRecognizer> {
public:
    ZvSwipeGestureRecognizer();
    // The "switch.gesture." settings, 0 where absent.
    void Configure(const ZvConfig& config) override;
    const RefPtr<ZvSwipeGestureParams>& GetParams() const { return params; }

protected:
    Result OnPress(Qt::GestureState state, ZvGesture* gesture) override;
    Result OnMove(Qt::GestureState state, ZvGesture* gesture) override;
    Result OnRelease(Qt::GestureState state, ZvGesture* gesture) override;
    ZvGesture* CreateGesture() override;

private:
    RefPtr<ZvSwipeGestureParams> params;
};

// The gesture types of the registered recognizers, which widgets grab.
struct ZvGestureTypes {
    Qt::GestureType pan = Qt::LastGestureType;
    Qt::GestureType tap = Qt::LastGestureType;
    Qt::GestureType swipe = Qt::LastGestureType;
    Qt::GestureType hold = Qt::LastGestureType;
};

// Once per process: makes and registers one recognizer of each kind (pan, tap, swipe, hold),
// publishes their types and configures the swipe. Later calls do nothing.
void RegisterGestureRecognizers(const ZvConfig& config);
// Qt::LastGestureType for each before the registration.
const ZvGestureTypes& GetGestureTypes();
