/*
 * Tests an input method from its construction through showing, hiding and turning to its
 * destruction, with a host whose calls are recorded and a context that logs calls instead of
 * starting the framework. A test calls the input method, which acts on both, and then reads the
 * context's log and the host's trace. Make() comes before any other use of the input method, and a
 * test interested in one step clears the records just before it. The plain window, the registered
 * context and the toolkit's component data are reached through static functions and can outlive an
 * input method, so the order of teardown matters.
 */
#include <gmock/gmock.h>

#include <QGraphicsScene>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/im/InputMethod.h"
#include "platform/im/KeyboardPanel.h"
#include "platform/im/OrilaEditor.h"
#include "platform/plugin/AppContextOrila.h"
#include "platform/sdk/server/ServerTrace.h"
#include "platform/sdk/server/StandInHost.h"
#include "platform/sdk/touch/MComponentData.h"
#include "platform/sdk/touch/MSceneManager.h"
#include "platform/sdk/touch/MSceneWindow.h"
#include "platform/windows/RegionTracker.h"
#include "platform/windows/ShowHideEffect.h"
#include "support/ui/EventLoop.h"
#include "ui/engine/BridgeContextRef.h"
#include "ui/engine/PreEditState.h"

namespace {

using testing::ElementsAre;
using zorvo::ServerTrace;
using zorvo::StandInHost;

// The platform context without the framework's start-up: Init answers what the test says (and,
// when it succeeds, the context counts as initialised), the calls are written down.
class InputMethodContext : public ZvAppContextOrila {
public:
    // Takes the next planned result, or 0 for success when none is left. Only success registers
    // this object as the application context, so after a planned 1 HasAppContext() stays false and
    // the next show has a reason to try again.
    int Init(bool withUi) override {
        log.push_back(withUi ? "Init(true)" : "Init(false)");
        const int result = initResults.empty() ? 0 : initResults.front();
        if (!initResults.empty()) {
            initResults.erase(initResults.begin());
        }
        if (result == 0) {
            SetAppContext(ZvBridgeContextRef(this));
        }
        return result;
    }
    // Gives up the registration that a successful Init() made.
    void Shutdown() override {
        log.push_back("Shutdown");
        ReleaseAppContext();
    }
    // Logs the number of items and the flag but keeps no items: an empty list with flag 1 reads
    // "SetCandidateList 0 1".
    void SetCandidateList(const ZvCandidateItems& items, int flag) override {
        log.push_back("SetCandidateList " + std::to_string(items.size()) + " " +
                      std::to_string(flag));
    }

    // Results for the coming Init() calls, first one first. Each call uses one up, so {1} means
    // one failure followed by successes.
    std::vector<int> initResults;
    std::vector<std::string> log;
};

// The input method on the stand-in host over a line field in an 854 x 480 main window; every
// host call is recorded.
class InputMethodTest : public testing::Test {
protected:
    // Prepares everything except the input method, so that a test can still plan Init() results or
    // check static state before it calls Make().
    InputMethodTest() : context(new InputMethodContext()) {
        trace.SetRecording(true);
        mainWindow.resize(854, 480);
        field = new QLineEdit(&mainWindow);
        host.SetField(field);
    }
    ~InputMethodTest() override {
        // The input method goes first, while the host, main window and context it was given still
        // exist. The plain window stays behind when its input method goes, so it is deleted by
        // hand; otherwise the next test would find it. The registration is released before the
        // fixture drops its own reference to the context.
        inputMethod.reset();
        delete ZorvoPlainWindow::Instance();
        ReleaseAppContext();
        context = nullptr;
    }
    void Make() { inputMethod = std::make_unique<ZorvoInputMethod>(context, &host, &mainWindow); }
    // The host's calls of these names since the last clear, as "name" or "name [x,y,w,h]".
    std::vector<std::string> HostCalls(const QStringList& names) {
        // Keeps the order in which the host was called, so a comparison with a list also checks
        // the sequence.
        std::vector<std::string> calls;
        for (const QJsonObject& entry : trace.Recorded()) {
            const QString call = entry.value("call").toString();
            if (!names.contains(call)) {
                continue;
            }
            std::string text = call.toStdString();
            // A region is an array of rectangles: one of 10 x 10 at the origin reads
            // "[[0,0,10,10]]", an empty region "[]".
            if (entry.contains("region")) {
                text += " " + QJsonDocument(entry.value("region").toArray())
                                  .toJson(QJsonDocument::Compact)
                                  .toStdString();
            }
            if (entry.contains("language")) {
                text += " " + entry.value("language").toString().toStdString();
            }
            calls.push_back(text);
        }
        return calls;
    }

