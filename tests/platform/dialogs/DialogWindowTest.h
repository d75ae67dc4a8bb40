/*
 * Sets up a real toolkit window with the dialog state over a fake context, for tests that need
 * dialogs to appear, be tapped and be destroyed as on screen. Tests show dialogs through the
 * state, call Settle to let the event queue catch up, and find buttons in the window's scene to
 * tap them. All of it runs on the test's own thread, so nothing moves on until a test turns the
 * queue.
 */
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "platform/dialogs/DialogState.h"
#include "platform/sdk/touch/MButton.h"
#include "platform/sdk/touch/MDialog.h"
#include "platform/sdk/touch/MWindow.h"
#include "support/platform/FakeDialogs.h"
#include "support/ui/EventLoop.h"

namespace zorvo::test {

// Writes each notification of a dialog as "shown" or "closed".
class NotificationLog : public RefCounted, public IZvDialogObserver {
public:
    explicit NotificationLog(std::vector<std::string>* log) : log(log) {}
    void OnDialogShown(const RefPtr<ZvDialog>& /*dialog*/) override { log->push_back("shown"); }
    void OnDialogClosed(const RefPtr<ZvDialog>& /*dialog*/) override { log->push_back("closed"); }
    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

private:
    std::vector<std::string>* log;
};

// A shown 854x480 toolkit window, the current one for dialogs, and the platform's dialog state
// over a fake dialog face that logs the trace overlay's changes ("trace VISIBLE CLEAR").
class DialogWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<MWindow>();
        window->resize(854, 480);
        window->show();
        Turn();
    }
    void TearDown() override {
        // Closed and settled while the window still exists, so that the dialog can disappear and
        // be destroyed in it; the window goes last.
        state->CloseDialog();
        Settle();
        state.Release();
        window.reset();
        Turn();
    }

    static void Turn() {
        QCoreApplication::processEvents();
        // processEvents called outside an event loop leaves deleteLater requests queued, so they
        // are delivered here; null means for all objects.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Enough turns for a dialog to appear, or to disappear and be destroyed.
    static void Settle() {
        for (int i = 0; i < 4; ++i) {
            Turn();
        }
    }
    MButton* ButtonOf(MDialog& dialog, MButtonModel* model) const {
        for (QGraphicsItem* item : window->scene()->items()) {
            auto* button = dynamic_cast<MButton*>(item);
            // The scene may hold buttons of other dialogs too, hence the ancestor check beside the
            // model.
            if (button && button->model() == model && dialog.isAncestorOf(button)) {
                return button;
            }
        }
        return nullptr;
    }
    MButton* CloseButtonOf(MDialog& dialog) const {
        for (QGraphicsItem* item : window->scene()->items()) {
            auto* button = dynamic_cast<MButton*>(item);
            if (button && button->objectName() == "MDialogCloseButton" &&
                dialog.isAncestorOf(button)) {
                return button;
            }
        }
        return nullptr;
    }
    void Tap(QGraphicsWidget* widget) {
        // A failed assertion leaves Tap alone, not the calling test.
        ASSERT_TRUE(widget);
        // From widget centre to scene to viewport coordinates, since the click is sent to the
        // viewport.
        const QPoint at = window->mapFromScene(widget->mapToScene(widget->rect().center()));
        QTest::mouseClick(window->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    std::string CurrentState() const { return state->CurrentZvDialog() ? "set" : "none"; }

    std::unique_ptr<MWindow> window;
    std::vector<std::string> log;
    RefPtr<FakeDialogContext> context{new FakeDialogContext(&log)};
    RefPtr<ZvDialogStateOrila> state{new ZvDialogStateOrila(ZvDialogContextRef(context.Get()))};
};

}  // namespace zorvo::test
