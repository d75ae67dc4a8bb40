/*
 * Shows the engine's notice, its yes/no question and two test dialogs one after another, taps
 * their buttons as a user would and prints what comes back. The engine boxes are also compared
 * with golden dumps and checked by pixel. Answers arrive through the context's onAnswer callback,
 * which SetUp() points at the answers list; Answer() expects exactly one entry there, prints it
 * and empties the list for the next question.
 */
#include <gmock/gmock.h>

#include <QImage>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/dialogs/BaseDialog.h"
#include "platform/dialogs/DialogOrila.h"
#include "platform/dialogs/MessageBoxOrila.h"
#include "platform/sdk/touch/MButton.h"
#include "platform/sdk/touch/MStyleDefaults.h"
#include "platform/sdk/touch/MWindow.h"
#include "runtime/Bridge.h"
#include "support/GeneratedData.h"
#include "support/platform/DialogFixture.h"
#include "support/platform/PlatformStubs.h"
#include "support/platform/SceneDump.h"

namespace {

using zorvo::test::CompareWithGolden;
using zorvo::test::DialogFixture;
using zorvo::test::ItemDump;
using zorvo::test::LauncherStub;
using zorvo::test::UserGuideStub;

QString Golden(const char* name) {
    return QString::fromStdString(zorvo::test::FixturesDir()) + "/dialogs/" + name;
}

// The engine's boxes and a test dialog over the keyboard's dialog state, on a white window: with
// ZORVO_SCREENSHOT_DIR set the two boxes are saved as messagebox-ok.png and
// messagebox-yesno.png; what the user's taps do is printed.
class DialogDemo : public DialogFixture {
protected:
    // A skip or a fatal failure in the base only returns from the base's own SetUp(), so it is
    // checked here before window and context are used.
    void SetUp() override {
        DialogFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        window->setBackgroundBrush(Qt::white);
        context->onAnswer = [this](int answer) { answers.push_back(answer); };
    }
    std::string Current() { return State().CurrentZvDialog() ? "set" : "none"; }
    // The shown box: its dump against the golden file, its picture, and the dimmed scene and
    // the box's face in it.
    void CheckShownBox(const char* golden, const char* picture) {
        MDialog* box = ShownDialog();
        // Ends this helper only, not the test that called it.
        ASSERT_TRUE(box);
        const QString differs = CompareWithGolden(ItemDump(*box), Golden(golden));
        EXPECT_TRUE(differs.isEmpty()) << differs.toStdString();
        const QImage shot = Screenshot(QString::fromLatin1(picture));
        // White is 255 per channel and the dimming panel brings it to about half, 127 or 0x7f. The
        // point (3, 3) is in the window's corner, away from the box.
        EXPECT_EQ(shot.pixelColor(3, 3), QColor(0x7f, 0x7f, 0x7f)) << "white under the panel";
        const QRectF rect = box->geometry();
        // Sampled 4 units inside the left edge at half height, to read the box's plain face.
        EXPECT_EQ(shot.pixelColor(QPointF(rect.left() + 4, rect.center().y()).toPoint()),
                  DefaultStyle().dialog.background);
    }
    void Answer(const char* button, const char* name) {
        Tap(ButtonWithText(QString::fromLatin1(button)));
        Settle();
        ASSERT_EQ(answers.size(), 1u);
        std::printf("answer %s: %d\n", name, answers.front());
        std::printf("current after close: %s\n", Current().c_str());
        answers.clear();
    }

    std::vector<int> answers;
};

TEST_F(DialogDemo, TheEngineNoticeAndQuestionAnswerTheEngine) {
    ShowEngineMessage(Str(L"\"zorvoish\" was added to your dictionary."));
    Settle();
    EXPECT_EQ(Current(), "set");
    CheckShownBox("messagebox-ok.txt", "messagebox-ok.png");
    Tap(ButtonWithText(QStringLiteral("OK")));
    Settle();
    EXPECT_EQ(Current(), "none");
    EXPECT_TRUE(answers.empty()) << "a notice has no receiver";

    ShowEngineDialog(Str(L"Zorvo"), Str(L"Delete the word \"zorvoish\" from your dictionary?"), 7);
    Settle();
    CheckShownBox("messagebox-yesno.txt", "messagebox-yesno.png");
    Answer("Yes", "Yes");
    EXPECT_EQ(Current(), "none");
    // One box takes one answer, so the question is put up again for "No".
    ShowEngineDialog(Str(L"Zorvo"), Str(L"Delete the word \"zorvoish\" from your dictionary?"), 8);
    Settle();
    Answer("No", "No");
    EXPECT_EQ(Current(), "none");
}

// A test dialog with the user-guide button, and one with a button on the settings slot.
TEST_F(DialogDemo, ATestDialogsButtonsReachTheUserGuideAndTheLauncher) {
    ZORVO_NEED_SESSION_BUS();
    UserGuideStub service;
    ASSERT_TRUE(service.IsConnected());
    const RefPtr<ZvAppContext> app(context.Get());

    auto* guide = new BaseDialogOrila(app, QStringLiteral("Test"), 0);
    guide->AddUserGuideButton();
    State().ShowDialog(new ZvDialogOrila(app, guide), false);
    Settle();
    Tap(ButtonOf(*guide, guide->UserGuideButton()));
    // The button does not wait for its call, so the events are run until the service has heard it.
    ASSERT_TRUE(TurnUntil([&] { return !service.Calls().isEmpty(); }));
    ASSERT_EQ(service.Calls().size(), 1);
    // An entry reads as method, space, page; section(' ', 1) keeps what follows the first space,
    // such as IDUG_ORILA_INPUT_ZORVO.html.
    std::printf("user guide: %s\n", service.Calls().front().section(' ', 1).toUtf8().constData());
    Settle();
    EXPECT_EQ(Current(), "none");

    LauncherStub launcher;
    auto* settings = new BaseDialogOrila(app, QStringLiteral("Test"), 0);
    // Held in a named reference because the button is connected to the wrapper's slot before the
    // state gets the wrapper.
    const RefPtr<ZvDialogOrila> wrapper = new ZvDialogOrila(app, settings);
    MButtonModel* start = settings->addButton(QStringLiteral("Settings"), M::ActionRole);
    QObject::connect(start, &MButtonModel::clicked, wrapper.Get(),
                     &ZvDialogOrila::buttonSettingsPressed);
    State().ShowDialog(wrapper, false);
    Settle();
    Tap(ButtonOf(*settings, start));
    const QStringList arguments = launcher.WaitForArguments();
    std::printf("launcher: %s\n", arguments.join(' ').toUtf8().constData());
    EXPECT_EQ(arguments, QStringList({"--app", "orila-ux-settings", "--fullscreen", "--cmd",
                                      "showPage", "--cdata", "Zorvo"}));
    Settle();
    // The one tap both started the launcher and finished the dialog, so the state has let go of
    // it.
    EXPECT_EQ(Current(), "none");
}

}  // namespace
