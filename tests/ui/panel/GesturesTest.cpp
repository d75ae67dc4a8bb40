/*
 * Runs the hold, swipe, tap and pan recognizers without Qt's gesture manager and without waiting
 * for timers. Driver builds the mouse and timer events, hands them to the recognizer's handlers
 * and carries the Qt gesture state from one call to the next; the tests then compare the returned
 * result with the state the gesture keeps itself. Further tests cover the direction helper, the
 * velocity tracker, the routing in recognize() and the registration, which is shared by the whole
 * process.
 */
#include <gtest/gtest.h>

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsWidget>
#include <QTimerEvent>
#include <QTouchEvent>

#include <cmath>
#include <memory>

#include "support/ui/FakePanelContext.h"
#include "ui/config/Config.h"
#include "ui/panel/GestureRecognizers.h"

namespace {

using Result = QGestureRecognizer::Result;
using zorvo::test::FakePanelContext;

// Makes the limits easy to read in pixels: 1 mm is 10 px and the 5 mm of a turn are 50 px.
constexpr float kPixelsPerMm = 10;

// A recognizer whose handlers the test calls with the Qt state it keeps itself.
template <class Base>
class Probe : public Base {
public:
    using Base::HandleMouseMove;
    using Base::HandleMousePress;
    using Base::HandleMouseRelease;
    using Base::HandleTimer;
};

// Drives one gesture as Qt's gesture manager would: the Qt state follows the results (a trigger
// starts or updates, a finish or cancel ends), on a 480 x 240 target at the origin, at 10 px/mm
// and on a clock the test turns.
template <class Recognizer, class Gesture>
class Driver {
public:
    Driver() {
        recognizer.SetPixelsPerMm(kPixelsPerMm);
        // The clock reads `now` through this object, so time stands still until a test changes the
        // field.
        recognizer.SetClock([this] { return now; });
        target.setGeometry(0, 0, 480, 240);
        // create() returns the general gesture type and passes ownership to the caller; the cast
        // is right only if Gesture is the type that this Recognizer makes.
        gesture.reset(static_cast<Gesture*>(recognizer.create(&target)));
    }

    Result Press(qreal x, qreal y) {
        auto event = Mouse(QEvent::GraphicsSceneMousePress, Qt::LeftButton, x, y);
        // The handler sees the state from before the event; Apply moves it on afterwards.
        return Apply(recognizer.HandleMousePress(state, gesture.get(), &target, event.get()));
    }
    Result Move(qreal x, qreal y) {
        // A move reports no button of its own, as in Qt. The finger being down shows in buttons(),
        // which Mouse sets.
        auto event = Mouse(QEvent::GraphicsSceneMouseMove, Qt::NoButton, x, y);
        return Apply(recognizer.HandleMouseMove(state, gesture.get(), &target, event.get()));
    }
    Result Release(qreal x, qreal y) {
        auto event = Mouse(QEvent::GraphicsSceneMouseRelease, Qt::LeftButton, x, y);
        return Apply(recognizer.HandleMouseRelease(state, gesture.get(), &target, event.get()));
    }
    // The gesture's own timer fires.
    Result Tick() {
        // The id is read at the time of the call. Once the gesture has stopped its timer the id is
        // 0, and the tests expect such a tick to be ignored.
        QTimerEvent event(gesture->TimerId());
        return Apply(recognizer.HandleTimer(state, gesture.get(), &event));
    }

    Probe<Recognizer> recognizer;
    QGraphicsWidget target;
    // Declared after the recognizer and the target, so it is destroyed before both.
    std::unique_ptr<Gesture> gesture;
    Qt::GestureState state = Qt::NoGesture;
    int64_t now = 0;

private:
    std::unique_ptr<QGraphicsSceneMouseEvent> Mouse(QEvent::Type type, Qt::MouseButton button,
                                                    qreal x, qreal y) {
        auto event = std::make_unique<QGraphicsSceneMouseEvent>(type);
        event->setButton(button);
        // buttons() is what remains pressed after the event, so a release reports none.
        event->setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton
                                                                    : Qt::LeftButton);
        event->setPos(QPointF(x, y));
        // The target sits at the origin, so item and scene positions are the same.
        event->setScenePos(QPointF(x, y));
        event->setScreenPos(QPoint(int(x), int(y)));
        return event;
    }
    Result Apply(Result result) {
        switch (result) {
            case QGestureRecognizer::TriggerGesture:
                // Only the first trigger starts the gesture; later ones update it. Nothing sets
                // the state back to NoGesture after a finish or a cancel, so each new press in the
                // tests takes a new Driver.
                state = state == Qt::NoGesture ? Qt::GestureStarted : Qt::GestureUpdated;
                break;
            case QGestureRecognizer::FinishGesture:
                state = Qt::GestureFinished;
                break;
            case QGestureRecognizer::CancelGesture:
                state = Qt::GestureCanceled;
                break;
            // MayBeGesture and Ignore leave the state as it was.
            default:
                break;
        }
        return result;
    }
};

