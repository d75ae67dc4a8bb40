/*
 * Checks the dialog model without a window: a dialog's list of observers, how long the dialog
 * lives while it notifies them, a message box's choice of show, and the replaceable layout
 * strategy. Fake dialogs trigger the notifications through Appear and UserClose, and
 * LoggingObserver writes each one down before running a test's own action inside the call. The
 * observer tests compare the resulting log, so the order of calls matters as much as their number.
 */
#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/dialogs/Dialog.h"
#include "support/platform/FakeDialogs.h"

namespace {

using ::testing::ElementsAre;
using zorvo::test::FakeDialog;

using Log = std::vector<std::string>;

// An observer that logs "name shown"/"name closed" and may act inside its call.
class LoggingObserver : public RefCounted, public IZvDialogObserver {
public:
    LoggingObserver(std::string name, Log* log) : name(std::move(name)), log(log) {}
    RefCounted* GetRefCounted() override { return this; }
    // Deletion goes through delete this, so an observer must be made with new and held by a
    // RefPtr.
    void DeleteThis() override { delete this; }

    void OnDialogShown(const RefPtr<ZvDialog>& dialog) override {
        // Logged first, so the line is there whatever onCall does to the dialog or the observer
        // list.
        log->push_back(name + " shown");
        if (onCall) {
            onCall(dialog);
        }
    }
    void OnDialogClosed(const RefPtr<ZvDialog>& dialog) override {
        log->push_back(name + " closed");
        if (onCall) {
            onCall(dialog);
        }
    }

