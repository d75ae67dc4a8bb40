/*
 * Tests ZvControl between a fake panel context and a recording widget host. Touches enter at the
 * host, which passes them to the control registered with it; the results are read from the
 * engine's touch list, from a log that the Listener objects share and from the host's counters.
 * The paint tests lend the host a QPainter on a QImage and look at the pixels or at the surfaces
 * painted into. Two tests spin the event loop, because a repeat timer or a deferred call has to
 * run there.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

#include "support/ui/EventLoop.h"
#include "support/ui/FakePanelContext.h"
#include "support/ui/RecordingWidgetHost.h"
#include "ui/config/Config.h"
#include "ui/panel/Control.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using zorvo::SpinUntil;
using zorvo::test::FakePanelContext;
using zorvo::test::RecordingWidgetHost;

// The number goes into the control's constructor and comes back with each touch the engine gets.
// The touch test uses 1, so that a window left at 0 would show.
constexpr int kKeyboardWindow = 0;
constexpr int kChoiceWindow = 1;
// Both colours are opaque, so premultiplied storage does not change them and pixels can be
// compared exactly.
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kRed = 0xFFFF0000;

// A listener that logs what it hears and may act on the control while it is told.
class Listener : public IZvWidgetObserver {
public:
    // The log is borrowed and must outlive the listener. Several listeners append to one vector,
    // so the order of the entries is the order of the calls across them.
    explicit Listener(std::string name, std::vector<std::string>* log)
        : name(std::move(name)), log(log) {}

    void OnTouch(const RefPtr<ZvControl>& control, int type, const ZvTouchInfo& info) override {
        log->push_back(name + " touch " + std::to_string(type) + " seq " +
                       std::to_string(info.sequence));
        // Changing the list comes after logging and happens in the middle of the control's round
        // of calls, which is the case the copy of the list has to survive.
        if (removeSelf) {
            control->RemoveObserver(this);
        }
        // The pointer is not cleared, so each further touch adds the same listener again.
        // AddObserver moves a known observer to the end, so the list does not grow.
        if (add) {
            control->AddObserver(add);
        }
    }
    void OnResize(const RefPtr<ZvControl>& /*control*/, int width, int height) override {
        log->push_back(name + " resize " + std::to_string(width) + "x" + std::to_string(height));
    }
    void OnVisibilityChanged(const RefPtr<ZvControl>& /*control*/, bool shown) override {
        log->push_back(name + (shown ? " shown" : " hidden"));
    }
    // Asks for the host during the call, which shows whether the observers are told before or
    // after the control lets go of it.
    void OnControlClosed(const RefPtr<ZvControl>& control) override {
        log->push_back(name + " closed" + (control->GetWidget() ? " with host" : ""));
    }

    std::string name;
    std::vector<std::string>* log;
    bool removeSelf = false;
    IZvWidgetObserver* add = nullptr;
};

// A control that tells what it paints into, where it paints and when it goes.
class ProbeControl : public ZvControl {
public:
    ProbeControl(const RefPtr<FakePanelContext>& context, const RefPtr<RecordingWidgetHost>& host,
                 int window = kKeyboardWindow, bool* destroyed = nullptr)
        : ZvControl(context, host, window), destroyed(destroyed) {}
    // The flag lies outside the object, since the object cannot be asked once it is gone.
    ~ProbeControl() override {
        if (destroyed) {
            *destroyed = true;
        }
    }
    // Records a null surface too, so `painted` has one entry per call and its index is the number
    // of the paint.
    void PaintContent() override {
        const RefPtr<ZvDrawContext> surface = GetDrawContext();
        // The raw pointer is kept for comparison only. It holds no reference, so an entry must not
        // be dereferenced later.
        painted.push_back(surface.Get());
        // With a fill of 0 the content draws nothing, and what the control did to the background
        // stays visible.
        if (surface && fill) {
            surface->FillRect(GetClientRect(), fill);
        }
    }
    void OnConfigChanged(bool /*unchanged*/) override { ++configChanges; }

    bool* destroyed;
    std::vector<const ZvDrawContext*> painted;
    unsigned int fill = 0;
    int configChanges = 0;
};

