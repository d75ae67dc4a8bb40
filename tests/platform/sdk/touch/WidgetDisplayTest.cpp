/*
 * Takes one widget through its window's show and hide, its own hide and show, and its scene
 * window's disappearance, with two spies whose counts add up over the whole test, so each expected
 * number depends on the steps before it.
 */
#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include "platform/sdk/touch/MSceneManager.h"
#include "platform/sdk/touch/MSceneWindow.h"
#include "platform/sdk/touch/MWidget.h"
#include "platform/sdk/touch/MWindow.h"

namespace {

// A widget is on display while it is visible in a scene that a shown window draws.
TEST(WidgetDisplayTest, EnteredAndExitedFollowShowHideAndDisappear) {
    MWindow window;
    window.resize(200, 100);
    auto* sceneWindow = new MSceneWindow;
    // As a child of the scene window, the widget goes on and off display with it, without being
    // hidden itself.
    auto* widget = new MWidget(sceneWindow);
    QSignalSpy entered(widget, &MWidget::displayEntered);
    QSignalSpy exited(widget, &MWidget::displayExited);

    window.sceneManager()->appearSceneWindowNow(sceneWindow);
    EXPECT_EQ(entered.size(), 0) << "the window is not shown yet";
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(entered.size(), 1);
    EXPECT_TRUE(widget->isOnDisplay());

    window.hide();
    EXPECT_EQ(exited.size(), 1);
    window.show();
    EXPECT_EQ(entered.size(), 2);

    widget->hide();
    EXPECT_EQ(exited.size(), 2);
    widget->show();
    EXPECT_EQ(entered.size(), 3);

    // Disappearing ends in the event loop: the exit count is still 2 right after the call and 3
    // once events have run.
    sceneWindow->disappear();
    EXPECT_EQ(exited.size(), 2) << "still shown while disappearing";
    QCoreApplication::processEvents();
    EXPECT_EQ(exited.size(), 3);
    EXPECT_FALSE(widget->isOnDisplay());
    EXPECT_EQ(entered.size(), 3);
}

}  // namespace
