/*
 * Tests the controller of the input window on a handler that records its calls: dirty areas and
 * painting, the blinking tip indicator, help requests and the numbered commands. The fixture
 * builds and starts a machine, gives it a 320 by 200 screen, turns event delivery on and then
 * empties the logs, so a test sees only what it caused. Effects are read from the handler's log,
 * from the fake bridge for timers and events, and from Integration() for requests to the UI. A
 * derived fixture puts in Qt host services that pass timers on to the controller and note the host
 * notices.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "dbm/Dbm.h"
#include "runtime/EngineServices.h"
#include "runtime/qt/OSImpl.h"
#include "statemachine/HelpDlg.h"
#include "statemachine/InputWindowController.h"
#include "statemachine/InputWindowDisplayable.h"
#include "statemachine/InputWindowImages.h"
#include "support/engine/StateMachineFixture.h"

namespace {

using zorvo::test::InputWindowCall;
using zorvo::test::MachineFactory;

using Names = std::vector<std::string>;
using Ints = std::vector<int>;

// The order left, top, right, bottom is that of the recorded handler calls, so the two compare
// directly.
Ints IntsOf(const ZVRect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// An element that draws an image of its name.
class NamedDisplayable : public ZVInputWindowDisplayable {
public:
    // Only the pointer to the name is kept, so the text must outlive the element; the string
    // literals used here do.
    NamedDisplayable(ZVInputWindowController* controller, const char* name, const ZVRect& at)
        : ZVInputWindowDisplayable(controller), name(name) {
        rect = at;
    }
    // The name ends up as the text of the recorded DrawImage call, which is how a test tells which
    // element was drawn.
    void DrawContent(ZVInputWindowHandler& handler) override { handler.DrawImage(Str(name), 0, 0); }

private:
    const char* name;
};

// A started machine on the recording keyboard-window handler.
class InputWindowControllerTest : public zorvo::test::MachineTest {
protected:
    void SetUp() override {
        // A derived fixture sets prepare in its constructor, which runs before this; otherwise it
        // is null.
        made = &Build(prepare);
        Machine().Start();
        ASSERT_NE(Window().GetHandler(), nullptr);
        // The screen size has to be set before OnScreenResized(), and the window rectangle is read
        // only after that.
        GetDbm()->SetScreenSize(320, 200);
        Window().OnScreenResized();
        windowRect = Window().GetWindowRect();
        ASSERT_FALSE(windowRect.IsEmpty());
        // With delivery on, a posted event takes effect within the call that posts it. Tests that
        // count posted events turn it off again.
        FakeBridge::SetEventDelivery(true);
        Reset();
    }
    void TearDown() override { StopEngine(); }

    // The order matters: the flush can itself log an InvalidateRect, so the rectangles are emptied
    // first and the logs afterwards.
    void Reset() {
        Window().ClearPendingRect();
        Window().FlushDirtyRect();
        made->windowLog.calls.clear();
        FakeBridge::ClearEvents();
        FakeBridge::ClearCalls();
    }
    Names CallNames() const { return made->windowLog.Names(); }
    std::vector<InputWindowCall>& Calls() { return made->windowLog.calls; }
    size_t Posted(int id) const {
        size_t n = 0;
        for (const FakeBridge::Event& event : FakeBridge::Events()) {
            n += event.id == id;
        }
        return n;
    }
    // Each start is given as timer id and milliseconds, for example {7, 400}.
    std::vector<Ints> TimerStarts() const {
        std::vector<Ints> starts;
        for (const FakeBridge::BridgeCall& call : FakeBridge::CallsTo("StartEngineTimer")) {
            starts.push_back(
                {static_cast<int>(call.ints.at(0)), static_cast<int>(call.ints.at(1))});
        }
        return starts;
    }

    // A plain function pointer, so the lambdas assigned to it cannot capture anything.
    void (*prepare)(MachineFactory&) = nullptr;
    MachineFactory* made = nullptr;
    ZVRect windowRect;
};

// The Qt host services, whose timers reach the controller; they note the host notices.
class NoticeOS : public OSImplQt {
public:
    void NotifyHost(int a, int b, int c, int d) override { notices.push_back({a, b, c, d}); }
    // Static because the lambda that makes the object cannot capture the fixture. The list
    // therefore outlives each test, and the fixture's constructor clears it.
    static std::vector<Ints> notices;
};
std::vector<Ints> NoticeOS::notices;

class InputWindowHostTest : public InputWindowControllerTest {
protected:
    InputWindowHostTest() {
        NoticeOS::notices.clear();
        prepare = [](MachineFactory& factory) {
            factory.makeOS = []() -> ZVOS* { return new NoticeOS(); };
        };
    }
};

// Records the layer at every layer change, with the tip the help dialog shows then.
class LayerLog : public ZVStateMachine::LayerListener {
public:
    void OnLayerChanged(ZVStateMachine* machine) override {
        const ZVCHelpDlg* help = GetHelpDlg();
        // A tip of -1 stands for no help dialog, which keeps it apart from 0, no tip shown.
        seen.push_back({machine->GetKeyboardLayer(), help != nullptr ? help->GetCurrentTip() : -1});
    }
    std::vector<Ints> seen;
};

TEST_F(InputWindowControllerTest, TheMachineStartsWithInputEnabledAndStopReleasesTheHandler) {
    EXPECT_TRUE(Machine().IsInputEnabled());
    Machine().Stop();
    EXPECT_EQ(Window().GetHandler(), nullptr);
    EXPECT_EQ(made->windowLog.releases, 1);
    // Every start makes a handler with the start's argument.
    Machine().Start(7);
    EXPECT_NE(Window().GetHandler(), nullptr);
    // The 0 comes from the Start() without an argument in SetUp, the 7 from the restart here.
    EXPECT_EQ(made->windowLog.startArguments, (Ints{0, 7}));
}

TEST_F(InputWindowControllerTest, DirtyAreasPostTheFlushWhichAsksTheHostToRepaint) {
    // With delivery off, the posted event only waits in the list, and the test flushes by hand.
    FakeBridge::SetEventDelivery(false);
    Window().AddDirtyRect({5, 6, 5, 40});  // no width: nothing to add, still posted
    EXPECT_EQ(Posted(ZVInputWindowController::kFlushDirtyEvent), 1u);
    EXPECT_TRUE(Window().GetDirtyRect().IsEmpty());
    Window().FlushDirtyRect();
    EXPECT_EQ(CallNames(), Names{});

    Window().AddDirtyRect({1, 2, 30, 40});
    Window().AddDirtyRect({20, 10, 50, 45});
    Window().FlushDirtyRect();
    ASSERT_EQ(Calls().size(), 1u);
    // Two areas become one request for the rectangle around both: left min(1, 20), top min(2, 10),
    // right max(30, 50), bottom max(40, 45).
    EXPECT_EQ(Calls()[0], (InputWindowCall{"InvalidateRect", {1, 2, 50, 45}, ""}));
    EXPECT_TRUE(Window().GetDirtyRect().IsEmpty());

    // Delivered at once on the UI thread.
    Reset();
    FakeBridge::SetEventDelivery(true);
    Window().InvalidateScreen();
    EXPECT_EQ(made->windowLog.CallsTo("InvalidateRect").at(0).ints, IntsOf(windowRect));
}

TEST_F(InputWindowControllerTest, APaintWithNothingToDrawCallsNoHandlerOperation) {
    Window().Paint(ZVRect());
    // Left equals right, so the area is empty in spite of its height of 40.
    Window().Paint({10, 10, 10, 50});
    EXPECT_EQ(CallNames(), Names{});
}

TEST_F(InputWindowControllerTest, APaintDrawsTheDirtyOutsideItsAreaAndMarksThemDirtyAgain) {
    // The paint area below is {0, 0, 10, 10}. "dirty" lies outside it but is drawn because of its
    // flag; "clean" overlaps it but is not drawn, having no flag set. Overlays go by position
    // instead: "overlay" meets the area and is drawn, "away" does not.
    auto* dirty = new NamedDisplayable(&Window(), "dirty", {100, 0, 150, 20});
    auto* clean = new NamedDisplayable(&Window(), "clean", {0, 0, 40, 20});
    auto* overlay = new NamedDisplayable(&Window(), "overlay", {0, 0, 5, 5});
    auto* away = new NamedDisplayable(&Window(), "away", {200, 100, 210, 110});
    Window().AddDisplayable(dirty);
    Window().AddDisplayable(clean);
    Window().AddOverlay(overlay);
    Window().AddOverlay(away);
    dirty->SetDirty(true);
    Reset();

    const ZVRect r{0, 0, 10, 10};
    Window().Paint(r);
    // Elements are drawn on layer 0 and overlays on layer 1. A dirty element is clipped to its own
    // rectangle, and the clip returns to the paint area before the layer ends. Both layers end
    // with the paint area only, so the rectangle of "dirty" is requested once more after EndPaint.
    const std::vector<InputWindowCall> expected{
        {"BeginPaint", {}, ""},
        {"SetLayerA", {0}, ""},
        {"SetClipRect", {100, 0, 150, 20}, ""},
        {"DrawImage", {0, 0}, "dirty"},
        {"SetClipRect", IntsOf(r), ""},
        {"EndLayer", IntsOf(r), ""},
        {"SetLayerA", {1}, ""},
        {"SetClipRect", IntsOf(r), ""},
        {"DrawImage", {0, 0}, "overlay"},
        {"EndLayer", IntsOf(r), ""},
        {"EndPaint", {}, ""},
        {"InvalidateRect", {100, 0, 150, 20}, ""},  // outside R: repainted later
    };
    EXPECT_EQ(Calls(), expected);
    EXPECT_FALSE(dirty->IsDirty());
    EXPECT_TRUE(Window().GetPendingRect().IsEmpty());

    // Within R nothing is marked again; frame colour 3 frames the window after the elements.
    Reset();
    GetOS()->SetFrameColorId(3);
    clean->SetDirty(true);
    // Drops the repaint requests made by the two setters. The element's own dirty flag survives
    // this, and the paint below draws "clean" because of it.
    Reset();
    Window().Paint({0, 0, 40, 20});
    // FillWindow stands inside layer 0, after the element and before the overlay's layer. The list
    // ends with EndPaint, without an InvalidateRect, because the element's rectangle equals the
    // painted one.
    EXPECT_EQ(CallNames(), (Names{"BeginPaint", "SetLayerA", "SetClipRect", "DrawImage",
                                  "FillWindow", "SetClipRect", "EndLayer", "SetLayerA",
                                  "SetClipRect", "DrawImage", "EndLayer", "EndPaint"}));
    EXPECT_EQ(made->windowLog.CallsTo("FillWindow").at(0).ints, Ints{3});
}

TEST_F(InputWindowControllerTest, RedrawAllPaintsTheWholeWindow) {
    Window().AddDisplayable(new NamedDisplayable(&Window(), "key", {10, 10, 20, 20}));
    Reset();
    Window().RedrawAll();
    const auto clips = made->windowLog.CallsTo("SetClipRect");
    ASSERT_FALSE(clips.empty());
    // The first clip is the whole window, not an element's own rectangle as in the partial paint
    // above.
    EXPECT_EQ(clips[0].ints, IntsOf(windowRect));
    EXPECT_EQ(made->windowLog.CallsTo("DrawImage").size(), 1u);
    // One end for the element layer and one for the overlay layer, even though there is no
    // overlay.
    EXPECT_EQ(made->windowLog.CallsTo("EndLayer").size(), 2u);
}

// A host answers every repaint request with a whole paint, as the keyboard control does: one
// paint per request, and no paint asks for another.
TEST_F(InputWindowControllerTest, RedrawAllAsksForNoFurtherPaint) {
    const struct {
        const char* name;
        bool dirtyBefore;
    } rows[] = {{"nothing dirty", false}, {"an element dirty before the paint", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto* key = new NamedDisplayable(&Window(), row.name, {10, 10, 20, 20});
        Window().AddDisplayable(key);
        if (row.dirtyBefore) {
            key->SetDirty(true);
        }
        Reset();
        int paints = 0;
        // Plays the host: it paints again as long as the last paint asked for a repaint. The limit
        // of 3 turns an endless cycle into a failed count instead of a hanging test.
        do {
            made->windowLog.calls.clear();
            Window().RedrawAll();
            ++paints;
        } while (!made->windowLog.CallsTo("InvalidateRect").empty() && paints < 3);
        EXPECT_EQ(paints, 1);
        EXPECT_EQ(made->windowLog.CallsTo("BeginPaint").size(), 1u);
        const std::vector<InputWindowCall> drawn = made->windowLog.CallsTo("DrawImage");
        // Counted by name, because in the second row the window also holds the element added in
        // the first.
        EXPECT_EQ(std::count_if(drawn.begin(), drawn.end(),
                                [&](const InputWindowCall& call) { return call.text == row.name; }),
                  1);
        EXPECT_TRUE(Window().GetPendingRect().IsEmpty());
        EXPECT_TRUE(Window().GetDirtyRect().IsEmpty());
        EXPECT_FALSE(key->IsDirty());
    }
}

TEST_F(InputWindowControllerTest, ABlinkStepWithoutAPendingTipReArmsAndThenStops) {
    GetOS()->SetTipIndicator(true);
    ASSERT_FALSE(GetDbm()->HasPendingCsh());
    Window().UpdateTipIndicator();
    EXPECT_FALSE(Window().IsBlinking());
    // With the setting on but no tip pending, the update switches timer 7 off instead of starting
    // it.
    EXPECT_EQ(FakeBridge::CallsTo("KillEngineTimer").back().ints.at(0), 7);

    // The phase toggles and the timer re-arms (phase 1: 400 ms) with no blink registered; the
    // indicator update that follows finds no tip and stops it.
    FakeBridge::ClearCalls();
    Window().BlinkTick();
    EXPECT_EQ(TimerStarts(), (std::vector<Ints>{{7, 400}}));
    EXPECT_EQ(FakeBridge::CallsTo("KillEngineTimer").size(), 1u);
    // The tick had moved the phase to 1; stopping the blink puts it back to 0.
    EXPECT_EQ(Window().GetBlinkPhase(), 0);
    EXPECT_FALSE(Window().IsBlinking());
}

TEST_F(InputWindowControllerTest, LayerAndKeyChangesRedrawTheKeyboard) {
    Machine().NotifyLayerListeners();
    EXPECT_EQ(made->windowLog.CallsTo("InvalidateRect").size(), 1u);
    Reset();
    Window().OnKeyStateChanged();
    EXPECT_EQ(made->windowLog.CallsTo("InvalidateRect").at(0).ints, IntsOf(windowRect));
}

TEST_F(InputWindowHostTest, TheTipIndicatorShowsEachBlinkNormalFor2600MsAndBlinkingFor400Ms) {
    // Creating the blink with the window's controller is all it takes to have its state driven by
    // the indicator.
    ZVInputWindowBlink blink(&Window(), nullptr, Str(L"tip"));
    ZVDbm& dbm = *GetDbm();
    GetOS()->SetTipIndicator(true);
    constexpr uint8_t kTip = 40;
    dbm.SetCshPending(ZVCshFlags::kMasterSwitchId, true);
    dbm.SetCshPending(kTip, true);  // the listener starts the indicator
    ASSERT_TRUE(dbm.HasPendingCsh());
    ASSERT_TRUE(Window().IsBlinking());
    EXPECT_EQ(blink.GetState(), 1);

    // The first timer runs 400 ms with the state at 1. The normal phase then lasts 2600 ms, from
    // 400 to 3000, the blinking one 400 ms, up to 3400, and the next normal one up to 6000. The
    // steps stop 1 ms before a change and then exactly on it, at 2999 and 3000 for instance.
    const struct {
        int advanceMs;
        int state;
    } steps[] = {
        {400, 1}, {2599, 1}, {1, 0}, {399, 0}, {1, 1}, {2599, 1}, {1, 0},
    };
    int now = 0;
    for (const auto& step : steps) {
        FakeBridge::AdvanceTimeMs(step.advanceMs);
        now += step.advanceMs;
        SCOPED_TRACE(now);
        EXPECT_EQ(blink.GetState(), step.state);
    }

    // The tip goes: every blink back to normal, and the timer stays off.
    FakeBridge::ClearCalls();
    // The steps above end in state 0, so the state 1 read below comes from the tip going away and
    // not from a timer.
    dbm.SetCshPending(kTip, false);
    EXPECT_FALSE(Window().IsBlinking());
    EXPECT_EQ(blink.GetState(), 1);
    EXPECT_EQ(FakeBridge::CallsTo("KillEngineTimer").back().ints.at(0), 7);
    // Long enough for three full cycles of 3000 ms, so a timer left running would show up in the
    // starts.
    FakeBridge::AdvanceTimeMs(10000);
    EXPECT_EQ(blink.GetState(), 1);
    EXPECT_EQ(TimerStarts(), std::vector<Ints>{});
}

TEST_F(InputWindowControllerTest, HelpOffTheLetterLayerShowsOnItAndSwitchesBack) {
    ASSERT_EQ(Machine().SwitchKeyboardLayer(1), 1);
    LayerLog layers;
    Machine().AddLayerListener(&layers);
    EXPECT_EQ(Window().ShowHelp('k', Str()), 1);
    // The letter layer while the tip comes, then layer 1 again with the tip shown.
    EXPECT_EQ(layers.seen, (std::vector<Ints>{{0, 0}, {1, 'k'}}));
    EXPECT_EQ(Machine().GetKeyboardLayer(), 1);

    // On the letter layer nothing switches.
    layers.seen.clear();
    ASSERT_EQ(Machine().SwitchKeyboardLayer(0), 1);
    // The switch to layer 0 is itself logged and must not count as one made by ShowHelp().
    layers.seen.clear();
    EXPECT_EQ(Window().ShowHelp('A', Str()), 1);
    EXPECT_EQ(layers.seen, std::vector<Ints>{});
    // The listener is a local object and ends with the test body, while the engine is stopped
    // later, in TearDown; the machine must not keep a pointer to it.
    Machine().RemoveLayerListener(&layers);
}

TEST_F(InputWindowHostTest, HelpTheHostShowsItselfFlashesTheKeyboard) {
    // Makes the handler report that it has shown the help itself.
    made->windowLog.handlesHelp = true;
    Integration().calls.clear();
    EXPECT_EQ(Window().ShowHelp('k', Str()), 1);
    EXPECT_EQ(GetOS()->GetFrameColorId(), ZVOS::kWarningFrameColorId);
    const Names& asked = Integration().calls;
    EXPECT_NE(std::find(asked.begin(), asked.end(), "RequestUiAction 1 2"), asked.end());
    // Timer 5 ends the flash.
    FakeBridge::AdvanceTimeMs(250);
    EXPECT_EQ(GetOS()->GetFrameColorId(), ZVOS::kNoFrameColorId);
}

TEST_F(InputWindowControllerTest, HelpGoesToTheHostOrTheHelpDialog) {
    made->windowLog.handlesHelp = true;
    EXPECT_EQ(Window().ShowHelp('k', Str()), 1);
    EXPECT_EQ(GetHelpDlg()->GetCurrentTip(), 0);  // the host showed it
    made->windowLog.handlesHelp = false;
    EXPECT_EQ(Window().ShowHelp('k', Str()), 1);
    EXPECT_EQ(GetHelpDlg()->GetCurrentTip(), 'k');
    // 0x100 | 'A' is 0x141, and its low byte 0x41 is 'A'.
    EXPECT_EQ(Window().ShowHelp(0x100 | 'A', Str()), 1);  // the low byte names it
    EXPECT_EQ(GetHelpDlg()->GetCurrentTip(), 'A');
    // The handler is asked first each time, also in the two cases where the dialog then shows the
    // tip.
    EXPECT_EQ(made->windowLog.CallsTo("HandleHelpRequest").size(), 3u);
}

TEST_F(InputWindowControllerTest, CommandsUpToTenApplyTheSettingOfTheirNumber) {
    // Each row sends a command and reads the setting back through its own getter. In the last one
    // the shift binds before the or, so the command is 0x02000005: number 5 with index 2 in the
    // top byte, which this setting ignores.
    const struct {
        const char* name;
        int command;
        int value;
        std::function<int()> read;
    } rows[] = {
        {"2 quiet mode", 2, 1, [] { return GetOS()->IsQuietMode() ? 1 : 0; }},
        {"3 trace display", 3, 250, [] { return Machine().GetTraceDisplay(); }},
        {"4 automatic spacing", 4, 1, [] { return int(Machine().GetAutoSpaceSetting()); }},
        {"5 word timeout", 5, 4321, [] { return Machine().GetWordChoiceTimeout(); }},
        {"an index above the command", 5 | 2 << 24, 1234,
         [] { return Machine().GetWordChoiceTimeout(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Window().ExecuteCommand(row.command, row.value), 0);
        EXPECT_EQ(row.read(), row.value);
    }
    // Command 11 is no setting.
    Window().ExecuteCommand(11, 99);
    EXPECT_EQ(Machine().GetTraceDisplay(), 250);
}

TEST_F(InputWindowHostTest, EditorOptionAndLanguageCommandsNotifyTheHost) {
    ZVOS& os = *GetOS();
    Window().ExecuteCommand(22, 9);
    EXPECT_EQ(os.GetCommandValue(1), 9);
    // Command value 1 is still 9 from the line before, so this sends a notice even with the value
    // 0. The notice's last number tells only whether the value was non-zero: 9 gives 1, 0 gives 0.
    Window().ExecuteCommand(22, 0);
    os.SetCommandValue(1, 0);
    Window().ExecuteCommand(22, 0);  // command value 1 is 0: no notice
    Window().ExecuteCommand(23, 4);  // never a notice
    // Command 23 stores its value in the same place as command 22, but without telling the host.
    EXPECT_EQ(os.GetCommandValue(1), 4);
    Window().ExecuteCommand(32, 0);  // no language: no language id
    EXPECT_EQ(NoticeOS::notices,
              (std::vector<Ints>{{1, 120, 22, 1}, {1, 120, 22, 0}, {1, 120, 32, 0}}));
}

TEST_F(InputWindowControllerTest, Commands) {
    ZVOS& os = *GetOS();
    // Puts the index into the top byte above the command number: indexed(20, 2) is 0x02000014.
    auto indexed = [](int command, int index) { return command | index << 24; };

    Window().ExecuteCommand(indexed(20, 2), 77);
    EXPECT_EQ(os.GetCommandValue(2), 77);
    EXPECT_EQ(Window().GetReplayFlag(), 0);
    // Index 1 stores its value like index 2 did, and raises the replay flag as well.
    Window().ExecuteCommand(indexed(20, 1), 5);
    EXPECT_EQ(os.GetCommandValue(1), 5);
    EXPECT_EQ(Window().GetReplayFlag(), 1);
    Window().ExecuteCommand(indexed(21, 2), 0);
    EXPECT_EQ(os.GetCommandValue(2), 0);

    // Command 22 writes to the slot that command 20 filled with 5 through index 1.
    Window().ExecuteCommand(22, 9);
    EXPECT_EQ(os.GetCommandValue(1), 9);
    Window().ExecuteCommand(23, 0);
    EXPECT_EQ(os.GetCommandValue(1), 9);  // value 0 keeps it

    Window().ExecuteCommand(24, 0);
    EXPECT_FALSE(Machine().IsSampleRangeMarked());
    // Besides clearing the mark, command 24 asks the handler for one refresh.
    EXPECT_EQ(made->windowLog.CallsTo("Refresh").size(), 1u);

    Window().ExecuteCommand(26, 'a');
    Window().ExecuteCommand(26, 'b');
    EXPECT_EQ(Window().GetCollectedWord(), Str(L"ab"));
    // The value 0 ends the word: "ab" is handed on and the collection starts empty again.
    Window().ExecuteCommand(26, 0);
    EXPECT_TRUE(Window().GetCollectedWord().IsEmpty());

    Integration().calls.clear();
    FakeBridge::ClearEvents();
    // Keeps the event of command 35 in the list, where it is counted instead of carried out.
    FakeBridge::SetEventDelivery(false);
    Window().ExecuteCommand(35, 0);
    EXPECT_EQ(Posted(ZVInputWindowController::kUsageReportEvent), 1u);
    Window().ExecuteCommand(33, 0);
    // Command 35 makes its UI request directly, as its event has not been delivered; the request
    // of command 33 follows.
    EXPECT_EQ(Integration().calls, (Names{"RequestUiAction 5 0", "RequestUiAction 4 0"}));
    // An unknown command number gives 0, just as the settings commands do.
    EXPECT_EQ(Window().ExecuteCommand(99, 1), 0);
}

}  // namespace