// Declared first in a test, it is destroyed last, so the context and the host outlive the control
// and can still be examined after its release.
struct Fixture {
    Fixture() : context(new FakePanelContext()), host(new RecordingWidgetHost()) {}
    // The host does not keep the control alive: releasing the returned reference destroys it,
    // which the last test relies on.
    RefPtr<ProbeControl> Make(int window = kKeyboardWindow) {
        return new ProbeControl(context, host, window);
    }
    RefPtr<FakePanelContext> context;
    RefPtr<RecordingWidgetHost> host;
};

// Finger 0 is numbered 0 to 4 over its down, three moves and up. Finger 1 comes in between with -1
// and uses up no number, and the next primary down starts again at 0.
TEST(ControlTest, ThePrimaryTouchIsNumberedAndOthersCarryMinusOne) {
    Fixture f;
    RefPtr<ProbeControl> control = f.Make(kChoiceWindow);
    // The control has entered itself at the host while being built, so the touches below need no
    // further wiring.
    ASSERT_EQ(f.host->context, static_cast<IZvWidgetContext*>(control.Get()));
    f.host->Touch(zorvo::kTouchDown, 10, 20, 0, true);
    f.host->Touch(zorvo::kTouchMove, 11, 21, 0, true);
    f.host->Touch(zorvo::kTouchDown, 50, 5, 1, false);
    f.host->Touch(zorvo::kTouchMove, 12, 22, 0, true);
    f.host->Touch(zorvo::kTouchUp, 50, 5, 1, false);
    f.host->Touch(zorvo::kTouchMove, 13, 23, 0, true);
    f.host->Touch(zorvo::kTouchUp, 14, 24, 0, true);
    f.host->Touch(zorvo::kTouchDown, 30, 30, 0, true);

    const auto& touches = f.context->Engine()->touches;
    std::vector<std::string> seen;
    for (const auto& touch : touches) {
        EXPECT_EQ(touch.window, kChoiceWindow);
        seen.push_back(std::to_string(touch.type) + " " + std::to_string(touch.sample.x) + "," +
                       std::to_string(touch.sample.y) + " #" + std::to_string(touch.sample.id) +
                       " seq " + std::to_string(touch.sample.sequence));
    }
    // An entry reads type, position, finger id and sequence, where type 0 is down, 1 is move and 2
    // is up.
    EXPECT_THAT(seen, ElementsAre("0 10,20 #0 seq 0", "1 11,21 #0 seq 1", "0 50,5 #1 seq -1",
                                  "1 12,22 #0 seq 2", "2 50,5 #1 seq -1", "1 13,23 #0 seq 3",
                                  "2 14,24 #0 seq 4", "0 30,30 #0 seq 0"));
    EXPECT_TRUE(touches[0].sample.primary);
    EXPECT_FALSE(touches[2].sample.primary);
    // Touch is given no time, so a value above 0 was filled in on the way to the engine.
    EXPECT_GT(touches[0].sample.time, 0);
    // Only the primary touch tells the host.
    EXPECT_THAT(f.host->primaryTouches, ElementsAre(true, false, true));
}

// At the down the list is leaving, adding, twice. During that round leaving removes itself and
// adding appends late, yet twice is still told and late hears nothing until the move.
TEST(ControlTest, ObserversAreToldOverACopyOfTheListAndOnceEach) {
    Fixture f;
    RefPtr<ProbeControl> control = f.Make();
    std::vector<std::string> log;
    Listener leaving("leaving", &log);
    Listener adding("adding", &log);
    Listener late("late", &log);
    Listener twice("twice", &log);
    leaving.removeSelf = true;
    adding.add = &late;
    control->AddObserver(&twice);
    control->AddObserver(&leaving);
    control->AddObserver(&adding);
    control->AddObserver(&twice);  // moves to the end

    f.host->Touch(zorvo::kTouchDown, 1, 1);
    EXPECT_THAT(
        log, ElementsAre("leaving touch 0 seq 0", "adding touch 0 seq 0", "twice touch 0 seq 0"));
    log.clear();
    f.host->Touch(zorvo::kTouchMove, 2, 2);
    EXPECT_THAT(log,
                ElementsAre("adding touch 1 seq 1", "twice touch 1 seq 1", "late touch 1 seq 1"));
    EXPECT_EQ(f.context->Engine()->touches.size(), 2u) << "the engine after the observers";

    log.clear();
    control->OnResize(30, 40);
    control->OnVisibilityChanged(false);
    // With adding and late removed, only twice is left to hear the last change.
    control->RemoveObserver(&adding);
    control->RemoveObserver(&late);
    control->OnVisibilityChanged(true);
    EXPECT_THAT(log, ElementsAre("adding resize 30x40", "twice resize 30x40", "late resize 30x40",
                                 "adding hidden", "twice hidden", "late hidden", "twice shown"));
}

