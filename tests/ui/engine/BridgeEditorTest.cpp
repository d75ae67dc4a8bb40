/*
 * Drives the bridge's editor, input-method and UI-action functions on the test thread and checks
 * what reaches a set of recording doubles. The functions take no editor argument: they find the
 * editor, input method, feedback and engine in the installed TestBridgeContext, so a test changes
 * the situation by assigning its fields, and sets one to nullptr to act out its absence. Results
 * come back by several paths: the doubles' own fields, the editor's call log and the context's
 * list of calls. Many tests are tables of rows that share one fixture, so a row has to reset or
 * count past what earlier rows left behind.
 */
#include <gtest/gtest.h>

#include <QChar>
#include <string>
#include <utility>
#include <vector>

#include "runtime/Bridge.h"
#include "runtime/KeyCodes.h"
#include "support/FakeResets.h"
#include "support/ui/RecordingIme.h"
#include "support/ui/StringEditor.h"
#include "support/ui/TestBridgeContext.h"
#include "ui/config/Config.h"
#include "ui/engine/Engine.h"
#include "ui/engine/bridge/BridgeKeyTable.h"
#include "ui/util/Strings.h"

namespace {

using zorvo::test::RecordingFeedback;
using zorvo::test::RecordingIme;
using zorvo::test::StringEditor;
using zorvo::test::TestBridgeContext;
using Log = std::vector<std::string>;
using Key = StringEditor::Key;

// Held as int so that both can be or-ed into the plain number that an expected key row carries.
constexpr int kShift = Qt::ShiftModifier;
constexpr int kControl = Qt::ControlModifier;

// A facade that is never started (its choice-bar setting answers 0) and records the choices.
class ChoosingEngine : public ZvEngine {
public:
    // Stores the id instead of acting on it, so a test can also see that nothing was chosen yet.
    void SelectChoiceItem(int id) override { chosen.push_back(id); }
    std::vector<int> chosen;
};

// An owner of a key object without an action.
class PlainOwner : public RefCounted {};

// An owner of a key object with the command keys' action.
class ActionOwner : public RefCounted, public IZvKeyAction {
public:
    // Counts instead of setting a flag, so that one run for a press and release pair can be told
    // from two.
    void Run() override { ++runs; }
    int runs = 0;
};

// Installs a fresh context with an editor, an input method and a feedback double for each test.
// The fixture holds its own references to the doubles, so a test may set a context field to
// nullptr and still inspect the object afterwards.
class BridgeEditorTest : public testing::Test {
protected:
    BridgeEditorTest() : context(new TestBridgeContext()) {
        context->Install();
        editor = new StringEditor();
        // The editor reports its calls through this pointer into the fixture's log, which tests
        // clear before the call they want to look at.
        editor->log = &log;
        ime = new RecordingIme();
        feedback = new RecordingFeedback();
        context->editor = editor.Get();
        context->ime = ime.Get();
        context->feedback = feedback.Get();
    }
    // The body of a destructor runs before the members go, so the context is torn down while the
    // log and the doubles it was given still exist.
    ~BridgeEditorTest() override { context->TearDown(); }

    // Sets the editor's state by assigning its fields, without passing through the bridge
    // functions under test. The selection stays as it was.
    void Type(const char* text, int cursor) {
        editor->text = QString::fromUtf8(text);
        editor->cursor = cursor;
    }