    // Declared before the host, which is given its address, so that it is also destroyed after the
    // host.
    ServerTrace trace;
    StandInHost host{&trace};
    QWidget mainWindow;
    // A child of the main window, which deletes it.
    QLineEdit* field = nullptr;
    RefPtr<InputMethodContext> context;
    std::unique_ptr<ZorvoInputMethod> inputMethod;
};

TEST_F(InputMethodTest, TheConstructionBuildsTheWindowsPanelAndSlide) {
    Make();
    ZorvoPlainWindow* window = inputMethod->GetPlainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window, ZorvoPlainWindow::Instance());
    EXPECT_EQ(window->parentWidget(), &mainWindow);
    EXPECT_EQ(window->size(), QSize(854, 480));
    // The window may shrink down to a single pixel but never outgrow the main window's 854 x 480.
    EXPECT_EQ(window->maximumSize(), QSize(854, 480));
    EXPECT_EQ(window->minimumSize(), QSize(1, 1));
    EXPECT_TRUE(inputMethod->GetSceneWindow()->isManagedManually());
    EXPECT_EQ(inputMethod->GetPanel()->parentItem(), inputMethod->GetSceneWindow());
    EXPECT_FALSE(inputMethod->GetPanel()->isVisible());
    EXPECT_NE(inputMethod->GetShowHideEffect(), nullptr);
    EXPECT_EQ(inputMethod->GetOrientationAngle(), 90);
    EXPECT_EQ(inputMethod->GetEditorBridge(), nullptr);
    // Construction alone makes no editor and leaves the context untouched; both wait for the first
    // show().
    EXPECT_TRUE(context->log.empty());
}

TEST_F(InputMethodTest, TheFirstShowMakesTheEditorAndStartsTheContext) {
    Make();
    inputMethod->show();
    ASSERT_FALSE(context->log.empty());
    EXPECT_EQ(context->log.front(), "Init(true)");
    const RefPtr<ZvOrilaEditor> editor = inputMethod->GetEditorBridge();
    ASSERT_NE(editor, nullptr);
    // The context hands its editor out as the interface, so the bridge is converted to that base
    // before the addresses are compared.
    EXPECT_EQ(context->GetEditor().Get(), static_cast<IZvAppEditor*>(editor.Get()));
    EXPECT_EQ(context->GetOrientationSetting(), 2);
    EXPECT_TRUE(ZvAppContext::HasAppContext());
    EXPECT_TRUE(inputMethod->GetPanel()->isVisible());
    // The slide has only begun here. Tests that need its end call SetShown() themselves.
    EXPECT_EQ(inputMethod->GetShowHideEffect()->GetState(), ZvShowHideEffect::kShowing);
    // The next show keeps the editor and starts nothing.
    inputMethod->show();
    EXPECT_EQ(inputMethod->GetEditorBridge(), editor);
    EXPECT_EQ(std::count(context->log.begin(), context->log.end(), "Init(true)"), 1);
}

TEST_F(InputMethodTest, AFailedStartIsTriedAgainAtTheNextShow) {
    // Has to be set before the first show(), which is where the result is used. The second show()
    // finds the list empty and gets 0.
    context->initResults = {1};
    Make();
    inputMethod->show();
    // Holding a reference keeps the first editor alive, so its address cannot be reused and the
    // last check really compares two editors.
    const RefPtr<ZvOrilaEditor> first = inputMethod->GetEditorBridge();
    EXPECT_FALSE(ZvAppContext::HasAppContext());
    // The window stays enabled and the scene window shown, without a slide.
    EXPECT_TRUE(inputMethod->GetPlainWindow()->isEnabled());
    EXPECT_EQ(inputMethod->GetSceneWindow()->sceneWindowState(), MSceneWindow::Appeared);
    EXPECT_EQ(inputMethod->GetShowHideEffect()->GetState(), ZvShowHideEffect::kHidden);
    inputMethod->show();
    EXPECT_EQ(std::count(context->log.begin(), context->log.end(), "Init(true)"), 2);
    EXPECT_TRUE(ZvAppContext::HasAppContext());
    EXPECT_NE(inputMethod->GetEditorBridge(), first);
}

