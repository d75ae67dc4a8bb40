/*
 * Checks how ReactionMapPainter gathers repaint requests into one single-shot timer and keeps its
 * list of paintables. A paintable enters the list of the current painter when constructed and
 * leaves it when destroyed, so the tests steer the list through object lifetimes. The painter is a
 * singleton made on first use and destroyed after each test, which keeps timer and list from
 * carrying over.
 */
#include <gmock/gmock.h>

#include <QSignalSpy>
#include <QTimer>

#include <memory>

#include "platform/windows/ReactionMapPainter.h"
#include "support/ui/EventLoop.h"

namespace {

// The least a paintable must implement; registering and the request calls come from the base
// class.
class Paintable : public ReactionMapPaintable {
public:
    void paintMap(QGraphicsView* /*view*/) override {}
    bool isShown() const override { return true; }
};

class ReactionMapPainterTest : public testing::Test {
protected:
    void TearDown() override { ReactionMapPainter::destroyInstance(); }

    // Asking for the timer creates the painter if there is none yet.
    static const QTimer& Timer() { return ReactionMapPainter::instance().GetRepaintTimer(); }
};

TEST_F(ReactionMapPainterTest, ABurstOfRepaintRequestsStartsTheTimerOnce) {
    Paintable paintable;
    QSignalSpy fired(&Timer(), &QTimer::timeout);
    paintable.requestRepaint();
    ASSERT_TRUE(Timer().isActive());
    EXPECT_TRUE(Timer().isSingleShot());
    EXPECT_EQ(Timer().interval(), ReactionMapPainterPrivate::kRepaintDelayMs);
    // Part of the delay passes; the later requests must not start it afresh.
    ASSERT_TRUE(zorvo::SpinUntil([] { return Timer().remainingTime() < 20; }));
    for (int i = 0; i < 9; ++i) {
        paintable.requestRepaint();
    }
    EXPECT_LT(Timer().remainingTime(), 20);
    ASSERT_TRUE(zorvo::SpinUntil([] { return !Timer().isActive(); }));
    // Gives a wrongly started second timeout the chance to arrive before the count is read.
    zorvo::SpinPastDueTimers();
    EXPECT_EQ(fired.count(), 1);

    // The painter's own repaint joins the same gathering.
    ReactionMapPainter::instance().repaint();
    ReactionMapPainter::instance().repaint();
    ASSERT_TRUE(zorvo::SpinUntil([] { return !Timer().isActive(); }));
    EXPECT_EQ(fired.count(), 2);
}

TEST_F(ReactionMapPainterTest, AClearRequestDoesNothing) {
    Paintable paintable;
    paintable.requestClear();
    ReactionMapPainter::instance().clear();
    EXPECT_FALSE(Timer().isActive());
    EXPECT_EQ(ReactionMapPainter::instance().GetPaintables().size(), 1);
}

TEST_F(ReactionMapPainterTest, PaintablesRegisterForTheirLifetimeInOrder) {
    auto first = std::make_unique<Paintable>();
    Paintable second;
    ReactionMapPainter& painter = ReactionMapPainter::instance();
    EXPECT_EQ(painter.GetPaintables(), (QVector<ReactionMapPaintable*>{first.get(), &second}));
    first.reset();
    EXPECT_EQ(painter.GetPaintables(), (QVector<ReactionMapPaintable*>{&second}));
    EXPECT_FALSE(second.coversScreen());
}

TEST_F(ReactionMapPainterTest, RemovingAPaintableNeverAddedChangesNothing) {
    // Registered with a painter that goes; the next painter never had it.
    auto old = std::make_unique<Paintable>();
    ReactionMapPainter::destroyInstance();
    old->requestRepaint();  // nobody listens any more
    EXPECT_EQ(ReactionMapPainter::existingInstance(), nullptr);
    Paintable a;
    Paintable b;
    ReactionMapPainter& painter = ReactionMapPainter::instance();
    // The new painter knows neither this pointer nor null; its list of a and b must come through
    // untouched.
    painter.removePaintable(old.get());
    painter.removePaintable(nullptr);
    EXPECT_EQ(painter.GetPaintables(), (QVector<ReactionMapPaintable*>{&a, &b}));
    // The destructor now runs against a painter that never listed this object.
    old.reset();
    EXPECT_EQ(painter.GetPaintables(), (QVector<ReactionMapPaintable*>{&a, &b}));
    EXPECT_FALSE(painter.GetRepaintTimer().isActive());
}

}  // namespace
