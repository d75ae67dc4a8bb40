/*
 * Checks how a pan widget scrolls its content: by drags, flicks, timed scrolls and jumps, at the
 * ends of its range, and together with its glass, layout, signals and size hints. Most tests call
 * the widget directly and turn its frames with Tick, so a flight advances by exact milliseconds
 * and the expected positions can be worked out by hand. The last two tests send mouse events
 * through a shown view and the gesture recognizers instead. Positions run opposite to the content:
 * content moved 500 px to the left is at position 500, so a negative velocity increases the
 * position.
 */
#include <gtest/gtest.h>

#include <QEasingCurve>
#include <QGestureEvent>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QTest>
#include <QTouchEvent>

#include <string>
#include <vector>

#include "ui/choice/PanWidget.h"
#include "ui/config/Config.h"
#include "ui/panel/GestureRecognizers.h"
#include "ui/panel/Gestures.h"

namespace {

// A view 480 px wide over content 1600 px wide (scroll positions 0..1120), scrolling
// horizontally, on a frame clock the test turns; counts the scrolling signals.
struct KineticFixture : ::testing::Test {
    // The signals are connected last, so nothing that the setup itself signals is counted and the
    // tests can expect absolute numbers such as started == 1.
    KineticFixture() {
        pan.SetFrameClock([this] { return now; });
        pan.resize(480, 100);
        pan.SetScrollDirections(Qt::Horizontal);
        content = NewContent(1600);
        pan.SetContentWidget(content);
        QObject::connect(&pan, &ZvPanWidget::scrollingStarted, [this] { ++started; });
        QObject::connect(&pan, &ZvPanWidget::scrollingEnded, [this] { ++ended; });
    }
    // Members are destroyed in reverse order, so the counters and the clock value go before pan,
    // whose callbacks refer to them. Stopping here ends a running flight while they still exist.
    ~KineticFixture() override { pan.Stop(); }

    // Static, so that tests without the fixture can use it too. The preferred size matters besides
    // the actual one: the pan widget sizes its content from it on an axis that scrolls. The caller
    // gets an unparented widget, which the pan widget owns once it is set as its content.
    static QGraphicsWidget* NewContent(qreal width) {
        auto* widget = new QGraphicsWidget();
        widget->setPreferredSize(width, 100);
        widget->resize(width, 100);
        return widget;
    }
    qreal X() const { return pan.GetScrollPosition().x(); }
    // The offset is where the content lies, hence the minus sign: StartAt(500) puts the content at
    // -500. This does not count as a scroll, as started is still 1 after a StartAt and one flight.
    void StartAt(qreal x) { pan.SetContentOffset(QPointF(-x, 0)); }
    // Ticks frames until the flight ends: the number of ticks, -1 when it never ends.
    int FlyOut(int frameMs = 16) {
        // The limit turns a flight that does not end into a failed check instead of a hang. The
        // tick comes before the test of the timer, so a flight that ends on its first frame gives
        // 1, and callers check for a result above 0.
        for (int ticks = 1; ticks <= 5000; ++ticks) {
            pan.Tick(frameMs);
            if (!pan.IsTimerRunning()) {
                return ticks;
            }
        }
        return -1;
    }
    // Feeds one step of a horizontal drag straight to the widget, without a recognizer. fromX is
    // the finger's previous position, not where the drag began, so successive calls must join up.
    // A move from 200 to 260 lowers the scroll position by 60. The velocity is in px/ms and
    // matters on release.
    bool Drag(Qt::GestureState state, qreal fromX, qreal toX, qreal vx = 0) {
        ZvPanGestureInput input;
        input.state = state;
        input.previousPos = QPointF(fromX, 50);
        input.currentPos = QPointF(toX, 50);
        input.velocity = QPointF(vx, 0);
        return pan.HandlePanGesture(input);
    }

