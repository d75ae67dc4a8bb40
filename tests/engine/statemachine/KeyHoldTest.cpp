// Held keys, the auto-repeat of backspace and the keys and trace ends the analyzer reports.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "engine/statemachine/KeyFixture.h"

namespace zorvo::test {
namespace {

constexpr int kSpecialBackspace = 1;
constexpr int kConfigRepeatAtStart = 36;

class KeyHoldTest : public KeyTest {};

TEST_F(KeyHoldTest, SlidingPenIsRetriedEvery187MsAndNeverPresses) {
    Edit(L"hello");
    const int key = SpecialKey(kSpecialBackspace);
    ASSERT_NE(key, kNoKey);
    StateMachineAccess::RestPenOn(key);
    StateMachineAccess::SetSlide(10000);
    for (int i = 0; i < 3; ++i) {
        Machine().OnPendingTap();
    }
    EXPECT_EQ(Starts(kGuardTimer), (std::vector<long long>{187, 187, 187}));
    EXPECT_TRUE(Starts(kRepeatTimer).empty());
    EXPECT_FALSE(Machine().GetKeyRepeat());
    EXPECT_EQ(Text(), "hello");
}

TEST_F(KeyHoldTest, HeldBackspaceDeletesAtTheGuardThenRepeatsFasterDownTo150) {
    Edit(L"abcdefghijklmn");
    const int key = SpecialKey(kSpecialBackspace);
    ASSERT_NE(key, kNoKey);
    StateMachineAccess::RestPenOn(key);
    Machine().OnPendingTap();
    EXPECT_EQ(Text(), "abcdefghijklm");
    EXPECT_EQ(Starts(kRepeatTimer), (std::vector<long long>{750}));
    for (int i = 0; i < 8; ++i) {
        Machine().OnLongPress(key);
    }
    EXPECT_EQ(Starts(kRepeatTimer),
              (std::vector<long long>{750, 525, 450, 375, 300, 225, 150, 150, 150}));
    EXPECT_EQ(Text(), "abcde");
}

TEST_F(KeyHoldTest, RepeatAtCursorZeroStopsOnlyWhenConfigured) {
    for (const bool repeatAtStart : {true, false}) {
        SCOPED_TRACE(repeatAtStart);
        Begin({{kConfigRepeatAtStart, Bool(repeatAtStart)}});
        UseEnglishKeyboard();
        Edit(L"");
        const int key = SpecialKey(kSpecialBackspace);
        StateMachineAccess::RestPenOn(key);
        Machine().OnPendingTap();
        FakeBridge::ClearCalls();
        Machine().OnLongPress(key);
        EXPECT_EQ(Kills(kRepeatTimer), repeatAtStart ? 0 : 1);
        EXPECT_EQ(Starts(kRepeatTimer).size(), repeatAtStart ? 1u : 0u);
    }
}

TEST_F(KeyHoldTest, FirstRepeatAfterALayerSwitchDoesNothing) {
    Edit(L"abc");
    const int key = SpecialKey(kSpecialBackspace);
    StateMachineAccess::RestPenOn(key);
    Machine().OnPendingTap();
    Machine().SetLayerSwitchMark();
    FakeBridge::ClearCalls();
    Machine().OnLongPress(key);
    EXPECT_EQ(Text(), "ab");
    EXPECT_TRUE(Starts(kRepeatTimer).empty());
    Machine().OnLongPress(key);
    EXPECT_EQ(Text(), "a");
}

TEST_F(KeyHoldTest, HeldLetterShowsItsCharacterAndIsTypedByTheKeyReport) {
    int key = kNoKey;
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
    StateMachineAccess::RestPenOn(key);
    Machine().OnPendingTap();
    EXPECT_EQ(Choices(), std::vector<std::string>{letter});
    EXPECT_EQ(Machine().GetChoiceListKind(), 3);
    EXPECT_EQ(Starts(kGuardTimer), (std::vector<long long>{750}));
    EXPECT_EQ(Text(), "");
    Machine().HandleEvent(kEventKeyUnderTrace, key, nullptr);
    EXPECT_TRUE(Machine().IsKeyHandled());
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
        EXPECT_EQ(Text() == "Hello", row.accepted) << Text();
        EXPECT_EQ(Machine().GetCurrentKey(), kNoKey);
    }
}

}  // namespace
}  // namespace zorvo::test