TEST_F(InputMethodTest, ShowingAndHidingReportTheRegionsToTheHost) {
    Make();
    inputMethod->show();
    // Jumps to the end of the slide, so that hide() starts from a keyboard that is fully shown.
    inputMethod->GetShowHideEffect()->SetShown();
    trace.ClearRecorded();
    inputMethod->hide();
    // Hiding must take back both regions, the input method's area before the screen region, with
    // one call each.
    EXPECT_EQ(HostCalls({"setInputMethodArea", "setScreenRegion"}),
              (std::vector<std::string>{"setInputMethodArea []", "setScreenRegion []"}));
    EXPECT_FALSE(inputMethod->GetPlainWindow()->isEnabled());
    trace.ClearRecorded();
    inputMethod->show();
    const std::vector<std::string> calls = HostCalls({"setInputMethodArea", "setScreenRegion"});
    ASSERT_EQ(calls.size(), 2u);
    // Cutting off everything before the blank leaves the two regions as text: both calls must
    // report the same one, whatever its size.
    EXPECT_EQ(calls[0].substr(calls[0].find(' ')), calls[1].substr(calls[1].find(' ')));
}

TEST_F(InputMethodTest, HandlerStatesSubViewsAndExtensionEvents) {
    Make();
    inputMethod->show();
    inputMethod->setState({MInputMethod::OnScreen});
    EXPECT_EQ(inputMethod->GetHandlerState(), 0);
    // An empty set is a valid argument and reads back as 0, so the set's first element must not be
    // taken unchecked.
    inputMethod->setState({});
    EXPECT_EQ(inputMethod->GetHandlerState(), 0);
    inputMethod->setState({MInputMethod::Hardware});
    EXPECT_EQ(inputMethod->GetHandlerState(), int(MInputMethod::Hardware));

    const QList<MInputMethodSubView> views = inputMethod->subViews(MInputMethod::OnScreen);
    ASSERT_EQ(views.size(), 1);
    EXPECT_EQ(views[0].subViewId, QStringLiteral("Zorvo"));
    EXPECT_EQ(views[0].subViewTitle, QStringLiteral("Zorvo"));
    // Only the on-screen handler has a sub-view; for hardware the list is empty and so is the
    // active name.
    EXPECT_TRUE(inputMethod->subViews(MInputMethod::Hardware).isEmpty());
    EXPECT_EQ(inputMethod->activeSubView(MInputMethod::OnScreen), QStringLiteral("Zorvo"));
    EXPECT_EQ(inputMethod->activeSubView(MInputMethod::Hardware), QString());
    // A null event is answered with false and must not be followed.
    EXPECT_FALSE(inputMethod->imExtensionEvent(nullptr));
}

TEST_F(InputMethodTest, APluginSwitchNeedsASecondEnabledPlugin) {
    Make();
    EXPECT_FALSE(inputMethod->IsPluginSwitchAllowed());
    // The second argument says whether a plugin is enabled. Two plugins with one enabled count as
    // 1, which leaves nothing to switch to; the next list counts as 2.
    host.SetPluginDescriptions({MImPluginDescription(QStringLiteral("Zorvo"), true),
                                MImPluginDescription(QStringLiteral("Other"), false)});
    inputMethod->HandleImPluginsChange();
    EXPECT_EQ(inputMethod->GetEnabledPlugins(), 1);
    EXPECT_FALSE(inputMethod->IsPluginSwitchAllowed());
    host.SetPluginDescriptions({MImPluginDescription(QStringLiteral("Zorvo"), true),
                                MImPluginDescription(QStringLiteral("Other"), true)});
    inputMethod->HandleImPluginsChange();
    EXPECT_EQ(inputMethod->GetEnabledPlugins(), 2);
    trace.ClearRecorded();
    inputMethod->SwitchInputMethod(MInputMethod::SwitchBackward);
    EXPECT_EQ(HostCalls({"switchPlugin"}), (std::vector<std::string>{"switchPlugin"}));
}

