/*
 * Tests how ZvTouchEventHandlerMixin turns Qt's mouse and touch events into press, move, release
 * and double-click calls with a point number and a primary flag. Owner passes each event to the
 * mixin first and logs the calls as text, which the tests compare in order. Most tests hand-build
 * events and give them directly to HandleEvent. The TouchedView tests send input through a real
 * window instead, and there FingerOwner renames the points so that the log does not depend on Qt's
 * numbering. The mixin keeps state between events, such as which points are down and whether the
 * mouse is grabbed, so the order of events within a test matters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QGraphicsWidget>
#include <QMouseEvent>
#include <QTest>
#include <QTouchDevice>
#include <QTouchEvent>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/panel/TouchMixin.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// A point at 5,5 with number 1 that is primary reads \"press 5,5 #1 primary\".
std::string Describe(const char* what, const ZvTouchPoint& point) {
    return std::string(what) + " " + std::to_string(point.x) + "," + std::to_string(point.y) +
           " #" + std::to_string(point.id) + (point.primary ? " primary" : "");
}

// An owner as the system's widgets are: every event to the mixin first.
class Owner : public QGraphicsWidget, public ZvTouchEventHandlerMixin {
public:
    void OnPress(const ZvTouchPoint& point) override { log.push_back(Describe("press", point)); }
    void OnDoubleClick(const ZvTouchPoint& point) override {
        log.push_back(Describe("double", point));
    }
    void OnMove(const ZvTouchPoint& previous, const ZvTouchPoint& current) override {
        // Of the previous point only the position is logged. Its number and primary flag do not
        // appear.
        log.push_back(Describe("move", current) + " from " + std::to_string(previous.x) + "," +
                      std::to_string(previous.y));
    }
    void OnRelease(const ZvTouchPoint& point) override {
        log.push_back(Describe("release", point));
    }
    void OnTouchModeChanged() override {
        ++modeChanges;
        // Qt delivers touch events only to items that accept them, so the setting has to follow
        // the mode.
        setAcceptTouchEvents(IsTouchMode());
    }

    bool event(QEvent* event) override {
        // The base class sees just the events the mixin did not consume. It still needs these for
        // the widget's ordinary work.
        return HandleEvent(event) || QGraphicsWidget::event(event);
    }

    std::vector<std::string> log;
    int modeChanges = 0;
};

// An owner that names fingers by the order they came down in: Qt numbers touch points from a
// base of its own and hands freed numbers out again.
class FingerOwner : public Owner {
public:
    void OnPress(const ZvTouchPoint& point) override {
        if (IsTouchMode()) {
            // Overwrites an older entry, so a number that Qt hands out again gets a new name.
            // Names are not dropped on release, and next does not go back.
            names[point.id] = next++;
        }
        Owner::OnPress(Named(point));
    }
    void OnMove(const ZvTouchPoint& previous, const ZvTouchPoint& current) override {
        // The previous point is passed on without a name, because the log does not show its
        // number.
        Owner::OnMove(previous, Named(current));
    }
    void OnRelease(const ZvTouchPoint& point) override { Owner::OnRelease(Named(point)); }

private:
    // Works on a copy, so the mixin's own point keeps Qt's number.
    ZvTouchPoint Named(ZvTouchPoint point) {
        if (!IsTouchMode()) {
            return point;
        }
        // An unknown finger becomes -1. Indexing the map directly would add it as 0 and make it
        // look like the first finger.
        point.id = names.count(point.id) ? names[point.id] : -1;
        return point;
    }
    std::map<int, int> names;
    int next = 0;
};

QTouchDevice* TouchScreen() {
    // Made on the first call and shared by the tests from then on.
    static QTouchDevice* device = QTest::createTouchDevice();
    return device;
}

// One touch point of a hand-made event: at is where the finger is now, and last is where it was
// before.
struct Finger {
    int id;
    Qt::TouchPointState state;
    QPointF at;
    QPointF last;
};

QTouchEvent Touch(QEvent::Type type, const std::vector<Finger>& fingers) {
    QList<QTouchEvent::TouchPoint> points;
    Qt::TouchPointStates states;
    for (const Finger& finger : fingers) {
        QTouchEvent::TouchPoint point(finger.id);
        point.setState(finger.state);
        point.setPos(finger.at);
        point.setLastPos(finger.last);
        points.append(point);
        // The event also carries the states of its points combined, so the two are filled together
        // and cannot disagree.
        states |= finger.state;
    }
    return QTouchEvent(type, TouchScreen(), Qt::NoModifier, states, points);
}

// Scene events cannot be copied.
std::unique_ptr<QGraphicsSceneMouseEvent> SceneMouse(QEvent::Type type, Qt::MouseButton button,
                                                     Qt::MouseButtons held,
                                                     QPointF at = QPointF(5, 5),
                                                     QPointF last = QPointF(4, 4)) {
    auto event = std::make_unique<QGraphicsSceneMouseEvent>(type);
    // The button is the one that changed and held lists those down after the event. A left release
    // while the right button stays down has button left and held right.
    event->setButton(button);
    event->setButtons(held);
    event->setPos(at);
    event->setLastPos(last);
    return event;
}

QMouseEvent WidgetMouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
                        QPointF at = QPointF(5, 5)) {
    return QMouseEvent(type, at, button, held, Qt::NoModifier);
}

TEST(TouchMixinTest, EventsAreDispatchedByTypeAndMode) {
    // The column consumed is the return value of HandleEvent, and called says whether any callback
    // was logged. The two differ in the swallowed rows, where touch mode consumes a scene press,
    // move or release without a call.
    const struct {
        const char* name;
        bool touchMode;
        std::function<bool(Owner&)> send;
        bool consumed;
        bool called;
    } rows[] = {
        {"scene press in mouse mode", false,
         [](Owner& o) {
             auto e = SceneMouse(QEvent::GraphicsSceneMousePress, Qt::LeftButton, Qt::LeftButton);
             return o.HandleEvent(e.get());
         },
         true, true},
        {"scene press swallowed in touch mode", true,
         [](Owner& o) {
             auto e = SceneMouse(QEvent::GraphicsSceneMousePress, Qt::LeftButton, Qt::LeftButton);
             return o.HandleEvent(e.get());
         },
         true, false},
        {"scene move swallowed in touch mode", true,
         [](Owner& o) {
             auto e = SceneMouse(QEvent::GraphicsSceneMouseMove, Qt::NoButton, Qt::LeftButton);
             return o.HandleEvent(e.get());
         },
         true, false},
        {"scene release swallowed in touch mode", true,
         [](Owner& o) {
             auto e = SceneMouse(QEvent::GraphicsSceneMouseRelease, Qt::LeftButton, Qt::NoButton);
             return o.HandleEvent(e.get());
         },
         true, false},
        {"scene double click passes in touch mode", true,
         [](Owner& o) {
             // Unlike the scene's press, move and release, a double click is left to the base
             // class in touch mode.
             auto e =
                 SceneMouse(QEvent::GraphicsSceneMouseDoubleClick, Qt::LeftButton, Qt::LeftButton);
             return o.HandleEvent(e.get());
         },
         false, false},
        {"widget press in mouse mode", false,
         [](Owner& o) {
             auto e = WidgetMouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
             return o.HandleEvent(&e);
         },
         true, true},
        {"widget press passes in touch mode", true,
         [](Owner& o) {
             auto e = WidgetMouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
             return o.HandleEvent(&e);
         },
         false, false},
        {"touch begin in touch mode", true,
         [](Owner& o) {
             auto e = Touch(QEvent::TouchBegin, {{3, Qt::TouchPointPressed, {1, 1}, {1, 1}}});
             return o.HandleEvent(&e);
         },
         true, true},
        {"touch begin passes in mouse mode", false,
         [](Owner& o) {
             auto e = Touch(QEvent::TouchBegin, {{3, Qt::TouchPointPressed, {1, 1}, {1, 1}}});
             return o.HandleEvent(&e);
         },
         false, false},
        {"grab passes", false,
         [](Owner& o) {
             QEvent e(QEvent::GrabMouse);
             return o.HandleEvent(&e);
         },
         false, false},
        {"any other event passes", false,
         [](Owner& o) {
             QEvent e(QEvent::Show);
             return o.HandleEvent(&e);
         },
         false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new owner for each row, so that no pressed button or finger carries over from the row
        // before.
        Owner owner;
        owner.SetTouchMode(row.touchMode);
        EXPECT_EQ(row.send(owner), row.consumed);
        EXPECT_EQ(owner.log.empty(), !row.called);
    }
}

TEST(TouchMixinTest, AModeChangeIsAnnouncedOnce) {
    Owner owner;
    // An owner starts in mouse mode, so this changes nothing and must not be announced.
    owner.SetTouchMode(false);
    EXPECT_EQ(owner.modeChanges, 0);
    owner.SetTouchMode(true);
    owner.SetTouchMode(true);
    EXPECT_EQ(owner.modeChanges, 1);
    EXPECT_TRUE(owner.acceptTouchEvents());
}

// An owner filling a shown view, touched through the window system as a screen touches it.
class TouchedView : public testing::Test {
protected:
    void SetUp() override {
        // Created as a FingerOwner but kept as an Owner. The callbacks are virtual, so the log
        // still holds the renamed fingers.
        owner = new FingerOwner();
        owner->setGeometry(0, 0, 300, 200);
        owner->SetTouchMode(true);
        // The scene now owns the owner and deletes it with itself.
        scene.addItem(owner);
        scene.setSceneRect(0, 0, 300, 200);
        // Without frame, centring or scroll bars, and with a scene rectangle of the view's own
        // size, a viewport position equals the owner's. A touch at 10,10 is therefore logged as
        // 10,10.
        view.setFrameShape(QFrame::NoFrame);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(300, 200);
        view.show();
        // The tests send their input through the window system, so the window has to be on screen
        // first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    // Must stand before the view, which is built on it and has to be destroyed first.
    QGraphicsScene scene;
    QGraphicsView view{&scene};
    Owner* owner = nullptr;
};

TEST_F(TouchedView, OnlyTheFirstFingerIsPrimaryUntilAllAreLifted) {
    QWidget* screen = view.viewport();
    QTest::QTouchEventSequence touch = QTest::touchEvent(screen, TouchScreen());
    touch.press(0, QPoint(10, 10), screen).commit();
    // Each commit sends one event with the state of the fingers, so one that stays down is listed
    // as stationary.
    touch.stationary(0).press(1, QPoint(50, 10), screen).commit();
    touch.release(0, QPoint(10, 10), screen).stationary(1).commit();
    touch.move(1, QPoint(60, 12), screen).commit();
    // The primary finger has been lifted, but finger 1 is still down. Finger 2 therefore does not
    // become primary.
    touch.stationary(1).press(2, QPoint(90, 10), screen).commit();
    touch.release(1, QPoint(60, 12), screen).stationary(2).commit();
    touch.release(2, QPoint(90, 10), screen).commit();
    // All fingers were up before this press, so finger 3 is primary again.
    touch.press(3, QPoint(20, 30), screen).commit();
    touch.release(3, QPoint(20, 30), screen).commit();
    EXPECT_THAT(owner->log, ElementsAre("press 10,10 #0 primary", "press 50,10 #1",
                                        "release 10,10 #0 primary", "move 60,12 #1 from 50,10",
                                        "press 90,10 #2", "release 60,12 #1", "release 90,10 #2",
                                        "press 20,30 #3 primary", "release 20,30 #3 primary"));
}

TEST_F(TouchedView, ADoubleClickIsTwoPressesWithTheirReleases) {
    // The fixture switches touch mode on, and this test is about the mouse.
    owner->SetTouchMode(false);
    // Through the window system, as a real double click comes: press, release, double click,
    // release.
    QTest::mouseDClick(view.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(12, 9));
    EXPECT_THAT(owner->log, ElementsAre("press 12,9 #0 primary", "release 12,9 #0 primary",
                                        "press 12,9 #0 primary", "release 12,9 #0 primary"));
}

TEST(TouchMixinTest, StationaryPointsAloneAreNotConsumed) {
    Owner owner;
    owner.SetTouchMode(true);
    auto down = Touch(QEvent::TouchBegin, {{1, Qt::TouchPointPressed, {5, 5}, {5, 5}}});
    ASSERT_TRUE(owner.HandleEvent(&down));
    auto still = Touch(QEvent::TouchUpdate, {{1, Qt::TouchPointStationary, {5, 5}, {5, 5}}});
    // The finger is known, but it has neither moved nor been lifted. There is nothing to report,
    // so the event is passed on.
    EXPECT_FALSE(owner.HandleEvent(&still));
    EXPECT_THAT(owner.log, ElementsAre("press 5,5 #1 primary"));
}

TEST(TouchMixinTest, ACancelReleasesEveryFingerAndTheNextOneIsPrimary) {
    Owner owner;
    owner.SetTouchMode(true);
    auto two = Touch(QEvent::TouchBegin, {{1, Qt::TouchPointPressed, {5, 5}, {5, 5}},
                                          {2, Qt::TouchPointPressed, {20, 5}, {20, 5}}});
    owner.HandleEvent(&two);
    // Only finger 2 moves. The mixin has to remember 30,6 for it and 5,5 for finger 1.
    auto moved = Touch(QEvent::TouchUpdate, {{1, Qt::TouchPointStationary, {5, 5}, {5, 5}},
                                             {2, Qt::TouchPointMoved, {30, 6}, {20, 5}}});
    owner.HandleEvent(&moved);
    owner.log.clear();

    // The cancel event carries no points, so the positions in the releases below come from what
    // the mixin has stored.
    auto cancel = Touch(QEvent::TouchCancel, {});
    EXPECT_TRUE(owner.HandleEvent(&cancel));
    EXPECT_THAT(owner.log, ElementsAre("release 5,5 #1 primary", "release 30,6 #2"));

    owner.log.clear();
    auto next = Touch(QEvent::TouchBegin, {{7, Qt::TouchPointPressed, {1, 1}, {1, 1}}});
    owner.HandleEvent(&next);
    // Finger 7 can be primary only if the cancel also cleared the record of the fingers that were
    // down.
    EXPECT_THAT(owner.log, ElementsAre("press 1,1 #7 primary"));
}

TEST(TouchMixinTest, AReleaseOfAnUnseenFingerKeepsTheCountAtZero) {
    Owner owner;
    owner.SetTouchMode(true);
    // This finger was not pressed before. Its release is still reported, without the primary flag,
    // and must not take the count below zero.
    auto stray = Touch(QEvent::TouchEnd, {{4, Qt::TouchPointReleased, {5, 5}, {5, 5}}});
    owner.HandleEvent(&stray);
    auto next = Touch(QEvent::TouchBegin, {{5, Qt::TouchPointPressed, {1, 1}, {1, 1}}});
    owner.HandleEvent(&next);
    auto lift = Touch(QEvent::TouchEnd, {{5, Qt::TouchPointReleased, {1, 1}, {1, 1}}});
    owner.HandleEvent(&lift);
    // A second round of press and release shows that the count also returns to zero afterwards,
    // since finger 6 is primary as well.
    auto again = Touch(QEvent::TouchBegin, {{6, Qt::TouchPointPressed, {2, 2}, {2, 2}}});
    owner.HandleEvent(&again);
    EXPECT_THAT(owner.log, ElementsAre("release 5,5 #4", "press 1,1 #5 primary",
                                       "release 1,1 #5 primary", "press 2,2 #6 primary"));
}

TEST(TouchMixinTest, TheFirstButtonDownStaysPrimaryUntilAllAreUp) {
    Owner owner;
    const auto send = [&owner](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
        auto event = SceneMouse(type, button, held);
        owner.HandleEvent(event.get());
    };
    send(QEvent::GraphicsSceneMousePress, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::GraphicsSceneMousePress, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    send(QEvent::GraphicsSceneMouseRelease, Qt::LeftButton, Qt::RightButton);
    // The left button was the first one down and the right one has been held since, so left is
    // primary again when it returns.
    send(QEvent::GraphicsSceneMousePress, Qt::LeftButton, Qt::LeftButton | Qt::RightButton);
    send(QEvent::GraphicsSceneMouseRelease, Qt::LeftButton, Qt::RightButton);
    send(QEvent::GraphicsSceneMouseRelease, Qt::RightButton, Qt::NoButton);
    // The right button was #1 while left was primary. Now it is the first one down and appears as
    // #0 primary, so the number follows the role and not the button.
    send(QEvent::GraphicsSceneMousePress, Qt::RightButton, Qt::RightButton);
    EXPECT_THAT(owner.log,
                ElementsAre("press 5,5 #0 primary", "press 5,5 #1", "release 5,5 #0 primary",
                            "press 5,5 #0 primary", "release 5,5 #0 primary", "release 5,5 #1",
                            "press 5,5 #0 primary"));
}

TEST(TouchMixinTest, MovesAreReportedOnlyWhileTheOwnerGrabsTheMouse) {
    Owner owner;
    auto press = SceneMouse(QEvent::GraphicsSceneMousePress, Qt::LeftButton, Qt::LeftButton);
    owner.HandleEvent(press.get());
    owner.log.clear();

    auto widgetMove = WidgetMouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {8, 9});
    // The button is down, but the grab has not been announced yet.
    EXPECT_TRUE(owner.HandleEvent(&widgetMove)) << "consumed without a call";
    EXPECT_THAT(owner.log, IsEmpty());

    QEvent grab(QEvent::GrabMouse);
    owner.HandleEvent(&grab);
    // A widget's mouse event has no previous position of its own, and the move before the grab was
    // not remembered, so this one is logged as coming from -1,-1.
    EXPECT_TRUE(owner.HandleEvent(&widgetMove));
    // With two buttons held, one event yields two moves, #0 for the left and #1 for the right.
    auto both = SceneMouse(QEvent::GraphicsSceneMouseMove, Qt::NoButton,
                           Qt::LeftButton | Qt::RightButton, {10, 11}, {8, 9});
    owner.HandleEvent(both.get());
    // Neither the left nor the right button is held, so nothing is reported.
    auto middle = SceneMouse(QEvent::GraphicsSceneMouseMove, Qt::NoButton, Qt::MiddleButton);
    owner.HandleEvent(middle.get());
    // A move that names a changed button is consumed but does not reach OnMove.
    auto withButton = SceneMouse(QEvent::GraphicsSceneMouseMove, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(owner.HandleEvent(withButton.get()));
    EXPECT_THAT(owner.log, ElementsAre("move 8,9 #0 primary from -1,-1",
                                       "move 10,11 #0 primary from 8,9", "move 10,11 #1 from 8,9"));

    QEvent ungrab(QEvent::UngrabMouse);
    owner.HandleEvent(&ungrab);
    owner.log.clear();
    // The same event gave two moves during the grab. After the ungrab it gives none.
    owner.HandleEvent(both.get());
    EXPECT_THAT(owner.log, IsEmpty());
}

TEST(TouchMixinTest, DoubleClicksArePressesUnlessSwitchedOff) {
    Owner owner;
    auto twice = SceneMouse(QEvent::GraphicsSceneMouseDoubleClick, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(owner.HandleEvent(twice.get()));
    owner.SetDoubleClickAsPress(false);
    // The left button from the first event was not released, so the right one is #1 and not
    // primary.
    auto widgetTwice = WidgetMouse(QEvent::MouseButtonDblClick, Qt::RightButton, Qt::RightButton);
    EXPECT_TRUE(owner.HandleEvent(&widgetTwice));
    EXPECT_THAT(owner.log, ElementsAre("press 5,5 #0 primary", "double 5,5 #1"));
}

TEST(TouchMixinTest, PositionsAreTruncatedTowardZero) {
    Owner owner;
    auto press =
        SceneMouse(QEvent::GraphicsSceneMousePress, Qt::LeftButton, Qt::LeftButton, {12.9, -3.7});
    owner.HandleEvent(press.get());
    owner.SetTouchMode(true);
    // Both coordinates lose their fraction: -0.5 becomes 0 and 7.99 becomes 7, just as -3.7 became
    // -3 above and not -4. The finger is primary although the mouse press was not released, so a
    // held button does not count against the first finger.
    auto touch = Touch(QEvent::TouchBegin, {{2, Qt::TouchPointPressed, {-0.5, 7.99}, {0, 0}}});
    owner.HandleEvent(&touch);
    EXPECT_THAT(owner.log, ElementsAre("press 12,-3 #0 primary", "press 0,7 #2 primary"));
}

}  // namespace
