/*
 * Checks how the manager picks a drawing style and decides which touches become points of the
 * trace. Touches arrive relative to a control; those that pass the checks on visibility, control
 * and finger are moved into overlay coordinates and handed to the current tracer. Styles are
 * registered first, and one of them is current until an empty or unknown name, or Shutdown, leaves
 * none. The fake context supplies settings, screen and keyboard control, and the recording overlay
 * notes each change of visibility.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <vector>

#include "TracerSupport.h"
#include "support/ui/FakePanelContext.h"
#include "support/ui/RecordingWidgetHost.h"
#include "ui/config/Config.h"
#include "ui/panel/Control.h"
#include "ui/tracers/PathTracerImage.h"
#include "ui/tracers/PathTracerLine.h"
#include "ui/tracers/PathTracerManager.h"

namespace {

using zorvo::test::FakePanelContext;
using zorvo::test::MakeTouch;
using zorvo::test::RecordingOverlay;
using zorvo::test::RecordingWidgetHost;

// Touch types as OnTouch takes them: a down begins a trace, a move extends it, and an up adds the
// last point and starts the tracer's hold timer.
constexpr int kDown = 0;
constexpr int kMove = 1;
constexpr int kUp = 2;

// A manager with the five styles on a fake context whose keyboard control sits at (100, 200)
// on the screen, under an overlay at (10, 20).
struct Fixture {
    // Members are built in the order of their declaration, so context and hosts exist before the
    // controls that take them. Without an overlay the manager gets a null one.
    explicit Fixture(bool withOverlay = true)
        : context(new FakePanelContext()),
          keyboardHost(new RecordingWidgetHost()),
          otherHost(new RecordingWidgetHost()),
          keyboard(new ZvControl(context, keyboardHost, 0)),
          other(new ZvControl(context, otherHost, 1)),
          overlay(withOverlay ? new RecordingOverlay() : nullptr) {
        keyboardHost->geometry = {100, 200, 900, 500};
        otherHost->geometry = {0, 0, 800, 60};
        if (overlay) {
            overlay->position = QPoint(10, 20);
        }
        context->SetKeyboardControl(keyboard.Get());
        manager = new ZvPathTracerManager(context, overlay);
        // Order matters: the first style registered becomes the current one, and the list of names
        // keeps this order.
        manager->RegisterTracer(ZvPathTracerRef(new ZvPathTracerLine("line")));
        manager->RegisterTracer(ZvPathTracerRef(new ZvPathTracerLine("pline")));
        manager->RegisterTracer(ZvPathTracerRef(new ZvPathTracerImage("stars", 2)));
        manager->RegisterTracer(ZvPathTracerRef(new ZvPathTracerImage("circles", 0)));
        manager->RegisterTracer(ZvPathTracerRef(new ZvPathTracerImage("squares", 1)));
    }
    ~Fixture() {
        // The manager goes first, while context and controls still exist. The context was given a
        // plain pointer to the keyboard control, so that is cleared before the control is closed.
        // A test may have called Shutdown already.
        manager->Shutdown();
        context->SetKeyboardControl(nullptr);
        keyboard->Close(true);
        other->Close(true);
    }

    // Coordinates are relative to the control. The touch lives on this stack frame, so the pointer
    // passed on is valid only during the call.
    void Touch(ZvControl* control, int type, int x, int y, int id = 0) {
        ZvTouchInfo touch = MakeTouch(x, y, 0, 0, id);
        manager->OnTouch(control, type, &touch);
    }
    // Needs a current tracer: after an unknown style or Shutdown there is none to ask.
    int Points() { return manager->GetCurrentTracer()->GetPointCount(); }

    RefPtr<FakePanelContext> context;
    RefPtr<RecordingWidgetHost> keyboardHost;
    RefPtr<RecordingWidgetHost> otherHost;
    RefPtr<ZvControl> keyboard;
    RefPtr<ZvControl> other;
    RefPtr<RecordingOverlay> overlay;
    RefPtr<ZvPathTracerManager> manager;
};

TEST(PathTracerManagerTest, TheFirstRegisteredStyleIsCurrentAndTheTraceStartsHidden) {
    Fixture f;
    EXPECT_EQ(f.manager->GetTracerNames(),
              QStringList({"line", "pline", "stars", "circles", "squares"}));
    EXPECT_EQ(f.manager->GetCurrentStyle(), "line");
    EXPECT_FALSE(f.manager->IsTraceVisible());
    // Lookup by name respects case, whereas SetStyle, as the next test shows with "Stars", does
    // not.
    EXPECT_FALSE(f.manager->GetTracer("Line"));
    EXPECT_TRUE(f.manager->GetTracer("stars")->QueryImageTracer());
    EXPECT_FALSE(f.manager->GetTracer("stars")->QueryLineTracer());

    f.manager->SetTraceVisible(true);
    EXPECT_TRUE(f.manager->IsTraceVisible());
    EXPECT_EQ(f.overlay->visibility, std::vector<bool>{true});
    // An empty name leaves no current tracer and also hides the trace, which the overlay hears as
    // a second change.
    f.manager->SetStyle("");
    EXPECT_FALSE(f.manager->IsTraceVisible());
    EXPECT_FALSE(f.manager->GetCurrentTracer());
    EXPECT_EQ(f.overlay->visibility, (std::vector<bool>{true, false}));
}

TEST(PathTracerManagerTest, ANewStyleClearsTheOldStylesPath) {
    Fixture f;
    f.manager->SetTraceVisible(true);
    f.Touch(f.keyboard.Get(), kDown, 0, 0);
    f.Touch(f.keyboard.Get(), kMove, 30, 0);
    ASSERT_EQ(f.manager->GetTracer("line")->GetPointCount(), 2);
    f.manager->SetStyle("Stars");
    EXPECT_EQ(f.manager->GetCurrentStyle(), "stars");
    // The old tracer stays registered and can still be looked up; just its points are gone.
    EXPECT_EQ(f.manager->GetTracer("line")->GetPointCount(), 0);
    f.manager->SetStyle("nothing");
    EXPECT_FALSE(f.manager->GetCurrentTracer());
    f.Touch(f.keyboard.Get(), kDown, 0, 0);  // no tracer: ignored
}

TEST(PathTracerManagerTest, TheSameStyleReappliesTheMinimumDrawLength) {
    struct Case {
        const char* value;
        int pixels;
    };
    // The setting is multiplied by the 250 given to SetScreen and cut to whole pixels: 0.1 gives
    // 25, and .25 gives 62.5, so 62. Text that is no finite number, a negative value and an empty
    // one all give 0.
    for (const Case& c : std::vector<Case>{
             {"0.1", 25}, {".25", 62}, {"nan", 0}, {"inf", 0}, {"-0.2", 0}, {"", 0}, {"x", 0}}) {
        SCOPED_TRACE(c.value);
        Fixture f;
        f.context->SetScreen({0, 0, 854, 480}, 250);
        f.context->Config().SetValue("trace.min", c.value);
        // No row expects 99, so a different value afterwards proves that SetStyle wrote the length
        // even though "line" was already current.
        f.manager->GetCurrentTracer()->SetMinDrawLength(99);
        f.manager->SetStyle("line");
        EXPECT_EQ(f.manager->GetCurrentTracer()->GetMinDrawLength(), c.pixels);
    }
}

TEST(PathTracerManagerTest, OnlyTheFirstFingerOnTheKeyboardOfAVisibleTraceDraws) {
    Fixture f;
    f.Touch(f.keyboard.Get(), kDown, 5, 6);
    EXPECT_EQ(f.Points(), 0);  // hidden
    f.manager->SetTraceVisible(true);
    f.Touch(f.keyboard.Get(), kDown, 5, 6);
    // Dropped because it comes from finger 1; the next move is dropped because it comes from
    // another control.
    f.Touch(f.keyboard.Get(), kMove, 50, 6, 1);
    f.Touch(f.other.Get(), kMove, 50, 6);
    ASSERT_EQ(f.Points(), 1);
    auto* line = static_cast<ZvPathTracerLine*>(f.manager->GetCurrentTracer().Get());
    // From control to screen to overlay: x is 5 + 100 - 10 = 95 and y is 6 + 200 - 20 = 186.
    EXPECT_EQ(line->GetPath()->GetPointPosition(0), QPoint(5 + 100 - 10, 6 + 200 - 20));
    f.Touch(f.keyboard.Get(), kUp, 25, 6);
    EXPECT_EQ(f.Points(), 2);
    EXPECT_TRUE(line->GetHoldTimer().isActive());
}

TEST(PathTracerManagerTest, ACancelledTraceDrawsNothingUntilTheNextDown) {
    Fixture f;
    f.manager->SetTraceVisible(true);
    // The RefPtr is a temporary, but the manager keeps the tracer registered, so the plain pointer
    // stays valid until Shutdown.
    auto* line = static_cast<ZvPathTracerLine*>(f.manager->GetCurrentTracer().Get());
    f.Touch(f.keyboard.Get(), kDown, 0, 0);
    f.Touch(f.keyboard.Get(), kMove, 20, 0);
    f.manager->CancelTrace();
    EXPECT_EQ(f.Points(), 0);
    // After a cancel the finger may still be down, so its remaining move and up must not add
    // points or start the hold timer. The next down begins a fresh trace.
    f.Touch(f.keyboard.Get(), kMove, 40, 0);
    f.Touch(f.keyboard.Get(), kUp, 60, 0);
    EXPECT_EQ(f.Points(), 0);
    EXPECT_FALSE(line->GetHoldTimer().isActive());
    f.Touch(f.keyboard.Get(), kDown, 0, 0);
    f.Touch(f.keyboard.Get(), kMove, 20, 0);
    EXPECT_EQ(f.Points(), 2);
}

TEST(PathTracerManagerTest, WithoutAnOverlayTheTraceIsNeverVisible) {
    Fixture f(false);
    f.manager->SetTraceVisible(true);
    EXPECT_FALSE(f.manager->IsTraceVisible());
    f.Touch(f.keyboard.Get(), kDown, 0, 0);
    EXPECT_EQ(f.Points(), 0);
    // There is no overlay to redraw; the call just has to return.
    f.manager->Repaint();
}

TEST(PathTracerManagerTest, EveryStyleDrawsTheNewestFiveHundredPixelsOfATrace) {
    for (const char* style : {"line", "pline", "stars", "circles", "squares"}) {
        SCOPED_TRACE(style);
        Fixture f;
        // With keyboard and overlay both at the origin, touch coordinates are also pixel
        // coordinates in the frame.
        f.keyboardHost->geometry = {0, 0, 800, 200};
        f.overlay->position = QPoint(0, 0);
        f.manager->SetTraceVisible(true);
        f.manager->SetStyle(style);
        // Null for the two line styles, which have no image size.
        if (const auto image = f.manager->GetCurrentTracer()->QueryImageTracer()) {
            image->SetImageSize(QSize(8, 8));
        }
        // The trace runs 700 px from left to right, so its newest 500 px begin at x = 200: 450 and
        // 700 are kept and 150 is not.
        for (int x = 0; x <= 700; x += 10) {
            f.Touch(f.keyboard.Get(), x == 0 ? kDown : kMove, x, 100);
        }
        QImage frame(800, 200, QImage::Format_ARGB32);
        frame.fill(Qt::transparent);
        {
            QPainter painter(&frame);
            f.manager->GetCurrentTracer()->Paint(&painter);
        }
        // Within 4 px: a star's centre is open.
        const auto near = [&frame](int x, int y) {
            int alpha = 0;
            for (int dy = -4; dy <= 4; ++dy) {
                for (int dx = -4; dx <= 4; ++dx) {
                    alpha = std::max(alpha, frame.pixelColor(x + dx, y + dy).alpha());
                }
            }
            return alpha;
        };
        EXPECT_GT(near(700, 100), 0);
        EXPECT_GT(near(450, 100), 0);
        EXPECT_EQ(near(150, 100), 0);  // trimmed away
        // 30 px below the trace, beyond the reach of the line's width and of the 16 px images.
        EXPECT_EQ(near(450, 130), 0);
    }
}

TEST(PathTracerManagerTest, ShutdownReleasesTheTracersAndLaterCallsDoNothing) {
    Fixture f;
    const ZvPathTracerRef line = f.manager->GetTracer("line");
    // Reaches each registered style, not just the current one: "line" is current here and
    // "squares" is not.
    f.manager->SetMaxLengthAll(321);
    EXPECT_EQ(line->GetMaxLength(), 321);
    EXPECT_EQ(f.manager->GetTracer("squares")->GetMaxLength(), 321);
    f.manager->Shutdown();
    EXPECT_TRUE(f.manager->GetTracerNames().isEmpty());
    EXPECT_FALSE(f.manager->GetCurrentTracer());
    // The overlay still exists at this point, yet the manager no longer shows the trace. The calls
    // after it find no tracer, and the fixture's destructor calls Shutdown once more.
    f.manager->SetTraceVisible(true);
    EXPECT_FALSE(f.manager->IsTraceVisible());
    f.manager->SetStyle("line");
    f.manager->ClearTrace();
    f.Touch(f.keyboard.Get(), kDown, 0, 0);
    f.manager->Shutdown();
}

}  // namespace