    ZvPanWidget pan;
    // Belongs to pan, which deletes it when another content replaces it.
    QGraphicsWidget* content = nullptr;
    // No test of this fixture changes it, so time passes for a flight through the argument of Tick
    // alone.
    qint64 now = 0;
    int started = 0;
    int ended = 0;
};

// With deceleration on, a release velocity is first doubled and then held to 3 px/ms either way: 1
// becomes 2, while 5 becomes 10 and is cut to 3. With deceleration off the gain is left out but
// the limit stays, so -4 becomes -3.
TEST_F(KineticFixture, AReleaseIsGainedThenHeldToTheMaximumOnAxesThatScroll) {
    const struct {
        const char* name;
        bool deceleration;
        float vx, vy;
        float expectX, expectY;
    } rows[] = {
        {"1 px/ms doubles", true, 1, 0, 2, 0},
        {"5 px/ms is held at 3", true, 5, 0, 3, 0},
        {"-5 px/ms is held at -3", true, -5, 0, -3, 0},
        {"the vertical axis cannot scroll", true, 1, 1, 2, 0},
        {"without deceleration no gain", false, 1, 0, 1, 0},
        {"without deceleration still held", false, -4, 0, -3, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The middle of the range leaves room on both sides, so neither end affects the velocity.
        StartAt(500);
        pan.SetDecelerationEnabled(row.deceleration);
        pan.Flick(row.vx, row.vy);
        EXPECT_FLOAT_EQ(float(pan.GetVelocity().x()), row.expectX);
        EXPECT_FLOAT_EQ(float(pan.GetVelocity().y()), row.expectY);
        EXPECT_TRUE(pan.IsTimerRunning());
        pan.Stop();
    }
}

// Each 16 ms step multiplies the velocity by 0.968 before it moves the content. From -2 px/ms the
// first step gives -1.936 px/ms and moves 16 * 1.936 = 30.976 px, to 530.976.
TEST_F(KineticFixture, FrictionTakesThreePointTwoPercentPerStepAndStopsBelowTheMinimum) {
    StartAt(500);
    pan.Flick(-1, 0);
    pan.Tick(16);
    EXPECT_NEAR(pan.GetVelocity().x() / -2.0, 0.968, 1e-6);
    EXPECT_NEAR(X(), 500 + 16 * 2 * 0.968, 1e-4) << "the step uses the slowed velocity";

    StartAt(500);
    // The gain doubles 0.0026 to 0.0052. One step leaves 0.00503 and the next 0.00487, so the two
    // ticks fall on either side of the minimum velocity.
    pan.Flick(0.0026f, 0);  // 0.0052 px/ms
    pan.Tick(16);
    EXPECT_TRUE(pan.IsTimerRunning()) << "0.0050 px/ms still moves";
    // Taken just before the last tick, because the test has already started an earlier flight and
    // only the signal of this stop is of interest.
    const int endedBefore = ended;
    pan.Tick(16);
    EXPECT_FALSE(pan.IsTimerRunning()) << "0.0049 px/ms is a stop";
    EXPECT_EQ(pan.GetVelocity().x(), 0);
    EXPECT_EQ(ended, endedBefore + 1);
    EXPECT_FALSE(pan.IsScrolling());
}

std::vector<int> Repeat(int count, int value) {
    return std::vector<int>(size_t(count), value);
}

// Takes the first list by value, so it can be extended and returned without changing the caller's.
std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A flight does not follow the raw frame times. For the first 32 ticks a frame counts as 16 ms,
// whether it took 8 or 100. If the frames stay off that pace, the step then drifts towards the
// real time: frames of 8 ms give 12, halfway between 8 and 16, and frames of 100 ms give 48, which
// is three slices of 16. A single frame of ordinary length brings back steps of 16.
TEST_F(KineticFixture, FrameTimesAreSmoothedIntoSixteenMillisecondSteps) {
    const struct {
        const char* name;
        std::vector<int> frames;
        std::vector<int> steps;  // ms integrated per tick
    } rows[] = {
        {"steady 20 ms frames", Repeat(3, 20), Repeat(3, 16)},
        {"8 ms frames drift after 32 ticks", Repeat(34, 8), Join(Repeat(32, 16), {12, 12})},
        {"100 ms frames: three slices of 16, the rest dropped", Repeat(34, 100),
         Join(Repeat(32, 16), {48, 48})},
        {"a frame of 16..32 ms ends the drift", Join(Repeat(33, 8), {20, 8}),
         Join(Repeat(32, 16), {12, 16, 16})},
        {"a long frame ends a short drift", Join(Repeat(33, 8), {100}),
         Join(Repeat(32, 16), {12, 16})},
        {"no time, no step", {0, 16}, {0, 16}},
    };
    // Without deceleration there is neither gain nor friction, so the velocity stays at exactly 1
    // px/ms and the distance moved in a tick equals the milliseconds integrated.
    pan.SetDecelerationEnabled(false);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The longest row moves 32 * 16 + 2 * 48 = 608 px, well inside the range of 1120, so no
        // end cuts a step short.
        StartAt(0);
        pan.Flick(-1, 0);  // 1 px per ms integrated
        std::vector<int> steps;
        for (const int frame : row.frames) {
            const qreal before = X();
            pan.Tick(frame);
            steps.push_back(int(X() - before));
        }
        EXPECT_EQ(steps, row.steps);
        pan.Stop();
    }
}

// Only 120 px are left before the end, and at 3 px/ms a step covers more than 40 px, so the last
// step would overshoot. The position must be cut to exactly 1120, with one started and one ended
// signal for the whole flight.
TEST_F(KineticFixture, InStopModeAFlingIntoTheEndStopsExactlyOnIt) {
    pan.SetOvershootMode(ZvPanWidget::kStopAtEnds);
    StartAt(1000);
    pan.Flick(-3, 0);
    EXPECT_GT(FlyOut(), 0);
    EXPECT_EQ(X(), 1120);
    EXPECT_EQ(content->pos().x(), -1120);
    EXPECT_FALSE(pan.IsScrolling());
    EXPECT_EQ(started, 1);
    EXPECT_EQ(ended, 1);
}

// Two moves of 60 px take a drag from 100 to 40 and then to 0, where the end cuts off the
// remaining 20. Its release at 2 px/ms is refused and the scroll ends. From 500 the same moves
// arrive at 380 without touching an end, and the release starts a flight.
TEST_F(KineticFixture, InStopModeADragThatHitAnEndGivesNoFlick) {
    const struct {
        const char* name;
        qreal start;
        qreal expectX;
        bool flies;
    } rows[] = {
        {"a drag that reaches the start", 100, 0, false},
        {"a drag inside the range", 500, 380, true},
    };
    pan.SetOvershootMode(ZvPanWidget::kStopAtEnds);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StartAt(row.start);
        EXPECT_TRUE(Drag(Qt::GestureUpdated, 200, 260));
        EXPECT_TRUE(Drag(Qt::GestureUpdated, 260, 320));
        EXPECT_EQ(Drag(Qt::GestureFinished, 320, 320, 2), row.flies);
        // No frame has been ticked since the release, so even the row that flies is still where
        // the drag left it.
        EXPECT_EQ(X(), row.expectX);
        EXPECT_EQ(pan.IsTimerRunning(), row.flies);
        EXPECT_EQ(pan.IsScrolling(), row.flies);
        EXPECT_FALSE(pan.IsDragging());
        pan.Stop();
    }
}

