/*
 * Runs ZvDialogStateOrila against a fake context and fake dialogs that write to one log per test.
 * A request goes to the state, which asks the context for a dialog, closes the current one and
 * shows the new one, at once or from a posted event. The expected logs pin the order of these
 * steps as well as their results. A deferred show needs RunDeferred before its effect can be
 * checked. State and current dialog hold each other, so a close has to end that hold.
 */
#include <gmock/gmock.h>

#include <QCoreApplication>

#include <functional>
#include <string>
#include <vector>

#include "platform/dialogs/DialogState.h"
#include "support/platform/FakeDialogs.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using zorvo::test::FakeDialog;
using zorvo::test::FakeDialogContext;

using Log = std::vector<std::string>;

// The deferred shows posted so far run.
void RunDeferred(FakeDialogContext& context) {
    // The fake's own count of pending shows decides when to stop, since one pass of the event loop
    // need not reach them all.
    while (context.deferredPending > 0) {
        QCoreApplication::processEvents();
    }
}

class DialogStateTest : public ::testing::Test {
protected:
    // The caller gets the sole reference, so a result passed straight to the state is kept alive
    // by the state. A given deleted flag must outlive the dialog.
    RefPtr<FakeDialog> Dialog(const std::string& name, bool* deleted = nullptr) {
        return new FakeDialog(name, &log, deleted);
    }
    // A factory answering a new dialog of that name each time.
    FakeDialogContext::Factory Makes(const std::string& name) {
        return [this, name] { return Dialog(name); };
    }
    ZvDialogRef Current() const { return state->CurrentZvDialog(); }
    std::string CurrentName() const {
        const ZvDialogRef current = Current();
        return current ? static_cast<FakeDialog*>(current.Get())->name : "none";
    }

    void TearDown() override {
        // CloseDialogBreaksTheCycle lets go of the state itself, so there may be nothing left to
        // close here.
        if (state) {
            state->CloseDialog();
        }
        RunDeferred(*context);
    }

    // Declared first so that it is destroyed last: the context and the dialogs are given a pointer
    // to it.
    Log log;
    RefPtr<FakeDialogContext> context{new FakeDialogContext(&log)};
    RefPtr<ZvDialogStateOrila> state{new ZvDialogStateOrila(ZvDialogContextRef(context.Get()))};
};

TEST_F(DialogStateTest, AShowClosesTheCurrentDialogAndObservesTheNewOne) {
    const RefPtr<FakeDialog> first = Dialog("first");
    const RefPtr<FakeDialog> second = Dialog("second");
    state->ShowDialog(first, false);
    state->ShowDialog(second, false);
    EXPECT_THAT(log, ElementsAre("first show", "first close", "second show"));
    EXPECT_EQ(CurrentName(), "second");
    // The test's own references keep both dialogs alive for these counts. Zero means that the
    // state took itself off the replaced dialog.
    EXPECT_EQ(first->GetObserverCount(), 0);
    EXPECT_EQ(second->GetObserverCount(), 1);
}

TEST_F(DialogStateTest, TheSameDialogShownTwiceIsObservedOnce) {
    const RefPtr<FakeDialog> dialog = Dialog("d");
    state->ShowDialog(dialog, false);
    state->ShowDialog(dialog, false);
    EXPECT_EQ(dialog->GetObserverCount(), 1);
    // Drops the lines of the two shows. UserClose itself writes no line, unlike Close, so what
    // follows is the state's reaction.
    log.clear();
    dialog->UserClose();
    EXPECT_THAT(log, ElementsAre("trace 1 1")) << "one observer, one reaction";
}

// Each deferred request closes the current dialog when made and again when it runs; the last
// one made is the one left showing.
TEST_F(DialogStateTest, TwoDeferredShowsLeaveTheSecondShowing) {
    state->ShowDialog(Dialog("up"), false);
    state->ShowDialog(Dialog("a"), true);
    state->ShowDialog(Dialog("b"), true);
    // The request for a closes up at once; the request for b then finds nothing to close. When
    // they run, a is shown, b's turn closes a, and b is shown.
    EXPECT_THAT(log, ElementsAre("up show", "up close"));
    EXPECT_EQ(CurrentName(), "none");
    RunDeferred(*context);
    EXPECT_THAT(log, ElementsAre("up show", "up close", "a show", "a close", "b show"));
    EXPECT_EQ(CurrentName(), "b");
}

TEST_F(DialogStateTest, ADeferredShowStillRunsAfterACloseInBetween) {
    state->ShowDialog(Dialog("later"), true);
    // Nothing is current yet, so this writes no line, and it does not cancel the posted show
    // either.
    state->CloseDialog();
    EXPECT_EQ(CurrentName(), "none");
    RunDeferred(*context);
    EXPECT_EQ(CurrentName(), "later");
    EXPECT_THAT(log, ElementsAre("later show"));
}