    // Empty unless a test sets it, and run for both notifications.
    std::function<void(const RefPtr<ZvDialog>&)> onCall;

private:
    std::string name;
    Log* log;
};

using ObserverRef = RefPtr<LoggingObserver>;

TEST(DialogModelTest, AnObserverAddedAgainMovesToTheEnd) {
    Log log;
    const RefPtr<FakeDialog> dialog(new FakeDialog("d", &log));
    const ObserverRef a(new LoggingObserver("a", &log));
    const ObserverRef b(new LoggingObserver("b", &log));
    dialog->AddObserver(a);
    dialog->AddObserver(b);
    // The list a, b becomes b, a instead of growing to three entries, so a is called once and
    // last.
    dialog->AddObserver(a);
    EXPECT_EQ(dialog->GetObserverCount(), 2);
    dialog->Appear();
    EXPECT_THAT(log, ElementsAre("b shown", "a shown"));
    dialog->RemoveObserver(b);
    // Removing an observer that is no longer listed does nothing.
    dialog->RemoveObserver(b);
    dialog->UserClose();
    EXPECT_THAT(log, ElementsAre("b shown", "a shown", "a closed"));
}

// Changes to the list inside a call act from the next notification on.
TEST(DialogModelTest, ChangesDuringANotificationLeaveTheLoopAlone) {
    Log log;
    const RefPtr<FakeDialog> dialog(new FakeDialog("d", &log));
    const ObserverRef self(new LoggingObserver("self", &log));
    const ObserverRef other(new LoggingObserver("other", &log));
    const ObserverRef late(new LoggingObserver("late", &log));
    // Captures by reference, so self's own callback does not hold self and keep it alive for good.
    self->onCall = [&](const RefPtr<ZvDialog>& d) {
        d->RemoveObserver(self);
        d->RemoveObserver(other);
        d->AddObserver(late);
    };
    dialog->AddObserver(self);
    dialog->AddObserver(other);
    dialog->UserClose();
    // other was removed during the first call yet still gets this notification, while late, added
    // in the same call, waits for the next one.
    EXPECT_THAT(log, ElementsAre("self closed", "other closed"));
    log.clear();
    dialog->UserClose();
    EXPECT_THAT(log, ElementsAre("late closed"));
}

// The only holder lets go inside its call: the dialog lives until the loop ends, so the observer
// after it still gets a live dialog; it is deleted right after the notification.
TEST(DialogModelTest, ADialogDroppedByAnObserverIsDeletedOnlyAfterTheLoop) {
    // With 1 the dropping observer is the last in the loop; with 2 another still follows it.
    for (const int observers : {1, 2}) {
        SCOPED_TRACE(observers);
        Log log;
        bool deleted = false;
        RefPtr<FakeDialog> holder(new FakeDialog("d", &log, &deleted));
        FakeDialog* raw = holder.Get();
        const ObserverRef first(new LoggingObserver("first", &log));
        const ObserverRef second(new LoggingObserver("second", &log));
        first->onCall = [&](const RefPtr<ZvDialog>&) {
            holder.Release();
            EXPECT_FALSE(deleted) << "not inside the call";
        };
        second->onCall = [&](const RefPtr<ZvDialog>& d) {
            EXPECT_FALSE(deleted);
            EXPECT_EQ(d.Get(), raw);
            // The dialog is already hidden when its observers hear of the close.
            EXPECT_FALSE(d->IsVisible());
        };
        raw->AddObserver(first);
        if (observers == 2) {
            raw->AddObserver(second);
        }
        raw->UserClose();
        // The deletion has happened by the time UserClose returns, so raw must not be used below.
        EXPECT_TRUE(deleted);
        EXPECT_EQ(log.size(), static_cast<size_t>(observers));
    }
}

// A message box that logs which of its two shows runs.
class LoggingBox : public ZvMessageBox {
public:
    LoggingBox(int kind, const RefPtr<DispatchArg1<void, int>>& receiver, Log* log)
        : ZvMessageBox(nullptr, kind, Str(L"Zorvo"), Str(L"Delete it?"), receiver), log(log) {}
    void ShowYesNo(const Str& title, const Str& text) override {
        log->push_back("yes/no " + Utf8Of(title) + ": " + Utf8Of(text));
    }
    void ShowOk(const Str& title, const Str& text) override {
        log->push_back("ok " + Utf8Of(title) + ": " + Utf8Of(text));
    }
    void Close() override {}
    bool IsVisible() const override { return false; }

private:
    Log* log;
};

TEST(DialogModelTest, AMessageBoxShowsByItsKindAndReportsToItsReceiver) {
    const struct {
        // 0 asks yes/no and 1 shows ok; the other values tried, 7 and -1, show nothing.
        int kind;
        bool withReceiver;
        const char* shown;  // null: nothing shown
        std::vector<int> answers;
    } rows[] = {
        {0, true, "yes/no Zorvo: Delete it?", {1}},
        {1, true, "ok Zorvo: Delete it?", {1}},
        {1, false, "ok Zorvo: Delete it?", {}},
        {7, true, nullptr, {1}},
        {-1, false, nullptr, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        Log log;
        std::vector<int> answers;
        const RefPtr<DispatchArg1<void, int>> receiver =
            row.withReceiver ? new zorvo::test::AnswerLog(&answers) : nullptr;
        const RefPtr<LoggingBox> box(new LoggingBox(row.kind, receiver, &log));
        box->Show();
        if (row.shown) {
            EXPECT_THAT(log, ElementsAre(row.shown));
        } else {
            EXPECT_TRUE(log.empty());
        }
        // The answer is passed on whatever the kind: 7 shows nothing and still reports 1. Without
        // a receiver it is dropped.
        box->ReportResult(1);
        EXPECT_EQ(answers, row.answers);
    }
}

TEST(DialogModelTest, TheLayoutStrategyIsReplacedAndCleared) {
    Log log;
    const RefPtr<FakeDialog> dialog(new FakeDialog("d", &log));
    EXPECT_FALSE(dialog->GetLayoutStrategy()) << "no context, no default placement";
    const ZvLayoutStrategyRef fixed(new ZvLayoutStrategy(nullptr, QSize(200, 100), 2, 0));
    dialog->SetLayoutStrategy(fixed);
    EXPECT_EQ(dialog->GetLayoutStrategy(), fixed);
    // Goes through a const reference, so that reading the strategy of a constant dialog is checked
    // too.
    const ZvDialog& constant = *dialog;
    EXPECT_EQ(constant.GetLayoutStrategy(), fixed);
    dialog->SetLayoutStrategy(nullptr);
    EXPECT_FALSE(dialog->GetLayoutStrategy());
}

}  // namespace