// The pace depends on where a move begins. The first 10 px start at 0, still in the range, and
// count in full; the next nine start beyond the end and count 5 px each, giving -55. The fixture
// leaves the overshoot mode at its default, which must be the spring for this test.
TEST_F(KineticFixture, InSpringModeTheContentFollowsAtHalfPaceBeyondAnEndAndSpringsBack) {
    StartAt(0);
    for (int i = 0; i < 10; ++i) {
        Drag(Qt::GestureUpdated, 100 + 10 * i, 110 + 10 * i);
    }
    EXPECT_EQ(X(), -10 - 9 * 5) << "the first 10 px from the start, then half of each move";
    EXPECT_EQ(content->pos().x(), 55);
    Drag(Qt::GestureUpdated, 200, 190);
    EXPECT_EQ(X(), -45) << "back towards the range at full pace";
    EXPECT_TRUE(Drag(Qt::GestureFinished, 190, 190, 0));
    ASSERT_TRUE(pan.IsTimerRunning()) << "the spring runs";
    qreal last = X();
    qreal beforeSnap = last;
    // The spring has to approach the end from one side: each frame may bring the position closer
    // to 0 but not past it. The limit of 1000 ticks keeps a spring that does not settle from
    // hanging the test.
    for (int tick = 0; tick < 1000 && pan.IsTimerRunning(); ++tick) {
        // Remembers the position before each tick, so that after the loop it holds the one from
        // which the last tick jumped to the end.
        beforeSnap = X();
        pan.Tick(16);
        ASSERT_GE(X(), last) << "the spring never pulls away";
        ASSERT_LE(X(), 0) << "nor past the end";
        last = X();
    }
    EXPECT_FALSE(pan.IsTimerRunning());
    EXPECT_EQ(X(), 0);
    EXPECT_GT(beforeSnap, -1) << "it snaps only within 1 px";
    EXPECT_LT(beforeSnap, 0);
    EXPECT_FALSE(pan.IsScrolling());
}

