/*
 * Drives the RegionTracker singleton with real QGraphicsWidgets and checks which regions it
 * signals and when. Widgets registered with addRegion and with addInputMethodArea feed two
 * separate unions, whose signals the fixture collects in regions and areas. Registering or
 * destroying a widget takes effect at once, while moves and visibility changes are answered from
 * the event loop, so tests spin it before they look. A test that replaces the tracker midway calls
 * SetUp again, since the connections go with the old one.
 */
#include <gmock/gmock.h>

#include <QGraphicsScene>
#include <QGraphicsWidget>
#include <QRegion>

#include <functional>
#include <vector>

#include "platform/windows/RegionTracker.h"
#include "support/ui/EventLoop.h"

namespace {

// The tracker with every announcement of both signals recorded, and a scene to put widgets in.
class RegionTrackerTest : public testing::Test {
protected:
    void SetUp() override {
        RegionTracker& tracker = RegionTracker::instance();
        // The receiver is the connection's context object, so the lambdas, which capture the
        // fixture, are disconnected when it is destroyed.
        QObject::connect(&tracker, &RegionTracker::regionChanged, &receiver,
                         [this](const QRegion& region) { regions.push_back(region); });
        QObject::connect(&tracker, &RegionTracker::inputMethodAreaChanged, &receiver,
                         [this](const QRegion& region) { areas.push_back(region); });
    }
    // Runs before the fixture's members are destroyed, so the scene can delete its remaining
    // widgets with no tracker left to announce them.
    void TearDown() override { RegionTracker::destroyInstance(); }

    // Geometry and visibility are set before the widget is registered, so they cause no change
    // signals of their own. The scene owns the widget; a test may still delete it, as a graphics
    // item leaves its scene when destroyed.
    QGraphicsWidget* AddWidget(const QRectF& geometry, bool visible = true) {
        auto* widget = new QGraphicsWidget;
        widget->setGeometry(geometry);
        widget->setVisible(visible);
        scene.addItem(widget);
        return widget;
    }

