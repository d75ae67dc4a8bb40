/*
 * Takes scene windows through their states with a scene manager, and checks which of them the
 * manager lays out and that they let presses through. State changes finish only when the event
 * loop turns, so the table test looks at a window both right after a call and after one turn.
 * Scene windows on the stack are declared after their MWindow, so they are destroyed before it.
 */
#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>
#include <QPointer>
#include <QTest>

#include <functional>
#include <vector>

#include "platform/sdk/touch/MSceneManager.h"
#include "platform/sdk/touch/MSceneWindow.h"
#include "platform/sdk/touch/MWindow.h"

namespace {

using State = MSceneWindow::SceneWindowState;

// One turn of the event loop, with the deferred deletions it brings.
void Turn() {
    QCoreApplication::processEvents();
    // Outside a running event loop processEvents leaves deferred deletions waiting, so they are
    // asked for by type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Each row: steps, each followed by the state it must leave at once (before the loop turns)
// and after one turn; -1 for a window that is gone.
TEST(SceneWindowTest, StatesFollowTheTable) {
    struct Step {
        const char* what;
        std::function<void(MSceneManager&, MSceneWindow&)> act;
        // Both numbers are values of State, cast when compared; they are plain ints so that -1 can
        // stand for no window at all.
        int now;
        int afterTurn;
    };
    const auto appear = [](MSceneManager& m, MSceneWindow& w) { m.appearSceneWindow(&w); };
    const auto appearDestroy = [](MSceneManager& m, MSceneWindow& w) {
        m.appearSceneWindow(&w, MSceneWindow::DestroyWhenDone);
    };
    const auto appearNow = [](MSceneManager& m, MSceneWindow& w) { m.appearSceneWindowNow(&w); };
    const auto disappear = [](MSceneManager&, MSceneWindow& w) { w.disappear(); };
    const auto nothing = [](MSceneManager&, MSceneWindow&) {};
    const struct {
        const char* name;
        std::vector<Step> steps;
    } rows[] = {
        {"appear", {{"appear", appear, 0, 1}}},
        {"appear, then disappear, kept",
         {{"appear", appear, 0, 1}, {"disappear", disappear, 2, 3}, {"later", nothing, 3, 3}}},
        {"appear, then disappear, destroyed",
         {{"appear", appearDestroy, 0, 1}, {"disappear", disappear, 2, -1}}},
        {"appear now", {{"appear now", appearNow, 1, 1}}},
        {"appear now while appearing", {{"appear", appear, 0, 0}, {"now", appearNow, 1, 1}}},
        {"appear while disappearing",
         {{"appear", appear, 0, 1},
          {"disappear", disappear, 2, 2},
          {"appear", appear, 0, 1},
          {"later", nothing, 1, 1}}},
        {"disappear while appearing", {{"appear", appear, 0, 0}, {"disappear", disappear, 2, 3}}},
        {"disappear when disappeared", {{"disappear", disappear, 3, 3}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MWindow window;
        window.resize(200, 100);
        QPointer<MSceneWindow> sceneWindow = new MSceneWindow;
        for (const Step& step : row.steps) {
            SCOPED_TRACE(step.what);
            // The loop turns only where the row names a state after the turn (and at the end).
            step.act(*window.sceneManager(), *sceneWindow);
            // Even a window that is to be destroyed must outlive the call itself; its deletion
            // waits for the turn.
            ASSERT_TRUE(sceneWindow);
            EXPECT_EQ(sceneWindow->sceneWindowState(), State(step.now));
            // Steps are taken by reference, so comparing addresses finds the last one even if
            // another step has equal values.
            if (step.afterTurn != step.now || &step == &row.steps.back()) {
                Turn();
                if (step.afterTurn < 0) {
                    EXPECT_FALSE(sceneWindow);
                    // The window is gone, so no further step may touch it.
                    break;
                }
                ASSERT_TRUE(sceneWindow);
                EXPECT_EQ(sceneWindow->sceneWindowState(), State(step.afterTurn));
            }
        }
        if (sceneWindow) {
            const State state = sceneWindow->sceneWindowState();
            EXPECT_EQ(sceneWindow->isVisible(), state != MSceneWindow::Disappeared);
            // Kept windows are deleted here, while the window that showed them still exists.
            delete sceneWindow.data();
        }
    }
}

TEST(SceneWindowTest, OnlyAManagedWindowIsLaidOutByTheManager) {
    MWindow window;
    window.resize(200, 100);
    MSceneWindow managed;
    MSceneWindow manual;
    manual.setManagedManually(true);
    manual.setGeometry(QRectF(10, 60, 50, 40));
    window.sceneManager()->appearSceneWindowNow(&managed);
    window.sceneManager()->appearSceneWindowNow(&manual);
    // The managed window fills the whole 200 x 100, while the manual one keeps the geometry it was
    // given.
    EXPECT_EQ(managed.geometry(), QRectF(0, 0, 200, 100));
    EXPECT_EQ(manual.geometry(), QRectF(10, 60, 50, 40));
    window.sceneManager()->setOrientationAngle(M::Angle90);
    // A quarter turn swaps width and height for the managed window, from 200 x 100 to 100 x 200.
    EXPECT_EQ(managed.geometry(), QRectF(0, 0, 100, 200));
    EXPECT_EQ(manual.geometry(), QRectF(10, 60, 50, 40));
}

// Records the presses that reach it.
class Target : public MWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override {
        ++presses;
        // Accepting ends the search for a receiver, so the press goes no further down.
        event->accept();
    }
};

TEST(SceneWindowTest, ASceneWindowPassesPressesToWhatLiesUnder) {
    MWindow window;
    window.resize(200, 100);
    window.show();
    // The click below goes through the viewport of a real window, which has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* target = new Target;
    target->setGeometry(QRectF(0, 0, 200, 100));
    window.scene()->addItem(target);
    MSceneWindow overlay;
    // Puts the overlay above the target, which stays at the default height of 0.
    overlay.setZValue(10);
    window.sceneManager()->appearSceneWindowNow(&overlay);
    // Makes sure the overlay really covers the point of the click; otherwise the press would reach
    // the target without passing through anything.
    ASSERT_EQ(overlay.geometry(), QRectF(0, 0, 200, 100));
    QTest::mouseClick(window.viewport(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(target->presses, 1);
}

}  // namespace