// With flicks disabled a release at 2 px/ms starts no timer, so no later frame could report the
// end. The release itself must send scrollingEnded, or listeners would wait for it forever.
TEST_F(KineticFixture, AReleaseWithoutAFlightStillEndsTheScroll) {
    pan.SetFlickEnabled(false);
    StartAt(500);
    Drag(Qt::GestureUpdated, 200, 260);
    ASSERT_TRUE(pan.IsDragScrolling());
    EXPECT_TRUE(Drag(Qt::GestureFinished, 260, 260, 2));
    EXPECT_FALSE(pan.IsTimerRunning());
    EXPECT_FALSE(pan.IsScrolling());
    EXPECT_EQ(started, 1);
    EXPECT_EQ(ended, 1);
}

// The first move takes the position to -40 and the second, at half pace, to -60. A cancelled
// gesture has no release velocity, yet the content must not be left hanging beyond the end.
TEST_F(KineticFixture, ACancelledDragPastAnEndSpringsBack) {
    StartAt(0);
    Drag(Qt::GestureUpdated, 100, 140);
    Drag(Qt::GestureUpdated, 140, 180);
    ASSERT_LT(X(), 0);
    EXPECT_TRUE(Drag(Qt::GestureCanceled, 180, 180));
    EXPECT_FALSE(pan.IsDragging());
    EXPECT_GT(FlyOut(), 0);
    EXPECT_EQ(X(), 0);
}

// Content of 200 px in a view of 480 has nothing to scroll. The updates are still answered with
// true, but the position stays, the release gives false and no started signal is sent.
TEST_F(KineticFixture, AnAxisThatCannotScrollTakesNoDrag) {
    pan.SetContentWidget(NewContent(200));
    EXPECT_FALSE(pan.CanScrollHorizontally());
    EXPECT_TRUE(Drag(Qt::GestureUpdated, 100, 160));
    EXPECT_FALSE(Drag(Qt::GestureFinished, 160, 160, 2));
    EXPECT_EQ(X(), 0);
    EXPECT_FALSE(pan.IsTimerRunning());
    EXPECT_EQ(started, 0);
}

// The free space is 480 - 200 = 280 px, so right alignment puts the content at 280 and centring at
// 140. A right-to-left layout mirrors left and right.
TEST(PanWidgetTest, NarrowContentIsAlignedAndCannotScroll) {
    const struct {
        const char* name;
        Qt::Alignment alignment;
        Qt::LayoutDirection direction;
        qreal x;
    } rows[] = {
        {"left", Qt::AlignLeft, Qt::LeftToRight, 0},
        {"right", Qt::AlignRight, Qt::LeftToRight, 280},
        {"centred", Qt::AlignHCenter, Qt::LeftToRight, 140},
        {"left turns right under right-to-left", Qt::AlignLeft, Qt::RightToLeft, 280},
        {"right turns left under right-to-left", Qt::AlignRight, Qt::RightToLeft, 0},
        {"centred stays centred", Qt::AlignHCenter, Qt::RightToLeft, 140},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ZvPanWidget pan;
        pan.resize(480, 100);
        pan.SetScrollDirections(Qt::Horizontal);
        auto* content = KineticFixture::NewContent(200);
        pan.SetContentWidget(content);
        // Alignment and direction are set after the content, so both setters have to lay out
        // content that is already there.
        pan.SetContentAlignment(row.alignment | Qt::AlignTop);
        pan.setLayoutDirection(row.direction);
        EXPECT_EQ(content->pos(), QPointF(row.x, 0));
        EXPECT_FALSE(pan.CanScrollHorizontally());
        // A scroll request must not push content that fits away from its aligned place.
        pan.ScrollBy(QPointF(50, 0));
        EXPECT_EQ(content->pos(), QPointF(row.x, 0));
    }
}

