/*
 * Drives the keyboard's base dialog through its buttons and checks what each one sets off: a hook,
 * a request to the context for another dialog, a launched settings application or a call to the
 * user-guide service. The first fixture shows dialogs through the dialog state, wrapped in
 * ZvDialogOrila, and reads the result from the hooks list, the context's asked list and
 * CurrentTitle(). The last two suites pass a null context, and stubs stand in where a launcher or
 * a service has to respond.
 */
#include <gmock/gmock.h>

#include <QPointer>

#include <string>
#include <vector>

#include "DialogWindowTest.h"
#include "platform/dialogs/BaseDialog.h"
#include "platform/dialogs/DialogOrila.h"
#include "platform/windows/RegionTracker.h"
#include "support/platform/DialogFixture.h"
#include "support/platform/PlatformStubs.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using zorvo::test::DialogFixture;
using zorvo::test::DialogWindowTest;
using zorvo::test::LauncherStub;
using zorvo::test::UserGuideStub;

// A base dialog that writes its accept and reject hooks as "accepted" and "rejected".
class RecordingDialog : public BaseDialogOrila {
public:
    // The 0 asks for no standard buttons, so the test adds the ones it needs. The log stays the
    // caller's and has to outlive the dialog.
    RecordingDialog(const RefPtr<ZvAppContext>& context, std::vector<std::string>* log)
        : BaseDialogOrila(context, QStringLiteral("Test"), 0), log(log) {}
    void OnAccepted() override { log->push_back("accepted"); }
    void OnRejected() override { log->push_back("rejected"); }

private:
    std::vector<std::string>* log;
};

class BaseDialogTest : public DialogFixture {
protected:
    RefPtr<ZvAppContext> AppContext() { return RefPtr<ZvAppContext>(context.Get()); }
    // A toolkit dialog of that title shown by the state, as the factories make them.
    ZvDialogRef Wrap(BaseDialogOrila* dialog) { return new ZvDialogOrila(AppContext(), dialog); }
    // Gives "none" without a current dialog, its title when the wrapper still has one, and "?"
    // when the wrapper is of another type or its toolkit dialog is already gone.
    std::string CurrentTitle() {
        const ZvDialogRef current = State().CurrentZvDialog();
        auto* wrapper = dynamic_cast<ZvDialogOrila*>(current.Get());
        return !current ? "none" : wrapper && wrapper->Dialog() ? wrapper->Dialog()->title().toStdString()
                                                                : "?";
    }

    std::vector<std::string> hooks;
};

enum class Press { kOk, kCancel, kClose, kSettings, kTutorial };

