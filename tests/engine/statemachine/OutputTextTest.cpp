#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/statemachine/EntryFixture.h"

namespace zorvo::test {
namespace {

class OutputTextTest : public EntryTest {
protected:
    struct Step {
        int type;  // ET_TRACE: a traced word committed; ET_KEY: a key's output
        const wchar_t* text;
        int flags;
    };

    // A traced word takes the full route, opened as the single candidate and then committed. Other
    // types go straight to OutputText under a temporary entry type.
    void Write(const Step& step) {
        if (step.type == ZVStateMachine::ET_TRACE) {
            int32_t id = 0;
            // Only the result counts, the id is dropped. A text the dictionary lacks is opened as
            // typed letters, so a row may use any string.
            const bool known = dbm->FindWordText(Str(step.text), &id) != ZVDbm::kWordNotFound;
            Open(
                ZVStateMachine::ET_TRACE,
                {{step.text, known ? ZVWordBase::kKindDictionary : kKindTypedLetters, step.flags}});
            Machine().CommitTentativeWord(1, 0, 1, 0, 0);
            return;
        }
        StateMachineAccess::SetTentativeEntryType(step.type);
        Machine().OutputText(Str(step.text), 0, step.flags, true);
        // Without this reset the step's type would still be set when the next step starts.
        StateMachineAccess::SetTentativeEntryType(ZVStateMachine::ET_NONE);
    }
};

constexpr int T = ZVStateMachine::ET_TRACE;
constexpr int K = ZVStateMachine::ET_KEY;

TEST_F(OutputTextTest, SpacesAndCapitalsFollowTheTextBefore) {
    struct Case {
        const char* name;
        const wchar_t* before;
        // The rows expect no capital in mode 0, one at a sentence start in mode 2 and one on each
        // written word in mode 4.
        int capitalisation;
        std::vector<Step> steps;
        const char* expected;
    };
    // Neighbouring rows differ in one condition. Both comma rows pass 0x44, yet 42 takes the comma
    // directly and hello gets a space first. A typed full stop brings a space and a capital,
    // giving "Works. How", while a slash brings neither, giving "And/or".
    const Case cases[] = {
        {"one space between two traced words",
         L"",
         2,
         {{T, L"hello", 0}, {T, L"world", 0}},
         "Hello world"},
        {"none at the start of a line", L"one\n", 2, {{T, L"two", 0}}, "one\nTwo"},
        {"none after an opening bracket", L"", 2, {{K, L"(", 0}, {T, L"hello", 0}}, "(hello"},
        {"a comma after a number, flag 0x4", L"", 2, {{T, L"42", 0}, {T, L",", 0x44}}, "42,"},
        {"a comma after a word, flag 0x4", L"", 2, {{T, L"hello", 0}, {T, L",", 0x44}}, "Hello ,"},
        {"no space before a word with flag 0x1",
         L"",
         2,
         {{T, L"hello", 0}, {T, L"s", 0x1}},
         "Hellos"},
        {"a capital after a full stop and a space",
         L"Done. ",
         2,
         {{T, L"hello", 0}},
         "Done. Hello"},
        {"none after the full stop of an abbreviation",
         L"see e.g. ",
         2,
         {{T, L"hello", 0}},
         "see e.g. hello"},
        {"none inside a sentence", L"so ", 2, {{T, L"hello", 0}}, "so hello"},
        {"a space and a capital after a typed full stop",
         L"",
         2,
         {{T, L"works", 0}, {K, L".", 0}, {T, L"how", 0}},
         "Works. How"},
        {"none after a typed slash",
         L"",
         2,
         {{T, L"and", 0}, {K, L"/", 0}, {T, L"or", 0}},
         "And/or"},
        {"a space after a committed word is only the space",
         L"",
         2,
         {{T, L"hello", 0}, {K, L" ", 0}},
         "Hello "},
        {"a capital right after an inverted question mark",
         L"\u00BF",
         2,
         {{T, L"hello", 0}},
         "\\u191Hello"},
        {"every word in capitalisation mode 0x4",
         L"one ",
         4,
         {{T, L"two", 0}, {T, L"done", 0}},
         "one Two Done"},
        {"no capitals in mode 0", L"", 0, {{T, L"hello", 0}}, "hello"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model().SetCapitalization(c.capitalisation);
        Edit(c.before);
        for (const Step& step : c.steps) {
            Write(step);
        }
        EXPECT_EQ(Text(), c.expected);
        // A capital latched by one row would otherwise carry over into the next row's first word.
        ZVStickyKeys::ClearAll();
    }
}

// Latch and text are checked apart: in mode 1 sticky key 9 is active after the commit, while the
// word itself stays as it was given.
TEST_F(OutputTextTest, TheCapsLatchEngagesInAnAllCapitalsField) {
    Model().SetCapitalization(1);
    Edit(L"");
    Write({T, L"hello", 0});
    EXPECT_TRUE(ZVStickyKeys::IsActive(9));
    EXPECT_EQ(Text(), "hello");
}

TEST_F(OutputTextTest, TheAutomaticCapitalFollowsTheSentence) {
    Edit(L"Done.");
    Write({K, L" ", 0});
    EXPECT_TRUE(ZVStickyKeys::IsActive(9)) << "engaged after the full stop and the space";
    // The engaged latch also shows as bit 0x2 of the key state flags.
    EXPECT_EQ(Machine().GetKeyStateFlags() & 0x2, 0x2);
    Write({T, L"hello", 0});
    EXPECT_FALSE(ZVStickyKeys::IsActive(9)) << "released inside the sentence";
    EXPECT_EQ(Text(), "Done. Hello");
}

// Typed text is written again as a whole after every key: only the change reaches the editor.
TEST_F(OutputTextTest, OnlyTheChangedTailIsSent) {
    // With automatic capitals on, the first letter could differ from the text passed in.
    Machine().SetAutoCapsSetting(false);
    Edit(L"x ");
    StateMachineAccess::SetTentativeEntryType(ZVStateMachine::ET_TEXT);
    const struct {
        const wchar_t* text;
        const char* expected;
        // A running total over the steps. It rises where the new text is the old one less its last
        // letter, as from hel to he. Swapping the tail, as from he to hat, or dropping two letters
        // at once, as from hel to h, leaves it unchanged.
        int backspaces;
    } steps[] = {
        {L"h", "x h", 0},     {L"he", "x he", 0},     {L"hel", "x hel", 0},   {L"he", "x he", 1},
        {L"hat", "x hat", 1}, {L"hats", "x hats", 1}, {L"help", "x help", 1}, {L"hel", "x hel", 2},
        {L"h", "x h", 2},     {L"", "x ", 3},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(Narrow(Str(step.text)));
        Machine().OutputText(Str(step.text), 0, 0, false);
        EXPECT_EQ(Text(), step.expected);
        EXPECT_EQ(Backspaces(), step.backspaces);
        // The machine remembers the whole text, even an empty one, and not just the tail it sent.
        EXPECT_EQ(Narrow(Machine().GetLastOutputText()), Narrow(Str(step.text)));
    }
}

TEST_F(OutputTextTest, ACombiningAccentComposesWithTheLetterBefore) {
    Machine().SetAutoCapsSetting(false);
    Edit(L"caf");
    StateMachineAccess::SetTentativeEntryType(ZVStateMachine::ET_KEY);
    Machine().OutputText(Str(L"e"), 0, 0, false);
    StateMachineAccess::SetTentativeEntryType(ZVStateMachine::ET_KEY);
    Machine().OutputText(Str(L"\u0301"), 0, 0, false);
    EXPECT_EQ(Text(), "caf\\u233");
    // The one backspace takes the plain e away, so that U+00E9, decimal 233, can stand in its
    // place.
    EXPECT_EQ(Backspaces(), 1);
}

TEST_F(OutputTextTest, AFailedReplacementClearsTheEntryAndTakesTheSpaceBack) {
    Edit(L"");
    Write({T, L"hello", 0});
    ASSERT_EQ(Text(), "Hello");
    // Set only after the first word is in, so that the refusal meets just the replacement.
    integration->refuse = true;
    // The range covers the five letters of Hello, which is why the text is asserted first.
    StateMachineAccess::SetReEditRange(0, 5);
    Write({T, L"world", 0});
    EXPECT_EQ(Text(), "Hello");
    int start = 0;
    int end = 0;
    EXPECT_FALSE(Machine().GetComposingRange(start, end)) << "the re-edit range is gone";
}

TEST_F(OutputTextTest, AWordWithFlag1ReplacesTheSpaceBeforeTheOldWord) {
    Edit(L"hello there");
    int start = 6;
    int end = 11;
    const Str text = Machine().AdjustReplacementSpacing(Str(L"s"), 0x1, start, end);
    // The call may move start and end, so the length is taken afterwards. With start moved from 6
    // to 5 the space goes too, which gives hellos and not "hello s".
    integration->ReplaceText(start, end - start, text);
    EXPECT_EQ(Text(), "hellos");
    // Back to a word without the flag: the old word had none, nothing changes.
    start = 6;
    end = 11;
    Edit(L"hello there");
    EXPECT_EQ(Narrow(Machine().AdjustReplacementSpacing(Str(L"world"), 0, start, end)), "world");
    EXPECT_EQ(start, 6);
}

// A point or comma counts only with a digit right behind it: .5 passes, 42. and 1..2 do not.
TEST_F(OutputTextTest, NumberTokens) {
    const struct {
        const wchar_t* text;
        bool number;
    } cases[] = {{L"42", true},   {L"3.14", true}, {L"1,000", true}, {L".5", true},
                 {L"42.", false}, {L"4,", false},  {L"a1", false},   {L"1..2", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(Str(c.text)));
        EXPECT_EQ(Machine().IsNumberToken(Str(c.text), 0, false), c.number);
    }
    // With true, the token around the index is judged: index 5 is the 2 of 42, index 1 the a of
    // pay.
    EXPECT_TRUE(Machine().IsNumberToken(Str(L"pay 42 now"), 5, true));
    EXPECT_FALSE(Machine().IsNumberToken(Str(L"pay 42 now"), 1, true));
}

}  // namespace
}  // namespace zorvo::test
