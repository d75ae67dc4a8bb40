// Keys and characters into the text model: modifiers, the control commands, refusals, the
// special keys and the key codes of search results.

#include <gtest/gtest.h>

#include "engine/statemachine/KeyFixture.h"

namespace zorvo::test {
namespace {

constexpr int kSpecialBackspace = 1;
constexpr int kSpecialShift = 4;
constexpr int kSpecialShiftSecond = 42;
constexpr int kSpecialCopy = 84;
constexpr int kSpecialCut = 83;
constexpr int kSpecialPaste = 85;
constexpr int kSpecialSend = 44;
constexpr int kSpecialNextLanguage = 51;
constexpr int kSpecialWebSuffix = 65;
constexpr int kStickyControl = 1;
constexpr int kStickyCaps = 9;
constexpr int kNoKeyCode = 2989;

class KeyInputTest : public KeyTest {};

TEST_F(KeyInputTest, ShiftTwiceEngagesCapsLockButTheSecondShiftKeyNever) {
    for (const int position : {kSpecialShift, kSpecialShiftSecond}) {
        SCOPED_TRACE(position);
        ZVStickyKeys::ClearAll();
        Special(position);
        EXPECT_TRUE(ZVStickyKeys::IsActive(0));
        Special(position);
        EXPECT_EQ(ZVStickyKeys::IsActive(kStickyCaps), position == kSpecialShift);
    }
}

TEST_F(KeyInputTest, ControlCommands) {
    Edit(L"one two");
    ZVStickyKeys::Press(kStickyControl, false);
    Tap(LetterKey('l'));
    EXPECT_EQ(Model().Describe(), "one tw|o");
    EXPECT_FALSE(ZVStickyKeys::IsActive(kStickyControl));

    Edit(L"one two");
    ZVStickyKeys::Press(kStickyControl, false);
    Special(kSpecialBackspace);
    EXPECT_EQ(Text(), "one ");

    ZVStickyKeys::Press(kStickyControl, false);
    const int flags = Machine().GetModeFlags();
    Tap(dbm->FindKeyForChar(' ', false));
    EXPECT_NE(Machine().GetModeFlags() & ZVStateMachine::kModeAutoSpaceOffOnce,
              flags & ZVStateMachine::kModeAutoSpaceOffOnce);
}

TEST_F(KeyInputTest, RestrictedFieldRefusesCutAndCopyWithAFlash) {
    Edit(L"secret");
    Model().Select(0, 6);
    Machine().SetRestrictedFieldFlag();
    Model().ClearRecords();
    Special(kSpecialCopy);
    Special(kSpecialCut);
    ZVStickyKeys::Press(kStickyControl, false);
    Tap(LetterKey('c'));
    ZVStickyKeys::Press(kStickyControl, false);
    Tap(LetterKey('x'));
    EXPECT_EQ(Text(), "secret");
    EXPECT_EQ(Narrow(Model().GetClipboard()), "");
    Machine().ClearRestrictedFieldFlag();
    Special(kSpecialCopy);
    EXPECT_EQ(Narrow(Model().GetClipboard()), "secret");
    Special(kSpecialPaste);
    EXPECT_EQ(Text(), "secret");
}

TEST_F(KeyInputTest, SendAndNextLanguageWaitWhileTheLastResultIsShort) {
    Edit(L"");
    StateMachineAccess::SetLastSearchResult(1000, 1300);
    Model().ClearRecords();
    int code = GetSpecialKeyCode(kSpecialSend);
    int isCode = 0;
    EXPECT_EQ(Machine().HandleSpecialKey(code, 1, isCode, 0), 1);
    code = GetSpecialKeyCode(kSpecialNextLanguage);
    EXPECT_EQ(Machine().HandleSpecialKey(code, 1, isCode, 0), 1);
    EXPECT_TRUE(Model().KeyEvents().empty());

    StateMachineAccess::SetLastSearchResult(1000, 1600);
    code = GetSpecialKeyCode(kSpecialSend);
    Machine().HandleSpecialKey(code, 1, isCode, 0);
    EXPECT_EQ(KeyEventsWithCode(GetSpecialKeyCode(kSpecialSend)), 1);
}

TEST_F(KeyInputTest, WebSuffixTypesDotComInTheCaseOfCapsLock) {
    for (const bool caps : {false, true}) {
        SCOPED_TRACE(caps);
        Edit(L"");
        ZVStickyKeys::ClearAll();
        if (caps) {
            ZVStickyKeys::Press(kStickyCaps, false);
        }
        Special(kSpecialWebSuffix);
        EXPECT_EQ(Machine().GetTentativeEntryType(), ZVStateMachine::ET_TEXT);
        Machine().CommitTentativeWord(1, 0, 1, 0, 0);
        EXPECT_EQ(Text(), caps ? ".COM" : ".com");
    }
}

TEST_F(KeyInputTest, TracedResultFillsTheChoiceWindowAsATraceEntry) {
    Edit(L"");
    // Far from the trace: the window waits for the pick.
    Machine().HandleEvent(kEventCandidates, 0,
                          Candidates({{L"hello", ZVWordBase::kKindDictionary, 0, 0, 900},
                                      {L"help", ZVWordBase::kKindDictionary, 0, 0, 950}}));
    Machine().HandleEvent(kEventSearchResult, 0, new EngineSearchResult{{1000, 1900, 0}});
    Machine().HandleEvent(kEventKeyCode, kNoKeyCode, nullptr);
    EXPECT_EQ(Machine().GetTentativeEntryType(), ZVStateMachine::ET_TRACE);
    EXPECT_EQ(Choices(), (std::vector<std::string>{"Hello", "Help"}));
}

}  // namespace
}  // namespace zorvo::test
