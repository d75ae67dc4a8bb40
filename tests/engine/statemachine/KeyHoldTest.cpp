// Held keys, the auto-repeat of backspace and the keys and trace ends the analyzer reports.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "engine/statemachine/KeyFixture.h"

namespace zorvo::test {
namespace {

// Plays held keys against fake time: the pen is put on a key with the guard timer running, time is
// moved on in exact steps, and the timers started or killed since then, the text and the choice
// list show what each expiry did. The hold clears the recorded calls after starting the guard, so
// the lists of starts hold re-arms and not the first start. Other cases skip the clock and hand
// the machine the long press, key report or trace end directly. A keyboard must be loaded before a
// key is looked up, since key numbers belong to it.
constexpr int kSpecialBackspace = 1;
constexpr int kSpecialMenuAlternatives = 71;
constexpr int kSpecialMenu = 78;
constexpr int kConfigRepeatAtStart = 36;
constexpr int kUiActionMenu = 0;

class KeyHoldTest : public KeyTest {};

TEST_F(KeyHoldTest, SlidingPenIsRetriedEvery187MsAndNeverPresses) {
    Edit(L"hello");
    const int key = SpecialKey(kSpecialBackspace);
    ASSERT_NE(key, kNoKey);
    Hold(key);
    StateMachineAccess::SetSlide(10000);
    // The guard runs out at 600, 787 and 974 ms, each time re-armed for 187. The wait ends at
    // 1160, one short of the next expiry at 1161, so exactly three starts are seen.
    Wait(600 + 3 * 187 - 1);
    EXPECT_EQ(Starts(kGuardTimer), (std::vector<long long>{187, 187, 187}));
    EXPECT_TRUE(Starts(kRepeatTimer).empty());
    EXPECT_FALSE(Machine().GetKeyRepeat());
    EXPECT_EQ(Text(), "hello");
}

TEST_F(KeyHoldTest, HeldBackspaceDeletesAtTheGuardThenRepeatsFasterDownTo150) {
    const std::string typed = "abcdefghijklmn";
    Edit(L"abcdefghijklmn");
    const int key = SpecialKey(kSpecialBackspace);
    ASSERT_NE(key, kNoKey);
    Hold(key);
    Wait(599);
    EXPECT_EQ(Text(), typed);
    Wait(1);
    EXPECT_EQ(Text(), typed.substr(0, typed.size() - 1));
    size_t left = typed.size() - 1;
    // Each interval is checked on both sides: nothing is deleted one millisecond early, and one
    // letter goes on the last. After the first step from 750 to 525 the interval shrinks by 75
    // until it stays at 150.
    for (const int interval : {750, 525, 450, 375, 300, 225, 150, 150}) {
        SCOPED_TRACE(interval);
        Wait(interval - 1);
        EXPECT_EQ(Text().size(), left);
        Wait(1);
        EXPECT_EQ(Text().size(), --left);
    }
    // Nine starts for eight waits: the press at the guard starts the 750, and the last tick has
    // already armed the next 150. Of 14 letters one goes at the guard and eight by repeats, which
    // leaves five.
    EXPECT_EQ(Starts(kRepeatTimer),
              (std::vector<long long>{750, 525, 450, 375, 300, 225, 150, 150, 150}));
    EXPECT_EQ(Text(), "abcde");
}

TEST_F(KeyHoldTest, KeyReportsNameTheKeyItsLabelAndTheirKind) {
    Edit(L"abc");
    const int key = SpecialKey(kSpecialBackspace);
    const int label = GetSpecialKeyCode(kSpecialBackspace);
    Hold(key);
    integration->presses.clear();
    Wait(600 + 750);
    // The key is passed without the armed flag here, and the report still comes out, with kind 2.
    Machine().HandleEvent(kEventKeyUnderTrace, key, nullptr);
    std::vector<std::vector<int>> reports;
    for (const KeyPressRecord& press : integration->presses) {
        reports.push_back({press.key, press.code, press.kind, press.pointer, press.x, press.y});
    }
    // The press at the guard, one repeat tick, the analyzer's report.
    EXPECT_EQ(reports, (std::vector<std::vector<int>>{{key, label, 1, -1, -1, -1},
                                                      {key, label, 0, -1, -1, -1},
                                                      {key, label, 2, -1, -1, -1}}));
}

TEST_F(KeyHoldTest, RepeatAtCursorZeroStopsOnlyWhenConfigured) {
    for (const bool repeatAtStart : {true, false}) {
        SCOPED_TRACE(repeatAtStart);
        Begin({{kConfigRepeatAtStart, Bool(repeatAtStart)}});
        UseEnglishKeyboard();
        Edit(L"");
        const int key = SpecialKey(kSpecialBackspace);
        Hold(key);
        Wait(600);
        // Drops the guard press and the repeat it started, so that the counts below cover the
        // single tick at 750 ms.
        FakeBridge::ClearCalls();
        Wait(750);
        EXPECT_EQ(Kills(kRepeatTimer), repeatAtStart ? 0 : 1);
        EXPECT_EQ(Starts(kRepeatTimer).size(), repeatAtStart ? 1u : 0u);
    }
}

TEST_F(KeyHoldTest, FirstRepeatAfterALayerSwitchDoesNothing) {
    Edit(L"abc");
    const int key = SpecialKey(kSpecialBackspace);
    Hold(key);
    Wait(600);
    // The mark is used up by one long press: the first call neither deletes nor re-arms, the
    // second deletes again. The text goes from "ab" after the guard to "a".
    Machine().SetLayerSwitchMark();
    FakeBridge::ClearCalls();
    Machine().OnLongPress(key);
    EXPECT_EQ(Text(), "ab");
    EXPECT_TRUE(Starts(kRepeatTimer).empty());
    Machine().OnLongPress(key);
    EXPECT_EQ(Text(), "a");
}

TEST_F(KeyHoldTest, HeldMenuKeyCommitsHidesTheListAndAsksForTheMenu) {
    UseMenuKeyboard();
    for (const int position : {kSpecialMenu, kSpecialMenuAlternatives}) {
        SCOPED_TRACE(position);
        const int key = SpecialKey(position);
        ASSERT_NE(key, kNoKey);
        ASSERT_TRUE(Machine().HasKeyAlternatives(key));
        Edit(L"");
        Open(ZVStateMachine::ET_TAP, {{L"hello"}});
        Model().ClearRecords();
        Hold(key);
        // The first decision shows the key; the second, a guard period later, presses it.
        Wait(600);
        EXPECT_EQ(Machine().GetTentativeEntryType(), ZVStateMachine::ET_TAP);
        EXPECT_EQ(UiActionCount(kUiActionMenu, 0), 0);
        // Read after the first decision, so that a hide made while the key was merely shown cannot
        // satisfy the check after the press.
        const int hides = hidingList->hides;
        Wait(750);
        EXPECT_EQ(Machine().GetTentativeEntryType(), ZVStateMachine::ET_NONE);
        EXPECT_EQ(Text(), "Hello");
        EXPECT_EQ(UiActionCount(kUiActionMenu, 0), 1);
        EXPECT_GT(hidingList->hides, hides);
    }
}

TEST_F(KeyHoldTest, HeldLetterShowsItsCharacterAndIsTypedByTheKeyReport) {
    int key = kNoKey;
    // Takes the first letter whose key has no alternatives, because a key with alternatives may
    // show something else than its own character when held.
    for (char c = 'a'; c <= 'z' && key == kNoKey; ++c) {
        const int candidate = LetterKey(c);
        if (candidate != kNoKey && !Machine().HasKeyAlternatives(candidate)) {
            key = candidate;
        }
    }
    ASSERT_NE(key, kNoKey);
    ByteString chars;
    dbm->GetKeyChars(key, &chars, false, false, false);
    const std::string letter(1, char(chars.GetAt(0)));
    Hold(key);
    Wait(600);
    EXPECT_EQ(Choices(), std::vector<std::string>{letter});
    EXPECT_EQ(Machine().GetChoiceListKind(), 3);
    // A letter re-arms the guard timer with 750 and does not start the repeat timer, and nothing
    // is typed while the pen rests.
    EXPECT_EQ(Starts(kGuardTimer), (std::vector<long long>{750}));
    EXPECT_EQ(Text(), "");
    // The analyzer's order at pen-up: the report, then its key candidate and tap flags cleared
    // before the UI thread handles the report.
    ZVCIPAnalyzer* analyzer = Machine().GetAnalyzer();
    ASSERT_NE(analyzer, nullptr);
    ASSERT_TRUE(analyzer->IsKeyHeld() && analyzer->GetTraceStateFlag());
    analyzer->SetTraceStateFlag(false);
    analyzer->SetTapPending(false);
    Machine().HandleEvent(kEventKeyUnderTrace, key | kKeyReportArmed, nullptr);
    EXPECT_TRUE(Machine().IsKeyHandled());
    // The report has already typed the letter and marked the key handled, so the trace end must
    // not add a second one.
    Machine().HandleEvent(kEventTraceFinished, 0, nullptr);
    // The empty field capitalises it.
    EXPECT_EQ(Text(), std::string(1, char(std::toupper(letter[0]))));
}

TEST_F(KeyHoldTest, TraceEndCommitsAcceptingUnlessTheWordIsReEdited) {
    struct Row {
        int type;
        bool accepted;
    } rows[] = {{ZVStateMachine::ET_TAP, true}, {ZVStateMachine::ET_REEDIT, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        Edit(L"");
        Open(row.type, {{L"hello"}});
        Machine().HandleEvent(kEventTraceFinished, 0, nullptr);
        EXPECT_EQ(Machine().GetTentativeEntryType(), ZVStateMachine::ET_NONE);
        // For the re-edited word this asks merely that the text is not "Hello"; the text is
        // printed when the check fails. Both rows must still close the entry and reset the current
        // key.
        EXPECT_EQ(Text() == "Hello", row.accepted) << Text();
        EXPECT_EQ(Machine().GetCurrentKey(), kNoKey);
    }
}

}  // namespace
}  // namespace zorvo::test
