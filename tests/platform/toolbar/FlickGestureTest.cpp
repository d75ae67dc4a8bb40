/*
 * Tests flick recognition at two levels. Strokes sent through a shown view reach a handle, where a
 * filter logs the gesture's states and the handle's signals log the finished flicks. Other tests
 * call the recognizer directly with events and a clock they set themselves, so each answer can be
 * checked at an exact distance and time. The last one covers the registration shared by the
 * process.
 */
#include <gmock/gmock.h>

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QSignalSpy>
#include <QTest>

#include <functional>

#include "platform/toolbar/HandleArea.h"
#include "support/platform/FlickStroke.h"
#include "support/platform/ToolbarItems.h"

namespace {

using zorvo::FlickLog;
using zorvo::FlickStroke;
using zorvo::WarningLog;
using Result = QGestureRecognizer::Result;

constexpr qint64 kDay = FlickGestureRecognizer::kDayMs;

// A shown view on a scene with one handle over it; the handle grabs the shared flick type.
class FlickGestureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a frame or scroll bars, the view's 800 by 600 pixels match the scene rectangle
        // one to one, so a stroke's view distances are also its scene distances.
        view_.setFrameStyle(0);
        view_.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view_.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view_.resize(800, 600);
        scene_.setSceneRect(0, 0, 800, 600);
        handle_ = new Handle;
        handle_->setGeometry(0, 0, 800, 600);
        scene_.addItem(handle_);
        // Qt lets one item filter another's events only within the same scene, so both are added
        // before the filter is installed.
        scene_.addItem(&log_);
        handle_->installSceneEventFilter(&log_);
        // One lambda serves all four signals; the captured member pointer tells it which direction
        // to write.
        for (auto signal :
             {&Handle::flickLeft, &Handle::flickRight, &Handle::flickUp, &Handle::flickDown}) {
            QObject::connect(handle_, signal, [this, signal](const FlickGesture& gesture) {
                const char* name = signal == &Handle::flickLeft    ? "left"
                                   : signal == &Handle::flickRight ? "right"
                                   : signal == &Handle::flickUp    ? "up"
                                                                   : "down";
                flicks_.append(QString("%1 %2 ms").arg(name).arg(gesture.duration()));
            });
        }
        view_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    }

    // The order matters, as members are destroyed in reverse: log_ takes itself out of the scene
    // before scene_ deletes the items left in it, and view_ goes before the scene it shows.
    QGraphicsScene scene_;
    QGraphicsView view_{&scene_};
    Handle* handle_ = nullptr;
    FlickLog log_;
    QStringList flicks_;
};