// Each row: the button that finishes a dialog with OK, Cancel, settings and tutorial buttons,
// the hooks that run, what the factories are asked and the dialog shown on a later pass.
TEST_F(BaseDialogTest, EachFinishHasItsEffect) {
    // Titles tell the two follow-up dialogs apart: CurrentTitle() returns them once the state
    // shows one.
    context->settings = [this] {
        return Wrap(new BaseDialogOrila(AppContext(), QStringLiteral("Settings"), M::DoneButton));
    };
    context->tutorial = [this] {
        return Wrap(new BaseDialogOrila(AppContext(), QStringLiteral("Tutorial"), M::DoneButton));
    };
    // The settings row, for example, expects no hook, one "settings" request, the title "none"
    // straight after the tap and "Settings" after the next Settle().
    const struct {
        const char* name;
        Press press;
        std::vector<std::string> hooks;
        std::vector<std::string> asked;
        const char* next;
    } rows[] = {
        {"OK", Press::kOk, {"accepted"}, {}, "none"},
        {"Cancel", Press::kCancel, {"rejected"}, {}, "none"},
        {"close button", Press::kClose, {}, {}, "none"},
        {"settings", Press::kSettings, {}, {"settings"}, "Settings"},
        {"tutorial", Press::kTutorial, {}, {"tutorial 2"}, "Tutorial"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        hooks.clear();
        auto* dialog = new RecordingDialog(AppContext(), &hooks);
        dialog->AddOkButton();
        dialog->AddCancelButton();
        dialog->AddSettingsButton();
        dialog->AddTutorialButton();
        State().ShowDialog(Wrap(dialog), false);
        Settle();
        ASSERT_EQ(CurrentTitle(), "Test");
        // Emptied after the dialog is up, so that what is in the list later comes from the tap
        // alone.
        context->asked.clear();
        // Stays null for the close button, which the test does not reach through a button model
        // but finds by the multiplication sign it shows.
        MButtonModel* pressed = nullptr;
        switch (row.press) {
            case Press::kOk: pressed = dialog->OkButton(); break;
            case Press::kCancel: pressed = dialog->CancelButton(); break;
            case Press::kClose: break;
            case Press::kSettings: pressed = dialog->SettingsButton(); break;
            case Press::kTutorial: pressed = dialog->TutorialButton(); break;
        }
        if (pressed) {
            Tap(ButtonOf(*dialog, pressed));
        } else {
            Tap(ButtonWithText(QStringLiteral("\u00d7")));
        }
        EXPECT_EQ(hooks, row.hooks);
        EXPECT_EQ(context->asked, row.asked);
        if (!row.asked.empty()) {
            EXPECT_EQ(CurrentTitle(), "none")
                << "the request closed this dialog; the next one shows on a later pass";
        }
        Settle();
        EXPECT_EQ(CurrentTitle(), row.next);
        // The settings and tutorial rows end with their follow-up dialog still up; it is closed
        // here so the next row starts from "none".
        State().CloseDialog();
        Settle();
    }
}

TEST_F(BaseDialogTest, ButtonsAreAddedOnceWithTheEngineTexts) {
    // Not shown in this test, so the toolkit does not take it over for deletion and it can live on
    // the stack.
    BaseDialogOrila dialog(AppContext());
    const struct {
        const char* name;
        // A pointer to the member function lets one loop call each Add method twice; the second
        // call has to return the button the first one made.
        MButtonModel* (BaseDialogOrila::*add)();
        QString text;
    } rows[] = {
        {"OK", &BaseDialogOrila::AddOkButton, QStringLiteral("OK")},
        {"Cancel", &BaseDialogOrila::AddCancelButton, QStringLiteral("Cancel")},
        {"settings", &BaseDialogOrila::AddSettingsButton,
         dialog.LoadResourceString(BaseDialogOrila::kSettingsButtonText)},
        {"tutorial", &BaseDialogOrila::AddTutorialButton,
         dialog.LoadResourceString(BaseDialogOrila::kTutorialButtonText)},
        {"user guide", &BaseDialogOrila::AddUserGuideButton,
         dialog.LoadResourceString(BaseDialogOrila::kUserGuideButtonText)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(row.text.isEmpty()) << "the engine has a text for it";
        MButtonModel* first = (dialog.*row.add)();
        MButtonModel* second = (dialog.*row.add)();
        ASSERT_TRUE(first);
        EXPECT_EQ(first, second);
        EXPECT_EQ(first->text(), row.text);
    }
    // Ten calls for five kinds leave five buttons.
    EXPECT_EQ(dialog.buttons().size(), 5);
    EXPECT_EQ(dialog.SettingsButton()->role(), M::AcceptRole);
    // Every dialog of the keyboard is modal, closable and part of its screen region.
    EXPECT_TRUE(dialog.isModal());
    EXPECT_TRUE(dialog.isCloseButtonVisible());
    EXPECT_TRUE(RegionTracker::instance().GetPrivate().screenRegion.Holds(&dialog));
}

// The two empty subclasses add nothing to the fixture; they give the tests their own suite names.
class SettingsApplicationTest : public DialogWindowTest {};
class UserGuideTest : public DialogWindowTest {};

// A dialog's settings slot starts the platform settings application on the keyboard's page.
TEST_F(SettingsApplicationTest, TheSettingsSlotStartsTheLauncherOnTheKeyboardPage) {
    LauncherStub launcher;
    auto* dialog = new MDialog(QStringLiteral("Test"), M::OkButton);
    const RefPtr<ZvDialogOrila> wrapper = new ZvDialogOrila(nullptr, dialog);
    // Called by name through the meta-object, so no button and no shown dialog is needed to reach
    // the slot.
    QMetaObject::invokeMethod(wrapper.Get(), "buttonSettingsPressed");
    EXPECT_EQ(launcher.WaitForArguments(),
              QStringList({"--app", "orila-ux-settings", "--fullscreen", "--cmd", "showPage",
                           "--cdata", "Zorvo"}));
    // The wrapper is still held here; a dialog that was not shown may be deleted under it, after
    // which the wrapper has none left to delete.
    delete dialog;
}

// The user-guide button sends one call to the user-guide service and goes on at once.
TEST_F(UserGuideTest, TheUserGuideButtonSendsOneCallWithoutWaiting) {
    ZORVO_NEED_SESSION_BUS();
    UserGuideStub service;
    ASSERT_TRUE(service.IsConnected());
    auto* dialog = new BaseDialogOrila(nullptr);
    MButtonModel* guide = dialog->AddUserGuideButton();
    dialog->appear(MSceneWindow::DestroyWhenDone);
    Settle();
    Tap(ButtonOf(*dialog, guide));
    EXPECT_THAT(service.Calls(), IsEmpty()) << "the call is not waited for";
    ASSERT_TRUE(zorvo::SpinUntil([&] { return !service.Calls().isEmpty(); }, 10000));
    Settle();
    EXPECT_EQ(service.Calls(),
              QStringList({"com.varko.UserGuideIf.pageByPath IDUG_ORILA_INPUT_ZORVO.html"}));
}

TEST_F(UserGuideTest, WithoutABusTheUserGuideButtonOnlyFinishesTheDialog) {
    ZORVO_NEED_NO_SESSION_BUS();
    auto* dialog = new BaseDialogOrila(nullptr);
    // Turns null when the toolkit destroys the dialog, which is the effect this test looks for.
    const QPointer<MDialog> shown(dialog);
    MButtonModel* guide = dialog->AddUserGuideButton();
    dialog->appear(MSceneWindow::DestroyWhenDone);
    Settle();
    Tap(ButtonOf(*dialog, guide));
    Settle();
    EXPECT_FALSE(shown);
}

}  // namespace