    // Declared first, so it is constructed before the context and the doubles and destroyed after
    // them.
    FakeBridgeScope fakes;
    RefPtr<TestBridgeContext> context;
    Log log;
    RefPtr<StringEditor> editor;
    RefPtr<RecordingIme> ime;
    RefPtr<RecordingFeedback> feedback;
};

// The last two numbers of a range are a position and a signed length. For {0, 10, -4} the other
// end is 10 - 4 = 6, and the ends come out in ascending order as 6 and 10.
TEST_F(BridgeEditorTest, TheSelectionComesOutAsItsTwoEnds) {
    const struct {
        ZvEditRange range;
        int start;
        int end;
    } rows[] = {
        {{0, 10, -4}, 6, 10},
        {{0, 3, 4}, 3, 7},
        {{0, 5, 0}, 5, 5},
        {{-1, 0, 0}, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.range.length);
        editor->selection = row.range;
        // 99 is in no row's answer, so an output that is left unwritten fails the comparison.
        int start = 99;
        int end = 99;
        GetEditorSelection(start, end);
        EXPECT_EQ(start, row.start);
        EXPECT_EQ(end, row.end);
    }
    context->editor = nullptr;
    int start = 0;
    int end = 0;
    GetEditorSelection(start, end);
    // -1 for both ends sets a missing editor apart from an empty selection at the start, which the
    // last row reports as 0 and 0.
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(-1, -1)) << "no editor";
}