// The sequence still runs from 0 to 1, so the numbering belongs to the control and does not depend
// on an engine.
TEST(ControlTest, WithoutAnEngineATouchReachesTheObserversOnly) {
    Fixture f;
    f.context->SetEngine(nullptr);
    RefPtr<ProbeControl> control = f.Make();
    std::vector<std::string> log;
    Listener listener("listener", &log);
    control->AddObserver(&listener);
    f.host->Touch(zorvo::kTouchDown, 1, 1);
    f.host->Touch(zorvo::kTouchUp, 1, 1);
    EXPECT_THAT(log, ElementsAre("listener touch 0 seq 0", "listener touch 2 seq 1"));
}

// At 20 frames a second the interval is 1000 / 20 = 50 ms. The first of the five requests goes out
// at once, and the other four merge into a single redraw that waits for the tick.
TEST(ControlTest, WhileAFingerIsDownRedrawsComeAtMostOncePerFrame) {
    Fixture f;
    RefPtr<ProbeControl> control = f.Make();
    control->SetMaxFrameRate(20);
    f.host->Touch(zorvo::kTouchDown, 1, 1);
    EXPECT_EQ(control->GetFrameInterval(), 50);
    for (int i = 0; i < 5; ++i) {
        control->RequestRedraw();
    }
    EXPECT_EQ(f.host->updates, 1) << "the first at once";
    EXPECT_TRUE(control->IsRepeatTimerActive());
    // Calling the tick by hand gives exact counts without waiting for the 50 ms to pass.
    control->OnRepeatTick();
    EXPECT_EQ(f.host->updates, 2) << "one more at the tick";
    control->OnRepeatTick();
    EXPECT_EQ(f.host->updates, 2) << "none without a new request";

    control->RequestRedraw();
    ASSERT_TRUE(SpinUntil([&] { return f.host->updates == 3; }, 5000)) << "the real timer ticks";

    control->RequestRedraw();
    EXPECT_TRUE(control->IsRedrawPending());
    f.host->Touch(zorvo::kTouchUp, 1, 1);
    EXPECT_FALSE(control->IsRepeatTimerActive());
    // The rate of 20 is still set, but it limits redraws only while a finger is down; an interval
    // of 0 means no limit.
    EXPECT_EQ(control->GetFrameInterval(), 0);
    EXPECT_EQ(f.host->updates, 3) << "the pending redraw is dropped at the up";
    control->RequestRedraw();
    EXPECT_EQ(f.host->updates, 4) << "the next one is immediate";
}

// A finger alone does not slow the redraws down: no rate is set here, so the three requests give
// three updates and no timer starts.
TEST(ControlTest, WithoutAFrameRateEveryRedrawIsImmediate) {
    Fixture f;
    RefPtr<ProbeControl> control = f.Make();
    f.host->Touch(zorvo::kTouchDown, 1, 1);
    for (int i = 0; i < 3; ++i) {
        control->RequestRedraw();
    }
    EXPECT_EQ(f.host->updates, 3);
    EXPECT_FALSE(control->IsRepeatTimerActive());
}

