/*
 * Checks how a window and its scene manager share an orientation, and which window counts as the
 * active one. An angle set on either side turns the view at once and resizes the scene rect to
 * what is visible, while the finished signal follows from the event loop. Windows are also tested
 * without their manager and after their destruction, since both lifetimes can end separately.
 */
#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "platform/sdk/touch/MComponentData.h"
#include "platform/sdk/touch/MSceneManager.h"
#include "platform/sdk/touch/MWindow.h"

namespace {

// The sides differ on purpose, so a quarter turn visibly swaps them: 200x100 becomes 100x200.
const QSize kWindow(200, 100);

// Per angle: the visible size, the orientation, and the corner of the grabbed view where the
// scene's origin lands.
TEST(WindowTest, TheViewTurnsTheSceneByTheAngle) {
    const struct {
        M::OrientationAngle angle;
        QSize visible;
        M::Orientation orientation;
        QPoint origin;
        QPoint opposite;
    } rows[] = {
        {M::Angle0, {200, 100}, M::Landscape, {2, 2}, {197, 97}},
        {M::Angle90, {100, 200}, M::Portrait, {197, 2}, {2, 97}},
        {M::Angle180, {200, 100}, M::Landscape, {197, 97}, {2, 2}},
        {M::Angle270, {100, 200}, M::Portrait, {2, 97}, {197, 2}},
    };
    // At Angle90 the scene's x axis runs down the window and its y axis runs from right to left.
    // The 10x10 red square at the origin then covers the top right corner, where the probe (197,
    // 2) finds red, while (2, 97) at the bottom left shows the white background.
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.angle));
        MWindow window;
        window.resize(kWindow);
        window.setBackgroundBrush(Qt::white);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto* red = window.scene()->addRect(0, 0, 10, 10, Qt::NoPen, Qt::red);
        Q_UNUSED(red);
        window.sceneManager()->setOrientationAngle(row.angle, MSceneManager::ImmediateTransition);
        EXPECT_EQ(window.visibleSceneSize(), row.visible);
        EXPECT_EQ(window.sceneManager()->visibleSceneSize(), row.visible);
        EXPECT_EQ(window.orientation(), row.orientation);
        EXPECT_EQ(window.sceneManager()->orientation(), row.orientation);
        EXPECT_EQ(window.scene()->sceneRect(), QRectF(QPointF(0, 0), row.visible));
        const QImage image = window.grab().toImage();
        // The probes are window coordinates, so they only fit an image with one pixel per unit.
        ASSERT_EQ(image.size(), kWindow);
        EXPECT_EQ(image.pixelColor(row.origin), QColor(Qt::red));
        EXPECT_EQ(image.pixelColor(row.opposite), QColor(Qt::white));
    }
}

TEST(WindowTest, EveryTurnIsFinishedOneLoopTurnLaterAlsoForTheSameAngle) {
    MWindow window;
    window.resize(kWindow);
    MSceneManager* manager = window.sceneManager();
    QSignalSpy finished(manager, &MSceneManager::orientationChangeFinished);
    manager->setOrientationAngle(M::Angle90, MSceneManager::ImmediateTransition);
    EXPECT_EQ(window.orientationAngle(), M::Angle90) << "the window turns at once";
    EXPECT_EQ(finished.size(), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0][0].value<M::Orientation>(), M::Portrait);

    // The angle is already 90, yet this turn is reported too. Both signals wait for the loop, and
    // each carries the orientation of its own request: the first says Portrait although the window
    // is back at Angle0 by then.
    manager->setOrientationAngle(M::Angle90, MSceneManager::AnimatedTransition);
    manager->setOrientationAngle(M::Angle0, MSceneManager::ImmediateTransition);
    EXPECT_EQ(finished.size(), 1);
    QCoreApplication::processEvents();
    ASSERT_EQ(finished.size(), 3);
    EXPECT_EQ(finished[1][0].value<M::Orientation>(), M::Portrait);
    EXPECT_EQ(finished[2][0].value<M::Orientation>(), M::Landscape);
}

TEST(WindowTest, TheVisibleSizeIsTheWindowsOwn) {
    MWindow window;
    window.resize(300, 120);
    EXPECT_EQ(window.visibleSceneSize(M::Landscape), QSize(300, 120));
    EXPECT_EQ(window.visibleSceneSize(M::Portrait), QSize(120, 300));
    window.setOrientationAngle(M::Angle270);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // With the window on its side, a resize to 310x130 gives a scene rect of 130x310.
    window.resize(310, 130);
    EXPECT_EQ(window.scene()->sceneRect(), QRectF(0, 0, 130, 310));
}

TEST(WindowTest, AWindowOutlivesItsDeletedSceneManager) {
    QPointer<MWindow> window = new MWindow;
    window->resize(kWindow);
    delete window->sceneManager();
    // The window notices the deletion and answers null; from here on it must work out angle and
    // size by itself.
    EXPECT_FALSE(window->sceneManager());
    window->setOrientationAngle(M::Angle90);
    EXPECT_EQ(window->visibleSceneSize(), QSize(100, 200));
    window->show();
    delete window.data();
}

TEST(WindowTest, TheLastShownWindowIsTheCurrentOne) {
    auto first = std::make_unique<MWindow>();
    auto second = std::make_unique<MWindow>();
    first->show();
    second->show();
    EXPECT_EQ(MComponentData::activeWindow(), second.get());
    // Showing a visible window again changes nothing, so it is hidden first to make the next show
    // count.
    first->hide();
    first->show();
    EXPECT_EQ(MComponentData::activeWindow(), first.get());
    // Destroying the active window leaves none active; the second window does not take over,
    // though it is still shown.
    first.reset();
    EXPECT_EQ(MComponentData::activeWindow(), nullptr);
}

}  // namespace
