/*
 * Checks how a ZvQGraphicsWidgetAdapter, a Qt graphics widget, carries a ZvControl: its size
 * hints, resizes, painting, lifetime and gestures. The plain tests build an adapter, pass it to a
 * control and read the results from either side, with small listeners logging what the control
 * reports. The gesture tests share the DragOnView fixture, which puts the adapter in a shown view,
 * feeds it window mouse events and records the adapter's signals as strings in one ordered log.
 * Hold timing is driven by hand there, through a fake clock and a timer event the test sends
 * itself.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGestureEvent>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTimerEvent>

#include <string>
#include <vector>

#include "support/ui/FakePanelContext.h"
#include "ui/panel/Control.h"
#include "ui/panel/GestureRecognizers.h"
#include "ui/panel/WidgetAdapter.h"

namespace {

using testing::ElementsAre;
using zorvo::test::FakePanelContext;

constexpr QRgb kRed = 0xFFFF0000;

TEST(WidgetAdapterTest, TheGestureModeIsReadExactly) {
    // The match is case-sensitive: "Zorvo" gives 2 just as "none" does, and so does the empty
    // string.
    const struct {
        const char* value;
        int mode;
    } rows[] = {{"zorvo", 0}, {"swipe", 1}, {"none", 2}, {"Zorvo", 2}, {"", 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(ZvQGraphicsWidgetAdapter::GestureModeFromConfig(row.value), row.mode);
    }
}

// An adapter whose hints can be read.
class HintedAdapter : public ZvQGraphicsWidgetAdapter {
public:
    using ZvQGraphicsWidgetAdapter::sizeHint;
};

TEST(WidgetAdapterTest, SizeHintsAreTheLastSizeUnlessTheSizeIsFlexible) {
    RefPtr<HintedAdapter> adapter(new HintedAdapter());
    adapter->Resize(300, 120);
    EXPECT_EQ(adapter->sizeHint(Qt::MinimumSize), QSizeF(300, 120));
    EXPECT_EQ(adapter->sizeHint(Qt::PreferredSize), QSizeF(300, 120));
    EXPECT_EQ(adapter->sizeHint(Qt::MaximumSize), QSizeF(300, 120));
    EXPECT_EQ(adapter->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    // A flexible size opens both ends, with a minimum of zero and a practically unlimited maximum,
    // while the preferred hint stays at the last Resize.
    adapter->SetSizeFlexible(true);
    EXPECT_EQ(adapter->sizeHint(Qt::MinimumSize), QSizeF(0, 0));
    EXPECT_EQ(adapter->sizeHint(Qt::PreferredSize), QSizeF(300, 120));
    EXPECT_EQ(adapter->sizeHint(Qt::MaximumSize), QSizeF(16777215, 16777215));
    EXPECT_EQ(adapter->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
}

// A listener that logs the control's resizes.
class ResizeLog : public IZvWidgetObserver {
public:
    void OnResize(const RefPtr<ZvControl>& /*control*/, int width, int height) override {
        sizes.push_back(QSize(width, height));
    }
    std::vector<QSize> sizes;
};