using HoldDriver = Driver<ZvHoldGestureRecognizer, ZvHoldGesture>;
using SwipeDriver = Driver<ZvSwipeGestureRecognizer, ZvSwipeGesture>;
using TapDriver = Driver<ZvTapGestureRecognizer, ZvTapGesture>;
using PanDriver = Driver<ZvPanGestureRecognizer, ZvPanGesture>;

// y grows downwards, so (3,3) is down and (3,-3) is up. Equal parts count as vertical, and a
// vertical part that is not above 0 counts as up, which is why (0,0) gives up.
TEST(GesturesTest, DirectionsAreVerticalWhenTheVerticalPartIsAtLeastAsLong) {
    const struct {
        QPointF vector;
        int direction;
    } rows[] = {
        {{3, 3}, zorvo::kDown},   {{3, -3}, zorvo::kUp}, {{-4, 1}, zorvo::kLeft},
        {{5, -1}, zorvo::kRight}, {{0, 0}, zorvo::kUp},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.vector.x() << "," << row.vector.y());
        EXPECT_EQ(zorvo::DirectionOf(row.vector), row.direction);
    }
}

// The press is at x = 100 and the tolerance is 33 px. A move to 133 is still inside and the timer
// may fire; a move to 134 cancels, and the tick that follows finds nothing to hold.
TEST(GesturesTest, AHoldTriggersWithinItsToleranceAndCancelsBeyondIt) {
    const struct {
        const char* name;
        qreal movedTo;
        Result onMove;
        int state;
    } rows[] = {
        {"33 px away", 133, QGestureRecognizer::Ignore, ZvHoldGesture::kHeld},
        {"34 px away", 134, QGestureRecognizer::CancelGesture, ZvHoldGesture::kIdle},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        HoldDriver hold;
        EXPECT_EQ(hold.gesture->tolerance, 33);
        EXPECT_EQ(hold.Press(100, 100), QGestureRecognizer::MayBeGesture);
        EXPECT_NE(hold.gesture->TimerId(), 0);
        EXPECT_EQ(hold.Move(row.movedTo, 100), row.onMove);
        const Result fired = hold.Tick();
        EXPECT_EQ(hold.gesture->state, row.state);
        EXPECT_EQ(fired, row.state == ZvHoldGesture::kHeld ? QGestureRecognizer::TriggerGesture
                                                           : QGestureRecognizer::Ignore);
        // The id is 0 in both rows: the timer fires once, and a cancel stops it.
        EXPECT_EQ(hold.gesture->TimerId(), 0);
    }
}

// From the press at 100, the move to 108 is 8 px and stays a hold, while 111 is 11 px, more than 1
// mm, and starts a drag to the right. Going down from y = 100, 50 px changes nothing and 51 px
// turns the current direction, but the drag direction keeps its first value.
TEST(GesturesTest, AHeldFingerDragsInItsFirstDirectionAndTurnsOnlyPastFiveMillimetres) {
    HoldDriver hold;
    hold.Press(100, 100);
    ASSERT_EQ(hold.Tick(), QGestureRecognizer::TriggerGesture);
    EXPECT_EQ(hold.Move(108, 100), QGestureRecognizer::TriggerGesture);
    EXPECT_EQ(hold.gesture->state, ZvHoldGesture::kHeld) << "within 1 mm of the press";
    hold.Move(111, 100);
    EXPECT_EQ(hold.gesture->state, ZvHoldGesture::kDragging);
    EXPECT_EQ(hold.gesture->dragDirection, zorvo::kRight);
    hold.Move(111, 150);
    EXPECT_EQ(hold.gesture->currentDirection, zorvo::kRight) << "50 px is not past the turn";
    hold.Move(111, 151);
    EXPECT_EQ(hold.gesture->currentDirection, zorvo::kDown);
    EXPECT_EQ(hold.gesture->dragDirection, zorvo::kRight) << "set once per press";
    EXPECT_EQ(hold.Release(111, 151), QGestureRecognizer::FinishGesture);
    EXPECT_EQ(hold.gesture->state, ZvHoldGesture::kReleasedAfterDrag);
}

