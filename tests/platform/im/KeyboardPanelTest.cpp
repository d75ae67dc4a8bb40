/*
 * Builds a keyboard panel with its widget in an 854 x 480 window and checks its geometry, gestures
 * and toolbar against a small fake input method. The window lives as long as the test, while Make
 * writes and loads a configuration, creates panel and widget and joins them, and Drop takes that
 * part down again, so a table can repeat the pair for each row. The panel is driven directly;
 * results are read from its geometry, the configuration it writes back, the switches the fake
 * owner recorded and the calls an editor logged. Panel, widget and context are null until Make has
 * run.
 */
#include <gmock/gmock.h>

#include <QFile>
#include <QGraphicsScene>
#include <QPropertyAnimation>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "platform/im/KeyboardPanel.h"
#include "platform/im/PlainWindow.h"
#include "platform/sdk/touch/MSceneManager.h"
#include "platform/sdk/touch/MSceneWindow.h"
#include "platform/toolbar/FlickGesture.h"
#include "platform/toolbar/HandleArea.h"
#include "platform/toolbar/Toolbar.h"
#include "platform/toolbar/ToolbarWidgets.h"
#include "platform/windows/RegionTracker.h"
#include "support/fakes/FakeEngineServices.h"
#include "support/platform/TestAppContext.h"
#include "support/platform/ToolbarItems.h"
#include "support/ui/EventLoop.h"
#include "support/ui/StringEditor.h"
#include "ui/config/Config.h"
#include "ui/effects/PanEffect.h"
#include "ui/engine/BridgeContextRef.h"
#include "ui/keyboard/KeyboardPanelWidget.h"
#include "ui/runtime/MessageSink.h"

namespace {

using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;
using zorvo::test::StringEditor;
using zorvo::test::platform::TestAppContext;

constexpr int kSceneWidth = 854;
constexpr int kSceneHeight = 480;
constexpr int kKeyboardHeight = 200;

// The context of a panel test: a configuration of its own in a temporary folder and a message
// sink, so that the engine's events reach the fake state machine.
class PanelContext : public TestAppContext {
public:
    // The configuration only gets its path here; its entries are read later, when Make calls Load.
    // Both objects are held by reference, so they live at least as long as the context.
    explicit PanelContext(const QString& configPath)
        : config(new ZvConfig(configPath)), sink(new MessageSink()) {}
    RefPtr<ZvConfig> GetConfig() override { return config; }
    RefPtr<MessageSink> GetMessageSink() override { return sink; }

    RefPtr<ZvConfig> config;
    RefPtr<MessageSink> sink;
};

// The input method as the panel sees it: windows, context, the stored landscape choice and the
// switches the panel asked for.
class FakeInputMethod : public zorvo::KeyboardPanelOwner {
public:
    int GetLandscapeKeyboardSize() override { return landscapeSize; }
    void SetLandscapeKeyboardSize(int size) override { landscapeSize = size; }
    int GetInputMethodMode() override { return 0; }
    MSceneWindow* GetSceneWindow() override { return sceneWindow; }
    ZorvoPlainWindow* GetPlainWindow() override { return window; }
    RefPtr<ZvAppContext> GetPanelContext() override { return context; }
    bool IsPluginSwitchAllowed() override { return switchAllowed; }
    // Only records the request and changes nothing else, so a test can compare the exact sequence
    // the panel asked for.
    void SwitchInputMethod(MInputMethod::SwitchDirection direction) override {
        switches.push_back(direction);
    }

    // The panel reads and writes its choice between the landscape keyboards here: 1 counts as the
    // large one, and the resize button toggles between 1 and 0.
    int landscapeSize = 0;
    bool switchAllowed = true;
    // The window pointers are borrowed: the fixture owns both objects and deletes them after the
    // panel is gone.
    MSceneWindow* sceneWindow = nullptr;
    ZorvoPlainWindow* window = nullptr;
    RefPtr<ZvAppContext> context;
    // Kept as plain integers so that a test can compare them with literal lists. The list outlives
    // a panel, so a table has to clear it between rows.
    std::vector<int> switches;
};

// A plain window of 854 x 480 with the input method's scene window, a context whose
// configuration the test writes first, and the panel made on them with a keyboard panel widget
// attached (a keyboard 200 high, as wide as the test asks).
class KeyboardPanelTest : public testing::Test {
protected:
    KeyboardPanelTest() {
        // The tracker exists before the first window and is destroyed after the last one, so
        // window code that reaches for the instance finds it at both ends of the test.
        RegionTracker::createInstance();
        window = std::make_unique<ZorvoPlainWindow>(nullptr, nullptr);
        window->resize(kSceneWidth, kSceneHeight);
        sceneWindow = new MSceneWindow;
        sceneWindow->setManagedManually(true);
        window->scene()->addItem(sceneWindow);
        window->sceneManager()->appearSceneWindowNow(sceneWindow);
        owner.sceneWindow = sceneWindow;
        owner.window = window.get();
    }
    ~KeyboardPanelTest() override {
        // Takes the panel down before the scene window it was made on, and the scene window before
        // the plain window whose scene holds it. Deleting the plain window first would leave the
        // fixture with a pointer to a scene item that the scene had already deleted.
        Drop();
        delete sceneWindow;
        window.reset();
        RegionTracker::destroyInstance();
    }