// Modes 0 and 2 share the answer 2, and a mode beyond the known ones, negative or too large, falls
// back to 0 as mode 4 does.
TEST_F(BridgeEditorTest, CapitalisationModesMapToTheEnginesValues) {
    const struct {
        int mode;
        int expected;
    } rows[] = {{0, 2}, {1, 4}, {2, 2}, {3, 1}, {4, 0}, {9, 0}, {-1, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        editor->capitalization = row.mode;
        EXPECT_EQ(GetEditorCapitalization(0), row.expected);
    }
    // Mode 3 answers 1 when the flag is 0, so the 0 expected next can only come from the flag.
    editor->capitalization = 3;
    log.clear();
    EXPECT_EQ(GetEditorCapitalization(1), 0);
    EXPECT_EQ(log, Log{}) << "a non-zero flag does not ask the editor";
    context->editor = nullptr;
    EXPECT_EQ(GetEditorCapitalization(0), 0);
}

// The argument picks the question. Kind 0 reports hidden text, kind 1 accepts content types 3 and
// 4, kinds 2, 3 and 4 each accept one type (5, 6 and 7), and kinds 9 and 10 answer 1 when
// prediction is not allowed. The remaining kinds tried here answer 0.
TEST_F(BridgeEditorTest, FieldInfoByKind) {
    // The rows for kinds without a question of their own set hidden text and forbid prediction, so
    // a kind that slipped into the branch of 0, 9 or 10 would answer 1 and fail.
    const struct {
        const char* name;
        int kind;
        int contentType;
        bool hidden;
        bool prediction;
        int expected;
    } rows[] = {
        {"hidden text", 0, 0, true, true, 1},
        {"shown text", 0, 0, false, true, 0},
        {"numbers", 1, 3, false, true, 1},
        {"phone numbers", 1, 4, false, true, 1},
        {"plain is not numeric", 1, 0, false, true, 0},
        {"type 5", 2, 5, false, true, 1},
        {"type 5 asked of type 6", 2, 6, false, true, 0},
        {"type 6", 3, 6, false, true, 1},
        {"type 6 asked of type 5", 3, 5, false, true, 0},
        {"type 7", 4, 7, false, true, 1},
        {"type 7 asked of type 3", 4, 3, false, true, 0},
        {"kind 5", 5, 5, true, false, 0},
        {"kind 6", 6, 6, true, false, 0},
        {"kind 7", 7, 7, true, false, 0},
        {"kind 8", 8, 3, true, false, 0},
        {"no prediction (9)", 9, 0, false, false, 1},
        {"prediction (9)", 9, 0, false, true, 0},
        {"no prediction (10)", 10, 0, false, false, 1},
        {"prediction (10)", 10, 0, false, true, 0},
        {"unknown kind", 11, 5, true, false, 0},
        {"negative kind", -1, 5, true, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        editor->contentType = row.contentType;
        editor->textHidden = row.hidden;
        editor->predictionAllowed = row.prediction;
        EXPECT_EQ(GetEditorFieldInfo(row.kind), row.expected);
    }
    // The last row left textHidden set, so kind 0 would answer 1 if the editor were still
    // consulted.
    context->editor = nullptr;
    EXPECT_EQ(GetEditorFieldInfo(0), 0);
}

TEST_F(BridgeEditorTest, TheEditorsIdAndNoneWithoutAnEditor) {
    // Differs from 1, the answer given without an editor, so the two cases cannot be confused.
    editor->editorId = 7;
    EXPECT_EQ(GetEditorId(), 7);
    context->editor = nullptr;
    EXPECT_EQ(GetEditorId(), 1);
}

// The sign of the count gives the side of the cursor that is replaced. With "abcdef" and the
// cursor at 3, a count of 3 replaces "def" and gives "abcX", -3 replaces "abc" and gives "Xdef",
// and 0 only inserts. The cursor ends up behind the new text.
TEST_F(BridgeEditorTest, CommittedTextReplacesAroundTheCursor) {
    const struct {
        int count;
        const char* text;
        const char* call;
        int cursor;
    } rows[] = {
        {0, "abcXdef", "InsertText", 4},
        {3, "abcX", "ReplaceRange", 4},
        {-3, "Xdef", "ReplaceRange", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.count);
        // Each row edits the text, so the start state has to be restored before the next one.
        Type("abcdef", 3);
        log.clear();
        EXPECT_EQ(CommitEditorText(row.count, Str(L"X")), 1);
        EXPECT_EQ(editor->text.toStdString(), row.text);
        EXPECT_EQ(editor->cursor, row.cursor);
        EXPECT_EQ(log, Log{row.call});
    }
    // The integration's own commit goes the same way.
    Type("abcdef", 6);
    // The caller owns the created object and deletes it. With the cursor at 6 a count of -2
    // replaces "ef", which leaves "abcdY".
    ApplicationIntegrationBridgeIface* bridge = CreateApplicationIntegrationBridge();
    EXPECT_EQ(bridge->CommitText(-2, Str(L"Y")), 1);
    delete bridge;
    EXPECT_EQ(editor->text.toStdString(), "abcdY");
    context->editor = nullptr;
    // The answer is 1 even with no editor to take the text, so it does not tell a caller that
    // anything was written.
    EXPECT_EQ(CommitEditorText(3, Str(L"X")), 1);
}

TEST_F(BridgeEditorTest, TextSelectionAndPreeditRangesReachTheEditor) {
    Type("hello world", 0);
    // Both outputs start with values that differ from the expected ones, so the call has to write
    // the text as well as the cursor.
    Str text(L"unchanged");
    int cursor = 5;
    GetEditorText(text, cursor);
    EXPECT_EQ(zorvo::FromStr(text).toStdString(), "hello world");
    EXPECT_EQ(cursor, -1) << "no cursor is reported this way";

    // The arguments are a position and a signed length and arrive unnormalized: -2 stays negative
    // in the stored range. Ordering the ends is left to GetEditorSelection.
    SetEditorSelection(6, -2);
    EXPECT_EQ(editor->selection, (ZvEditRange{0, 6, -2}));

    log.clear();
    EXPECT_EQ(EditEditorRangeAsPreEdit(2, 7), 1);
    EXPECT_EQ(log, Log{"EditRangeAsPreEdit"});

    // The cursor is still at 0 from Type, so the text lands in front, and the selection set above
    // is not replaced.
    EXPECT_EQ(InsertEditorText(Str(L"> ")), 1);
    EXPECT_EQ(editor->text.toStdString(), "> hello world");

    context->editor = nullptr;
    // Without an editor the caller's text keeps its old content. The preedit range then answers 0,
    // while inserting still answers 1.
    text = Str(L"kept");
    GetEditorText(text, cursor);
    EXPECT_EQ(zorvo::FromStr(text).toStdString(), "kept");
    EXPECT_EQ(cursor, -1);
    EXPECT_EQ(EditEditorRangeAsPreEdit(2, 7), 0);
    EXPECT_EQ(InsertEditorText(Str(L"x")), 1);
}

// Commands are matched as upper-case characters: 'a' does nothing although 'A' selects all, and an
// unassigned letter is ignored.
TEST_F(BridgeEditorTest, ClipboardCommandsByCharacter) {
    const struct {
        int command;
        Log calls;
    } rows[] = {{'A', {"SelectAll"}}, {'C', {"Copy"}}, {'V', {"Paste"}},
                {'X', {"Cut"}},       {'a', {}},       {'Z', {}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<char>(row.command));
        log.clear();
        EditorClipboardCommand(row.command);
        EXPECT_EQ(log, row.calls);
    }
}

// Texts and kinds are parallel arrays read up to the count, so segment i pairs texts[i] with
// kinds[i].
TEST_F(BridgeEditorTest, PreeditSegmentsReachTheInputMethod) {
    const Str texts[] = {Str(L"hel"), Str(L"lo")};
    const int kinds[] = {0, 2};
    EXPECT_EQ(SetPreEditItems(texts, kinds, 2), 1);
    EXPECT_EQ(ime->preEdit, (std::vector<RecordingIme::PreEdit>{{"hel", 0}, {"lo", 2}}));
    // Unusable input counts as an empty preedit instead of being ignored, which lets the input
    // method drop the segments it was showing.
    const struct {
        const char* name;
        const Str* texts;
        const int* kinds;
        int count;
    } empty[] = {
        {"count 0", texts, kinds, 0},
        {"negative count", texts, kinds, -2},
        {"no texts", nullptr, kinds, 2},
        {"no kinds", texts, nullptr, 2},
    };
    for (const auto& row : empty) {
        SCOPED_TRACE(row.name);
        // The preedit is already empty after the first row, so only the call count proves that
        // later rows hand one over as well.
        const int calls = ime->preEditCalls;
        EXPECT_EQ(SetPreEditItems(row.texts, row.kinds, row.count), 1);
        EXPECT_EQ(ime->preEditCalls, calls + 1) << "an empty preedit is handed over";
        EXPECT_TRUE(ime->preEdit.empty());
    }
    context->ime = nullptr;
    EXPECT_EQ(SetPreEditItems(texts, kinds, 2), 1);
}

// Shared by the candidate tests. The count is passed separately, so a count of 2 uses just "one"
// and "two".
const Str kFive[] = {Str(L"one"), Str(L"two"), Str(L"three"), Str(L"four"), Str(L"five")};
// The first entry has distinct bytes in its first value, which makes the byte order visible in the
// test of the choice bar's size.
const CandidateAttributes kFiveAttributes[] = {
    {0x1234, 0x0002}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};

// A limit cuts the list only when it lies between 1 and the number of candidates. Limit 3 keeps
// the first three of five, 7 has nothing to cut, and 0 or a negative value means no limit.
TEST_F(BridgeEditorTest, TheChoiceBarsSizeLimitsTheCandidates) {
    const struct {
        int limit;
        std::string texts;
    } rows[] = {
        {3, "one, two, three"},
        {0, "one, two, three, four, five"},
        {7, "one, two, three, four, five"},
        {5, "one, two, three, four, five"},
        {-1, "one, two, three, four, five"},
        {1, "one"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.limit);
        ime->maxChoiceItems = row.limit;
        SetCandidateList(kFive, kFiveAttributes, 5);
        EXPECT_EQ(ime->CandidateTexts(), row.texts);
        EXPECT_EQ(ime->lastSelected, 0);
    }
    // Each of the two values contributes its low byte first: 0x1234 becomes 0x34, 0x12 and 0x0002
    // becomes 0x02, 0x00. The last row's limit of 1 still leaves this candidate in the list.
    EXPECT_EQ(ime->candidates[0].attributes, (std::vector<int>{0x34, 0x12, 0x02, 0x00}))
        << "the attribute bytes as the engine gave them";
    EXPECT_EQ(context->Calls(), Log{}) << "no prompt without the setting";
}

// Unusable input still causes exactly one call with an empty list, so candidates from an earlier
// call do not stay in the bar.
TEST_F(BridgeEditorTest, BadCandidateInputGivesAnEmptyList) {
    const struct {
        const char* name;
        const Str* texts;
        const CandidateAttributes* attributes;
        int count;
    } rows[] = {
        {"count 0", kFive, kFiveAttributes, 0},
        {"negative count", kFive, kFiveAttributes, -3},
        {"no texts", nullptr, kFiveAttributes, 5},
        {"no attributes", kFive, nullptr, 5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const int calls = ime->candidateCalls;
        SetCandidateList(row.texts, row.attributes, row.count);
        EXPECT_EQ(ime->candidateCalls, calls + 1);
        EXPECT_TRUE(ime->candidates.empty());
    }
    context->ime = nullptr;
    SetCandidateList(kFive, kFiveAttributes, 5);
}

// An entry goes to the bubble only when it is alone and carries the prompt flag. The engine in the
// context matters: in the test after this one there is none, and the same kind of prompt lands in
// the bar until a setting is turned on.
TEST_F(BridgeEditorTest, ALonePromptGoesToTheTipBubble) {
    const RefPtr<ChoosingEngine> engine = new ChoosingEngine();
    context->engine = engine.Get();
    const Str prompt[] = {Str(L"Add zorvoish?")};
    // The extra bit shows that the flag is tested by itself and not by comparing the whole value.
    // The word below has that bit without the flag.
    const CandidateAttributes promptFlag[] = {{0, kCandidatePromptFlag | 1}};
    const CandidateAttributes word[] = {{0, 1}};
    const struct {
        const char* name;
        const Str* texts;
        const CandidateAttributes* attributes;
        int count;
        Log calls;
        int candidateCalls;
        std::string candidates;
    } rows[] = {
        {"a prompt clears the bar and shows the bubble", prompt, promptFlag, 1,
         {"ShowTipBubble Add zorvoish? 0"}, 1, ""},
        {"one word fills the bar", prompt, word, 1, {}, 1, "Add zorvoish?"},
        {"two entries hide the bubble and fill the bar", kFive, kFiveAttributes, 2,
         {"HideTipBubble"}, 1, "one, two"},
        {"no entries hide the bubble too", kFive, kFiveAttributes, 0, {"HideTipBubble"}, 1, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The context's calls accumulate over the rows, so each row compares only the entries
        // added after this point.
        const Log before = context->Calls();
        const int calls = ime->candidateCalls;
        // Without a leftover entry, a bar that was cleared would look the same as one that was
        // never touched.
        ime->candidates = {{"stale", {}}};
        SetCandidateList(row.texts, row.attributes, row.count);
        const Log after = context->Calls();
        EXPECT_EQ(Log(after.begin() + before.size(), after.end()), row.calls);
        EXPECT_EQ(ime->candidateCalls, calls + row.candidateCalls);
        EXPECT_EQ(ime->CandidateTexts(), row.candidates);
    }
    // Showing the prompt must not choose it. Only the tap does, and it passes 0, the index of the
    // lone entry.
    EXPECT_TRUE(engine->chosen.empty());
    ASSERT_TRUE(context->TapTipBubble());
    EXPECT_EQ(engine->chosen, std::vector<int>{0}) << "a tap takes the prompt's choice";
}

TEST_F(BridgeEditorTest, ThePromptSettingWorksWithoutTheChoiceBarSetting) {
    const Str prompt[] = {Str(L"Add?")};
    const CandidateAttributes promptFlag[] = {{0, kCandidatePromptFlag}};
    // With no engine and the setting unset, a flagged prompt is treated like an ordinary
    // candidate.
    SetCandidateList(prompt, promptFlag, 1);
    EXPECT_EQ(ime->CandidateTexts(), "Add?") << "the setting is off by default";
    context->GetConfig()->SetValue("bubble.text.use.for.prompt", "true");
    SetCandidateList(prompt, promptFlag, 1);
    EXPECT_EQ(context->Calls(), Log{"ShowTipBubble Add? 0"});
    EXPECT_TRUE(ime->candidates.empty());
    EXPECT_TRUE(context->TapTipBubble()) << "a tap without an engine does nothing";
}

// The engine's special-key positions against the Qt keys they send.
TEST(BridgeKeyTableTest, EveryPositionSendsItsKey) {
    // Checks two tables that share their positions: the engine's code at a position and the Qt key
    // sent for it. Position 1, for example, holds code 8 and Key_Backspace. If one table shifted
    // against the other, keys would be sent under the wrong code.
    const struct {
        int position;
        int engineCode;
        int qtKey;
    } keys[] = {
        {1, 8, Qt::Key_Backspace}, {2, 9, Qt::Key_Tab},        {3, 13, Qt::Key_Return},
        {4, 16, Qt::Key_Shift},    {5, 17, Qt::Key_Control},   {6, 18, Qt::Key_Menu},
        {7, 19, Qt::Key_Pause},    {8, 20, Qt::Key_CapsLock},  {9, 27, Qt::Key_Escape},
        {10, 32, Qt::Key_Space},   {11, 33, Qt::Key_PageUp},   {12, 34, Qt::Key_PageDown},
        {13, 35, Qt::Key_End},     {14, 36, Qt::Key_Home},     {15, 37, Qt::Key_Left},
        {16, 38, Qt::Key_Up},      {17, 39, Qt::Key_Right},    {18, 40, Qt::Key_Down},
        {20, 45, Qt::Key_Insert},  {21, 46, Qt::Key_Delete},   {83, 245, Qt::Key_Cut},
        {84, 246, Qt::Key_Copy},   {85, 247, Qt::Key_Paste},
    };
    // Positions that hold the Qt key 0, which is kept apart from kQtKeyNothing. In the virtual-key
    // rows further down, a key sent as its character carries the Qt key 0 too.
    const std::vector<int> characters = {22, 38, 44, 46, 47, 48, 49, 50, 51,
                                          64, 65, 66, 67, 68, 69, 70, 89};
    // Every position starts as sending nothing and the listed ones are overwritten afterwards, so
    // a position that gains a key without being listed here fails.
    std::vector<int> expected(zorvo::kQtKeyCount, zorvo::kQtKeyNothing);
    expected[0] = 0;
    for (const auto& row : keys) {
        SCOPED_TRACE(row.position);
        EXPECT_EQ(KeyCodeTable[row.position], row.engineCode);
        expected[row.position] = row.qtKey;
    }
    for (const int p : characters) {
        expected[p] = 0;
    }
    for (int p = 1; p < zorvo::kQtKeyCount; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(zorvo::kQtKeyTable[p], expected[p]);
    }
}

// One SendVirtualKey call: its arguments in order, then what the editor and the context must show
// afterwards.
struct VirtualKeyRow {
    const char* name;
    uint8_t code;
    uint8_t shift;
    uint8_t control;
    // On an arrow the second control picks the farther key: 37 becomes Home, 39 End, 38 PageUp and
    // 40 PageDown. Only the second shift then counts as a modifier, so 37 with the first shift and
    // control plus the second control sends a bare Home.
    uint8_t secondShift;
    uint8_t secondControl;
    // Bit 1 asks for a press and bit 2 for a release. 3 sends both, the press first, and 0 sends
    // no key event.
    uint8_t kinds;
    // A key holds whether it is a press, the Qt key, the modifiers and the text, in that order.
    std::vector<Key> keys;
    std::string text;  // the editor's text after, from "ab" with the cursor at 1
    Log calls;         // the context's
};

// Some codes bypass the press and release bits. 32 commits a space even with kinds 0, and 244 and
// 253 send a single press with control although kinds is 3. A code sent as its character uses the
// code as the character number, so 230 arrives as U+00E6.
TEST_F(BridgeEditorTest, VirtualKeysReachTheEditor) {
    const VirtualKeyRow rows[] = {
        {"left with both second modifiers: Home with shift", 37, 0, 0, 1, 1, 3,
         {{true, Qt::Key_Home, kShift, ""}, {false, Qt::Key_Home, kShift, ""}}, "ab", {}},
        {"left with the second control: Home alone", 37, 1, 1, 0, 1, 3,
         {{true, Qt::Key_Home, 0, ""}, {false, Qt::Key_Home, 0, ""}}, "ab", {}},
        {"right with the second control: End", 39, 0, 0, 0, 1, 1, {{true, Qt::Key_End, 0, ""}}, "ab", {}},
        {"up with both second modifiers: PageUp with shift", 38, 0, 0, 1, 1, 1, {{true, Qt::Key_PageUp, kShift, ""}}, "ab", {}},
        {"down with the second control, a release: PageDown", 40, 0, 0, 0, 1, 2, {{false, Qt::Key_PageDown, 0, ""}}, "ab", {}},
        {"home keeps its key without modifiers", 36, 1, 0, 1, 1, 1,
         {{true, Qt::Key_Home, 0, ""}}, "ab", {}},
        {"left plain with shift and control", 37, 1, 1, 0, 0, 1,
         {{true, Qt::Key_Left, kShift | kControl, ""}}, "ab", {}},
        {"a non-navigation key keeps its modifiers", 46, 0, 0, 1, 1, 1,
         {{true, Qt::Key_Delete, kShift | kControl, ""}}, "ab", {}},
        {"space commits a space whatever the kinds", 32, 1, 0, 0, 0, 0, {}, "a b", {}},
        {"return sends \\r", 13, 0, 0, 0, 0, 3,
         {{true, Qt::Key_Return, 0, "\r"}, {false, Qt::Key_Return, 0, "\r"}}, "ab", {}},
        {"A is sent as its character", 65, 0, 0, 0, 0, 3,
         {{true, 0, 0, "A"}, {false, 0, 0, "A"}}, "ab", {}},
        {"a release only", 65, 1, 0, 0, 0, 2, {{false, 0, kShift, "A"}}, "ab", {}},
        {"no kinds send nothing", 65, 0, 0, 0, 0, 0, {}, "ab", {}},
        {"print sends nothing", 44, 0, 0, 0, 0, 3, {}, "ab", {}},
        {"41 is a character, not a key", 41, 0, 0, 0, 0, 1, {{true, 0, 0, ")"}}, "ab", {}},
        {"help is sent as its character", 47, 0, 0, 0, 0, 1, {{true, 0, 0, "/"}}, "ab", {}},
        {"a code outside the table is sent as its character", 230, 0, 0, 0, 0, 1,
         {{true, 0, 0, "\u00e6"}}, "ab", {}},
        {"cut", 245, 0, 1, 0, 0, 1, {{true, Qt::Key_Cut, kControl, ""}}, "ab", {}},
        {"205 commits the preedit and closes", 205, 0, 0, 0, 0, 3, {}, "ab",
         {"HandleCloseGesture"}},
        {"244 deletes the word before", 244, 1, 0, 0, 0, 3,
         {{true, Qt::Key_Backspace, kControl, ""}}, "ab", {}},
        {"253 deletes the word after", 253, 0, 0, 0, 0, 3,
         {{true, Qt::Key_Delete, kControl, ""}}, "ab", {}},
        {"195 without a key object sends nothing", 195, 0, 0, 0, 0, 3, {}, "ab", {}},
        {"an engine command key sends nothing", 193, 0, 0, 0, 0, 3, {}, "ab", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The space row changes the text to "a b", so text and cursor are restored for each row.
        Type("ab", 1);
        editor->keys.clear();
        log.clear();
        const Log before = context->Calls();
        SendVirtualKey(row.code, row.shift, row.control, row.secondShift, row.secondControl,
                       row.kinds);
        EXPECT_EQ(editor->keys, row.keys);
        EXPECT_EQ(editor->text.toStdString(), row.text);
        const Log after = context->Calls();
        EXPECT_EQ(Log(after.begin() + before.size(), after.end()), row.calls);
        // The preedit has to be committed as part of closing, and that shows only in the editor's
        // log, not in the context's calls.
        if (row.code == 205) {
            EXPECT_EQ(log, Log{"CommitPreEdit"});
        }
    }
    context->editor = nullptr;
    SendVirtualKey(205, 0, 0, 0, 0, 3);
    EXPECT_EQ(context->Calls().back(), "HandleCloseGesture") << "closes without an editor too";
    // A plain key with no editor to receive it has to return without doing harm.
    SendVirtualKey(65, 0, 0, 0, 0, 3);
}

TEST_F(BridgeEditorTest, AFiledKeyObjectTakesItsCommandKey) {
    const RefPtr<ChoosingEngine> engine = new ChoosingEngine();
    context->engine = engine.Get();
    const RefPtr<ActionOwner> owner = new ActionOwner();
    // Code 195 reaches this object and runs its owner's action once, although kinds 3 asks for a
    // press and a release. With no object filed, the same code does nothing, as the rows of the
    // previous test show.
    engine->AddKeyObject(new ZvKey(1, owner.Get(), nullptr));
    engine->AddKeyObject(new ZvKey(0, new PlainOwner(), nullptr));
    SendVirtualKey(195, 0, 0, 0, 0, 3);
    EXPECT_EQ(owner->runs, 1);
    SendVirtualKey(199, 0, 0, 0, 0, 3);
    EXPECT_EQ(owner->runs, 1) << "an owner without the action is found all the same";
    EXPECT_TRUE(editor->keys.empty());
    engine->Stop();
}

// Actions 1 and 2 both end in the same slide call, 3 gives a feedback, and the others leave the
// feedback object alone.
TEST_F(BridgeEditorTest, UiActions) {
    const struct {
        int action;
        Log feedback;
    } rows[] = {{0, {}},
                {1, {"slide false"}},
                {2, {"slide false"}},
                {3, {"feedback 0"}},
                {4, {}},
                {5, {}},
                {6, {}},
                {7, {}},
                {8, {}},
                {-1, {}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.action);
        feedback->calls.clear();
        // The recorded feedback is "feedback 0" although 17 is passed, so the second argument is
        // not what the feedback object receives.
        PerformUiAction(row.action, 17);
        EXPECT_EQ(feedback->calls, row.feedback);
    }
    EXPECT_TRUE(context->Dialogs().Calls().empty())
        << "no installed language: no language list";
    // Action 3 is the one that needs the feedback object, so it is repeated without one.
    context->feedback = nullptr;
    PerformUiAction(3, 0);
}

TEST_F(BridgeEditorTest, TheIntegrationObjectsAnswers) {
    ApplicationIntegrationBridgeIface* bridge = CreateApplicationIntegrationBridge();
    const int kinds[] = {0, 1, 2, 3, -1};
    // Parallel to kinds: of the values tried only 2 is unsupported, and even -1 counts as
    // supported.
    const int supported[] = {1, 1, 0, 1, 1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(bridge->IsFeatureSupported(kinds[i]), supported[i]) << kinds[i];
    }
    EXPECT_EQ(bridge->IsTraceVisible(), 0);
    // Changed after the bridge was created, which shows that the answer is read from the context
    // at each call.
    context->traceVisible = 1;
    EXPECT_EQ(bridge->IsTraceVisible(), 1);
    EXPECT_EQ(bridge->NotifyKeyboardChanged(), 0) << "without an engine";
    EXPECT_EQ(bridge->OnKeyPressed(5), 0);
    EXPECT_EQ(bridge->ShowWarning(0), 1);
    EXPECT_EQ(context->Calls(), Log{"ShowWarnEffect"}) << "on the UI thread at once";
    delete bridge;
}

}  // namespace
