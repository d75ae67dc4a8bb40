/*
 * Runs the settings dialog against an engine context with its own user directory and checks what
 * each way of closing leaves in the properties, the current tracer and the saved files. Changes
 * made on the page take effect at once, so cancelling has to undo them both in memory and on disk,
 * while other results keep them. The fixture holds references into the context, which must be
 * dropped before that context shuts down.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QPointer>

#include <string>

#include "platform/dialogs/SettingsDialog.h"
#include "platform/sdk/touch/MButton.h"
#include "platform/settings/SettingsElements.h"
#include "platform/sdk/touch/MWindow.h"
#include "support/GeneratedData.h"
#include "support/platform/DialogFixture.h"
#include "ui/tracers/PathTracerManager.h"

namespace {

using zorvo::test::DialogFixture;
using zorvo::test::DialogTestContext;

class SettingsDialogTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        // A skip or fatal failure in the base only returns from the base's own SetUp, so it has to
        // be asked for here before the context is used.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        props = context->GetEngine()->GetProps();
        ASSERT_TRUE(props);
        tracers = context->GetPathTracerManager();
        // PickOtherStyle needs a second tracer to switch to.
        ASSERT_TRUE(tracers && tracers->GetTracerNames().size() >= 2);
    }
    void TearDown() override {
        // The dialog goes first, while the properties and tracers it works on are still held. If a
        // test has already deleted it, the QPointer is null and the delete does nothing.
        delete dialog.data();
        tracers.Release();
        props.Release();
        DialogFixture::TearDown();
    }
    // A file that can't be opened reads as empty, so a missing file and an empty one compare
    // equal.
    std::string UserFile(const char* name) const {
        QFile file(QString::fromStdString(temp.File(std::string("user/") + name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }
    // Another trace style than the current one, through its model, as the page's row does.
    QString PickOtherStyle() {
        const QString current = tracers->GetCurrentTracer()->GetName();
        const QStringList styles = tracers->GetTracerNames();
        const QString other = styles[0] == current ? styles[1] : styles[0];
        const auto model = props->FindSelectableModel("trace.style");
        // The model may list one more option in front of the tracers' names. With two styles and
        // three options, the style at index 1 is option 2; with equal counts no shift is needed.
        const int offset = model->GetOptions().size() > styles.size() ? 1 : 0;
        model->SetSelected(styles.indexOf(other) + offset);
        return other;
    }
    // The pointer is overwritten without deleting an earlier dialog, so a test that calls this
    // twice must delete the first one itself.
    SettingsDialogOrila& Make() {
        dialog = new SettingsDialogOrila(RefPtr<ZvAppContext>(context.Get()));
        return *dialog;
    }

    ZvPropRef<IZvProps> props;
    RefPtr<ZvPathTracerManager> tracers;
    QPointer<SettingsDialogOrila> dialog;
};

TEST_F(SettingsDialogTest, ItShowsThePageUnderTheSettingsTitle) {
    SettingsDialogOrila& made = Make();
    EXPECT_EQ(made.objectName(), "ZorvoSettingsDialog");
    ASSERT_TRUE(made.Page());
    EXPECT_EQ(made.centralWidget(), made.Page());
    EXPECT_EQ(made.title(), made.LoadResourceString(58));
    EXPECT_FALSE(made.title().isEmpty());
    EXPECT_TRUE(made.UserGuideButton() && made.OkButton());
}

TEST_F(SettingsDialogTest, CancelPutsBackWhatTheTimerSavedAndTheTracer) {
    const bool spacing = props->GetBool("autospace");
    const QString style = tracers->GetCurrentTracer()->GetName();
    const std::string settingsBefore = UserFile("settings.ini");
    SettingsDialogOrila& made = Make();
    made.Page()->AutoSpace()->Switch()->click();
    const QString other = PickOtherStyle();
    ASSERT_EQ(tracers->GetCurrentTracer()->GetName(), other);
    // The registry's own save ran before the user left.
    ASSERT_TRUE(props->Save());
    // Proves that the changes did reach the disk; otherwise the checks after the cancel would pass
    // with nothing to restore.
    ASSERT_NE(UserFile("settings.ini"), settingsBefore);
    ASSERT_NE(UserFile("ZorvoConfig.ini").find(("trace.style=" + other).toStdString()),
              std::string::npos);

    made.done(M::CancelButton);
    EXPECT_EQ(props->GetBool("autospace"), spacing);
    EXPECT_EQ(tracers->GetCurrentTracer()->GetName(), style);
    // The whole file is compared, so cancelling may not leave any other difference behind either.
    EXPECT_EQ(UserFile("settings.ini"), settingsBefore);
    EXPECT_NE(UserFile("ZorvoConfig.ini").find(("trace.style=" + style).toStdString()),
              std::string::npos);
}

TEST_F(SettingsDialogTest, OkAndAnyOtherResultKeepTheChanges) {
    // The 0 stands for closing with neither button. Each pass flips the value the pass before it
    // kept.
    for (int result : {int(M::OkButton), 0}) {
        SCOPED_TRACE(result);
        const bool spacing = props->GetBool("autospace");
        SettingsDialogOrila& made = Make();
        made.Page()->AutoSpace()->Switch()->click();
        made.done(result);
        EXPECT_EQ(props->GetBool("autospace"), !spacing);
        // The file holds the flipped value: spacing that was on is written as "AutoSpaceFlag = 0".
        const std::string expected = std::string("AutoSpaceFlag = ") + (spacing ? "0" : "1");
        EXPECT_NE(UserFile("settings.ini").find(expected), std::string::npos);
        delete dialog.data();
    }
    // A new context reads what was saved.
    const bool kept = props->GetBool("autospace");
    // Both references point into the old context and have to go before its shutdown.
    props.Release();
    tracers.Release();
    context->Shutdown();
    // The same user directory is passed again, so the value can only come from the saved files.
    context = new DialogTestContext(zorvo::test::GeneratedDataDir(), temp.File("user"));
    ASSERT_EQ(context->Init(false), 0);
    EXPECT_EQ(context->GetEngine()->GetProps()->GetBool("autospace"), kept);
}

TEST_F(SettingsDialogTest, FinishingClosesTheLanguageSelectionFirst) {
    SettingsDialogOrila& made = Make();
    // The selection dialog opens on top of this one, so this one has to be on screen first.
    made.appear();
    Settle();
    MultiSelectionDialogElement* languages = made.Page()->EnabledLanguages();
    ASSERT_TRUE(languages);
    languages->showSelectedKeyboardsDialog();
    Settle();
    QPointer<MDialog> selection = languages->Dialog();
    ASSERT_TRUE(selection && selection->isVisible());
    made.done(M::CancelButton);
    Settle();
    // Either outcome is fine: the selection was deleted, which nulls the QPointer, or it still
    // exists but is hidden.
    EXPECT_TRUE(!selection || !selection->isVisible());
}

}  // namespace