    // The panel with its widget, then the context; a row of a table makes them anew.
    void Drop() {
        // Drop may run when nothing was made, or twice in a row: a table row calls it and the
        // destructor calls it again. The null checks, and delete on a null pointer doing nothing,
        // make the second call harmless.
        if (widget) {
            widget->DestroyKeyboardControl();
        }
        delete panel;
        panel = nullptr;
        // The pointer is only cleared, since the widget went away with the panel it was attached
        // to.
        widget = nullptr;
        ReleaseAppContext();
        owner.context = nullptr;
        // The tracer manager is released through the context, so this has to come before the
        // fixture lets go of its reference below.
        if (context) {
            context->ReleaseTracerManager();
        }
        context = nullptr;
        FakeBridge::StopStateMachine();
    }

    // Makes the context with these configuration lines and the panel on it; the context counts
    // as initialised (set for the bridge) unless told otherwise.
    void Make(const QString& configText, int keyboardWidth = 480, bool initialised = true) {
        const QString path = folder.filePath("ZorvoConfig.ini");
        QFile file(path);
        // Opening for writing truncates the file, so nothing of the previous row's configuration
        // remains under the same path. ASSERT_TRUE returns from the function it stands in, which
        // is why Make returns void; it ends Make, not the calling test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A store needs one entry at least.
        file.write("panel.test=1\n" + configText.toUtf8());
        // Closing flushes the buffered text to disk; Load below reads the file by its path and
        // could otherwise find it empty.
        file.close();
        context = new PanelContext(path);
        context->config->SetFileWaitInterval(0);
        ASSERT_EQ(context->config->Load(folder.path(), folder.path()), 0);
        owner.context = context.Get();
        if (initialised) {
            SetAppContext(ZvBridgeContextRef(context.Get()));
        }
        panel = new ZorvoKeyboardPanel(&owner, sceneWindow);
        widget = new KeyboardPanelWidget(ZvPanelContextRef(context.Get()));
        widget->Setup();
        // This sets the size of the keyboard alone. The widget's own size also depends on its
        // bars, so the tests read the widget's size hint and don't assume 480 x 200.
        widget->GetKeyboardAdapter()->Resize(keyboardWidth, kKeyboardHeight);
        widget->InvalidateLayout(true, true);
        panel->AttachKeyboardPanelWidget(widget);
        panel->show();
        widget->show();
    }
    // Reads the loaded configuration in memory, not the file, so a value the panel has set is
    // visible without saving.
    QString ConfigValue(const char* key) const {
        return context->config->GetValue(QString::fromLatin1(key));
    }

