/*
 * Checks which answer a message box gives its receiver and what remains afterwards. The
 * ref-counted model makes the box, a touch dialog, when it is shown, either through the state or
 * by its own Show. When the box finishes, the receiver is called with 0 for Yes or OK, 1 for No,
 * Cancel or Close, and 2 for a dismissal. Most cases give up their reference after ShowDialog and
 * watch the model through a guarded pointer, so a model that is kept alive too long shows up as a
 * failure.
 */
#include <gmock/gmock.h>

#include <QPointer>

#include <functional>
#include <string>
#include <vector>

#include "DialogWindowTest.h"
#include "platform/dialogs/BaseDialog.h"
#include "platform/dialogs/MessageBoxOrila.h"
#include "platform/sdk/touch/MLabel.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using zorvo::test::AnswerLog;
using zorvo::test::DialogWindowTest;

// Calls the function with each answer.
class AnswerCall : public DispatchArg1<void, int> {
public:
    explicit AnswerCall(std::function<void(int)> call) : call(std::move(call)) {}
    void Invoke(int answer) override { call(answer); }
    // The clone gets a copy of the function. What a lambda captured by pointer stays shared, so an
    // answer given to a clone still reaches the same test.
    RefPtr<DispatchArg1<void, int>> Clone() const override { return new AnswerCall(call); }

private:
    std::function<void(int)> call;
};

class MessageBoxOrilaTest : public DialogWindowTest {
protected:
    // The box is made without a context, and the receiver may be null when a case has no interest
    // in the answer.
    RefPtr<ZvMessageBoxOrila> Box(int kind, const RefPtr<DispatchArg1<void, int>>& receiver) {
        return new ZvMessageBoxOrila(nullptr, kind, Str(L"Zorvo"), Str(L"Delete \"zorvoish\"?"),
                                     receiver);
    }
    // The standard buttons of the box, in the order shown.
    static std::vector<int> StandardButtons(MDialog& box) {
        std::vector<int> values;
        for (MButtonModel* model : box.buttons()) {
            values.push_back(model->standardButton());
        }
        return values;
    }

    // AnswerLog is given this vector's address, so it is cleared between rows and not replaced.
    std::vector<int> answers;
};

// The ways a box can end. The three button values tap a real button, kCancel and kDismiss call
// done on the box, and kClose goes through the state's current dialog.
enum class Finish { kYes, kNo, kOk, kCancel, kClose, kDismiss };