// A duration of 0 jumps at once, without a timer, but still sends a started and an ended signal. A
// longer one moves along the curve by elapsed time, from the position at the call to the target.
TEST_F(KineticFixture, ScrollToJumpsOrFollowsAnInOutCubicOntoTheTarget) {
    StartAt(100);
    pan.ScrollTo(QPointF(500, 0), 0);
    EXPECT_EQ(X(), 500);
    EXPECT_FALSE(pan.IsTimerRunning());
    EXPECT_FALSE(pan.IsScrolling());
    EXPECT_EQ(ended, 1);

    StartAt(0);
    pan.ScrollTo(QPointF(500, 0), 170);
    const QEasingCurve curve(QEasingCurve::InOutCubic);
    // Ten ticks of 16 ms make 160 of the 170 ms, so all of them lie on the curve. The eleventh
    // passes the duration and must land on 500 without running beyond it.
    for (int tick = 1; tick <= 10; ++tick) {
        pan.Tick(16);
        SCOPED_TRACE(tick);
        EXPECT_NEAR(X(), 500 * curve.valueForProgress(16.0 * tick / 170), 1e-3);
    }
    pan.Tick(16);
    EXPECT_EQ(X(), 500) << "176 ms of 170: exactly on the target";
    EXPECT_TRUE(pan.IsTimerRunning());
    // The timer outlives the arrival by one frame: the tick that reaches the target leaves it
    // running, and the next one ends the scroll.
    pan.Tick(16);
    EXPECT_FALSE(pan.IsTimerRunning());
    EXPECT_EQ(X(), 500);
    // One signal of each kind came from the jump and one from the timed scroll.
    EXPECT_EQ(started, 2);
    EXPECT_EQ(ended, 2);
}

// The fraction is of the scroll range, not of the content's width: 0.5 * 1120 = 560, where half of
// the content would be 800.
TEST_F(KineticFixture, ScrollToFractionGoesToThatShareOfTheRange) {
    pan.ScrollToFraction(ZvPanWidget::kHorizontalAxis, false, 0.5f);
    EXPECT_EQ(X(), 560);
    EXPECT_FALSE(pan.IsTimerRunning());
    pan.ScrollToFraction(ZvPanWidget::kVerticalAxis, true, 0.5f);
    EXPECT_FALSE(pan.IsTimerRunning()) << "the vertical axis cannot scroll";

    pan.ScrollToFraction(ZvPanWidget::kHorizontalAxis, true, 1.0f);
    EXPECT_TRUE(pan.IsEasing());
    EXPECT_GT(FlyOut(), 10);
    EXPECT_EQ(X(), 1120);
}

// A point before the view comes to the left margin: 300 - 20 = 280. A point after it comes to the
// right margin: 1000 + 20 - 480 = 540. The result is then held to the range, so 10 - 20 = -10
// becomes 0 and 1590 + 20 - 480 = 1130 becomes 1120.
TEST_F(KineticFixture, EnsureVisibleScrollsTheLeastThatShowsThePointWithItsMargins) {
    const struct {
        const char* name;
        qreal point;
        qreal expectX;
    } rows[] = {
        {"before the view", 300, 280},          {"after the view", 1000, 540},
        {"inside the view", 700, 500},          {"before, held at the start", 10, 0},
        {"after, held at the end", 1590, 1120},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StartAt(500);  // the view shows 500..980
        pan.EnsureVisible(QPointF(row.point, 50), 20, 0);
        EXPECT_EQ(X(), row.expectX);
    }
}

TEST_F(KineticFixture, TheGlassStopsAFastFlightAndSwallowsItsTapOrPress) {
    const struct {
        const char* name;
        float tapStopVelocity;
        bool flying;
        bool swallowed;
    } rows[] = {
        {"no flight: it goes on", 0, false, false},
        {"a flight faster than the tap-stop velocity", 0, true, true},
        {"a flight no faster than the tap-stop velocity", 2.5f, true, false},
    };
    QGraphicsScene scene;
    scene.addItem(&pan);
    // The fixture owns the widget, not the scene.
    struct Remove {
        QGraphicsScene& scene;
        ZvPanWidget& pan;
        // A scene deletes the items it still holds when it is destroyed, and pan is a member of
        // the fixture. Being declared after the scene, this object is destroyed first and takes
        // pan out in time, also when an assertion leaves the test early.
        ~Remove() { scene.removeItem(&pan); }
    } remove{scene, pan};
    ZvPanWidgetGlass* glass = pan.GetGlass();
    ASSERT_EQ(glass->objectName(), QStringLiteral("PanWidgetGlass"));
    EXPECT_EQ(glass->boundingRect(), QRectF(0, 0, 480, 100));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        pan.SetTapStopVelocity(row.tapStopVelocity);
        for (const std::string kind : {"tap", "press"}) {
            SCOPED_TRACE(kind);
            StartAt(500);
            if (row.flying) {
                pan.Flick(-1, 0);  // 2 px/ms
            }
            bool accepted = false;
            if (kind == "tap") {
                ZvTapGesture tap(10, ZvGestureClock());
                QGestureEvent event(QList<QGesture*>{&tap});
                EXPECT_TRUE(glass->event(&event));
                accepted = event.isAccepted(&tap);
            } else {
                QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
                press.setButton(Qt::LeftButton);
                // The press goes through the scene to the glass, while the tap above is handed to
                // its event handler directly.
                scene.sendEvent(glass, &press);
                accepted = press.isAccepted();
            }
            EXPECT_EQ(accepted, row.swallowed);
            EXPECT_EQ(pan.IsTimerRunning(), row.flying && !row.swallowed);
            pan.Stop();
        }
    }
}