// A new angle: the preedit is committed where its cursor is, the choice list is cleared and the
// regions come back when the turn is finished.
TEST_F(InputMethodTest, ANewAngleCommitsThePreeditAndHoldsTheRegions) {
    Make();
    // The commit further down goes into the focused field, where its text is checked.
    field->setFocus();
    inputMethod->show();
    // An input method starts at 90, so it is turned to 0 first; otherwise the 90 below would be no
    // new angle. Posted events then get their turn before the rest is set up.
    inputMethod->handleAppOrientationChanged(0);
    ASSERT_TRUE(zorvo::SpinPastPostedEvents());
    inputMethod->GetShowHideEffect()->SetShown();
    // Together with SetShown() this leaves the state that a completed slide into view would.
    inputMethod->HandleShowHideAnimationFinished(true);
    // The input method and the host are each told the preedit: the first with its cursor behind
    // the third letter, the second so that the field has it too.
    inputMethod->setPreedit(QStringLiteral("hel"), 3);
    host.sendPreeditString(QStringLiteral("hel"), {}, 0, 0, 3);
    context->log.clear();
    trace.ClearRecorded();
    // The angle the window has: nothing but the angle is stored.
    inputMethod->handleAppOrientationAboutToChange(0);
    EXPECT_TRUE(HostCalls({"sendCommitString"}).empty());

    inputMethod->handleAppOrientationAboutToChange(90);
    EXPECT_EQ(inputMethod->GetOrientationAngle(), 90);
    EXPECT_EQ(StandInHost::TextOf(field), QStringLiteral("hel"));
    // One call with no items: the turn clears the choice list exactly once.
    EXPECT_THAT(context->log, ElementsAre("SetCandidateList 0 1"));
    // The turn is immediate: its end has switched the region updates on again.
    trace.ClearRecorded();
    // If the turn had left the region updates held, this new region would not reach the host and
    // the list of calls would be empty.
    RegionTracker::instance().setRegion(QRegion(0, 0, 10, 10));
    EXPECT_EQ(HostCalls({"setScreenRegion"}),
              (std::vector<std::string>{"setScreenRegion [[0,0,10,10]]"}));
}

// The window outlives its input method: the next one of the server takes it over.
TEST_F(InputMethodTest, ARecreatedInputMethodReusesTheWindow) {
    Make();
    ZorvoPlainWindow* window = inputMethod->GetPlainWindow();
    inputMethod.reset();
    EXPECT_EQ(ZorvoPlainWindow::Instance(), window);
    StandInHost other;
    inputMethod = std::make_unique<ZorvoInputMethod>(context, &other, &mainWindow);
    EXPECT_EQ(inputMethod->GetPlainWindow(), window);
    // The window must follow to the new host, since the one it had may be gone by the time it is
    // next used.
    EXPECT_EQ(window->GetHost(), &other);
    // The other host is local to this test and is destroyed before the fixture's destructor runs,
    // so the input method using it has to go first.
    inputMethod.reset();
}

// The toolkit's component data goes with the input method only when it made it.
TEST_F(InputMethodTest, OnlyItsOwnComponentDataIsDestroyed) {
    // The first half depends on starting without component data: only then does the input method
    // make its own, and remove it again.
    ASSERT_EQ(MComponentData::instance(), nullptr);
    Make();
    EXPECT_NE(MComponentData::instance(), nullptr);
    inputMethod.reset();
    EXPECT_EQ(MComponentData::instance(), nullptr);

    // Static storage keeps the count and the strings valid for as long as the component data may
    // refer to them.
    static int argc = 1;
    static char name[] = "server";
    static char* argv[] = {name, nullptr};
    MComponentData* server = MComponentData::createInstance(argc, argv);
    Make();
    inputMethod.reset();
    // The input method found data already in place and must leave that same object alone when it
    // goes.
    EXPECT_EQ(MComponentData::instance(), server);
    // The test made this one and so deletes it; left behind, it would break the check for null at
    // the top if the test ran again in the same process.
    delete server;
}

}  // namespace
