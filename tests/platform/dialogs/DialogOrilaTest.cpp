/*
 * Checks who owns what between a ZvDialogOrila wrapper and its toolkit dialog, and when each of
 * them goes. A wrapper that is closed or released while its dialog is up leaves the deletion to
 * the toolkit; one whose dialog was not shown deletes it itself. Make() builds the plain, html or
 * tutorial wrapper around a FakePageView, and weak QPointers to the view and to the ZvDialogOrila
 * let the tests see both disappear. The later tests cover the layout strategy and the page texts.
 */
#include <gmock/gmock.h>

#include <QPointer>

#include <functional>
#include <string>
#include <vector>

#include "DialogWindowTest.h"
#include "platform/dialogs/DialogOrila.h"
#include "ui/panel/LayoutStrategy.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using zorvo::test::DialogWindowTest;
using zorvo::test::NotificationLog;

// A page dialog with an OK button that writes the texts it is handed as "html TEXT" and
// "url ADDRESS".
class FakePageView : public MDialog, public IZvPageView {
public:
    // The log is not owned and has to outlive the view; the tests hand in the fixture's pageLog.
    explicit FakePageView(std::vector<std::string>* log) : MDialog("Page", M::OkButton), log(log) {}
    void ShowHtml(const QString& html) override { log->push_back("html " + html.toStdString()); }
    void LoadUrl(const QString& url) override { log->push_back("url " + url.toStdString()); }

private:
    std::vector<std::string>* log;
};

// Places every dialog at a fixed rectangle and keeps what it was asked.
class FixedPlace : public RefCounted, public IZvLayoutStrategy {
public:
    explicit FixedPlace(ZVRect placed) : placed(placed) {}
    QSize GetSize() override { return QSize(); }
    ZVRect PlaceRect(const ZVRect& rect) override {
        asked.push_back(rect);
        return placed;
    }
    RefCounted* GetRefCounted() override { return this; }
    // Ends the object with delete, so a FixedPlace has to come from new and be held by references.
    void DeleteThis() override { delete this; }

    ZVRect placed;
    std::vector<ZVRect> asked;
};

// The plain wrapper is a ZvDialogOrila itself; the other two each hold one, reached with Inner().
enum class Kind { kPlain, kHtml, kTutorial };

class DialogOrilaTest : public DialogWindowTest {
protected:
    // A wrapper of the kind around a new page view; core is the ZvDialogOrila that watches it.
    ZvDialogRef Make(Kind kind, FakePageView** view, QPointer<ZvDialogOrila>* core) {
        *view = new FakePageView(&pageLog);
        switch (kind) {
            case Kind::kPlain: {
                // The local reference keeps the new wrapper alive until the returned one has taken
                // over. core is weak and adds no count, so it can show when the wrapper is freed.
                const RefPtr<ZvDialogOrila> plain = new ZvDialogOrila(nullptr, *view);
                *core = plain.Get();
                return plain;
            }
            case Kind::kHtml: {
                // core follows the inner object here, as the pointer needs a ZvDialogOrila; when
                // the outer wrapper lets go of it, core turns null.
                const RefPtr<ZvHtmlDialogOrila> html = new ZvHtmlDialogOrila(nullptr, *view);
                *core = html->Inner().Get();
                return html;
            }
            case Kind::kTutorial: {
                const RefPtr<ZvTutorialDialogOrila> tutorial =
                    new ZvTutorialDialogOrila(nullptr, *view);
                *core = tutorial->Inner().Get();
                return tutorial;
            }
        }
        return nullptr;
    }

    std::vector<std::string> pageLog;
};