// At rest the widget takes a press or touch, as a drag may begin with it. During a flight it
// refuses both. The two events share one flight, so refusing the press must not end it.
TEST_F(KineticFixture, APressOrTouchIsTakenUnlessFlying) {
    for (const bool flying : {false, true}) {
        SCOPED_TRACE(flying ? "flying" : "idle");
        StartAt(500);
        if (flying) {
            pan.Flick(-1, 0);
        }
        QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
        EXPECT_EQ(pan.event(&press), !flying);
        QTouchEvent touch(QEvent::TouchBegin);
        EXPECT_EQ(pan.event(&touch), !flying);
        pan.Stop();
    }
}

TEST_F(KineticFixture, ThePositionIsSignalledOnlyWhileSomeoneListens) {
    EXPECT_FALSE(pan.IsScrollPositionListened());
    std::vector<QPointF> first;
    int second = 0;
    const auto a = QObject::connect(&pan, &ZvPanWidget::scrollPositionChanged,
                                    [&first](QPointF position) { first.push_back(position); });
    const auto b = QObject::connect(&pan, &ZvPanWidget::scrollPositionChanged,
                                    [&second](QPointF) { ++second; });
    EXPECT_TRUE(pan.IsScrollPositionListened());
    StartAt(300.4);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], QPointF(300.4, 0)) << "the exact position, not the rounded one";
    // The content is placed on whole pixels, while the position keeps its fraction: 300.4 puts the
    // content at -300.
    EXPECT_EQ(content->pos(), QPointF(-300, 0));
    StartAt(300.4);  // the same offset: nothing
    EXPECT_EQ(first.size(), 1u);
    QObject::disconnect(a);
    EXPECT_TRUE(pan.IsScrollPositionListened()) << "one receiver is left";
    StartAt(400);
    // The second receiver saw 300.4 and 400; the repeated 300.4 was not signalled.
    EXPECT_EQ(second, 2);
    QObject::disconnect(b);
    EXPECT_FALSE(pan.IsScrollPositionListened());
}

// The old content must be gone as soon as the call returns, which the QPointer shows by turning
// null. From then on the fixture's content member points at a deleted object, so the checks use
// narrow.
TEST_F(KineticFixture, ANewContentReplacesAndDeletesTheOld) {
    QPointer<QGraphicsWidget> old = content;
    pan.SetContentWidget(content);  // the same one: kept
    EXPECT_FALSE(old.isNull());
    StartAt(700);
    auto* narrow = NewContent(300);
    pan.SetContentWidget(narrow);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(pan.GetContentWidget(), narrow);
    EXPECT_EQ(narrow->parentItem(), &pan);
    EXPECT_EQ(X(), 0) << "aligned afresh";
    EXPECT_FALSE(pan.CanScrollHorizontally());
}

// A wider view shortens the range to 1600 - 800 = 800, so a position of 1120 has to be pulled back
// to 800. The glass must follow each resize, or it would no longer cover the whole view.
TEST_F(KineticFixture, AResizeRealignsAndHoldsTheRestingPositionInItsRange) {
    StartAt(1120);
    pan.resize(800, 100);  // the range ends at 800 now
    EXPECT_EQ(X(), 800);
    EXPECT_EQ(content->size().height(), 100) << "the vertical axis takes the view's height";
    EXPECT_EQ(pan.GetGlass()->size(), QSizeF(800, 100));
    pan.resize(800, 60);
    EXPECT_EQ(content->size(), QSizeF(1600, 60));
    EXPECT_EQ(pan.boundingRect(), QRectF(0, 0, 800, 60));
}