TEST(GesturesTest, AFingerLiftedBeforeTheHoldFiresHoldsNothing) {
    HoldDriver hold;
    hold.Press(100, 100);
    EXPECT_EQ(hold.Release(100, 100), QGestureRecognizer::CancelGesture);
    EXPECT_EQ(hold.gesture->TimerId(), 0);
    EXPECT_EQ(hold.gesture->state, ZvHoldGesture::kIdle);
    // Stands for a tick that arrives after the timer was stopped: its id 1 does not match the
    // gesture's 0.
    QTimerEvent late(1);
    EXPECT_EQ(hold.recognizer.HandleTimer(Qt::NoGesture, hold.gesture.get(), &late),
              QGestureRecognizer::Ignore);
}

// The built-in configuration: start 40, init 20, 12 degrees, 250 ms, finish 80 %.
void ConfigureBuiltIn(SwipeDriver& swipe) {
    // The context lives only for this call; the tests go on with the values that Configure has
    // read from it.
    RefPtr<FakePanelContext> context(new FakePanelContext());
    swipe.recognizer.Configure(context->Config());
}

TEST(GesturesTest, TheSwipeRecognizerReadsItsSettings) {
    SwipeDriver swipe;
    ConfigureBuiltIn(swipe);
    // A reference to the parameters and not a copy, so the second Configure below shows through
    // it.
    const ZvSwipeGestureParams& params = *swipe.recognizer.GetParams();
    EXPECT_EQ(params.startThreshold, 40);
    EXPECT_EQ(params.initThreshold, 20);
    EXPECT_EQ(params.timeout, 250);
    EXPECT_EQ(params.finishThreshold, 80);
    // The angle is kept as its tangent: tan 12 degrees is about 0.2126.
    EXPECT_NEAR(params.tangent, 0.2126, 0.0001);

    RefPtr<FakePanelContext> context(new FakePanelContext());
    // Settings are stored as text, and Configure turns them into numbers.
    context->Config().SetValue("switch.gesture.swipe.thresh.start", "100");
    context->Config().SetValue("switch.gesture.swipe.start.vel.max", "2.5");
    swipe.recognizer.Configure(context->Config());
    EXPECT_EQ(swipe.gesture->params->startThreshold, 100) << "shared with the gesture";
    EXPECT_FLOAT_EQ(params.maximumStartSpeed, 2.5f);
}

// On the 480 px target a press counts within 40 px of a side, so 30 and 450 qualify and 200 does
// not. The move covers 25 px, more than the 20 needed: 4 px of height is a slope of 0.16, below
// 0.2126, while 6 px is 0.24 and too steep. Finishing takes 80 % of 480 = 384 px.
TEST(GesturesTest, ASwipeStartsAtAnEdgeAndFinishesPastEightyPercent) {
    const struct {
        const char* name;
        qreal pressX;
        qreal moveX;
        qreal moveY;
        qreal releaseX;
        int stateAfterMove;
        int stateAfterRelease;
    } rows[] = {
        {"press in the middle", 200, 230, 100, 230, ZvSwipeGesture::kIdle, ZvSwipeGesture::kIdle},
        {"shallow enough, released far", 30, 55, 104, 430, ZvSwipeGesture::kSwiping,
         ZvSwipeGesture::kFinished},
        {"released short of 384 px", 30, 55, 104, 330, ZvSwipeGesture::kSwiping,
         ZvSwipeGesture::kCancelled},
        {"too steep", 30, 55, 106, 430, ZvSwipeGesture::kIdle, ZvSwipeGesture::kIdle},
        {"from the right edge", 450, 420, 100, 50, ZvSwipeGesture::kSwiping,
         ZvSwipeGesture::kFinished},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SwipeDriver swipe;
        ConfigureBuiltIn(swipe);
        const Result pressed = swipe.Press(row.pressX, 100);
        // The expected result follows from the gesture's own state, so the table needs no column
        // for it.
        const bool candidate = swipe.gesture->state == ZvSwipeGesture::kCandidate;
        EXPECT_EQ(pressed,
                  candidate ? QGestureRecognizer::MayBeGesture : QGestureRecognizer::CancelGesture);
        if (candidate) {
            swipe.Move(row.moveX, row.moveY);
            EXPECT_EQ(swipe.gesture->state, row.stateAfterMove);
        }
        // A cancelled gesture gets no further event. The press in the middle is cancelled at once,
        // so the move and release numbers of that row are not used.
        if (swipe.state != Qt::GestureCanceled) {
            swipe.Release(row.releaseX, row.moveY);
        }
        EXPECT_EQ(swipe.gesture->state, row.stateAfterRelease);
        // However the swipe ends, no timer may be left running.
        EXPECT_EQ(swipe.gesture->TimerId(), 0);
    }
    // The table does not check the direction: from 450 to 420 the finger goes left.
    SwipeDriver left;
    ConfigureBuiltIn(left);
    left.Press(450, 100);
    left.Move(420, 100);
    EXPECT_EQ(left.gesture->direction, zorvo::kLeft);
}