// The host is opened on the way from depth 0 to 1 and closed on the way back from 1 to 0. In
// between, the draw context is the host's surface at whatever depth.
TEST(ControlTest, NestedPaintsOpenTheHostOnce) {
    Fixture f;
    RefPtr<ProbeControl> control = f.Make();
    QImage image(100, 50, QImage::Format_ARGB32_Premultiplied);
    // Declared after the image so that it is destroyed first; a QImage must not go while a painter
    // is active on it.
    QPainter painter(&image);
    f.host->painter = &painter;
    EXPECT_EQ(control->GetDrawContext().Get(), nullptr) << "outside a paint";
    control->BeginPaint();
    control->BeginPaint();
    EXPECT_EQ(control->GetDrawContext().Get(), f.host->surface.Get());
    control->EndPaint();
    EXPECT_NE(control->GetDrawContext().Get(), nullptr) << "still inside the outer level";
    control->EndPaint();
    control->EndPaint();  // unbalanced: ignored
    EXPECT_EQ(f.host->paintsOpened, 1);
    EXPECT_EQ(f.host->paintsClosed, 1);
    EXPECT_EQ(f.host->depth, 0);
    EXPECT_EQ(control->GetDrawContext().Get(), nullptr);

    // Had the extra EndPaint taken the depth to -1, this BeginPaint would only bring it back to 0
    // and the host would not open.
    control->BeginPaint();
    control->EndPaint();
    EXPECT_EQ(f.host->paintsOpened, 2) << "the depth came back to 0, not below";
}

// Each image starts blue, so blue at the centre means that nothing was drawn, red that the
// background was filled and 0 that the pixel was cleared to transparent. The probe's own fill
// stays 0 and cannot hide the result.
TEST(ControlTest, ThePaintFillsTheBackgroundAndClearsOnlyWhenAsked) {
    const struct {
        const char* name;
        unsigned int background;
        bool clear;
        // Whether the host permits clearing. With false the pixel keeps its blue although the
        // control was told to clear.
        bool hostClears;
        QRgb pixel;
    } rows[] = {
        {"transparent background", 0, false, true, kBlue},
        {"palette ids never fill", 7, false, true, kBlue},
        {"a colour fills", 0xFFFF0000, false, true, kRed},
        {"cleared before the paint", 0, true, true, 0},
        {"a host that does not let it clear", 0, true, false, kBlue},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f;
        RefPtr<ProbeControl> control = f.Make();
        control->SetBackgroundColor(row.background);
        control->SetClearBeforePaint(row.clear);
        QImage image(100, 50, QImage::Format_ARGB32_Premultiplied);
        image.fill(kBlue);
        QPainter painter(&image);
        f.host->clearing = row.hostClears;
        f.host->Paint(&painter);
        // Drawing has to be finished before the pixels are read.
        painter.end();
        EXPECT_EQ(image.pixel(50, 25), row.pixel);
    }
}