    QTemporaryDir folder;
    std::unique_ptr<ZorvoPlainWindow> window;
    MSceneWindow* sceneWindow = nullptr;
    FakeInputMethod owner;
    RefPtr<PanelContext> context;
    ZorvoKeyboardPanel* panel = nullptr;
    KeyboardPanelWidget* widget = nullptr;
};

TEST_F(KeyboardPanelTest, StoredKeyboardSizesAreAppliedAndWrittenBack) {
    const struct {
        const char* name;
        const char* config;
        bool resizable;
        // A size of -1 x -1 is what the panel reports when it isn't resizable; the stored kb.dims
        // text must then remain as it was.
        QSizeF landscape;
        QSizeF portrait;
        const char* written;
    } rows[] = {
        {"both stored", "kb.dyn=1\nkb.resize.enabled=true\nkb.dims=pt=480x300;ls=864x250\n", true,
         QSizeF(864, 250), QSizeF(480, 300), "pt=480x300;ls=864x250"},
        {"kb.dyn 0 reads no resize flag", "kb.dyn=0\nkb.resize.enabled=true\nkb.dims=ls=1x1\n",
         false, QSizeF(-1, -1), QSizeF(-1, -1), "ls=1x1"},
        {"resizing off", "kb.dyn=1\nkb.resize.enabled=false\nkb.dims=ls=1x1\n", false,
         QSizeF(-1, -1), QSizeF(-1, -1), "ls=1x1"},
        // No portrait entry: the scene's height, and the keyboard's own height without a ratio.
        {"no portrait entry", "kb.dyn=1\nkb.resize.enabled=true\nkb.dims=ls=864x250\n", true,
         QSizeF(864, 250), QSizeF(kSceneHeight, -2), "pt=480x%1;ls=864x250"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Started before the panel exists, so that size events sent while it is being made are
        // recorded too. Drop stops it again at the end of the row.
        FakeBridge::StartStateMachine();
        Make(QString::fromLatin1(row.config));
        EXPECT_EQ(panel->IsResizable(), row.resizable);
        // The row without a portrait entry carries a height of -2, which marks it as not
        // comparable before the layout has run. Its height is checked below through the text
        // written back.
        if (row.resizable && row.portrait.height() > 0) {
            EXPECT_EQ(panel->GetPortraitSize(), row.portrait);
        }
        panel->Relayout();
        const qreal ownHeight = widget->effectiveSizeHint(Qt::PreferredSize).height();
        QString written = QString::fromLatin1(row.written);
        // The keyboard's own height depends on the widget, so the expected text has a placeholder
        // for it. If the widget were 200 high, the row would expect pt=480x200;ls=864x250.
        if (written.contains(QLatin1String("%1"))) {
            written = written.arg(ownHeight);
        }
        EXPECT_EQ(ConfigValue("kb.dims"), written);
        EXPECT_EQ(panel->GetLandscapeSize(), row.landscape);
        if (row.resizable) {
            // Only the width is compared, because the expected height of the last row is the
            // marker -2 and not a real size.
            EXPECT_EQ(panel->GetPortraitSize().width(), row.portrait.width());
            // The engine keyboard is in landscape: the landscape size goes to the engine.
            std::vector<std::pair<int, intptr_t>> sizes;
            // The event carries the width as its value and the height packed into the pointer
            // argument, hence the cast back to an integer.
            for (const FakeBridge::Event& event : FakeBridge::HandledEvents()) {
                if (event.id == ZorvoKeyboardPanel::kKeyboardSizeEvent) {
                    sizes.emplace_back(event.value, reinterpret_cast<intptr_t>(event.pointer));
                }
            }
            // Each also holds for an empty list, so without this line the next check would pass
            // when no size was sent at all.
            EXPECT_THAT(sizes, Not(IsEmpty()));
            EXPECT_THAT(sizes, Each(std::make_pair(864, intptr_t(250))));
        }
        Drop();
    }
}

TEST_F(KeyboardPanelTest, TheKeyboardSitsCentredAtTheBottomUnderItsGlass) {
    Make(QString(), 480);
    panel->Relayout();
    const qreal width = widget->effectiveSizeHint(Qt::PreferredSize).width();
    const qreal height = widget->effectiveSizeHint(Qt::PreferredSize).height();
    // The division is done in whole pixels. A widget 480 wide would sit at (854 - 480) / 2 = 187.
    EXPECT_EQ(panel->GetXOffset(), (kSceneWidth - int(width)) / 2);
    EXPECT_EQ(panel->pos(), QPointF(panel->GetXOffset(), kSceneHeight - height));
    // Hidden, the panel keeps its horizontal offset and has its top edge at the scene's bottom
    // edge, so it slides straight down out of sight.
    EXPECT_EQ(panel->GetHiddenPosition(), QPointF(panel->GetXOffset(), kSceneHeight));
    // The glass covers the visible bars and the keyboard, not the empty space above them.
    const QRectF glass = panel->GetGlass()->geometry();
    EXPECT_EQ(glass.bottom(), panel->boundingRect().bottom());
    // The rectangle of the visible bars is in the widget's own coordinates, so the widget's
    // position is added before comparing it with the glass.
    EXPECT_EQ(glass.top(), widget->pos().y() + widget->GetVisibleBarsRect().top());
    EXPECT_EQ(panel->GetRegionRect().topLeft().x(), panel->GetXOffset());
    EXPECT_EQ(panel->GetGlass()->zValue(), ZorvoKeyboardPanel::kGlassZValue);
    EXPECT_EQ(panel->GetGlass()->objectName(), QStringLiteral("PanelWidgetGlass"));

    // The offset of a keyboard 2 pixels narrower than the scene is 1; 1 pixel narrower, 0.
    for (const int narrower : {2, 1}) {
        SCOPED_TRACE(narrower);
        const int adapterWidth = int(widget->GetKeyboardAdapter()->geometry().width());
        // The widget's width can't be set directly, so the keyboard grows by the difference the
        // widget needs. With both 480 wide and 2 pixels to spare, the keyboard becomes 480 + 854 -
        // 2 - 480 = 852.
        widget->GetKeyboardAdapter()->Resize(adapterWidth + kSceneWidth - narrower - int(width),
                                             kKeyboardHeight);
        widget->InvalidateLayout(true, true);
        panel->Relayout();
        // Confirms that the widget grew by as much as its keyboard did; otherwise the offset below
        // would be checked for the wrong width.
        ASSERT_EQ(int(widget->effectiveSizeHint(Qt::PreferredSize).width()),
                  kSceneWidth - narrower);
        EXPECT_EQ(panel->GetXOffset(), narrower / 2);
        // Back to the starting width, because the next pass calculates from the value of width
        // measured before the loop.
        widget->GetKeyboardAdapter()->Resize(adapterWidth, kKeyboardHeight);
    }
}

TEST_F(KeyboardPanelTest, WithSeveralKeyboardsTheWingsFollowTheAngle) {
    Make(QStringLiteral("multiple.keyboard.enabled=true\n"));
    // The order alternates between angles without and with wings, so the expected answer changes
    // at each step and a state left over from the step before would show.
    for (const int angle : {90, 0, 270, 180}) {
        SCOPED_TRACE(angle);
        // The immediate transition leaves no rotation animation to wait for before the layout is
        // made.
        window->sceneManager()->setOrientationAngle(M::OrientationAngle(angle),
                                                    MSceneManager::ImmediateTransition);
        panel->Relayout();
        EXPECT_EQ(widget->AreWingsVisible(), angle == 0 || angle == 180);
    }
}

TEST_F(KeyboardPanelTest, TheGestureModeFollowsTheSwitchSettings) {
    // The gesture is chosen by switch.gesture: zorvo gives hold, swipe gives swipe and another
    // word gives none. When the owner forbids switching, the result is no gesture, unless
    // switch.gesture.enable.always is true.
    const struct {
        const char* config;
        bool switchAllowed;
        int mode;
    } rows[] = {
        {"switch.gesture=zorvo\nswitch.gesture.enable.always=false\n", true,
         ZorvoKeyboardPanel::kHoldGesture},
        {"switch.gesture=swipe\nswitch.gesture.enable.always=false\n", true,
         ZorvoKeyboardPanel::kSwipeGesture},
        {"switch.gesture=other\nswitch.gesture.enable.always=false\n", true,
         ZorvoKeyboardPanel::kNoGesture},
        {"switch.gesture=swipe\nswitch.gesture.enable.always=false\n", false,
         ZorvoKeyboardPanel::kNoGesture},
        {"switch.gesture=swipe\nswitch.gesture.enable.always=true\n", false,
         ZorvoKeyboardPanel::kSwipeGesture},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.config);
        // Set before Make, since the panel settles its mode and tells the keyboard while it is
        // being made and attached; the checks follow without a call to UpdateGestureMode.
        owner.switchAllowed = row.switchAllowed;
        Make(QString::fromLatin1(row.config));
        EXPECT_EQ(panel->GetGestureMode(), row.mode);
        EXPECT_EQ(widget->GetKeyboardAdapter()->GetGestureMode(), row.mode);
        // A change of the plugins is told again.
        owner.switchAllowed = !row.switchAllowed;
        panel->UpdateGestureMode();
        // Compares the two sides with each other and not with a fixed mode: after the owner's
        // answer is reversed, the keyboard must hold whatever the panel now reports.
        EXPECT_EQ(widget->GetKeyboardAdapter()->GetGestureMode(), panel->GetGestureMode());
        Drop();
    }
}

// The pan's switches: prepare at once, the final switch after the current event, cancel at home.
TEST_F(KeyboardPanelTest, APanSwitchesThePluginThroughTheHost) {
    const struct {
        const char* name;
        // Direction 0 goes forward with a drag to the left, 1 goes backward with a drag to the
        // right; the signs of distance and velocity below follow it.
        int direction;
        bool swiped;
        bool allowed;
        // Codes 3 and 4 prepare the forward and backward switch, 1 and 2 complete them, and 5
        // cancels. A forward pan therefore reads 3, 1 when completed and 3, 5 when not.
        std::vector<int> atOnce;
        std::vector<int> afterTheEvent;
    } rows[] = {
        {"backward, completed", 1, true, true, {4}, {4, 2}},
        {"forward, completed", 0, true, true, {3}, {3, 1}},
        {"released without a swipe", 1, false, true, {4}, {4, 5}},
        {"switching not allowed", 0, true, false, {3}, {3, 5}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Make(QString());
        panel->Relayout();
        owner.switches.clear();
        // Set after Make, so the panel meets the refusal during the pan. The preparation is still
        // sent in that row, and the pan ends in a cancel in place of the switch.
        owner.switchAllowed = row.allowed;
        ZvDragInfo info;
        info.direction = row.direction;
        panel->HandleKeyboardDragBegin(info);
        EXPECT_EQ(owner.switches, row.atOnce);
        info.delta = QPointF(row.direction == 0 ? -100 : 100, 0);
        panel->HandleKeyboardDrag(info);
        info.finished = row.swiped;
        info.velocity = QPointF(row.direction == 0 ? -2 : 2, 0);
        panel->HandleKeyboardDragRelease(info);
        QPropertyAnimation* animation = panel->GetPanEffect()->GetAnimation();
        // Jumping to the end finishes the animation at once, so the test doesn't have to wait for
        // it in real time.
        animation->setCurrentTime(animation->totalDuration());
        // The cancelling rows are left out, so this table doesn't fix whether a cancel comes
        // during the animation's end or after it.
        if (row.afterTheEvent.back() != 5) {
            // Not within the effect's completion signal.
            EXPECT_EQ(owner.switches, row.atOnce);
        }
        // The completed switch is put off by a timer that is already due; running those timers
        // here lets it happen.
        EXPECT_TRUE(zorvo::SpinPastDueTimers());
        EXPECT_EQ(owner.switches, row.afterTheEvent);
        Drop();
    }
}

TEST_F(KeyboardPanelTest, ResettingAPanInProgressCancelsTheSwitch) {
    Make(QString());
    panel->Relayout();
    ZvDragInfo info;
    info.direction = 0;
    panel->HandleKeyboardDragBegin(info);
    info.delta = QPointF(-50, 0);
    panel->HandleKeyboardDrag(info);
    panel->ResetPan();
    // The cancel is there as soon as ResetPan returns; no timer is run in this test.
    EXPECT_THAT(owner.switches, ElementsAre(3, 5));
    EXPECT_EQ(panel->GetPanEffect(), nullptr);
    // Nothing in progress: nothing to cancel.
    panel->ResetPan();
    EXPECT_THAT(owner.switches, ElementsAre(3, 5));
}

TEST_F(KeyboardPanelTest, TheToolbarsRequestsReachTheEditorOnlyWhenThereIsOne) {
    Make(QString());
    std::vector<std::string> log;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    auto sendAll = [&] {
        panel->OnToolbarSendText(QStringLiteral("hi"));
        panel->OnToolbarSendKeyEvent(key);
        panel->OnToolbarSendCopyPaste(1);
        panel->OnToolbarSendCopyPaste(2);
        panel->OnToolbarSendCopyPaste(3);
    };
    // The first round runs without an editor and has to pass quietly. The log checked later holds
    // exactly one round, so nothing was saved up for the editor that comes afterwards.
    sendAll();
    auto* editor = new StringEditor();
    editor->log = &log;
    context->SetEditor(ZvAppEditorRef(editor));
    sendAll();
    // Sent text first commits the preedit and then inserts. Of the copy and paste codes, 1 copies,
    // 2 pastes and 3 leaves no trace.
    EXPECT_THAT(log,
                ElementsAre("CommitPreEdit", "InsertText", "SendRawKeyEvent", "Copy", "Paste"));
    // Takes the editor away while the local log it points to still exists; the fixture's teardown
    // runs after the log is gone.
    context->SetEditor(ZvAppEditorRef());

    int hides = 0;
    QObject::connect(panel, &ZorvoKeyboardPanel::OnUserInitiatedHide, [&] { ++hides; });
    panel->OnToolbarHideKeyboard();
    EXPECT_EQ(hides, 1);
    EXPECT_FALSE(panel->isVisible());
}

// The panel's toolbar sits in its handle area, which becomes the keyboard's "toolbar" bar; an
// application's toolbar shows there, follows the selection, and its buttons reach the editor.
TEST_F(KeyboardPanelTest, TheApplicationsToolbarShowsInTheToolbarBarAndEditsTheField) {
    Make(QString());
    MImToolbarZorvo* toolbar = panel->GetToolbar();
    SharedHandleArea* area = panel->GetHandleArea();
    ASSERT_NE(toolbar, nullptr);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->toolbar(), toolbar);
    EXPECT_EQ(toolbar->zValue(), -1);
    EXPECT_EQ(area->size().width(), kSceneWidth);
    EXPECT_NE(FlickGestureRecognizer::sharedRecognizer(), nullptr);

    panel->AttachToolbarBar();
    EXPECT_EQ(widget->GetBarWidget(QStringLiteral("toolbar")), area);
    EXPECT_TRUE(area->isVisibleTo(widget));

    using Action = MToolbarItemAction;
    // Kept in a variable of its own so that its visibility can be followed; it appears only while
    // there is a selection.
    auto copy = zorvo::MakeItem("copy").Text("Copy").ShowOn(1).Action(Action::Copy).item;
    auto data = zorvo::MakeToolbar(
        {zorvo::MakeItem("hi").Text("Hi").Action(Action::SendString, "Hi"),
         zorvo::MakeItem("end").Text("End").Action(Action::SendKeySequence, "End"), copy,
         zorvo::MakeItem("close").Text("Close").Action(Action::Close)});
    panel->SetToolbarData(data);
    EXPECT_TRUE(panel->IsToolbarShown());
    EXPECT_EQ(toolbar->toolbarData(), data);
    EXPECT_GT(area->preferredHeight(), 0);
    // The area takes its height from the toolbar, so it opens up once the toolbar has items to
    // show.
    EXPECT_EQ(area->preferredHeight(), toolbar->preferredHeight());
    EXPECT_FALSE(copy->isVisible());
    panel->SetSelectionStatus(true);
    EXPECT_TRUE(copy->isVisible());

    std::vector<std::string> log;
    auto* editor = new StringEditor();
    editor->log = &log;
    context->SetEditor(ZvAppEditorRef(editor));
    int hides = 0;
    QObject::connect(panel, &ZorvoKeyboardPanel::OnUserInitiatedHide, [&] { ++hides; });
    // The buttons are clicked in toolbar order. Hi commits and inserts, End produces two raw key
    // events, Copy copies, and Close reaches no editor but raises the hide signal once.
    for (const QPointer<MWidget>& button : toolbar->customWidgets()) {
        qobject_cast<MToolbarZorvoButton*>(button.data())->click();
    }
    EXPECT_THAT(log, ElementsAre("CommitPreEdit", "InsertText", "SendRawKeyEvent",
                                 "SendRawKeyEvent", "Copy"));
    EXPECT_EQ(hides, 1);
    context->SetEditor(ZvAppEditorRef());

    auto hidden = zorvo::MakeToolbar({zorvo::MakeItem("x").Text("X")});
    hidden->setVisible(false);
    panel->SetToolbarData(hidden);
    EXPECT_FALSE(panel->IsToolbarShown());
    EXPECT_EQ(toolbar->toolbarData(), data) << "an invisible description is not taken";
    panel->SetToolbarData(nullptr);
    EXPECT_FALSE(panel->IsToolbarShown());
}

TEST_F(KeyboardPanelTest, BeforeTheContextIsInitialisedTheLayoutWaits) {
    // The context exists and the owner returns it, but it hasn't been set for the bridge; that is
    // the condition the layout waits for.
    Make(QString(), 480, false);
    panel->Relayout();
    EXPECT_EQ(panel->layout(), nullptr);
    EXPECT_EQ(panel->ComputePosition(), QPointF(0, 0));
    // The glass keeps the panel's own rectangle.
    EXPECT_EQ(panel->GetGlassRect(), panel->boundingRect());
    // Neither call has a result to compare: they only have to get through without an initialised
    // context.
    panel->OnShown();
    panel->OnHidden();
}

TEST_F(KeyboardPanelTest, TheResizeButtonFlipsTheLandscapeKeyboard) {
    // Set before the panel is made, so the panel starts from the stored choice of the large
    // keyboard.
    owner.landscapeSize = 1;
    Make(QString());
    EXPECT_TRUE(panel->IsLargeLandscapeKeyboard());
    panel->HandleResizeButtonClick();
    EXPECT_EQ(owner.landscapeSize, 0);
    panel->HandleResizeButtonClick();
    EXPECT_EQ(owner.landscapeSize, 1);
}

}  // namespace