// A trigger does not mean that a swipe has begun: the 15 px move and even the timeout return one.
// Only the gesture's own state tells a candidate from an idle gesture.
TEST(GesturesTest, ACandidateThatDoesNotMoveGoesIdleOnceAtItsTimeout) {
    SwipeDriver swipe;
    ConfigureBuiltIn(swipe);
    swipe.Press(30, 100);
    EXPECT_EQ(swipe.Move(45, 100), QGestureRecognizer::TriggerGesture) << "within 20 px";
    EXPECT_EQ(swipe.gesture->state, ZvSwipeGesture::kCandidate);
    EXPECT_EQ(swipe.Tick(), QGestureRecognizer::TriggerGesture);
    EXPECT_EQ(swipe.gesture->state, ZvSwipeGesture::kIdle);
    EXPECT_EQ(swipe.Tick(), QGestureRecognizer::Ignore) << "once";
}

// Velocity is the distance from the oldest kept sample to the newest, divided by the time between
// them. At 220 the sample from 0 still counts, giving 30 / 220; at 330 it has gone and the one
// from 100 is the oldest, giving (50 - 10) / (330 - 100) = 40 / 230. After a reversal only the
// last step counts: (5 - 10) / 100.
TEST(GesturesTest, TheTrackerMeasuresTheLastTwoHundredMillisecondsOfOneWay) {
    const struct {
        const char* name;
        std::vector<std::pair<int64_t, float>> samples;
        float velocity;
    } rows[] = {
        {"three samples", {{0, 0}, {100, 10}, {220, 30}}, 30.f / 220},
        {"the oldest leaves the window", {{0, 0}, {100, 10}, {220, 30}, {330, 50}}, 40.f / 230},
        {"a reversal keeps the newest", {{0, 0}, {100, 10}, {200, 5}}, -5.f / 100},
        {"steps below the minimum are not taken", {{0, 0}, {100, 0.5f}, {200, 10}}, 10.f / 200},
        {"earlier times are not taken", {{100, 0}, {50, 30}, {200, 10}}, 10.f / 100},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ZvVelocityTracker tracker;
        // A step of 0.5 is below this minimum, so that sample is dropped and the next one is
        // measured from the sample before it.
        tracker.SetMinimumStep(1);
        for (const auto& sample : row.samples) {
            tracker.AddSample(sample.first, sample.second);
        }
        EXPECT_FLOAT_EQ(tracker.Velocity(), row.velocity);
    }
    ZvVelocityTracker idle;
    idle.SetMinimumStep(1);
    idle.AddSample(0, 0);
    idle.AddSample(100, 10);
    // Idle time counts from the newest sample, at 100: 240 is 140 ms later and keeps the speed,
    // 241 is 141 ms later and clears it.
    idle.Expire(240);
    EXPECT_GT(idle.Velocity(), 0) << "140 ms is not yet idle";
    idle.Expire(241);
    EXPECT_EQ(idle.Velocity(), 0);
}

// Unlike a hold, a tap triggers at the press. A release before the timer gives tapped, a release
// after it gives released after hold, and moving too far cancels.
TEST(GesturesTest, ATapIsTappedOrHeldAndReleased) {
    TapDriver tap;
    EXPECT_EQ(tap.gesture->GetTolerance(), 33);
    EXPECT_EQ(tap.Press(10, 10), QGestureRecognizer::TriggerGesture);
    EXPECT_EQ(tap.Release(12, 10), QGestureRecognizer::FinishGesture);
    EXPECT_EQ(tap.gesture->GetTapState(), ZvTapGesture::kTapped);

    TapDriver held;
    held.Press(10, 10);
    EXPECT_EQ(held.Tick(), QGestureRecognizer::TriggerGesture);
    EXPECT_EQ(held.gesture->GetTapState(), ZvTapGesture::kHeld);
    held.Release(10, 10);
    EXPECT_EQ(held.gesture->GetTapState(), ZvTapGesture::kReleasedAfterHold);

    TapDriver moved;
    moved.Press(10, 10);
    // From 10 to 44 is 34 px, one more than the tolerance of 33.
    EXPECT_EQ(moved.Move(44, 10), QGestureRecognizer::CancelGesture);
    EXPECT_EQ(moved.gesture->GetTapState(), ZvTapGesture::kIdle);
    EXPECT_EQ(moved.gesture->TimerId(), 0);
}