// Each row: a wrapper kind and how the user finishes its dialog. The state hears the close of
// every wrapper, brings the trace back and lets go of the wrapper, which is freed in the slot
// that heard its dialog's destruction.
TEST_F(DialogOrilaTest, AUserCloseOfEachWrapperLeavesNoCurrentDialog) {
    const struct {
        const char* name;
        Kind kind;
        bool closeButton;
    } rows[] = {
        {"plain, close button", Kind::kPlain, true},  {"plain, OK", Kind::kPlain, false},
        {"html, close button", Kind::kHtml, true},    {"html, OK", Kind::kHtml, false},
        {"tutorial, close button", Kind::kTutorial, true},
        {"tutorial, OK", Kind::kTutorial, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        log.clear();
        FakePageView* view = nullptr;
        QPointer<ZvDialogOrila> core;
        // The wrapper goes in as a temporary, so the state is left with the only strong reference
        // to it and core shows when the state lets go.
        state->ShowDialog(Make(row.kind, &view, &core), false);
        // Taken while the view is alive: the raw pointer dangles once the toolkit has deleted the
        // dialog, and only this one may be asked after the close.
        const QPointer<MDialog> shown(view);
        Settle();
        ASSERT_TRUE(shown && shown->isVisible());
        EXPECT_THAT(log, ElementsAre("trace 0 1"));
        EXPECT_EQ(CurrentState(), "set");

        Tap(row.closeButton ? CloseButtonOf(*view) : ButtonOf(*view, view->button(M::OkButton)));
        Settle();
        EXPECT_FALSE(shown) << "the toolkit destroyed its dialog";
        EXPECT_EQ(CurrentState(), "none");
        // The first number follows the trace: 0 when the dialog came up, 1 when it was closed.
        EXPECT_THAT(log, ElementsAre("trace 0 1", "trace 1 1"));
        EXPECT_FALSE(core) << "nobody holds the wrapper any more";
    }
}

TEST_F(DialogOrilaTest, TheShownNotificationComesOncePerShowAndTheClosedOneAfterTheDialogGoes) {
    // Declared before the wrapper and so destroyed after it, since the observer writes into it for
    // as long as it lives.
    std::vector<std::string> heard;
    auto* view = new FakePageView(&pageLog);
    const RefPtr<ZvDialogOrila> dialog = new ZvDialogOrila(nullptr, view);
    dialog->AddObserver(ZvDialogObserverRef(new NotificationLog(&heard)));
    dialog->Show();
    Settle();
    EXPECT_THAT(heard, ElementsAre("shown"));
    EXPECT_TRUE(dialog->IsVisible());
    // Hiding and showing the toolkit's dialog directly must not count as a show; only the
    // wrapper's Show() does.
    view->setVisible(false);
    view->setVisible(true);
    Settle();
    EXPECT_THAT(heard, ElementsAre("shown")) << "no show since";

    dialog->Close();
    EXPECT_THAT(heard, ElementsAre("shown")) << "closed only once the toolkit destroys it";
    Settle();
    EXPECT_THAT(heard, ElementsAre("shown", "closed"));
    // The wrapper is still referenced and outlives its dialog, so it has to drop its pointer to
    // it.
    EXPECT_EQ(dialog->Dialog(), nullptr);

    // With its toolkit dialog gone the wrapper does nothing.
    dialog->Show();
    dialog->Close();
    Settle();
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_THAT(heard, ElementsAre("shown", "closed"));
}

TEST_F(DialogOrilaTest, ReleasingTheLastReferenceClosesTheDialogStillUp) {
    for (Kind kind : {Kind::kPlain, Kind::kHtml, Kind::kTutorial}) {
        SCOPED_TRACE(int(kind));
        FakePageView* view = nullptr;
        QPointer<ZvDialogOrila> core;
        ZvDialogRef dialog = Make(kind, &view, &core);
        const QPointer<MDialog> shown(view);
        dialog->Show();
        Settle();
        ASSERT_TRUE(shown && shown->isVisible());
        // Drops the only strong reference. The wrapper goes at once, while the dialog stays until
        // the events have run.
        dialog.Release();
        EXPECT_FALSE(core);
        EXPECT_TRUE(shown) << "a shown dialog is the toolkit's to delete once it has disappeared";
        Settle();
        EXPECT_FALSE(shown);
    }
}

// Each row: a wrapper kind and whether somebody deleted its dialog first. A dialog never shown
// is the wrapper's: it goes with the wrapper, which reports no close as it goes.
TEST_F(DialogOrilaTest, AWrapperNeverShownDeletesItsDialogAsItGoes) {
    const struct {
        const char* name;
        Kind kind;
        bool deletedFirst;
    } rows[] = {
        {"plain", Kind::kPlain, false},       {"html", Kind::kHtml, false},
        {"tutorial", Kind::kTutorial, false}, {"plain, deleted first", Kind::kPlain, true},
        {"html, deleted first", Kind::kHtml, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> heard;
        FakePageView* view = nullptr;
        QPointer<ZvDialogOrila> core;
        ZvDialogRef dialog = Make(row.kind, &view, &core);
        const QPointer<MDialog> made(view);
        dialog->AddObserver(ZvDialogObserverRef(new NotificationLog(&heard)));
        if (row.deletedFirst) {
            // Stands for an outside owner deleting the dialog; the wrapper hears the destruction
            // and reports "closed" now, before its own release.
            delete view;
            EXPECT_EQ(core->Dialog(), nullptr);
        }
        dialog.Release();
        EXPECT_FALSE(core);
        EXPECT_FALSE(made) << "deleted with its wrapper, not left for a later turn";
        EXPECT_THAT(heard, row.deletedFirst ? std::vector<std::string>{"closed"}
                                            : std::vector<std::string>{});
    }
}

// The strategy gets the dialog's rectangle before it appears; a placed rectangle with an empty
// side leaves the placement to the toolkit, which centres the dialog.
TEST_F(DialogOrilaTest, TheLayoutStrategyPlacesTheDialog) {
    // The rectangle is left, top, right, bottom: {40, 30, 340, 230} is 300 wide and 200 high, {40,
    // 30, 40, 230} has width 0 and {40, 30, 340, 30} height 0.
    const struct {
        const char* name;
        ZVRect placed;
        bool moved;
    } rows[] = {
        {"placed", {40, 30, 340, 230}, true},
        {"empty width", {40, 30, 40, 230}, false},
        {"empty height", {40, 30, 340, 30}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto* view = new FakePageView(&pageLog);
        // The fractions make visible how the rectangle is cut down to whole numbers for the
        // strategy.
        view->setGeometry(QRectF(10.7, 20.2, 300.6, 150.9));
        // The toolkit keeps the dialog at its minimum size at least.
        const QRectF before = view->geometry();
        const RefPtr<ZvHtmlDialogOrila> dialog = new ZvHtmlDialogOrila(nullptr, view);
        const RefPtr<FixedPlace> strategy = new FixedPlace(row.placed);
        dialog->SetLayoutStrategy(ZvLayoutStrategyRef(strategy.Get()));
        EXPECT_EQ(dialog->Inner()->GetLayoutStrategy().Get(), strategy.Get())
            << "the inner dialog's strategy is the one that counts";
        dialog->Show();
        Settle();
        ASSERT_EQ(strategy->asked.size(), 1u);
        // Each edge is cut to an integer by itself, the right one after the width is added. At a
        // width of 300.6 that gives int(311.3) = 311, not 10 + 300 = 310.
        const ZVRect asked = strategy->asked.front();
        EXPECT_EQ(std::vector<int>({asked.left, asked.top, asked.right, asked.bottom}),
                  std::vector<int>({10, 20, int(10.7 + before.width()),
                                    int(20.2 + before.height())}));
        if (row.moved) {
            EXPECT_EQ(view->geometry(), QRectF(40, 30, 300, 200));
        } else {
            EXPECT_EQ(view->pos(), QPointF(10.7, 20.2)) << "placed by whoever set it before";
        }
        dialog->Close();
        Settle();
    }
}

TEST_F(DialogOrilaTest, PageTextsReachTheViewWhileItLives) {
    for (Kind kind : {Kind::kHtml, Kind::kTutorial}) {
        SCOPED_TRACE(int(kind));
        pageLog.clear();
        FakePageView* view = nullptr;
        QPointer<ZvDialogOrila> core;
        const ZvDialogRef dialog = Make(kind, &view, &core);
        // The casts are unchecked, so the kind has to be the one Make() was called with.
        const auto setHtml = [&](const Str& text) {
            kind == Kind::kHtml ? static_cast<ZvHtmlDialog&>(*dialog).SetHtml(text)
                                : static_cast<ZvTutorialDialog&>(*dialog).SetHtml(text);
        };
        const auto setUrl = [&](const Str& text) {
            kind == Kind::kHtml ? static_cast<ZvHtmlDialog&>(*dialog).SetUrl(text)
                                : static_cast<ZvTutorialDialog&>(*dialog).SetUrl(text);
        };
        setHtml(Str(L"<p>caf\u00e9</p>"));
        setUrl(Str(L"file:///help/1.html"));
        // U+00E9 becomes the two UTF-8 bytes c3 a9 in the log. Both texts arrive before the dialog
        // has been shown.
        EXPECT_THAT(pageLog, ElementsAre("html <p>caf\xc3\xa9</p>",
                                         "url file:///help/1.html"));
        // Showing and closing gets the view destroyed while the test's reference keeps the
        // wrapper, which then takes two more texts.
        dialog->Show();
        Settle();
        dialog->Close();
        Settle();
        pageLog.clear();
        setHtml(Str(L"<p>late</p>"));
        setUrl(Str(L"file:///late.html"));
        EXPECT_THAT(pageLog, IsEmpty()) << "the view is gone";
    }
}

}  // namespace
