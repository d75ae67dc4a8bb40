/*
 * Runs an ImServer with the test keyboard plugin and drives it as a user or a script would: by
 * focus, by mouse clicks on the main window, by rotation and by script files. The fixture loads
 * the plugin, shows the window and creates the input method in that order; its tests then compare
 * the calls recorded in the trace, the host's preedit and screen region, and the mask of the
 * keyboard view. Tests outside the fixture cover loading a plugin and who destroys the toolkit's
 * application data.
 */
#include <gmock/gmock.h>

#include <QApplication>
#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "platform/sdk/im/MAbstractInputMethod.h"
#include "platform/sdk/im/MInputMethodPlugin.h"
#include "platform/sdk/server/ImServer.h"
#include "platform/sdk/server/ServerScript.h"
#include "platform/sdk/server/ServerTrace.h"
#include "platform/sdk/server/StandInHost.h"
#include "platform/sdk/touch/MComponentData.h"

namespace zorvo {
namespace {

const QSize kScreen(854, 480);

TEST(ImServerPluginTest, TheInputMethodInterfaceIsCastByItsIdentifier) {
    ImServer server(kScreen, nullptr);
    QString why;
    ASSERT_TRUE(server.LoadPlugin(ZORVO_TEST_KEYBOARD, &why)) << why.toStdString();
    ASSERT_TRUE(server.Plugin());
    EXPECT_EQ(server.Plugin()->name(), "ZorvoTestKeyboard");
    EXPECT_EQ(server.Plugin()->languages(), QStringList{"English"});
}

TEST(ImServerPluginTest, AnotherInterfaceOrNoPluginIsRefused) {
    const struct {
        const char* name;
        const char* path;
        const char* what;
    } rows[] = {
        {"another interface", ZORVO_TEST_OTHER_PLUGIN, MInputMethodPlugin_iid},
        {"no file", "/nonexistent/libnothing.so", "libnothing.so"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ImServer server(kScreen, nullptr);
        QString why;
        EXPECT_FALSE(server.LoadPlugin(row.path, &why));
        EXPECT_FALSE(server.Plugin());
        EXPECT_TRUE(why.contains(row.what)) << why.toStdString();
        EXPECT_FALSE(server.CreateInputMethod(&why));
    }
}

class ImServerTest : public testing::Test {
protected:
    void SetUp() override {
        trace_.SetRecording(true);
        QString why;
        ASSERT_TRUE(server_.LoadPlugin(ZORVO_TEST_KEYBOARD, &why)) << why.toStdString();
        server_.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(server_.MainWindow()));
        ASSERT_TRUE(server_.CreateInputMethod(&why)) << why.toStdString();
    }

    QWindow* Window() const { return server_.MainWindow()->windowHandle(); }

    // The centre of the test keyboard's key number n, in the main window.
    QPoint KeyCentre(int n) const {
        // Keys are counted from 0 in stacking order, lowest first; seen goes up for test keys
        // alone, since the class check comes before it in the condition. The centre is carried
        // from item to scene, to the viewport and to the main window, so the point stays right
        // when the view is turned.
        QGraphicsView* view = server_.KeyboardView();
        int seen = 0;
        for (QGraphicsItem* item : view->scene()->items(Qt::AscendingOrder)) {
            QGraphicsObject* object = item->toGraphicsObject();
            if (object && object->inherits("ZorvoTestKey") && seen++ == n) {
                const QPointF centre = object->mapToScene(object->boundingRect().center());
                return view->viewport()->mapTo(server_.MainWindow(), view->mapFromScene(centre));
            }
        }
        ADD_FAILURE() << "no key " << n;
        return {};
    }

    void Focus(const char* name) {
        // A widget gets the keyboard focus only in the active window, so the window is made active
        // first. The events are then processed so that what the focus change posted has run before
        // the caller looks.
        QApplication::setActiveWindow(server_.MainWindow());
        server_.Field(name)->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
    }

    QStringList InputMethodCalls() const {
        QStringList calls;
        for (const QJsonObject& entry : trace_.Recorded()) {
            // Entries without an "im" key are skipped, so the comparisons see the input method's
            // calls alone, in order.
            if (entry.contains("im")) {
                calls << entry["im"].toString();
            }
        }
        return calls;
    }

    // Declared before server_, which is given its address: members are built in this order and
    // destroyed in reverse, so the trace is there for as long as the server.
    ServerTrace trace_;
    ImServer server_{kScreen, &trace_};
};

TEST_F(ImServerTest, FocusInShowsTheKeyboardAndFocusOutHidesIt) {
    trace_.ClearRecorded();
    Focus("line");
    EXPECT_EQ(InputMethodCalls(), (QStringList{"handleFocusChange", "update", "show"}));
    EXPECT_TRUE(server_.KeyboardView()->isVisible());
    EXPECT_FALSE(server_.Host()->ScreenRegion().isEmpty());

    trace_.ClearRecorded();
    server_.Field("line")->clearFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(InputMethodCalls(), (QStringList{"hide"}));
    EXPECT_FALSE(server_.KeyboardView()->isVisible());
    EXPECT_TRUE(server_.Host()->ScreenRegion().isEmpty());
}

// The keyboard covers the window; its mask lets a press outside the region through to the
// application, and a press on a key leaves the focus where it was.
TEST_F(ImServerTest, APressOnTheKeyboardKeepsTheFocusAndOneOutsideReachesTheField) {
    Focus("line");
    QWidget* line = server_.Field("line");
    ASSERT_EQ(QApplication::focusWidget(), line);

    // The clicks go to the main window, not straight to the view, so they take the route a real
    // press takes past the mask. Keys 0 and 1 type h and i, which stay in the preedit.
    QTest::mouseClick(Window(), Qt::LeftButton, {}, KeyCentre(0));
    QTest::mouseClick(Window(), Qt::LeftButton, {}, KeyCentre(1));
    EXPECT_EQ(QApplication::focusWidget(), line);
    EXPECT_EQ(server_.Host()->Preedit(), "hi");
    // Key 2 commits: the two letters of the preedit reach the field with a space behind them.
    QTest::mouseClick(Window(), Qt::LeftButton, {}, KeyCentre(2));
    EXPECT_EQ(qobject_cast<QLineEdit*>(line)->text(), "hi ");
    EXPECT_EQ(QApplication::focusWidget(), line);

    QWidget* password = server_.Field("password");
    const QPoint onPassword = password->mapTo(server_.MainWindow(), password->rect().center());
    // The click below proves something only if the password field lies clear of the keyboard.
    ASSERT_FALSE(server_.Host()->ScreenRegion().contains(onPassword));
    QTest::mouseClick(Window(), Qt::LeftButton, {}, onPassword);
    EXPECT_EQ(QApplication::focusWidget(), password);
    EXPECT_EQ(server_.Host()->Field(), password);
}

TEST_F(ImServerTest, TheMaskFollowsTheScreenRegion) {
    Focus("line");
    QGraphicsView* view = server_.KeyboardView();
    EXPECT_EQ(view->mask(), server_.Host()->ScreenRegion());
    server_.Host()->setScreenRegion(QRegion(10, 20, 30, 40));
    EXPECT_EQ(view->mask(), QRegion(10, 20, 30, 40));
    // Qt takes an empty mask as no mask at all, so an empty screen region has to turn into a mask
    // that has some area but does not cover the corner.
    server_.Host()->setScreenRegion(QRegion());
    EXPECT_FALSE(view->mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(view->mask().isEmpty()) << "an empty mask would show the view whole";
}

TEST_F(ImServerTest, ARecreatedInputMethodIsShownInTheFocusedField) {
    Focus("text");
    QPointer<MAbstractInputMethod> old = server_.InputMethod();
    // The field keeps the focus through this. No new focus change follows, so the next input
    // method has to be told of the field while it is being created.
    server_.DestroyInputMethod();
    EXPECT_FALSE(old);
    trace_.ClearRecorded();
    QString why;
    ASSERT_TRUE(server_.CreateInputMethod(&why));
    // The new input method learns the application's angle before the field's focus.
    EXPECT_EQ(InputMethodCalls(),
              (QStringList{"setState", "handleAppOrientationAboutToChange",
                           "handleAppOrientationChanged", "handleFocusChange", "update", "show"}));
    EXPECT_TRUE(server_.KeyboardView()->isVisible());
}

// What a script cannot do fails the run, naming the line.
TEST_F(ImServerTest, AStepThatCannotBeDoneFailsTheRun) {
    QTemporaryDir dir;
    // In each row the second line fails: lines are counted from 1, items from 0. The test keyboard
    // has three keys, numbers 0 to 2, so asking for number 3 gives "(3 found)".
    const struct {
        const char* name;
        QByteArray script;
        const char* what;
    } rows[] = {
        {"an anchor on no item", "focus line\nanchor NoSuchKeyClass\n", ":2: no visible item"},
        {"an anchor past the last item", "focus line\nanchor ZorvoTestKey 3\n", "(3 found)"},
        {"an anchor on no named item", "focus line\nanchor #key-x\n",
         ":2: no visible item #key-x number 0 (0 found)"},
        {"text that does not come", "focus line\nexpect-text never 30\n",
         ":2: expected the text \"never\", the field has \"\""},
        {"a preedit that does not come", "focus line\nexpect-preedit h 30\n",
         "expected the preedit \"h\""},
        {"text for no field", "focus none\nfield abc\n", ":2: no field has the focus"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = dir.filePath("run.script");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(row.script);
        file.close();
        ServerScript script;
        QString why;
        ASSERT_EQ(script.Load(path, dir.path(), &why), ServerScript::Passed) << why.toStdString();
        EXPECT_EQ(script.Run(server_, nullptr, &why), ServerScript::Failed);
        EXPECT_TRUE(why.contains(row.what)) << why.toStdString();
    }
}

// An anchor by object name picks that item out of others of its class.
TEST_F(ImServerTest, AnAnchorByNamePicksThatItem) {
    QTemporaryDir dir;
    const QString path = dir.filePath("named.script");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The press follows the anchor, so i appears only if the anchor found the key of that name and
    // not the first key of the class, which types h.
    file.write("focus line\nanchor #key-i\npress 0.5 0.5\nrelease 0.5 0.5\nexpect-preedit i\n");
    file.close();
    ServerScript script;
    QString why;
    ASSERT_EQ(script.Load(path, dir.path(), &why), ServerScript::Passed) << why.toStdString();
    EXPECT_EQ(script.Run(server_, nullptr, &why), ServerScript::Passed) << why.toStdString();
}

// A stroke's latency runs from its release to the view's first paint after the field changed;
// the points may come from the output folder, where a run wrote them.
TEST_F(ImServerTest, AStrokeGivesItsLatencyAndPointsComeFromTheOutputFolder) {
    QTemporaryDir dir;
    QTemporaryDir out;
    QFile points(out.filePath("keys.points"));
    ASSERT_TRUE(points.open(QIODevice::WriteOnly));
    // This file is in the output folder alone, while the script lies in the other one, so the load
    // passes only if points are looked up there.
    points.write("step 0.05\nh 0.15 0.5\nh2 0.18 0.5\n");
    points.close();
    const QString path = dir.filePath("latency.script");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A stroke within the key h clicks it; a tap is no stroke and has no latency.
    file.write("focus line\nanchor MSceneWindow\npoints keys.points\ntrace h h2\n"
               "expect-preedit h\ntrace h\nexpect-preedit hh\n");
    file.close();
    ServerScript script;
    script.SetPrintLatencies(false);
    QString why;
    ASSERT_EQ(script.Load(path, out.path(), &why), ServerScript::Passed) << why.toStdString();
    ASSERT_EQ(script.Run(server_, nullptr, &why), ServerScript::Passed) << why.toStdString();
    // Both traces type an h, but the second has a single point and counts as a tap, so there is
    // one latency for two letters.
    ASSERT_EQ(script.Latencies().size(), 1);
    EXPECT_GE(script.Latencies().first(), 0);
}

// The keyboard's window turns; its region, the mask and the upright screenshot turn with it.
TEST_F(ImServerTest, TheKeyboardTurnsWithTheApplication) {
    Focus("line");
    server_.Rotate(90);
    QCoreApplication::processEvents();
    // Integer division: 1708 / 5 gives 341. On the upright 480 x 854 screen the keyboard is the
    // lowest 341 rows, from 513 down; in the view's own unturned coordinates the same area is the
    // left 341 columns over the full height of 480.
    const int keyboard = 854 * 2 / 5;
    EXPECT_EQ(server_.Host()->ScreenRegion(), QRegion(0, 854 - keyboard, 480, keyboard));
    EXPECT_EQ(server_.KeyboardView()->mask(), QRegion(0, 0, keyboard, 480));

    const QImage upright = server_.Screenshot(true);
    ASSERT_EQ(upright.size(), QSize(480, 854));
    // The panel between the keys, and the face of the first key, as its user sees them.
    EXPECT_EQ(upright.pixelColor(4, 854 - keyboard + 4), QColor(0x40, 0x40, 0x48));
    EXPECT_EQ(upright.pixelColor(20, 854 - keyboard + 30), QColor(0xf0, 0xf0, 0xf0));
    EXPECT_EQ(server_.Screenshot(false).size(), kScreen);

    QTest::mouseClick(Window(), Qt::LeftButton, {}, KeyCentre(1));
    EXPECT_EQ(server_.Host()->Preedit(), "i");
}

// The toolkit's application data belongs to whoever made it: the server's outlives the input
// method; one the input method had to make goes with it.
TEST(ImServerComponentDataTest, TheMakerOfTheComponentDataDestroysIt) {
    for (const bool serverMakesOne : {true, false}) {
        SCOPED_TRACE(serverMakesOne ? "made by the server" : "made by the keyboard");
        ASSERT_FALSE(MComponentData::instance());
        int argc = 1;
        char name[] = "zorvo-imserver";
        char* argv[] = {name, nullptr};
        // Declared outside the inner block, so it outlives the server; destroyed at the end of the
        // round, it leaves no instance for the next one.
        std::unique_ptr<MComponentData> serverData(
            serverMakesOne ? MComponentData::createInstance(argc, argv, "zorvo-imserver")
                           : nullptr);
        {
            ImServer server(kScreen, nullptr);
            QString why;
            ASSERT_TRUE(server.LoadPlugin(ZORVO_TEST_KEYBOARD, &why)) << why.toStdString();
            ASSERT_TRUE(server.CreateInputMethod(&why));
            ASSERT_TRUE(MComponentData::instance());
            EXPECT_EQ(MComponentData::instance() == serverData.get(), serverMakesOne);
            server.DestroyInputMethod();
            // One check serves both cases: the server's own instance is still there, or, with
            // serverData null, the one made by the keyboard is gone.
            EXPECT_EQ(MComponentData::instance(), serverData.get());
        }
    }
}

}  // namespace
}  // namespace zorvo
