/*
 * Drives the keyboard side of the context with real panel widgets over a scripted engine: making
 * the panel on request, showing and hiding the choice bar, closing the choice list control,
 * writing tips, reloading the configuration and placing candidate lists. Start writes the settings
 * and initialises the context, MakePanel then brings the panel into being and sizes its keyboard,
 * and Restart ends one context before the next begins. Settings are written to the factory copy
 * before Init loads them, so tests that vary them restart the whole context.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <cstring>
#include <functional>
#include <string>

#include "support/TempDir.h"
#include "support/ui/EventLoop.h"
#include "support/ui/StringEditor.h"
#include "support/ui/TestBridgeContext.h"
#include "support/ui/TestAppContext.h"
#include "ui/choice/ChoiceItem.h"
#include "ui/choice/ChoiceListControl.h"
#include "ui/choice/ChoiceWidget.h"
#include "ui/config/Config.h"
#include "ui/effects/PeekABooEffect.h"
#include "ui/effects/ToggleEffect.h"
#include "ui/keyboard/KeyboardControl.h"
#include "ui/keyboard/KeyboardPanelWidget.h"
#include "ui/panel/SwitchWidget.h"
#include "ui/panel/TextWidget.h"
#include "ui/panel/Gestures.h"
#include "ui/panel/TopPanel.h"
#include "ui/panel/WidgetAdapter.h"

namespace {

using zorvo::test::RecordingDialogState;
using zorvo::test::ScriptedEngine;
using zorvo::test::StringEditor;
using zorvo::test::TestAppContext;

// An engine whose choice-bar setting and keyboard orientation are values the test sets.
class PanelEngine : public ScriptedEngine {
public:
    explicit PanelEngine(std::vector<std::string>* log) : ScriptedEngine(IZvEngine::kStarted, log) {}
    // Kind 0 is the one setting the tests steer; other kinds read 0 whatever the test sets.
    int GetSetting(int kind) override { return kind == 0 ? choiceBarSetting : 0; }
    void SetOrientation(int value) override {
        // Observers are told only of a real change, so a test has to leave the initial 1 to set
        // off a notification.
        if (value != orientation) {
            orientation = value;
            NotifyOrientationChanged();
        }
    }
    int GetOrientation() override { return orientation; }

    // Non-zero lets a new panel show its bar if the settings and the field agree; 0 keeps it
    // hidden whatever they say.
    int choiceBarSetting = 1;
    int orientation = 1;
};

RefPtr<ZvCandidateItem> Candidate(const QString& text) {
    uint8_t bytes[4] = {};
    return new ZvCandidateItem(text, bytes);
}

// Items read w0, w1 and so on, so a test can tell by the text which end of a list was cut. A count
// of 0 gives an empty list.
ZvCandidateItems Words(int count) {
    ZvCandidateItems list;
    for (int i = 0; i < count; ++i) {
        list << Candidate(QStringLiteral("w%1").arg(i));
    }
    return list;
}

// A context started with the UI on over a scripted engine, with an editor whose field shows its
// text; the keyboard panel it makes lies in the context's scene.
class AppContextKeyboardTest : public testing::Test {
protected:
    // The caller's settings follow the choice.max.items=50 line, and a later line for the same key
    // wins: a test that passes choice.max.items=5 gets 5.
    void Start(const std::string& settings = std::string(), bool withEditor = true,
               int choiceBarSetting = 1) {
        context = new TestAppContext();
        context->WriteFactoryCopy("choice.max.items=50\n" + settings);
        // The factory is called during Init, so it has to be in place before that. The choice-bar
        // value is put into the engine before the context receives it, so the context cannot read
        // the default first.
        context->engineFactory = [this, choiceBarSetting] {
            engine = new PanelEngine(&context->log);
            engine->choiceBarSetting = choiceBarSetting;
            return ZvFaceRef<IZvEngine>(engine);
        };
        ASSERT_EQ(context->Init(true), 0);
        if (withEditor) {
            context->SetEditor(ZvAppEditorRef(new StringEditor()));
        }
    }
    // The panel over a keyboard of 480 x 200, laid out.
    KeyboardPanelWidget* MakePanel() {
        // Asking for the control is what makes the panel, so this has to come before the panel
        // widget is fetched. Where no control can be made the result is null, which callers assert
        // on.
        if (!context->GetKeyboardControl(true)) {
            return nullptr;
        }
        KeyboardPanelWidget* panel = context->GetKeyboardPanelWidget();
        // The scripted engine has no keyboard loaded and its layout size is 0 x 0, so the size is
        // set by hand before a test reads positions or sends touches.
        panel->GetKeyboardAdapter()->Resize(480, 200);
        panel->InvalidateLayout(true, true);
        return panel;
    }
    // Reads the bar through the panel, so it can be used only once MakePanel has succeeded. The
    // bar is looked up afresh on each call, which keeps it right after a Restart.
    RefPtr<ZvPeekABooEffect> ChoiceBar() {
        return context->GetKeyboardPanelWidget()->GetTopPanel()->FindBar(
            KeyboardPanelWidget::kChoiceBar);
    }
    // Usable for the first round too, when there is no context yet. The old context is shut down
    // before its reference is dropped, so two initialised contexts never overlap.
    void Restart(const std::string& settings, bool withEditor = true, int choiceBarSetting = 1) {
        if (context) {
            context->Shutdown();
            context = nullptr;
        }
        Start(settings, withEditor, choiceBarSetting);
    }
    void TearDown() override {
        // A test that shuts the context down itself sets the pointer to null, which keeps this
        // from running the tear-down a second time.
        if (context) {
            context->Shutdown();
        }
    }

    RefPtr<TestAppContext> context;
    // Borrowed from the context, which holds the reference. It is good until the shut-down, and
    // the next Start replaces it.
    PanelEngine* engine = nullptr;
};

TEST_F(AppContextKeyboardTest, TheFirstControlAskedMakesTheOnePanelTheContextObserves) {
    Start("panel.show.frame=true\nkb.transparency=0.5\n");
    EXPECT_FALSE(context->GetKeyboardControl(false)) << "not made without being asked to";
    EXPECT_FALSE(context->GetKeyboardPanelRoot());
    EXPECT_FALSE(context->GetKeyboardPanel());

    KeyboardPanelWidget* panel = MakePanel();
    ASSERT_NE(panel, nullptr);
    const RefPtr<ZvControl> control = context->GetKeyboardControl(true);
    EXPECT_EQ(control.Get(), panel->GetKeyboardControl().Get());
    EXPECT_EQ(context->GetKeyboardControl(true).Get(), control.Get());
    // MakePanel and the two calls above have each asked for the control, so a count of one proves
    // that the panel is reused.
    EXPECT_EQ(context->keyboardPanelsMade, 1);
    EXPECT_TRUE(context->IsKeyboardControl(control));
    // Asked with false, the call only finds what is there. The cast turns the control into the
    // interface type that the call returns, so that like is compared with like.
    EXPECT_EQ(context->GetKeyboardSurface(false).Get(),
              static_cast<IZvKeyboardSurface*>(panel->GetKeyboardControl().Get()));

    // The panel parents the popups, its adapter is the keyboard item, the settings reach it.
    EXPECT_EQ(context->GetKeyboardPanelRoot(), panel);
    EXPECT_EQ(context->GetKeyboardPanelItem(), panel->GetKeyboardAdapter().Get());
    ASSERT_NE(context->GetKeyboardPanel(), nullptr);
    EXPECT_EQ(context->GetKeyboardPanel()->GetKeyboardAdapter(), panel->GetKeyboardAdapter().Get());
    // The settings asked for a frame. Switching it off through the interface and reading the
    // result from the widget shows that both lead to the same panel.
    context->GetKeyboardPanel()->SetFrameVisible(false, true);
    EXPECT_FALSE(panel->IsFrameVisible());
    EXPECT_DOUBLE_EQ(panel->opacity(), 0.5);

    // The rect is in scene coordinates: its origin is the scene position of the keyboard adapter
    // cut to whole numbers, and its size is the 480 x 200 from MakePanel.
    const ZVRect rect = context->GetKeyboardRect();
    EXPECT_EQ(rect.right - rect.left, 480);
    EXPECT_EQ(rect.bottom - rect.top, 200);
    EXPECT_EQ(rect.left, int(panel->GetKeyboardAdapter()->scenePos().x()));
    EXPECT_EQ(rect.top, int(panel->GetKeyboardAdapter()->scenePos().y()));

    // The shut-down stops observing, closes the control now and forgets the panel.
    context->Shutdown();
    // The test's own reference keeps the control alive after the context has let go of it, so its
    // state can still be read here.
    EXPECT_TRUE(control->IsClosed());
    EXPECT_EQ(context->GetKeyboardPanelWidget(), nullptr);
    EXPECT_FALSE(context->GetKeyboardControl(true)) << "no panel after the shut-down";
    context = nullptr;
}

TEST_F(AppContextKeyboardTest, WithTheUiOffThereIsNoPanelNorControl) {
    context = new TestAppContext();
    context->WriteFactoryCopy();
    // The test context is willing to make a choice list here, so the count of zero below comes
    // from the UI being off and not from this switch.
    context->makeChoiceList = true;
    context->engineFactory = [this] {
        return ZvFaceRef<IZvEngine>(new PanelEngine(&context->log));
    };
    ASSERT_EQ(context->Init(false), 0);
    EXPECT_FALSE(context->GetKeyboardControl(true));
    EXPECT_FALSE(context->GetKeyboardSurface(true));
    EXPECT_FALSE(context->GetChoiceListControl(true));
    EXPECT_FALSE(context->GetChoiceListControl());
    EXPECT_EQ(context->IsChoiceBarShown(), 0);
    const ZVRect rect = context->GetKeyboardRect();
    // Joined by a bitwise or, the four edges give 0 only if each of them is 0, so one comparison
    // checks the whole rect.
    EXPECT_EQ(rect.left | rect.top | rect.right | rect.bottom, 0);
    EXPECT_EQ(context->keyboardPanelsMade, 0);
    EXPECT_EQ(context->choiceListsMade, 0);
    // There is no result to compare: both calls simply have to return when no panel exists.
    context->SetCandidateList(Words(3), 0);
    context->ShowChoiceBar(true, true);
}

TEST_F(AppContextKeyboardTest, ANewPanelsChoiceBarFollowsTheEngineTheSettingAndTheField) {
    // A new bar is shown only if the engine's setting is non-zero, choice.show.auto is off and the
    // choice widget is wanted. The wanted column is brought about by giving or withholding an
    // editor. With the automatic bar on, the row 1, true, true stays hidden, as such a bar waits
    // for a list.
    const struct {
        int engineSetting;
        bool showAuto;
        bool wanted;
        bool shown;
    } rows[] = {
        {1, false, true, true},
        {1, true, true, false},
        {1, false, false, false},
        {1, true, false, false},
        {0, false, true, false},
        {0, true, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.engineSetting) + (row.showAuto ? " auto" : " fixed") +
                     (row.wanted ? " wanted" : " not wanted"));
        Restart(std::string("choice.autohide.timeout=700\nchoice.show.auto=") +
                    (row.showAuto ? "true" : "false") + "\n",
                row.wanted, row.engineSetting);
        ASSERT_NE(MakePanel(), nullptr);
        EXPECT_EQ(context->IsChoiceBarShown(), row.shown ? 1 : 0);
        if (row.shown) {
            // The configured 700 must not reach a bar that is shown permanently; a timeout of 0
            // switches the automatic hiding off.
            EXPECT_EQ(ChoiceBar()->GetAutoHideTimeout(), 0) << "it never hides by itself";
        }
    }
}

TEST_F(AppContextKeyboardTest, ATouchOnTheKeyboardRestartsTheBarsAutoHideWithTheTraceOff) {
    for (const bool showAuto : {true, false}) {
        SCOPED_TRACE(showAuto);
        Restart(std::string("choice.autohide.timeout=1234\nchoice.show.auto=") +
                (showAuto ? "true" : "false") + "\n");
        ASSERT_NE(MakePanel(), nullptr);
        ASSERT_FALSE(context->IsTraceVisible());
        // 55 is a marker that matches neither expected result, so reading 1234 or 0 afterwards
        // proves that the touch wrote the timeout anew.
        ChoiceBar()->SetAutoHideTimeout(55);
        ZvTouchPoint point;
        point.x = 100;
        point.y = 100;
        point.primary = true;
        const RefPtr<ZvControl> control = context->GetKeyboardControl(false);
        control->OnTouch(zorvo::kTouchDown, point);
        control->OnTouch(zorvo::kTouchUp, point);
        EXPECT_EQ(ChoiceBar()->GetAutoHideTimeout(), showAuto ? 1234 : 0);
    }
}

TEST_F(AppContextKeyboardTest, TheKeyboardControlTakesTheEnginesSizeOnAnOrientationChange) {
    Start();
    KeyboardPanelWidget* panel = MakePanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->GetKeyboardControl()->GetClientRect().right, 480);
    // The orientation starts at 1, so 0 is a change and the engine notifies its observers. The
    // control then drops the 480 x 200 set by hand.
    engine->SetOrientation(0);
    // The scripted engine has no keyboard loaded: its layout size is 0 x 0.
    const ZVRect client = panel->GetKeyboardControl()->GetClientRect();
    EXPECT_EQ(client.right, GetKeyboardLayoutSize().width());
    EXPECT_EQ(client.bottom, GetKeyboardLayoutSize().height());
}

TEST_F(AppContextKeyboardTest, TheChoiceListControlClosesOnTheNextPassWhenDestroyed) {
    Start();
    // Setting this after Start is early enough, because the control is made on the first request
    // with true and not during Init.
    context->makeChoiceList = true;
    EXPECT_FALSE(context->FindChoiceListControl()) << "Find never makes one";
    const RefPtr<ZvChoiceListControl> made = context->GetChoiceListControl(true);
    ASSERT_TRUE(made);
    EXPECT_EQ(context->GetChoiceListControl(true).Get(), made.Get());
    EXPECT_EQ(context->FindChoiceListControl().Get(),
              static_cast<IZvChoiceListSurface*>(made.Get()));

    // Destroying has two steps: the context forgets the control at once, and a deferred call
    // closes it later. The reference in made keeps the object alive so that the state between the
    // two can be seen.
    context->DestroyChoiceListControl();
    EXPECT_FALSE(context->GetChoiceListControl(false));
    EXPECT_FALSE(made->IsClosed()) << "the engine may be drawing into it now";
    context->RunDeferred();
    EXPECT_TRUE(made->IsClosed());
    EXPECT_EQ(context->choiceListsMade, 1);

    // Resetting the keyboard and closing the dialogs take the control away too.
    for (const std::function<void()>& drop :
         std::vector<std::function<void()>>{[this] { context->ResetKeyboardUi(); },
                                            [this] { context->CloseDialogs(); }}) {
        // The round before has dropped its control, so this makes a new one. Both ways of dropping
        // must follow the same two steps: forgotten at once, closed by the deferred pass.
        const RefPtr<ZvChoiceListControl> again = context->GetChoiceListControl(true);
        ASSERT_TRUE(again);
        drop();
        EXPECT_FALSE(context->FindChoiceListControl());
        context->RunDeferred();
        EXPECT_TRUE(again->IsClosed());
    }
}

TEST_F(AppContextKeyboardTest, TheShutDownClosesTheChoiceListControlAtOnce) {
    Start();
    context->makeChoiceList = true;
    const RefPtr<ZvChoiceListControl> made = context->GetChoiceListControl(true);
    ASSERT_TRUE(made);
    context->Shutdown();
    // No RunDeferred is needed here, unlike after DestroyChoiceListControl: the control is closed
    // by the time Shutdown returns.
    EXPECT_TRUE(made->IsClosed());
    EXPECT_FALSE(context->GetChoiceListControl(true));
    context = nullptr;
}

TEST_F(AppContextKeyboardTest, ClosingTheDialogsClosesTheOpenOneAndTheChoiceList) {
    const RefPtr<RecordingDialogState> dialogs = new RecordingDialogState();
    context = new TestAppContext();
    context->WriteFactoryCopy();
    // Handed over before Init so that the context works with the recording state, which lists the
    // calls it gets in order.
    context->dialogs = ZvDialogStateRef(dialogs.Get());
    context->makeChoiceList = true;
    context->engineFactory = [this] {
        return ZvFaceRef<IZvEngine>(new PanelEngine(&context->log));
    };
    ASSERT_EQ(context->Init(true), 0);
    const RefPtr<ZvChoiceListControl> list = context->GetChoiceListControl(true);
    ASSERT_TRUE(list);
    context->CloseDialogs();
    ASSERT_EQ(dialogs->Calls().size(), 1u);
    EXPECT_EQ(dialogs->Calls()[0].function, "CloseDialog");
    EXPECT_FALSE(context->FindChoiceListControl());
    // The shut-down closes the dialog on show before it lets the dialog state go.
    context->Shutdown();
    // The count rises from one to two across the shut-down, so the tear-down makes its own
    // CloseDialog call even though CloseDialogs has made one before.
    ASSERT_EQ(dialogs->Calls().size(), 2u);
    EXPECT_EQ(dialogs->Calls()[1].function, "CloseDialog");
    EXPECT_TRUE(list->IsClosed());
    context = nullptr;
}

TEST_F(AppContextKeyboardTest, TheBarTipStyleWritesTheTipIntoTheNotifyBar) {
    Start("tip.style=Bar\n");
    // With no panel the tip has nowhere to go. The null check after MakePanel shows that it is not
    // saved up for a panel made later.
    context->ShowTip(QStringLiteral("no panel yet"), 1);
    KeyboardPanelWidget* panel = MakePanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->GetBarWidget(ZvAppContext::kNotifyBar), nullptr);

    context->ShowTip(QStringLiteral("Trace a word"), 1);
    auto* bar = qobject_cast<ZvTextWidget*>(panel->GetBarWidget(ZvAppContext::kNotifyBar));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetText(), QStringLiteral("Trace a word"));
    EXPECT_EQ(bar->GetColor(), QColor(Qt::white));
    EXPECT_EQ(bar->GetWrapMode(), ZvTextWidget::kWordWrap);
    // The margins grow with the font: one text height at the sides, and 0.6 of it above and below,
    // cut to a whole number. A height of 18 gives 18 and, from 10.8, 10.
    const int height = QFontMetrics(bar->GetFont()).height();
    const ZvMargins& margins = bar->GetMarginDefinition();
    EXPECT_EQ(margins.left, height);
    EXPECT_EQ(margins.right, height);
    EXPECT_EQ(margins.top, int(0.6 * height));
    EXPECT_EQ(margins.bottom, int(0.6 * height));
    EXPECT_EQ(margins.mode, 0) << "pixels";
    EXPECT_TRUE(panel->IsBarShown(ZvAppContext::kNotifyBar));
    EXPECT_TRUE(context->GetTipBubbleName().isEmpty()) << "no tip bubble besides the bar";

    // The next tip reuses the bar; hiding the bar removes it.
    context->ShowTip(QStringLiteral("Lift to finish"), 2);
    EXPECT_EQ(panel->GetBarWidget(ZvAppContext::kNotifyBar), bar);
    EXPECT_EQ(bar->GetText(), QStringLiteral("Lift to finish"));
    context->SetNotifyBarVisible(panel, false);
    EXPECT_EQ(panel->GetBarWidget(ZvAppContext::kNotifyBar), nullptr);
    // A null panel has to be accepted, even when the bar is to be shown.
    context->SetNotifyBarVisible(nullptr, true);
}

// An engine whose property registry reaches the context's configuration, as a started one's does.
class ContextEngine : public ScriptedEngine {
public:
    explicit ContextEngine(std::vector<std::string>* log)
        : ScriptedEngine(IZvEngine::kStarted, log) {}
    // The context is stored before the base class starts, so GetContext can already answer while
    // the start is under way.
    int Start(const ZvEngineContextRef& context) override {
        startedWith = context;
        return ScriptedEngine::Start(context);
    }
    // Lets go of the context first, so that a stopped engine holds no reference to it and
    // GetContext gives an empty one.
    void Stop() override {
        startedWith.Release();
        ScriptedEngine::Stop();
    }
    ZvEngineContextRef GetContext() override { return startedWith; }

    ZvEngineContextRef startedWith;
};

TEST_F(AppContextKeyboardTest, AnEditOnDiskIsReadBackWhileTheSystemsOwnSaveOnlyRefreshesTheCopies) {
    context = new TestAppContext();
    context->WriteFactoryCopy("choice.max.items=50\n");
    context->engineFactory = [this] {
        return ZvFaceRef<IZvEngine>(new ContextEngine(&context->log));
    };
    ASSERT_EQ(context->Init(true), 0);
    const RefPtr<ZvConfig> config = context->GetConfig();
    ASSERT_EQ(context->GetMaxChoiceItems(), 50);

    // The system's own change: the copies follow what the store holds, the file is not read.
    config->SetValue(QStringLiteral("choice.max.items"), QStringLiteral("9"));
    // Three numbers tell the sources apart: 50 was loaded at the start, 9 is only in the store and
    // 7 only in the file. After a change marked true the copy is 9, so the file was left alone;
    // after one marked false it is 7, so the file has replaced the 9 in the store.
    TempDir::WriteAt(config->GetConfigFilePath().toStdString(),
                     "choice.max.items=7\nchoice.switch.in.enable=true\n");
    context->OnConfigChanged(true);
    EXPECT_EQ(context->GetMaxChoiceItems(), 9);

    // Someone else's edit: the file is read back first.
    context->OnConfigChanged(false);
    EXPECT_EQ(context->GetMaxChoiceItems(), 7);
    EXPECT_TRUE(config->GetBool(QStringLiteral("choice.switch.in.enable"), false));
}

// --- candidate lists and the choice bar ---

// The three animation copies, as the configuration sets them.
struct Copies {
    bool in;
    bool out;
    bool between;
};

// Writes each flag out, false as well as true, so that no round leans on the default of a setting.
std::string CopiesSettings(const Copies& copies) {
    const auto flag = [](bool on) { return on ? std::string("true") : std::string("false"); };
    return "choice.switch.in.enable=" + flag(copies.in) + "\nchoice.switch.out.enable=" +
           flag(copies.out) + "\nchoice.switch.between.enable=" + flag(copies.between) + "\n";
}

// Phases 1 and 3 count as fading. A widget the switcher does not know, or one without an effect,
// is given phase 0 and so counts as still.
bool IsFading(KeyboardPanelWidget* panel, ZvChoiceWidget* widget) {
    SwitchWidgetItem* item = panel->GetChoiceBarSwitcher()->FindItem(widget);
    const int phase = item && item->GetEffect() ? item->GetEffect()->GetPhase() : 0;
    return phase == 1 || phase == 3;
}

TEST_F(AppContextKeyboardTest, ACandidateListGoesInPlaceOrIntoAFreshWidgetByTheCopies) {
    // fresh means that the bar ends up with another widget than before, animated that this new
    // widget is fading. For a list set in place animated is not looked at.
    struct Expect {
        bool fresh;
        bool animated;
    };
    // Each rule works out the result from the three copies. With no choice widget a new one is
    // made in any case, and it fades if the in copy or flag 1 says so. Otherwise flag 0 picks a
    // copy by the counts: in for 0 to 3, out for 3 to 0, between for 0 to 0 and 3 to 2; if it is
    // on, a fresh widget takes the list. A running press animation forces a fresh one for 3 to 0,
    // but flag 1 keeps the list in place even then.
    const struct {
        const char* name;
        int before;  // -1: the bar holds no choice widget
        bool pressed;
        int after;
        int flag;
        std::function<Expect(const Copies&)> expect;
    } rows[] = {
        {"none, flag 0", -1, false, 3, 0, [](const Copies& c) { return Expect{true, c.in}; }},
        {"none, flag 1", -1, false, 3, 1, [](const Copies&) { return Expect{true, true}; }},
        {"0 to 3", 0, false, 3, 0, [](const Copies& c) { return Expect{c.in, false}; }},
        {"3 to 0", 3, false, 0, 0, [](const Copies& c) { return Expect{c.out, false}; }},
        {"3 to 0 pressed", 3, true, 0, 0, [](const Copies&) { return Expect{true, false}; }},
        {"0 to 0", 0, false, 0, 0, [](const Copies& c) { return Expect{c.between, false}; }},
        {"3 to 2", 3, false, 2, 0, [](const Copies& c) { return Expect{c.between, false}; }},
        {"3 to 2, flag 1", 3, false, 2, 1, [](const Copies&) { return Expect{false, false}; }},
        {"3 to 0 pressed, flag 1", 3, true, 0, 1,
         [](const Copies&) { return Expect{false, false}; }},
    };
    // Each bit is one copy: 5, binary 101, turns in and between on and leaves out off. Counting
    // from 0 to 7 covers every combination, with all nine rows run for each.
    for (int bits = 0; bits < 8; ++bits) {
        const Copies copies{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
        Restart("choice.show.auto=false\n" + CopiesSettings(copies));
        KeyboardPanelWidget* panel = MakePanel();
        ASSERT_NE(panel, nullptr);
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.name) + " in " + std::to_string(copies.in) + " out " +
                         std::to_string(copies.out) + " between " +
                         std::to_string(copies.between));
            // The rows of a round share one panel, so each has to put the bar into its own
            // starting state instead of relying on what the row before left.
            ZvChoiceWidget* before = nullptr;
            if (row.before < 0) {
                // A plain widget takes the place of the choice widget, so the panel no longer
                // finds one in the bar.
                panel->GetChoiceBarSwitcher()->SwitchToNow(new QGraphicsWidget(), true);
                ASSERT_EQ(panel->GetChoiceWidget(), nullptr);
            } else {
                before = panel->CreateChoiceWidget();
                panel->ShowInChoiceBar(before, true);
                before->SetItems(Words(row.before));
                // Qt activates a changed layout on a later pass of the event loop. None runs here,
                // so it is done by hand before the content size is adjusted.
                before->GetContentWidget()->layout()->activate();
                before->AdjustContentSize();
                if (row.pressed) {
                    // Plays the tap straight on the first item. If the animation were not running
                    // when the list arrives, the row would only repeat the one without a press.
                    before->HandleItemTapState(before->ItemAt(0), ZvTapGesture::kTapped);
                    ASSERT_TRUE(before->IsPressAnimating());
                }
            }
            context->SetCandidateList(Words(row.after), row.flag);
            const Expect expected = row.expect(copies);
            ZvChoiceWidget* now = panel->GetChoiceWidget();
            ASSERT_NE(now, nullptr);
            // Where the bar held no choice widget, before is null, so the widget found now counts
            // as fresh.
            EXPECT_EQ(now != before, expected.fresh);
            EXPECT_EQ(now->GetShownCount(), row.after);
            if (expected.fresh) {
                // Read straight after the switch, before an event-loop pass can move the effect on
                // to another phase.
                EXPECT_EQ(IsFading(panel, now), expected.animated);
            }
            // With choice.show.auto off the bar stays up for an empty list too.
            EXPECT_EQ(context->IsChoiceBarShown(), 1);
        }
    }
}

TEST_F(AppContextKeyboardTest, TheBarShowsAtMostTheConfiguredNumberOfCandidates) {
    // Eight candidates come in. A limit of 5 cuts them to five, 0 sets no limit, and 8 and 20
    // leave all eight.
    for (const auto& [most, shown] : {std::pair<int, int>{5, 5}, {0, 8}, {8, 8}, {20, 8}}) {
        SCOPED_TRACE(most);
        Restart("choice.max.items=" + std::to_string(most) + "\n");
        KeyboardPanelWidget* panel = MakePanel();
        ASSERT_NE(panel, nullptr);
        context->GetIme()->SetCandidateList(Words(8), 1);
        ASSERT_NE(panel->GetChoiceWidget(), nullptr);
        EXPECT_EQ(panel->GetChoiceWidget()->GetShownCount(), shown);
        // The list is cut at its end, so the first candidate keeps its place.
        EXPECT_EQ(panel->GetChoiceWidget()->ItemAt(0)->GetText(), QStringLiteral("w0"));
    }
}

TEST_F(AppContextKeyboardTest, TheBarHidesForAFieldWithoutChoicesAndStaysUpWithoutTheAutoBar) {
    // A password field: the bar hides and the list goes nowhere.
    Start("choice.show.auto=false\n");
    KeyboardPanelWidget* panel = MakePanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(context->IsChoiceBarShown(), 1);
    const RefPtr<StringEditor> password = new StringEditor();
    password->textHidden = true;
    context->SetEditor(ZvAppEditorRef(password.Get()));
    ZvChoiceWidget* widget = panel->GetChoiceWidget();
    context->SetCandidateList(Words(3), 0);
    EXPECT_EQ(context->IsChoiceBarShown(), 0);
    // The same widget with nothing in it: the list is dropped and not stored for the time when the
    // bar comes back.
    EXPECT_EQ(panel->GetChoiceWidget(), widget);
    EXPECT_EQ(widget->GetShownCount(), 0);

    // A new input mode brings a bar that is not shown automatically back up.
    context->SetEditor(ZvAppEditorRef(new StringEditor()));
    // The plain editor has to be set first, because the bar is wanted only for a field that shows
    // its text.
    context->GetIme()->SetInputMode(2);
    EXPECT_EQ(context->IsChoiceBarShown(), 1);
    EXPECT_EQ(ChoiceBar()->GetAutoHideTimeout(), 0);

    // With the automatic bar, an empty list lets the bar hide after the delay; a full one shows
    // it until further notice.
    Restart("choice.show.auto=true\nchoice.autohide.timeout=900\n");
    panel = MakePanel();
    ASSERT_NE(panel, nullptr);
    context->GetIme()->SetInputMode(2);
    EXPECT_EQ(context->IsChoiceBarShown(), 0) << "the automatic bar is not forced up";
    context->SetCandidateList(Words(3), 0);
    EXPECT_EQ(context->IsChoiceBarShown(), 1);
    EXPECT_EQ(ChoiceBar()->GetAutoHideTimeout(), 0);
    context->SetCandidateList({}, 0);
    // The empty list does not take the bar down at once. It only changes the timeout from 0 to the
    // configured 900, so the bar is still up at this point.
    EXPECT_EQ(context->IsChoiceBarShown(), 1);
    EXPECT_EQ(ChoiceBar()->GetAutoHideTimeout(), 900);
}

}  // namespace