TEST(GesturesTest, APanStartsPastOneMillimetre) {
    PanDriver pan;
    EXPECT_EQ(pan.Press(50, 50), QGestureRecognizer::MayBeGesture);
    // About 5.4 px from the press, short of the 10 px that make 1 mm, so the pan stays undecided.
    EXPECT_EQ(pan.Move(55, 52), QGestureRecognizer::MayBeGesture);
    // Turns the clock on, so that the two moves do not share one time.
    pan.now = 10;
    EXPECT_EQ(pan.Move(70, 52), QGestureRecognizer::TriggerGesture);
    EXPECT_EQ(pan.gesture->dragDirection, zorvo::kRight);
    EXPECT_EQ(pan.Release(70, 52), QGestureRecognizer::FinishGesture);

    PanDriver still;
    still.Press(50, 50);
    still.Move(52, 50);
    // The finger moved only 2 px and no pan started, so the release cancels where the one above
    // finishes.
    EXPECT_EQ(still.Release(52, 50), QGestureRecognizer::CancelGesture);
}

// A timer event counts only if the watched object is the gesture itself and the id is that of its
// running timer. The two wrong events come before the right one, because the right one uses up the
// timer.
TEST(GesturesTest, RecognizeRoutesTimersOfTheGestureAndSceneMouseEvents) {
    HoldDriver hold;
    ZvHoldGesture* gesture = hold.gesture.get();
    auto press = std::make_unique<QGraphicsSceneMouseEvent>(QEvent::GraphicsSceneMousePress);
    press->setButton(Qt::LeftButton);
    press->setButtons(Qt::LeftButton);
    press->setPos(QPointF(5, 5));
    // Goes through recognize() instead of Driver's Press, so the state kept by Driver plays no
    // part here.
    EXPECT_EQ(hold.recognizer.recognize(gesture, &hold.target, press.get()),
              QGestureRecognizer::MayBeGesture);
    EXPECT_EQ(hold.recognizer.LastCreated(), gesture);

    QTimerEvent stale(gesture->TimerId() + 1000);
    EXPECT_EQ(hold.recognizer.recognize(gesture, gesture, &stale), QGestureRecognizer::Ignore);
    QTimerEvent fired(gesture->TimerId());
    EXPECT_EQ(hold.recognizer.recognize(gesture, &hold.target, &fired), QGestureRecognizer::Ignore)
        << "a timer of another object";
    EXPECT_EQ(hold.recognizer.recognize(gesture, gesture, &fired),
              QGestureRecognizer::TriggerGesture);

    // Touch events are left alone; the press was taken from the scene's mouse event.
    QTouchEvent touch(QEvent::TouchBegin);
    EXPECT_EQ(hold.recognizer.recognize(gesture, &hold.target, &touch), QGestureRecognizer::Ignore);
    // Puts the gesture back to its starting state, so that the same object can serve another
    // press.
    hold.recognizer.reset(gesture);
    EXPECT_EQ(gesture->state, ZvHoldGesture::kIdle);
    EXPECT_FALSE(gesture->pressed);
}

// The registered types and the swipe settings outlast this test. The first call must therefore see
// the untouched settings, or the 40 below would not hold.
TEST(GesturesTest, RegistrationHappensOncePerProcess) {
    RefPtr<FakePanelContext> context(new FakePanelContext());
    RegisterGestureRecognizers(context->Config());
    const ZvGestureTypes types = GetGestureTypes();
    EXPECT_NE(types.hold, Qt::LastGestureType);
    EXPECT_NE(types.pan, types.tap);
    EXPECT_NE(types.swipe, types.hold);
    EXPECT_EQ(ZvHoldGestureRecognizer::GetGestureType(), types.hold);
    // An assertion that ends the test, since the next line dereferences the pointer.
    ASSERT_NE(ZvSwipeGestureRecognizer::GetInstance(), nullptr);
    EXPECT_EQ(ZvSwipeGestureRecognizer::GetInstance()->GetParams()->startThreshold, 40);

    // A value unlike 40, so that a second call that read the settings again would be noticed.
    context->Config().SetValue("switch.gesture.swipe.thresh.start", "7");
    RegisterGestureRecognizers(context->Config());
    EXPECT_EQ(GetGestureTypes().hold, types.hold);
    EXPECT_EQ(ZvSwipeGestureRecognizer::GetInstance()->GetParams()->startThreshold, 40)
        << "the second call does nothing";
}

}  // namespace