TEST(WidgetAdapterTest, AResizeToTheSameSizeChangesNothing) {
    RefPtr<FakePanelContext> context(new FakePanelContext());
    RefPtr<ZvQGraphicsWidgetAdapter> adapter(new ZvQGraphicsWidgetAdapter());
    RefPtr<ZvControl> control(new ZvControl(context, adapter, 0));
    ResizeLog resizes;
    control->AddObserver(&resizes);
    control->Resize(200, 100);
    // Expanding serves as a marker. A resize that takes effect puts the policy back to Fixed, so
    // finding Expanding after a second 200 x 100 shows that the call returned without touching the
    // adapter.
    adapter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    control->Resize(200, 100);
    EXPECT_EQ(adapter->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    control->Resize(210, 100);
    EXPECT_EQ(adapter->GetSize(), QSize(210, 100));
    EXPECT_EQ(adapter->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    // Three Resize calls leave two entries, because the repeated size is not reported to listeners
    // either.
    EXPECT_THAT(resizes.sizes, ElementsAre(QSize(200, 100), QSize(210, 100)));
    // Closed by hand while the listener is alive: resizes is declared after control and is
    // therefore destroyed before it.
    control->Close(true);
}

TEST(WidgetAdapterTest, WithoutAGestureModeGestureEventsAreNotHandled) {
    RefPtr<ZvQGraphicsWidgetAdapter> adapter(new ZvQGraphicsWidgetAdapter());
    // The gesture list is empty and no mode has been set, so the false from sendEvent is the
    // adapter's own answer to the event type.
    QGestureEvent event{QList<QGesture*>()};
    EXPECT_FALSE(QCoreApplication::sendEvent(adapter.Get(), &event));
}

// A control's paint through the adapter: the background fills, a clear does not punch through
// what lies below the item.
class ClearingControl : public ZvControl {
public:
    using ZvControl::ZvControl;
    void PaintContent() override {
        if (const RefPtr<ZvDrawContext> surface = GetDrawContext()) {
            surface->ClearRect({0, 0, 20, 20});
            surface->FillRect({30, 0, 40, 10}, 0xFF0000FF);
        }
    }
};

TEST(WidgetAdapterTest, TheControlPaintsThroughTheAdapterWithoutClearingTheScene) {
    RefPtr<FakePanelContext> context(new FakePanelContext());
    QGraphicsScene scene(0, 0, 100, 50);
    // Opaque red below the adapter makes a hole visible: a clear that reached the scene's painter
    // would change the red at (10, 10).
    scene.addRect(0, 0, 100, 50, Qt::NoPen, QBrush(Qt::red));
    RefPtr<ZvQGraphicsWidgetAdapter> adapter(new ZvQGraphicsWidgetAdapter());
    adapter->setCacheMode(QGraphicsItem::NoCache);  // paint straight onto the scene's painter
    adapter->Resize(100, 50);
    // addItem hands ownership to the scene although RefPtrs hold the adapter too, so the test
    // takes the item out again at the end to keep the scene from deleting it.
    scene.addItem(adapter.Get());
    RefPtr<ClearingControl> control(new ClearingControl(context, adapter, 0));
    control->SetClearBeforePaint(true);

    QImage image(100, 50, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter painter(&image);
        scene.render(&painter, QRectF(0, 0, 100, 50), QRectF(0, 0, 100, 50));
    }
    // This point lies inside the rectangle PaintContent clears, while (35, 5) lies inside the one
    // it fills with blue. Checking both shows that painting did happen and that just the clear
    // left the scene alone.
    EXPECT_EQ(image.pixel(10, 10), kRed);
    EXPECT_EQ(image.pixel(35, 5), 0xFF0000FFu);
    scene.removeItem(adapter.Get());
}

TEST(WidgetAdapterTest, AnAdapterOutlivesItsParentAndSceneWhileTheControlHoldsIt) {
    RefPtr<FakePanelContext> context(new FakePanelContext());
    RefPtr<ZvControl> control;
    {
        auto scene = std::make_unique<QGraphicsScene>();
        auto* parent = new QGraphicsWidget();
        scene->addItem(parent);
        RefPtr<ZvQGraphicsWidgetAdapter> adapter(new ZvQGraphicsWidgetAdapter(parent));
        control = new ZvControl(context, adapter, 0);
        // The owner's protocol: out of the scene and off the parent before either goes.
        scene->removeItem(adapter.Get());
        // A QGraphicsItem deletes its children, so an adapter still attached here would be
        // destroyed along with parent while the control holds a reference to it.
        adapter->setParentItem(nullptr);
        delete parent;
        scene.reset();
    }
    // The local adapter pointer has gone out of scope, so from here the control's reference keeps
    // the adapter alive. Updating, resizing and asking for the mouse grab must all work with no
    // scene.
    control->Update();
    control->Resize(40, 20);
    EXPECT_EQ(control->GetClientRect().right, 40);
    EXPECT_FALSE(control->IsMouseGrabber());
    control->Close(true);
    control.Release();  // the last reference to the adapter goes with it
}

// A listener that counts the control's touches.
class TouchCounter : public IZvWidgetObserver {
public:
    void OnTouch(const RefPtr<ZvControl>& /*control*/, int type,
                 const ZvTouchInfo& /*info*/) override {
        // Every touch type is counted here; ups grows by the comparison's 0 or 1, so it counts the
        // touch-ups alone.
        ++touches;
        ups += type == zorvo::kTouchUp;
    }
    int touches = 0;
    int ups = 0;
};

// An adapter hosting a control in a shown view, with the hold gesture at 10 px/mm; the hold
// fires when the test sends the gesture its timer.
class DragOnView : public testing::Test {
protected:
    void SetUp() override {
        RegisterGestureRecognizers(context->Config());
        // At 10 px/mm a 4 px move is 0.4 mm and a 20 px move is 2 mm, which is how the distances
        // in the tests below translate.
        ZvHoldGestureRecognizer::GetInstance()->SetPixelsPerMm(10);
        // The lambda captures the fixture, but the recognizer is shared through GetInstance and
        // can outlast it. TearDown must therefore replace the clock, or a later test could call
        // into a destroyed fixture.
        ZvHoldGestureRecognizer::GetInstance()->SetClock([this] { return now; });
        adapter = new ZvQGraphicsWidgetAdapter();
        adapter->Resize(480, 240);
        scene.setSceneRect(0, 0, 480, 240);
        scene.addItem(adapter.Get());
        control = new ZvControl(context, adapter, 0);
        control->AddObserver(&counter);
        adapter->SetGestureMode(ZvQGraphicsWidgetAdapter::kHoldMode);
        QObject::connect(adapter.Get(), &ZvQGraphicsWidgetAdapter::OnHold,
                         [this](QPointF) { log.push_back("OnHold"); });
        QObject::connect(adapter.Get(), &ZvQGraphicsWidgetAdapter::OnHoldCancel,
                         [this] { log.push_back("OnHoldCancel"); });
        QObject::connect(adapter.Get(), &ZvQGraphicsWidgetAdapter::OnDragBegin,
                         [this](const ZvDragInfo&) { log.push_back("OnDragBegin"); });
        QObject::connect(adapter.Get(), &ZvQGraphicsWidgetAdapter::OnDrag,
                         [this](const ZvDragInfo&) { log.push_back("OnDrag"); });
        QObject::connect(
            adapter.Get(), &ZvQGraphicsWidgetAdapter::OnDragRelease,
            [this](const ZvDragInfo& info) {
                log.push_back("OnDragRelease finished=" + std::to_string(info.finished) +
                              " direction=" + std::to_string(info.direction));
            });
        view.setFrameShape(QFrame::NoFrame);
        // With no frame or scroll bars, top-left alignment and a view as large as the scene, the
        // window positions given to Press and MoveTo are also scene positions.
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(480, 240);
        view.show();
        // The mouse helpers need a native window behind windowHandle(). If it is not exposed, this
        // fatal failure skips the test body, but TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    void TearDown() override {
        control->Close(true);
        scene.removeItem(adapter.Get());
        ZvHoldGestureRecognizer::GetInstance()->SetClock(ZvGestureClock());
    }

    void Press(int x, int y) { QTest::mousePress(view.windowHandle(), Qt::LeftButton, {}, {x, y}); }
    // Each move advances the fake clock by 10; Press, Release and FireHold leave it where it is.
    void MoveTo(int x, int y) {
        now += 10;
        QTest::mouseMove(view.windowHandle(), {x, y});
    }
    void Release(int x, int y) {
        QTest::mouseRelease(view.windowHandle(), Qt::LeftButton, {}, {x, y});
    }
    // The hold's timer, as Qt would deliver it to the gesture.
    void FireHold() {
        // The press must come first, since it is what gives the recognizer a gesture with a
        // running timer. A failed ASSERT here leaves this helper but not the calling test.
        ZvGesture* gesture = ZvHoldGestureRecognizer::GetInstance()->LastCreated();
        ASSERT_NE(gesture, nullptr);
        ASSERT_NE(gesture->TimerId(), 0);
        // The event carries the gesture's own timer id and is sent synchronously, so the hold has
        // been handled by the time FireHold returns and no test waits for real time.
        QTimerEvent timer(gesture->TimerId());
        QCoreApplication::sendEvent(gesture, &timer);
    }

    RefPtr<FakePanelContext> context{new FakePanelContext()};
    // Declared before the view that shows it, so that the view is destroyed first.
    QGraphicsScene scene;
    QGraphicsView view{&scene};
    RefPtr<ZvQGraphicsWidgetAdapter> adapter;
    RefPtr<ZvControl> control;
    TouchCounter counter;
    std::vector<std::string> log;
    int64_t now = 0;
};

TEST_F(DragOnView, AHoldThenRightDragsAndTheControlSeesOnlyTheTouchesBefore) {
    Press(100, 100);
    // A slip of 4 px is small enough for the hold still to fire.
    MoveTo(104, 100);
    FireHold();
    const int before = counter.touches;
    // This first move after the hold yields both OnDragBegin and an OnDrag, so three moves log one
    // begin and three drags.
    MoveTo(120, 100);
    MoveTo(140, 100);
    MoveTo(160, 100);
    Release(160, 100);
    EXPECT_THAT(log, ElementsAre("OnHold", "OnDragBegin", "OnDrag", "OnDrag", "OnDrag",
                                 "OnDragRelease finished=1 direction=1"));
    EXPECT_EQ(before, 2) << "the press and the move before the hold";
    EXPECT_EQ(counter.touches, before);
    // The release ends the drag and is kept from the control, which sees a touch begin but no
    // touch-up.
    EXPECT_EQ(counter.ups, 0);
    EXPECT_EQ(context->keyboardUiResets, 1);
    EXPECT_EQ(adapter->GetDragState(), ZvQGraphicsWidgetAdapter::kIdle);
}

TEST_F(DragOnView, AHoldThenDownIsCancelled) {
    Press(100, 100);
    FireHold();
    // Going down after the hold cancels it instead of starting a drag. The second move and the
    // release add nothing more to the log.
    MoveTo(100, 120);
    MoveTo(100, 140);
    Release(100, 140);
    EXPECT_THAT(log, ElementsAre("OnHold", "OnHoldCancel"));
    // The reset comes with a drag, as the count of 1 in the test above shows, and not with a hold
    // alone.
    EXPECT_EQ(context->keyboardUiResets, 0);
}

TEST_F(DragOnView, AModeChangeDuringADragReleasesItFirst) {
    Press(100, 100);
    FireHold();
    MoveTo(130, 100);
    ASSERT_EQ(adapter->GetDragState(), ZvQGraphicsWidgetAdapter::kDragging);
    // The release is reported inside this call, while the button is still down. It carries
    // finished=0, where letting go of the button gives finished=1.
    adapter->SetGestureMode(ZvQGraphicsWidgetAdapter::kSwipeMode);
    EXPECT_THAT(log, ElementsAre("OnHold", "OnDragBegin", "OnDrag",
                                 "OnDragRelease finished=0 direction=1"));
    EXPECT_EQ(adapter->GetGestureMode(), ZvQGraphicsWidgetAdapter::kSwipeMode);
    Release(130, 100);
}

}  // namespace