// Each row: a kind, how the box finishes, and the answer its receiver gets. Every way leaves no
// current dialog, brings the trace back, destroys the box and frees the model.
TEST_F(MessageBoxOrilaTest, EachFinishGivesItsAnswerAndLeavesNoCurrentDialog) {
    const struct {
        const char* name;
        int kind;
        Finish finish;
        int answer;
    } rows[] = {
        {"Yes", ZvMessageBox::kYesNo, Finish::kYes, 0},
        {"No", ZvMessageBox::kYesNo, Finish::kNo, 1},
        {"Cancel", ZvMessageBox::kYesNo, Finish::kCancel, 1},
        {"Close of the question", ZvMessageBox::kYesNo, Finish::kClose, 1},
        {"dismissed question", ZvMessageBox::kYesNo, Finish::kDismiss, 2},
        {"OK", ZvMessageBox::kOk, Finish::kOk, 0},
        {"Close of the notice", ZvMessageBox::kOk, Finish::kClose, 1},
        {"dismissed notice", ZvMessageBox::kOk, Finish::kDismiss, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        answers.clear();
        log.clear();
        RefPtr<ZvMessageBoxOrila> model = Box(row.kind, new AnswerLog(&answers));
        // Watches the model without holding a reference to it.
        const QPointer<ZvMessageBoxOrila> alive(model.Get());
        state->ShowDialog(model, false);
        // From here the case no longer keeps the model alive. If it held on to its reference, the
        // check at the end of the row that the model was freed could not succeed.
        model.Release();
        Settle();
        ASSERT_TRUE(alive && alive->Box());
        const QPointer<MDialog> box(alive->Box());
        EXPECT_TRUE(box->isVisible());
        EXPECT_TRUE(alive->IsVisible());
        EXPECT_THAT(log, ElementsAre("trace 0 1")) << "the box told the state it is up";

        switch (row.finish) {
            case Finish::kYes:
                Tap(ButtonOf(*box, box->button(M::YesButton)));
                break;
            case Finish::kNo:
                Tap(ButtonOf(*box, box->button(M::NoButton)));
                break;
            case Finish::kOk:
                Tap(ButtonOf(*box, box->button(M::OkButton)));
                break;
            case Finish::kCancel:
                box->done(M::CancelButton);
                break;
            case Finish::kClose:
                state->CurrentZvDialog()->Close();
                break;
            case Finish::kDismiss:
                // A result of 0 names no button, and the receiver gets 2. This differs from Close,
                // which counts as a refusal and gives 1.
                box->done(0);
                break;
        }
        Settle();
        // The whole list is compared, so a second answer from the same finish would fail here too.
        EXPECT_THAT(answers, ElementsAre(row.answer));
        EXPECT_FALSE(box);
        EXPECT_EQ(CurrentState(), "none");
        EXPECT_THAT(log, ElementsAre("trace 0 1", "trace 1 1"));
        EXPECT_FALSE(alive) << "freed in the slot that heard its box go";
    }
}

TEST_F(MessageBoxOrilaTest, AQuestionShowsYesAndNoANoticeOnlyOk) {
    const struct {
        int kind;
        std::vector<int> buttons;
    } rows[] = {
        {ZvMessageBox::kYesNo, {M::YesButton, M::NoButton}},
        {ZvMessageBox::kOk, {M::OkButton}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        // The model is shown without the state, so this reference is the case's own and keeps the
        // model valid after the box has closed.
        const RefPtr<ZvMessageBoxOrila> model = Box(row.kind, nullptr);
        model->Show();
        Settle();
        BaseDialogOrila* box = model->Box();
        ASSERT_TRUE(box);
        EXPECT_EQ(StandardButtons(*box), row.buttons);
        EXPECT_FALSE(box->isCloseButtonVisible());
        EXPECT_TRUE(box->isModal());
        EXPECT_EQ(box->title(), "Zorvo");
        auto* label = dynamic_cast<MLabel*>(box->centralWidget());
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), "Delete \"zorvoish\"?");
        EXPECT_EQ(label->objectName(), "systemDialogLabel");
        EXPECT_EQ(label->styleName(), "CommonBodyTextInverted");
        EXPECT_TRUE(label->wordWrap());
        model->Close();
        Settle();
        // The model outlives its box here, and Box() gives null once the box is gone.
        EXPECT_FALSE(model->Box());
    }
}

// A receiver that asks for the next dialog closes the box that is answering; the box answers
// once all the same.
TEST_F(MessageBoxOrilaTest, AReceiverThatClosesTheBoxGetsOneAnswer) {
    // The receiver closes the current dialog while the Yes answer is still being delivered. A
    // Close normally answers 1, so a box that did not remember having answered would leave 0 and 1
    // in the list instead of just 0.
    RefPtr<ZvMessageBoxOrila> model = Box(ZvMessageBox::kYesNo, new AnswerCall([this](int answer) {
                                              answers.push_back(answer);
                                              state->CloseDialog();
                                          }));
    state->ShowDialog(model, false);
    const QPointer<ZvMessageBoxOrila> alive(model.Get());
    model.Release();
    Settle();
    ASSERT_TRUE(alive && alive->Box());
    BaseDialogOrila* box = alive->Box();
    Tap(ButtonOf(*box, box->button(M::YesButton)));
    Settle();
    EXPECT_THAT(answers, ElementsAre(0));
    EXPECT_EQ(CurrentState(), "none");
    EXPECT_FALSE(alive);
}

// With no window to appear in, the question finishes on the next turn: the engine is answered
// and the state is not left waiting.
TEST_F(MessageBoxOrilaTest, WithoutAWindowTheQuestionIsAnsweredOtherAtOnce) {
    // The window has to go before ShowDialog, so that the box finds nowhere to appear. The
    // receiver then gets 2, the same answer as for a dismissed question.
    window.reset();
    state->ShowDialog(Box(ZvMessageBox::kYesNo, new AnswerLog(&answers)), false);
    Settle();
    EXPECT_THAT(answers, ElementsAre(2));
    EXPECT_EQ(CurrentState(), "none");
}

}  // namespace