// An axis that scrolls gives the content its preferred size, and one that does not gives it the
// size of the view. The preferred height of 300 therefore applies while vertical scrolling is on
// and goes back to 100 with it off.
TEST_F(KineticFixture, TheScrollDirectionsSizeTheContentOnTheAxesThatDoNotScroll) {
    content->setPreferredSize(1600, 300);
    std::vector<int> changes;
    QObject::connect(
        &pan, &ZvPanWidget::scrollDirectionsChanged,
        [&changes](Qt::Orientations directions) { changes.push_back(int(directions)); });
    pan.SetScrollDirections(Qt::Horizontal | Qt::Vertical);
    EXPECT_EQ(content->size(), QSizeF(1600, 300));
    EXPECT_TRUE(pan.CanScrollVertically());
    pan.SetScrollDirections(Qt::Horizontal | Qt::Vertical);  // unchanged: nothing
    pan.SetScrollDirections(Qt::Horizontal);
    EXPECT_EQ(content->size(), QSizeF(1600, 100)) << "the view's height";
    EXPECT_FALSE(pan.CanScrollVertically());
    EXPECT_EQ(changes, (std::vector<int>{int(Qt::Horizontal | Qt::Vertical), int(Qt::Horizontal)}));
}

// Unless asked, the widget reports no preferred size, so wide content does not widen the layout
// around it. When asked, only the preferred size follows the content; the minimum stays 0, so the
// view may still be smaller than what it shows.
TEST_F(KineticFixture, ThePreferredSizeIsTheContentsOnlyWhenAsked) {
    EXPECT_EQ(pan.effectiveSizeHint(Qt::PreferredSize), QSizeF(0, 0));
    pan.SetSizeHintFromContent(true);
    EXPECT_EQ(pan.effectiveSizeHint(Qt::PreferredSize), QSizeF(1600, 100));
    EXPECT_EQ(pan.effectiveSizeHint(Qt::MaximumSize), QSizeF(16777215, 16777215));
    EXPECT_EQ(pan.effectiveSizeHint(Qt::MinimumSize), QSizeF(0, 0));
}

void DrawNothing(ZvWidget::DrawInfo& /*info*/) {}

// Qt does not call paint on an item with ItemHasNoContents, so the flag has to follow the callback
// both when it is set and when it is cleared. Clipping is separate and keeps scrolled content
// inside the view.
TEST_F(KineticFixture, ItPaintsOnlyWithADrawCallback) {
    EXPECT_TRUE(pan.flags() & QGraphicsItem::ItemHasNoContents);
    EXPECT_TRUE(pan.flags() & QGraphicsItem::ItemClipsChildrenToShape);
    const RefPtr<ZvWidget::DrawCallback> draw(
        new FuncDispatchArg1<void, ZvWidget::DrawInfo&>(&DrawNothing));
    pan.SetDrawCallback(draw);
    EXPECT_FALSE(pan.flags() & QGraphicsItem::ItemHasNoContents);
    pan.SetDrawCallback(RefPtr<ZvWidget::DrawCallback>());
    EXPECT_TRUE(pan.flags() & QGraphicsItem::ItemHasNoContents);
}

// A content that takes presses and taps, as the choice items do, and counts the taps that reach
// it.
class PressedContent : public QGraphicsWidget {
public:
    // The gesture type is read here, so the recognizers are registered before an object of this
    // class is made.
    PressedContent() { grabGesture(GetGestureTypes().tap); }
    int presses = 0;
    int taps = 0;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override {
        ++presses;
        event->accept();
    }
    bool event(QEvent* event) override {
        if (event->type() != QEvent::Gesture) {
            return QGraphicsWidget::event(event);
        }
        auto* gestures = static_cast<QGestureEvent*>(event);
        for (QGesture* gesture : gestures->gestures()) {
            if (auto* tap = qobject_cast<ZvTapGesture*>(gesture)) {
                // Finished also after a hold: a slow machine must not turn the tap into another.
                taps += static_cast<QGesture*>(tap)->state() == Qt::GestureFinished;
                // Accepted in whatever state it arrives, while only a finished tap is counted
                // above, so one tap with several updates counts once.
                gestures->accept(tap);
            }
        }
        return true;
    }
};

