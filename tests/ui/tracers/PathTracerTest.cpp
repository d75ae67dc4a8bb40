/*
 * Drives one line tracer through its life: points come in, a touch up starts a hold, and the hold
 * ends in a fade or an immediate clear. The tests wait for no real time. They set the clock by
 * hand and call the tick, hold and fade handlers directly. Each test builds a fresh fixture, whose
 * overlay counts the repaints asked for.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TracerSupport.h"
#include "ui/tracers/PathTracerLine.h"
#include "ui/tracers/PathTracerManager.h"

namespace {

using zorvo::test::MakeTouch;
using zorvo::test::RecordingOverlay;

// The clock lambda holds a pointer to this object, so a fixture must stay where it was built and
// must not be copied. Members are built in the order of their declaration, which is why the
// overlay stands before the manager that takes it.
struct Fixture {
    Fixture()
        : overlay(new RecordingOverlay()),
          manager(new ZvPathTracerManager(ZvPanelContextRef(), overlay)),
          line(new ZvPathTracerLine("line")) {
        manager->RegisterTracer(line);
        line->GetPath()->SetClock([this] { return now; });
    }
    ~Fixture() { manager->Shutdown(); }

    // A straight drawable trace of three points, 10 px apart.
    void Trace() {
        // Reset drops whatever an earlier trace left, so a second call still ends with three
        // points.
        line->Reset();
        for (int i = 0; i < 3; ++i) {
            line->AddPoint(MakeTouch(10 * i, 0, now, i));
        }
    }

    int now = 1000;
    RefPtr<RecordingOverlay> overlay;
    RefPtr<ZvPathTracerManager> manager;
    RefPtr<ZvPathTracerLine> line;
};

TEST(PathTracerTest, TheDrawColourAppliesTheAlphaAndTheFadeFrame) {
    Fixture f;
    const QColor plain = f.line->GetDrawColor();
    EXPECT_EQ(plain, QColor(85, 224, 255, 192));
    EXPECT_EQ(f.line->GetColor(true), QColor(85, 224, 255, 192));
    EXPECT_EQ(f.line->GetColor(false), QColor(85, 224, 255));

    f.line->SetAlpha(128);
    EXPECT_EQ(f.line->GetDrawColor().alpha(), 128);
    QTimeLine& fade = f.line->GetFade();
    fade.start();
    // The time line is moved by hand, one millisecond at a time, so the test need not know which
    // time gives frame 5.
    for (int t = 0; t <= 300 && fade.currentFrame() != 5; ++t) {
        fade.setCurrentTime(t);
    }
    ASSERT_EQ(fade.currentFrame(), 5);
    // Frame 5 of 15 leaves 10/15 of the alpha: 128 * 10 / 15 = 85.3, cut to 85.
    EXPECT_EQ(f.line->GetDrawColor().alpha(), 85);
    f.line->SetFadeOut(false);  // a running fade counts only with fade out on
    EXPECT_EQ(f.line->GetDrawColor().alpha(), 128);
    fade.stop();
}

TEST(PathTracerTest, ColourCyclingStepsTheHueDownEveryThreeTicks) {
    Fixture f;
    f.line->SetColorCycling(true);
    f.Trace();
    EXPECT_EQ(f.line->GetDrawColor(), QColor(85, 224, 255, 192));  // no tick yet
    struct Case {
        int tick;
        int hue;
    };
    // The hue starts at 240 and loses 16 every third tick. Tick 45 is step 15, so 240 - 15 * 16 =
    // 0, and tick 48 wraps to 240. The rows must ascend, since ticks are never taken back.
    const std::vector<Case> cases{{0, 240}, {2, 240}, {3, 224}, {5, 224},
                                  {45, 0},  {47, 0},  {48, 240}};
    int ticks = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tick);
        // Ticks count from 0, so the row for tick 3 is read after four calls.
        while (ticks <= c.tick) {
            f.line->OnAnimTick();
            ++ticks;
        }
        EXPECT_EQ(f.line->GetCycledColor().hue(), c.hue);
        EXPECT_EQ(f.line->GetDrawColor().alpha(), 192);
    }
}

TEST(PathTracerTest, TheAnimationTimerRunsOnlyWithExpiryOrCyclingAndStopsWithTheLastPoint) {
    struct Case {
        int expire;
        bool cycling;
        bool runs;
    };
    for (const Case& c : std::vector<Case>{{0, false, false}, {1000, false, true},
                                           {0, true, true}}) {
        SCOPED_TRACE(c.expire + c.cycling);
        Fixture f;
        f.line->SetExpire(c.expire);
        f.line->SetColorCycling(c.cycling);
        f.line->AddPoint(MakeTouch(0, 0, f.now));
        EXPECT_FALSE(f.line->GetAnimationTimer().isActive());  // not drawable yet
        f.line->AddPoint(MakeTouch(20, 0, f.now));
        EXPECT_EQ(f.line->GetAnimationTimer().isActive(), c.runs);
        if (c.runs) {
            EXPECT_EQ(f.line->GetAnimationTimer().interval(), 50);
        }
    }
    Fixture f;
    f.line->SetExpire(1000);
    f.line->AddPoint(MakeTouch(0, 0, 1000));
    f.line->AddPoint(MakeTouch(20, 0, 1500));
    // The cut-off is now 2000 - 1000 = 1000: the point stamped 1000 goes, the one stamped 1500
    // stays. The timer must run on for that single point, or it would never expire.
    f.now = 2000;
    f.line->OnAnimTick();
    EXPECT_EQ(f.line->GetPointCount(), 1);
    EXPECT_TRUE(f.line->GetAnimationTimer().isActive());
    const int updates = f.overlay->updates;
    // The cut-off reaches 1500 and the path empties. One more repaint is needed to take the old
    // trace off the screen.
    f.now = 2500;
    f.line->OnAnimTick();
    EXPECT_EQ(f.line->GetPointCount(), 0);
    EXPECT_FALSE(f.line->GetAnimationTimer().isActive());
    EXPECT_GT(f.overlay->updates, updates);
}

TEST(PathTracerTest, TheTouchUpHoldsThenFadesOrClears) {
    for (bool fadeOut : {true, false}) {
        SCOPED_TRACE(fadeOut);
        Fixture f;
        f.line->SetFadeOut(fadeOut);
        f.Trace();
        f.line->EndTrace();
        QTimer& hold = f.line->GetHoldTimer();
        EXPECT_TRUE(hold.isActive());
        EXPECT_TRUE(hold.isSingleShot());
        // Both ways last 400 ms in all: a hold of 100 and a fade of 300, or a hold of 400 alone.
        EXPECT_EQ(hold.interval(), fadeOut ? 100 : 400);
        hold.stop();
        f.line->OnHoldExpired();
        if (fadeOut) {
            EXPECT_EQ(f.line->GetFade().state(), QTimeLine::Running);
            EXPECT_EQ(f.line->GetFade().duration(), 300);
            EXPECT_EQ(f.line->GetFade().endFrame(), 15);
            // The points must outlive the hold here, because the fade still paints them. They go
            // when the fade completes.
            EXPECT_EQ(f.line->GetPointCount(), 3);
            const int updates = f.overlay->updates;
            f.line->OnFadeNextFrame(3);
            EXPECT_EQ(f.overlay->updates, updates + 1);
            f.line->OnFadeAnimComplete();
        }
        EXPECT_EQ(f.line->GetPointCount(), 0);
        EXPECT_EQ(f.line->GetFade().state(), QTimeLine::NotRunning);
    }
}

TEST(PathTracerTest, ADownInTheFadeClearsAtOnceAndAWordBegunInTheHoldSurvivesIt) {
    for (bool fadeOut : {true, false}) {
        SCOPED_TRACE(fadeOut);
        Fixture f;
        f.line->SetFadeOut(fadeOut);
        f.Trace();
        f.line->EndTrace();
        // The next word starts before the hold ran out.
        f.Trace();
        // Trace resets first, and that stops the hold. Left running, its timeout would fade or
        // clear the new word.
        EXPECT_FALSE(f.line->GetHoldTimer().isActive());
        EXPECT_EQ(f.line->GetFade().state(), QTimeLine::NotRunning);
        EXPECT_EQ(f.line->GetPointCount(), 3);
    }
    Fixture f;
    f.Trace();
    f.line->EndTrace();
    f.line->OnHoldExpired();
    ASSERT_EQ(f.line->GetFade().state(), QTimeLine::Running);
    // A reset in mid fade stops the fade and clears the points without waiting for the completion
    // handler.
    f.line->Reset();
    EXPECT_EQ(f.line->GetFade().state(), QTimeLine::NotRunning);
    EXPECT_EQ(f.line->GetPointCount(), 0);
}

}  // namespace