TEST_F(FlickGestureTest, StrokesThroughTheSceneTriggerFinishOrCancel) {
    struct Row {
        const char* what;
        qint64 start;
        std::function<void(FlickStroke&)> stroke;
        QStringList gestures;
        QStringList flicks;
    };
    // Each Move() gives the step in x and y, the number of steps and the milliseconds per step.
    // Fifteen steps of 20 px at 16 ms make 300 px in 240 ms, and the gesture starts on the third
    // step, at 60 px. At 32 ms a step the tenth comes 320 ms after the press and cancels at 200
    // px. The number logged is the distance at that moment.
    const Row rows[] = {
        {"20 px per 16 ms to the right",
         1000,
         [](FlickStroke& s) { s.Move(20, 0, 15, 16), s.Release(); },
         {"started 60", "finished 300"},
         {"right 240 ms"}},
        {"at half the speed",
         1000,
         [](FlickStroke& s) { s.Move(20, 0, 15, 32), s.Release(); },
         {"started 60", "canceled 200"},
         {}},
        {"100 px right, then 10 px back",
         1000,
         [](FlickStroke& s) { s.Move(20, 0, 5, 16), s.Move(-10, 0, 1, 16); },
         {"started 60", "canceled 90"},
         {}},
        {"right, then mostly down",
         1000,
         [](FlickStroke& s) { s.Move(20, 0, 3, 16), s.Move(0, 100, 1, 16); },
         {"started 60", "canceled 100"},
         {}},
        {"one jump of 320 px",
         1000,
         [](FlickStroke& s) { s.Move(320, 0, 1, 16), s.Move(10, 0, 1, 16); },
         {"started 320", "canceled 330"},
         {}},
        {"lifted early",
         1000,
         [](FlickStroke& s) { s.Move(20, 0, 5, 16), s.Release(); },
         {"started 60", "canceled 100"},
         {}},
        {"30 px up per step",
         1000,
         [](FlickStroke& s) { s.Move(0, -30, 7, 16), s.Release(); },
         {"started 30", "finished 210"},
         {"up 112 ms"}},
        {"across midnight",
         kDay - 100,
         [](FlickStroke& s) { s.Move(-20, 0, 15, 16), s.Release(); },
         {"started 60", "finished 300"},
         {"left 240 ms"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        log_.lines.clear();
        flicks_.clear();
        // For the midnight row the press is 100 ms before the day ends and the release 140 ms into
        // the next; the duration must still be 240 ms.
        FlickStroke stroke(view_, row.start);
        stroke.Press(QPoint(400, 300));
        row.stroke(stroke);
        // Some rows leave the button down, and this lifts it before the next row. Where the row
        // has released already, it must add nothing to either log.
        stroke.Release();
        EXPECT_EQ(log_.lines, row.gestures);
        EXPECT_EQ(flicks_, row.flicks);
    }
}

// The recognizer on its own, gesture still in its first state: every event's answer.
TEST(FlickRecognizerTest, AnswersEventByEvent) {
    qint64 now = 5000;
    FlickGestureRecognizer recognizer;
    // The clock reads the local variable by reference, so feed() sets the time of an event just by
    // assigning it.
    recognizer.setClock([&] { return now; });
    std::unique_ptr<QGesture> gesture(recognizer.create(nullptr));
    auto* flick = static_cast<FlickGesture*>(gesture.get());
    auto feed = [&](QEvent::Type type, QPointF at, qint64 time) {
        now = time;
        QGraphicsSceneMouseEvent event(type);
        event.setPos(at);
        // The screen position is shifted by 1000 so that the hot spot cannot be mistaken for the
        // item position.
        event.setScreenPos(at.toPoint() + QPoint(1000, 1000));
        // No gesture manager is involved, so nothing moves the gesture's state on between events;
        // the recognizer's answers come back bare.
        return recognizer.recognize(gesture.get(), nullptr, &event);
    };
    using QGR = QGestureRecognizer;

    EXPECT_EQ(feed(QEvent::GraphicsSceneMouseMove, {10, 10}, 0), QGR::Ignore) << "no press yet";
    EXPECT_EQ(feed(QEvent::GraphicsSceneMouseRelease, {10, 10}, 0), QGR::Ignore);
    EXPECT_EQ(feed(QEvent::GraphicsSceneMousePress, {10.4, 9.6}, 100), QGR::MayBeGesture);
    EXPECT_EQ(flick->startPosition(), QPoint(10, 10)) << "rounded";
    EXPECT_EQ(gesture->hotSpot(), QPointF(1010, 1010)) << "the press's screen position";
    EXPECT_EQ(flick->direction(), FlickGesture::NoDirection);
    EXPECT_EQ(feed(QEvent::GraphicsSceneMouseMove, {40, 10}, 110), QGR::Ignore);
    // The move is 50 px right and 50 px down from the press. Neither axis wins, so the direction
    // and the distance of 30 stay as the move before left them.
    EXPECT_EQ(feed(QEvent::GraphicsSceneMouseMove, {60, 60}, 120), QGR::Ignore);
    EXPECT_EQ(flick->direction(), FlickGesture::Right) << "a tie keeps the direction";
    EXPECT_EQ(flick->distance(), 30);
    EXPECT_EQ(feed(QEvent::GraphicsSceneMouseMove, {60, 10}, 130), QGR::TriggerGesture);
    EXPECT_EQ(flick->distance(), 50);
    EXPECT_EQ(flick->duration(), 30);
    // 50 px were enough to trigger, but not to finish on release.
    EXPECT_EQ(feed(QEvent::GraphicsSceneMouseRelease, {60, 10}, 140), QGR::CancelGesture);

    // Upwards the gesture triggers sooner: 24 px are ignored and 25 trigger, while 30 px to the
    // right were still ignored above.
    EXPECT_EQ(feed(QEvent::GraphicsSceneMousePress, {0, 100}, 200), QGR::MayBeGesture);
    EXPECT_EQ(feed(QEvent::GraphicsSceneMouseMove, {0, 76}, 210), QGR::Ignore);
    EXPECT_EQ(feed(QEvent::GraphicsSceneMouseMove, {0, 75}, 220), QGR::TriggerGesture) << "25 up";
    EXPECT_EQ(flick->direction(), FlickGesture::Up);
    // Going from 25 px up back to 20 breaks the gesture, and even 100 px up cannot mend it after
    // that.
    EXPECT_EQ(feed(QEvent::GraphicsSceneMouseMove, {0, 80}, 230), QGR::CancelGesture) << "back";
    EXPECT_TRUE(flick->isBroken());
    EXPECT_EQ(feed(QEvent::GraphicsSceneMouseMove, {0, 0}, 240), QGR::CancelGesture)
        << "broken stays broken";

    EXPECT_EQ(feed(QEvent::GraphicsSceneMousePress, {0, 0}, 300), QGR::MayBeGesture);
    EXPECT_FALSE(flick->isBroken()) << "a press starts afresh";
    // The move goes the right way, but comes 300 ms after the press.
    EXPECT_EQ(feed(QEvent::GraphicsSceneMouseMove, {10, 0}, 600), QGR::CancelGesture) << "too slow";

    EXPECT_EQ(feed(QEvent::GraphicsSceneMousePress, {0, 0}, 700), QGR::MayBeGesture);
    // One step of 300 px still triggers and is only marked as a jump; in the scene strokes above,
    // such a gesture is canceled by the next move.
    EXPECT_EQ(feed(QEvent::GraphicsSceneMouseMove, {-300, 0}, 710), QGR::TriggerGesture);
    EXPECT_TRUE(flick->isJump());
    EXPECT_EQ(flick->direction(), FlickGesture::Left);

    EXPECT_EQ(feed(QEvent::GraphicsSceneMousePress, {0, 0}, 800), QGR::MayBeGesture);
    // Losing the mouse cancels a gesture that is under way. After reset() there is none, so the
    // same event is ignored.
    QEvent ungrab(QEvent::UngrabMouse);
    EXPECT_EQ(recognizer.recognize(gesture.get(), nullptr, &ungrab), QGR::CancelGesture);
    recognizer.reset(gesture.get());
    EXPECT_EQ(recognizer.recognize(gesture.get(), nullptr, &ungrab), QGR::Ignore) << "reset";
    QEvent other(QEvent::KeyPress);
    EXPECT_EQ(recognizer.recognize(gesture.get(), nullptr, &other), QGR::Ignore);
    EXPECT_EQ(recognizer.recognize(nullptr, nullptr, &other), QGR::Ignore);
    EXPECT_EQ(recognizer.recognize(gesture.get(), nullptr, nullptr), QGR::Ignore);
}

// The clock's readings are taken modulo one day: a stroke across midnight keeps its duration.
TEST(FlickRecognizerTest, TheClockWrapsAtMidnight) {
    // Taken modulo one day, the press reads kDay - 10 and the move 20. A plain difference would be
    // negative; the expected duration is 30.
    qint64 now = 3 * kDay - 10;
    FlickGestureRecognizer recognizer;
    recognizer.setClock([&] { return now; });
    std::unique_ptr<QGesture> gesture(recognizer.create(nullptr));
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    recognizer.recognize(gesture.get(), nullptr, &press);
    now += 30;
    QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
    move.setPos(QPointF(60, 0));
    EXPECT_EQ(recognizer.recognize(gesture.get(), nullptr, &move),
              QGestureRecognizer::TriggerGesture);
    EXPECT_EQ(static_cast<FlickGesture*>(gesture.get())->duration(), 30);
}

TEST(FlickRecognizerTest, OneSharedRecognizerIsRegistered) {
    // Registering again must neither replace the recognizer nor give out a new type, since whoever
    // grabbed the first type would no longer be served.
    FlickGestureRecognizer::registerSharedRecognizer();
    FlickGestureRecognizer* shared = FlickGestureRecognizer::sharedRecognizer();
    const Qt::GestureType type = FlickGestureRecognizer::sharedGestureType();
    ASSERT_NE(shared, nullptr);
    EXPECT_GE(int(type), int(Qt::CustomGesture));
    FlickGestureRecognizer::registerSharedRecognizer();
    EXPECT_EQ(FlickGestureRecognizer::sharedRecognizer(), shared);
    EXPECT_EQ(FlickGestureRecognizer::sharedGestureType(), type);
}

}  // namespace
