/*
 * Shows the language switcher, taps a row or finishes the popup in another way, and then reads two
 * records: the calls logged by the fake languages and the locales published to the host. Each
 * popup that Show opens destroys itself when it finishes, so cases follow it through a guarded
 * pointer that turns null. The fake's order and current language can be changed before Show, to
 * shape the rows, or after it, to make the rows out of date.
 */
#include <gmock/gmock.h>

#include <QGraphicsRectItem>
#include <QPointer>
#include <QStringListModel>

#include <functional>

#include "platform/dialogs/ListDialog.h"
#include "platform/sdk/touch/MButton.h"
#include "platform/sdk/touch/MWindow.h"
#include "support/platform/LangListContext.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The language switcher over three languages (English, Deutsch, Français; the second current),
// shown in the fixture's window.
class LangListTest : public zorvo::test::LangListFixture {
protected:
    // The items are loaded before the popup appears, which leaves one "load" in the log for every
    // Show. The popup deletes itself when done, so the returned pointer must not be used after a
    // finish; the dialog member can be tested instead.
    LangListDialogOrila* Show() {
        auto* made = new LangListDialogOrila(RefPtr<ZvAppContext>(context.Get()));
        made->LoadItems();
        made->appear(MSceneWindow::DestroyWhenDone);
        Settle();
        dialog = made;
        return made;
    }
    // Reads the model, not the buttons, and needs LoadItems to have run, as there is no model
    // before that.
    QStringList Rows() const {
        QStringList rows;
        for (int row = 0; row < dialog->itemModel()->rowCount(); ++row) {
            rows << dialog->itemModel()->index(row, 0).data().toString();
        }
        return rows;
    }
    // Looks at the popup's child items and at their children, no deeper, and recognises the button
    // by its object name. Gives null when there is none.
    MButton* CloseButton() const {
        for (QGraphicsItem* item : dialog->childItems()) {
            for (QGraphicsItem* inner : QList<QGraphicsItem*>{item} + item->childItems()) {
                auto* button = dynamic_cast<MButton*>(inner);
                if (button && button->objectName() == "MDialogCloseButton") {
                    return button;
                }
            }
        }
        return nullptr;
    }
    // Returned by reference so that a case can clear the fake's own log in place.
    QStringList& Log() { return langContext->languages->log; }

    QPointer<LangListDialogOrila> dialog;
};

TEST_F(LangListTest, TheEnabledLanguagesAreListedWithTheCurrentOneMarked) {
    Show();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(Rows(), QStringList({"English", "Deutsch", QString::fromUtf8("Français")}));
    EXPECT_EQ(dialog->currentIndex().row(), 1);
    EXPECT_TRUE(dialog->currentMark()->isVisible());
    EXPECT_THAT(Log(), ElementsAre("load")) << "refreshed from the engine before listing";
    EXPECT_EQ(dialog->title(), dialog->LoadResourceString(LangListDialogOrila::kTitleText));
    EXPECT_FALSE(dialog->title().isEmpty());
    EXPECT_TRUE(dialog->isModal());
    EXPECT_TRUE(dialog->isCloseButtonVisible());
    EXPECT_EQ(ShownDialog(), dialog.data());
}

// Each pick closes the list; only one of another language switches and publishes, once.
TEST_F(LangListTest, OnlyAPickOfAnotherLanguageSwitchesAndPublishesIt) {
    // With row 1 current, a tap on row 2 adds "set 2", "commit" and a second "load" to the opening
    // "load" and publishes fr_fr. A tap on row 1 leaves just the opening "load".
    const struct {
        const char* name;
        int row;
        QStringList log;
        QStringList published;
    } rows[] = {
        {"the marked one", 1, {"load"}, {}},
        {"another one", 2, {"load", "set 2", "commit", "load"}, {"fr_fr"}},
        {"the first", 0, {"load", "set 0", "commit", "load"}, {"en_us"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A pick in the previous turn may have moved the current language, so each turn sets it
        // back. The records are cleared before Show, so the opening "load" belongs to the turn.
        langContext->languages->current = 1;
        Log().clear();
        langContext->trace.ClearRecorded();
        Show();
        Tap(dialog->rowButton(row.row));
        Settle();
        EXPECT_EQ(Log(), row.log);
        EXPECT_EQ(langContext->Published(), row.published);
        EXPECT_FALSE(dialog) << "the popup finishes and goes";
    }
}

TEST_F(LangListTest, AFinishWithoutOkChangesNothing) {
    // The functions read the dialog member when they are called, so each acts on the popup opened
    // in its own turn.
    const struct {
        const char* name;
        std::function<void()> finish;
    } rows[] = {
        {"close button", [this] { Tap(CloseButton()); }},
        {"dismissal", [this] { dialog->reject(); }},
        {"cancel", [this] { dialog->done(M::CancelButton); }},
        {"done with 1", [this] { dialog->done(1); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Log().clear();
        Show();
        // Another row is current when the finish comes, as after a press that moved away.
        dialog->setCurrentIndex(dialog->itemModel()->index(0, 0));
        row.finish();
        Settle();
        EXPECT_THAT(Log(), ElementsAre("load"));
        EXPECT_THAT(langContext->Published(), IsEmpty());
        EXPECT_FALSE(dialog);
    }
}

TEST_F(LangListTest, NoRowIsMarkedWhenTheCurrentLanguageIsNotEnabled) {
    // The order holds language indices: 2 is Français and 0 is English, while the current one, 1,
    // is left out. It has to be set before Show, which makes the rows from it.
    langContext->languages->order = {2, 0};
    Show();
    EXPECT_EQ(Rows(), QStringList({QString::fromUtf8("Français"), "English"}));
    EXPECT_FALSE(dialog->currentIndex().isValid());
    EXPECT_FALSE(dialog->currentMark()->isVisible());
    // Any pick is then another language.
    Tap(dialog->rowButton(1));
    Settle();
    // Row 1 of this list is language 0, so the row is translated through the order and en_us is
    // published, not the language with index 1.
    EXPECT_THAT(langContext->Published(), ElementsAre("en_us"));
}

TEST_F(LangListTest, APickPastTheLanguagesOfNowChangesNothing) {
    Show();
    // The engine's list shrank after the rows were made.
    langContext->languages->order = {0};
    // Row 2 can still be tapped, but the list now has one language, so the row has no counterpart
    // and the pick is dropped without a "set".
    Tap(dialog->rowButton(2));
    Settle();
    EXPECT_THAT(Log(), ElementsAre("load"));
    EXPECT_THAT(langContext->Published(), IsEmpty());
}

TEST_F(LangListTest, ThePopupOwnsOneItemModel) {
    auto* list = new LangListDialogOrila(RefPtr<ZvAppContext>(context.Get()));
    EXPECT_FALSE(list->itemModel()) << "made without items";
    EXPECT_FALSE(list->isVisible());
    list->LoadItems();
    QPointer<QAbstractItemModel> first = list->itemModel();
    // Loading again replaces the model: the first is destroyed and the second has three rows, not
    // six.
    list->LoadItems();
    QPointer<QAbstractItemModel> second = list->itemModel();
    EXPECT_FALSE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->rowCount(), 3);
    EXPECT_EQ(list->currentIndex().row(), 1);
    EXPECT_FALSE(list->rowButton(3)) << "the rows of the first model are gone";
    // This popup never appeared, so nothing else deletes it. Its model goes with it.
    delete list;
    EXPECT_FALSE(second);
}

}  // namespace