TEST(ControlTest, TheBackSurfaceIsReusedAtOneSizeAndCopiedToTheHost) {
    Fixture f;
    RefPtr<ProbeControl> control = f.Make();
    control->SetDoubleBuffering(true);
    // The image starts transparent, so red in it can only come from the content.
    control->fill = kRed;
    QImage image(100, 50, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    QPainter painter(&image);
    f.host->Paint(&painter);
    f.host->Paint(&painter);
    ASSERT_EQ(control->painted.size(), 2u);
    EXPECT_NE(control->painted[0], nullptr);
    EXPECT_EQ(control->painted[0], control->painted[1]) << "reused";
    f.host->size = QSize(80, 50);
    f.host->Paint(&painter);
    EXPECT_NE(control->painted[2], nullptr);
    // An empty size, 0 x 50, is the case in which no back surface is used.
    f.host->size = QSize(0, 50);
    f.host->Paint(&painter);
    painter.end();
    EXPECT_EQ(image.pixel(50, 25), kRed) << "the back surface reached the host";
    EXPECT_EQ(f.host->paintsOpened, 4);
    // Without a back surface the paint goes to the host's own.
    EXPECT_NE(control->painted[3], nullptr);
    EXPECT_NE(control->painted[3], control->painted[2]);
}

// A painter of the control's content.
class RecordingPainter : public IZvControlPainter, public RefCounted {
public:
    RefCounted* GetRefCounted() override { return this; }
    // Since the object deletes itself it must be made with new, as the test below does.
    void DeleteThis() override { delete this; }
    void Paint(const RefPtr<ZvDrawContext>& surface, const QRect& rect) override {
        calls.push_back(rect);
        // Holds the answer for the latest call only, unlike `calls`, which keeps them all.
        withSurface = surface != nullptr;
    }
    std::vector<QRect> calls;
    bool withSurface = false;
};

// Uses a plain ZvControl, because ProbeControl overrides PaintContent and the painter would never
// be asked.
TEST(ControlTest, TheBaseHandsItsContentToThePainterOnlyInsideAPaint) {
    Fixture f;
    RefPtr<RecordingPainter> recorder(new RecordingPainter());
    RefPtr<ZvControl> control(new ZvControl(f.context, f.host, kKeyboardWindow, recorder));
    control->OnPaint();  // no painter lent: no surface
    EXPECT_THAT(recorder->calls, IsEmpty());
    QImage image(100, 50, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    f.host->Paint(&painter);
    EXPECT_THAT(recorder->calls, ElementsAre(QRect(0, 0, 100, 50)));
    EXPECT_TRUE(recorder->withSurface);
}

// Close(false) works in two steps. The host is closed inside the call, while telling the
// observers, closing the host again and leaving it wait for the deferred call.
TEST(ControlTest, ALaterCloseClosesTheHostNowAndTellsTheObserversNextPass) {
    Fixture f;
    bool destroyed = false;
    RefPtr<ProbeControl> control(new ProbeControl(f.context, f.host, kKeyboardWindow, &destroyed));
    std::vector<std::string> log;
    Listener listener("listener", &log);
    control->AddObserver(&listener);

    control->Close(false);
    EXPECT_EQ(f.host->closes, 1);
    EXPECT_THAT(log, IsEmpty());
    EXPECT_FALSE(control->IsClosed());
    // Drops the test's own reference. From here on the control is watched only through the flag,
    // the log and the host.
    control.Release();
    EXPECT_FALSE(destroyed) << "the deferred call holds the control";

    ASSERT_TRUE(SpinUntil([&] { return f.context->PendingDeferred() == 0; }));
    EXPECT_THAT(log, ElementsAre("listener closed with host"));
    EXPECT_EQ(f.host->closes, 2) << "closed again, the host still present";
    EXPECT_EQ(f.host->context, nullptr);
    EXPECT_TRUE(destroyed);
}

TEST(ControlTest, ACloseNowReleasesTheHostAndTheObservers) {
    Fixture f;
    RefPtr<ProbeControl> control = f.Make();
    std::vector<std::string> log;
    Listener listener("listener", &log);
    control->AddObserver(&listener);
    // The whole close runs inside this call, so the checks need no turn of the event loop.
    control->Close(true);
    EXPECT_THAT(log, ElementsAre("listener closed with host"));
    EXPECT_TRUE(control->IsClosed());
    EXPECT_EQ(f.host->context, nullptr);
    control->Update();
    control->SetVisible(true);
    EXPECT_EQ(f.host->updates, 0) << "a closed control forwards nothing";
    // The close took the control out of the host. Putting it back by hand lets a late touch reach
    // it and shows that no observer is left.
    f.host->context = control.Get();
    f.host->Touch(zorvo::kTouchDown, 1, 1);
    EXPECT_THAT(log, ElementsAre("listener closed with host")) << "the observers are gone";
}

// A living control is known to both the host and the configuration, and neither keeps it alive.
// The destructor has to leave both, or they would go on calling a dead object.
TEST(ControlTest, ADestroyedControlLeavesItsHostAndTheConfiguration) {
    Fixture f;
    RefPtr<ProbeControl> control = f.Make();
    f.context->Config().NotifyObservers(true);
    EXPECT_EQ(control->configChanges, 1);
    control.Release();
    EXPECT_EQ(f.host->context, nullptr);
    EXPECT_EQ(f.host->closes, 0) << "destruction does not close the host";
    f.context->Config().NotifyObservers(true);  // must not reach the dead control
}

}  // namespace