// Each row: a request whose factory makes no dialog, made while another dialog is up.
TEST_F(DialogStateTest, ARequestWithoutADialogClosesTheCurrentOneExceptTheTutorial) {
    const struct {
        const char* name;
        std::function<void(ZvDialogStateOrila&)> request;
        const char* created;
        bool keepsCurrent;
    } rows[] = {
        {"language list", [](ZvDialogStateOrila& s) { s.ShowLanguageList(false); },
         "create language list", false},
        {"settings", [](ZvDialogStateOrila& s) { s.ShowSettings(false); }, "create settings",
         false},
        {"tip", [](ZvDialogStateOrila& s) { s.ShowTip(Str(L"<p>tip</p>"), false); }, "create tips",
         false},
        {"help", [](ZvDialogStateOrila& s) { s.ShowHelp(Str(L"<p>help</p>"), false, 3); },
         "create help 3", false},
        {"ok box", [](ZvDialogStateOrila& s) { s.ShowOkBox(Str(L"Zorvo"), Str(L"Saved."), false); },
         "create ok Zorvo: Saved.", false},
        {"yes/no box",
         [](ZvDialogStateOrila& s) {
             s.ShowYesNoBox(Str(L"Zorvo"), Str(L"Delete?"), nullptr, false);
         },
         "create yes/no Zorvo: Delete?", false},
        {"about", [](ZvDialogStateOrila& s) { s.ShowAbout(false); }, "create about", false},
        {"tutorial", [](ZvDialogStateOrila& s) { s.ShowTutorial(2, false); }, "create tutorial 2",
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        state->ShowDialog(Dialog("up"), false);
        log.clear();
        row.request(*state);
        if (row.keepsCurrent) {
            EXPECT_THAT(log, ElementsAre(row.created));
            EXPECT_EQ(CurrentName(), "up");
        } else {
            // The factory is asked before the current dialog is closed, even though it then
            // answers nothing.
            EXPECT_THAT(log, ElementsAre(row.created, "up close"));
            EXPECT_EQ(CurrentName(), "none");
        }
        state->CloseDialog();
    }
}

TEST_F(DialogStateTest, RequestsShowWhatTheFactoryMakes) {
    context->tips = Makes("tips");
    context->help = Makes("help");
    context->tutorial = Makes("tutorial");
    context->yesNoBox = Makes("question");
    std::vector<int> answers;
    const RefPtr<DispatchArg1<void, int>> receiver(new zorvo::test::AnswerLog(&answers));
    state->ShowTip(Str(L"<b>tip</b>"), false);
    state->ShowHelp(Str(L"<b>help</b>"), false, 1);
    state->ShowTutorial(1, true);
    // The tutorial must be up before the question is asked; left pending, it would run later and
    // close the question.
    RunDeferred(*context);
    state->ShowYesNoBox(Str(L"Zorvo"), Str(L"Delete?"), receiver, false);
    EXPECT_EQ(context->lastReceiver, receiver);
    // Tips and help get their HTML between creation and show, while the previous dialog is still
    // up. The tutorial gets none; "help close" comes from its request and "tutorial show" from
    // RunDeferred.
    EXPECT_THAT(log,
                ElementsAre("create tips", "tips html <b>tip</b>", "tips show", "create help 1",
                            "help html <b>help</b>", "tips close", "help show", "create tutorial 1",
                            "help close", "tutorial show", "create yes/no Zorvo: Delete?",
                            "tutorial close", "question show"));
    EXPECT_EQ(CurrentName(), "question");
}

// A dialog the user closed is forgotten, and the state and the dialog no longer hold each other;
// the trace is hidden while it is up and comes back as the trace setting says.
TEST_F(DialogStateTest, AUserCloseForgetsTheDialogAndBringsTheTraceBack) {
    for (const int traceEnabled : {1, 0}) {
        SCOPED_TRACE(traceEnabled);
        context->traceEnabled = traceEnabled;
        log.clear();
        bool deleted = false;
        RefPtr<FakeDialog> dialog = Dialog("d", &deleted);
        state->ShowDialog(dialog, false);
        dialog->Appear();
        EXPECT_EQ(CurrentName(), "d");
        FakeDialog* raw = dialog.Get();
        // From here the state is the sole holder, so deleted tells whether it lets go. raw does
        // not hold the dialog and must not be used after UserClose.
        dialog.Release();
        EXPECT_FALSE(deleted) << "the state holds the current dialog";
        raw->UserClose();
        EXPECT_TRUE(deleted) << "nothing holds it any more";
        EXPECT_EQ(CurrentName(), "none");
        EXPECT_FALSE(state->CurrentDialog());
        // Appear hides the trace (0 1). The close then applies the setting: 1 gives "trace 1 1", 0
        // repeats "trace 0 1".
        EXPECT_THAT(log,
                    ElementsAre("d show", "trace 0 1", traceEnabled ? "trace 1 1" : "trace 0 1"));
    }
}

// Without its other holders the state lives while its dialog is current; a close frees both.
TEST_F(DialogStateTest, CloseDialogBreaksTheCycle) {
    bool dialogDeleted = false;
    state->ShowDialog(Dialog("d", &dialogDeleted), false);
    // raw stays valid after the release because the current dialog still holds the state as its
    // observer; after CloseDialog it no longer is.
    ZvDialogStateOrila* raw = state.Get();
    state.Release();
    EXPECT_FALSE(dialogDeleted);
    raw->CloseDialog();
    EXPECT_TRUE(dialogDeleted);
    EXPECT_THAT(log, ElementsAre("d show", "d close"));
}

// The engine's bridge sees the state through its own face.
TEST_F(DialogStateTest, TheBridgeFaceReachesTheRequests) {
    context->okBox = Makes("notice");
    context->langList = Makes("languages");
    const ZvDialogStateRef face(state.Get());
    face->ShowOkBox(Str(L"Zorvo"), Str(L"Saved."), false);
    const ZvDialogRef notice = Current();
    // The cast brings both sides to the same base type, so that one object gives one address.
    EXPECT_EQ(face->CurrentDialog().Get(), static_cast<IRefCounted*>(notice.Get()));
    face->ShowLanguageList(true);
    RunDeferred(*context);
    EXPECT_EQ(CurrentName(), "languages");
    face->CloseDialog();
    EXPECT_FALSE(face->CurrentDialog());
    EXPECT_THAT(log, ElementsAre("create ok Zorvo: Saved.", "notice show", "create language list",
                                 "notice close", "languages show", "languages close"));
}

}  // namespace