// The pan widget in a shown view, driven by mouse events through the system's gesture
// recognizers at 10 px/mm on a clock the test turns.
class PanOnView : public ::testing::Test {
protected:
    // The order matters: the recognizers are registered before the widgets that use their gestures
    // are created, and the view is shown last, with its scene complete. A view of 480 by 100
    // without frame or scroll bars makes window and scene coordinates the same.
    void SetUp() override {
        config->ApplyDefaults();
        RegisterGestureRecognizers(*config);
        for (ZvGestureRecognizer* recognizer : std::vector<ZvGestureRecognizer*>{
                 ZvPanGestureRecognizer::GetInstance(), ZvTapGestureRecognizer::GetInstance()}) {
            recognizer->SetPixelsPerMm(10);
            // The recognizers are shared instances that outlive this fixture, so TearDown has to
            // replace this clock, which refers to the fixture.
            recognizer->SetClock([this] { return now; });
        }
        pan = new ZvPanWidget();
        // A frame clock that stands still gives a flight no time, so frames that run while events
        // are processed change neither position nor velocity.
        pan->SetFrameClock([] { return qint64(0); });
        pan->resize(480, 100);
        pan->SetScrollDirections(Qt::Horizontal);
        content = new PressedContent();
        content->setPreferredSize(1600, 100);
        content->resize(1600, 100);
        pan->SetContentWidget(content);
        scene.setSceneRect(0, 0, 480, 100);
        scene.addItem(pan);
        view.setFrameShape(QFrame::NoFrame);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(480, 100);
        view.show();
        // Mouse events are sent to the window, so it must be on screen first. A failure here skips
        // the test body but still runs TearDown, by which time pan is set.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    void TearDown() override {
        pan->Stop();
        ZvPanGestureRecognizer::GetInstance()->SetClock(ZvGestureClock());
        ZvTapGestureRecognizer::GetInstance()->SetClock(ZvGestureClock());
    }

    void Press(int x) { QTest::mousePress(view.windowHandle(), Qt::LeftButton, {}, {x, 50}); }
    void MoveTo(int x) {
        // Time advances before the event is sent, so the recognizer sees each move 10 ms after the
        // one before. Steps of 20 px thus make 2 px/ms.
        now += 10;
        QTest::mouseMove(view.windowHandle(), {x, 50});
    }
    void Release(int x) { QTest::mouseRelease(view.windowHandle(), Qt::LeftButton, {}, {x, 50}); }

    RefPtr<ZvConfig> config{new ZvConfig(QString())};
    QGraphicsScene scene;
    QGraphicsView view{&scene};
    ZvPanWidget* pan = nullptr;  // the scene's
    PressedContent* content = nullptr;
    int64_t now = 0;
};

// The finger makes ten moves of 20 px, from 400 to 200. The first is used up in starting the pan
// and the other nine scroll 9 * 20 = 180 px. The release velocity of -2 px/ms is doubled to -4 and
// held at -3.
TEST_F(PanOnView, AFingerDragsTheContentAndItsReleaseFlicksIt) {
    Press(400);
    for (int x = 380; x >= 200; x -= 20) {
        MoveTo(x);
    }
    EXPECT_TRUE(pan->IsDragScrolling());
    Release(200);
    EXPECT_EQ(pan->GetScrollPosition().x(), 180) << "every move after the pan started";
    EXPECT_TRUE(pan->IsTimerRunning());
    EXPECT_FLOAT_EQ(float(pan->GetVelocity().x()), -3) << "2 px/ms to the left, doubled, held";
    EXPECT_EQ(content->presses, 1);
}

// The same tap is made twice. During the flight the glass ends the flight and keeps both press and
// tap from the content; at rest it lets them through, which also proves that the taps of this test
// are recognized at all.
TEST_F(PanOnView, ATapDuringAFastFlightOnlyStopsIt) {
    pan->Flick(-1, 0);
    Press(240);
    Release(240);
    EXPECT_FALSE(pan->IsTimerRunning());
    EXPECT_EQ(content->taps, 0) << "the glass took it";
    EXPECT_EQ(content->presses, 0);
    Press(240);
    Release(240);
    EXPECT_EQ(content->taps, 1) << "at rest the tap reaches the content";
}

}  // namespace