    QGraphicsScene scene;
    QObject receiver;
    // One entry per signal, each holding the whole union: size() counts announcements and back()
    // is the latest one.
    std::vector<QRegion> regions;
    std::vector<QRegion> areas;
};

TEST_F(RegionTrackerTest, RegisteringAnnouncesAVisibleWidgetAtOnceAndAHiddenOneNot) {
    const struct {
        const char* name;
        bool visible;
        std::vector<QRegion> announced;
    } rows[] = {
        {"visible", true, {QRegion(10, 20, 100, 50)}},
        {"hidden", false, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        regions.clear();
        // A fresh tracker for each row, with no region left from the row before; SetUp then
        // connects the recorders to it.
        RegionTracker::destroyInstance();
        SetUp();
        QGraphicsWidget* widget = AddWidget(QRectF(10, 20, 100, 50), row.visible);
        RegionTracker::instance().addRegion(widget);
        EXPECT_EQ(regions, row.announced);
        EXPECT_TRUE(areas.empty());
        delete widget;
    }
}

// Position and size are rounded to the nearest integer: 10.4 gives 10, 20.6 gives 21, 99.5 gives
// 100 and 50.2 gives 50. With the parent at (100, 200) the sums 110.4 and 220.6 give 110 and 221.
TEST_F(RegionTrackerTest, AScenePositionAndSizeRoundToTheAnnouncedRectangle) {
    const struct {
        const char* name;
        QPointF parentPos;
        QRectF geometry;
        QRect announced;
    } rows[] = {
        {"halves and tenths", {0, 0}, {10.4, 20.6, 99.5, 50.2}, {10, 21, 100, 50}},
        {"in a parent: scene coordinates",
         {100, 200},
         {10.4, 20.6, 99.5, 50.2},
         {110, 221, 100, 50}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The tracker is kept between rows here, so this also drops anything announced when the
        // previous row's widget was destroyed.
        regions.clear();
        QGraphicsWidget parent;
        parent.setPos(row.parentPos);
        scene.addItem(&parent);
        auto* widget = new QGraphicsWidget(&parent);
        widget->setGeometry(row.geometry);
        RegionTracker::instance().addRegion(widget);
        EXPECT_EQ(regions, std::vector<QRegion>{QRegion(row.announced)});
        // The parent lives on the stack and must leave the scene before it goes; its child is
        // deleted along with it.
        scene.removeItem(&parent);
    }
}

TEST_F(RegionTrackerTest, ChangesAreAnnouncedOneTurnLaterAndOnlyWhenTheUnionChanges) {
    QGraphicsWidget* outer = AddWidget(QRectF(0, 0, 200, 100));
    QGraphicsWidget* inner = AddWidget(QRectF(10, 10, 20, 20));
    RegionTracker::instance().addRegion(outer);
    RegionTracker::instance().addRegion(inner);
    // One entry for two registrations: the second widget lies inside the first and leaves the
    // union as it was.
    ASSERT_EQ(regions, std::vector<QRegion>{QRegion(0, 0, 200, 100)});

    // Inside the other widget: the union stays.
    inner->setPos(50, 50);
    zorvo::SpinPastPostedEvents();
    EXPECT_EQ(regions.size(), 1u);

    // Out of it: one turn later, not at once.
    inner->setPos(300, 0);
    // The change is still queued here; an immediate announcement would already make this 2.
    EXPECT_EQ(regions.size(), 1u);
    zorvo::SpinPastPostedEvents();
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions.back(), QRegion(0, 0, 200, 100) + QRegion(300, 0, 20, 20));

    // A hidden widget's moves are not its region; showing it announces where it is now.
    inner->setVisible(false);
    zorvo::SpinPastPostedEvents();
    ASSERT_EQ(regions.size(), 3u);
    EXPECT_EQ(regions.back(), QRegion(0, 0, 200, 100));
    inner->setPos(400, 0);
    zorvo::SpinPastPostedEvents();
    EXPECT_EQ(regions.size(), 3u);
    inner->setVisible(true);
    zorvo::SpinPastPostedEvents();
    ASSERT_EQ(regions.size(), 4u);
    EXPECT_EQ(regions.back(), QRegion(0, 0, 200, 100) + QRegion(400, 0, 20, 20));
}

TEST_F(RegionTrackerTest, HidingTheOnlyWidgetAnnouncesAnEmptyRegion) {
    QGraphicsWidget* widget = AddWidget(QRectF(0, 0, 50, 50));
    RegionTracker::instance().addRegion(widget);
    widget->setVisible(false);
    zorvo::SpinPastPostedEvents();
    // The first entry is from registering, the second from hiding. An empty region is announced
    // like any other change, so listeners learn that nothing is covered.
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_TRUE(regions.back().isEmpty());
}

// The first argument of enableUpdates switches announcing, the second asks for a flush, and the
// result tells whether announcing was on before. A flush compares the current union with the last
// one announced, so steps in between are not seen: from (5, 5) through a resize to (7, 8) gives
// one region, and a move away and back gives none.
TEST_F(RegionTrackerTest, WithAnnouncingOffChangesGatherIntoOneFlushOrNone) {
    const struct {
        const char* name;
        std::function<void(QGraphicsWidget&)> change;
        std::vector<QRegion> flushed;
    } rows[] = {
        {"moved and resized",
         [](QGraphicsWidget& w) {
             w.setPos(5, 5);
             w.resize(60, 70);
             w.setPos(7, 8);
         },
         {QRegion(7, 8, 60, 70)}},
        {"moved away and back",
         [](QGraphicsWidget& w) {
             w.setPos(90, 90);
             w.setPos(0, 0);
         },
         {}},
        {"hidden and shown",
         [](QGraphicsWidget& w) {
             w.setVisible(false);
             w.setVisible(true);
         },
         {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QGraphicsWidget* widget = AddWidget(QRectF(0, 0, 50, 50));
        RegionTracker::instance().addRegion(widget);
        regions.clear();
        EXPECT_TRUE(RegionTracker::instance().enableUpdates(false, false));
        row.change(*widget);
        zorvo::SpinPastPostedEvents();
        // Even with the queued changes delivered, nothing may be signalled while announcing is
        // off.
        EXPECT_TRUE(regions.empty());
        EXPECT_FALSE(RegionTracker::instance().enableUpdates(true, true));
        EXPECT_EQ(regions, row.flushed);
        delete widget;
        // Announcing is on again, so removing the widget may signal; the loop is run and the
        // record cleared to give the next row a clean start.
        zorvo::SpinPastPostedEvents();
        regions.clear();
    }
}

TEST_F(RegionTrackerTest, EnablingWithoutFlushWaitsForTheNextChange) {
    QGraphicsWidget* widget = AddWidget(QRectF(0, 0, 50, 50));
    RegionTracker::instance().addRegion(widget);
    RegionTracker::instance().enableUpdates(false, false);
    widget->setPos(100, 0);
    zorvo::SpinPastPostedEvents();
    RegionTracker::instance().enableUpdates(true, false);
    // Still just the entry from registering. The move to x 100 is not made up for on enabling, and
    // the next one is announced with its own position.
    EXPECT_EQ(regions.size(), 1u);
    widget->setPos(200, 0);
    zorvo::SpinPastPostedEvents();
    EXPECT_EQ(regions.back(), QRegion(200, 0, 50, 50));
}

TEST_F(RegionTrackerTest, ADestroyedWidgetLeavesAtOnce) {
    QGraphicsWidget* kept = AddWidget(QRectF(0, 0, 50, 50));
    QGraphicsWidget* gone = AddWidget(QRectF(100, 0, 50, 50));
    QGraphicsWidget* inside = AddWidget(QRectF(10, 10, 5, 5));
    for (QGraphicsWidget* widget : {kept, gone, inside}) {
        RegionTracker::instance().addRegion(widget);
    }
    // Forgets the announcements made while registering, so that what follows comes from the
    // deletions alone.
    regions.clear();
    delete inside;  // the union stays
    EXPECT_TRUE(regions.empty());
    delete gone;
    // No event loop has run since the delete: the union shrinks to the kept widget within the
    // destructor.
    EXPECT_EQ(regions, std::vector<QRegion>{QRegion(0, 0, 50, 50)});
}

// A widget that changes and is destroyed before the queued change arrives has left the stores:
// the late handler must not follow its pointer.
TEST_F(RegionTrackerTest, AChangeQueuedByAWidgetDestroyedSinceIsDropped) {
    QGraphicsWidget* kept = AddWidget(QRectF(0, 0, 50, 50));
    QGraphicsWidget* gone = AddWidget(QRectF(100, 0, 50, 50));
    RegionTracker::instance().addRegion(kept);
    RegionTracker::instance().addInputMethodArea(gone);
    // Both changes are queued for the event loop, and the widget is gone before it runs.
    gone->setPos(200, 0);
    gone->setVisible(false);
    delete gone;
    zorvo::SpinPastPostedEvents();
    EXPECT_EQ(regions, std::vector<QRegion>{QRegion(0, 0, 50, 50)});
    // One entry from registering and an empty one from the deletion. The position at x 200 must
    // not turn up in between.
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_TRUE(areas.back().isEmpty());
}

TEST_F(RegionTrackerTest, ASetRegionCountsAsAnnounced) {
    QGraphicsWidget* widget = AddWidget(QRectF(0, 0, 50, 50));
    RegionTracker::instance().addRegion(widget);
    RegionTracker::instance().addInputMethodArea(widget);
    regions.clear();
    areas.clear();

    RegionTracker::instance().enableUpdates(false, false);
    // Overrides the announced region without unregistering the widget, which counts again at its
    // next change.
    RegionTracker::instance().setRegion(QRegion());
    RegionTracker::instance().setInputMethodArea(QRegion());
    // Set directly: announced at once although announcing is off.
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_TRUE(regions.back().isEmpty());
    ASSERT_EQ(areas.size(), 1u);

    // Nothing changed meanwhile: the flush announces nothing.
    RegionTracker::instance().enableUpdates(true, true);
    EXPECT_EQ(regions.size(), 1u);
    EXPECT_EQ(areas.size(), 1u);

    // A change after it: the whole union again, in both.
    RegionTracker::instance().enableUpdates(false, false);
    // Makes the last announced region empty once more, so the flush below has a difference to
    // report.
    RegionTracker::instance().setRegion(QRegion());
    widget->setPos(10, 0);
    zorvo::SpinPastPostedEvents();
    RegionTracker::instance().enableUpdates(true, true);
    EXPECT_EQ(regions.back(), QRegion(10, 0, 50, 50));
    EXPECT_EQ(areas.back(), QRegion(10, 0, 50, 50));
}

TEST_F(RegionTrackerTest, TheInstanceIsMadeOnFirstUseAndGoneAfterDestroy) {
    RegionTracker* first = &RegionTracker::instance();
    // With an instance already there this keeps it, as the same address shows.
    RegionTracker::createInstance();
    EXPECT_EQ(&RegionTracker::instance(), first);
    QGraphicsWidget* widget = AddWidget(QRectF(0, 0, 50, 50));
    RegionTracker::instance().addRegion(widget);
    RegionTracker::destroyInstance();
    // The widget outlives the tracker: moving and deleting it reaches nothing.
    widget->setPos(30, 30);
    zorvo::SpinPastPostedEvents();
    delete widget;
    // Makes a new tracker, which must start with announcing on.
    SetUp();
    EXPECT_TRUE(RegionTracker::instance().GetPrivate().enabled);
}

}  // namespace
