/*
 * Runs two integrations, the device one and the Qt one, over a fake bridge and checks what reaches
 * the editor and what the caller gets back. The editor is a text model: a call changes its text,
 * cursor, selection or preedit, and it records key events and other requests until they are
 * cleared. In its descriptions "|" marks the cursor and brackets the selection. Replacements need
 * an earlier cursor query, which ties the integration to the focused editor.
 */
#include "runtime/qt/ApplicationIntegrationImpl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/Bridge.h"
#include "runtime/KeyCodes.h"
#include "statemachine/StickyKeys.h"
#include "support/Utf8.h"
#include "support/engine/TestEngine.h"

namespace {

using Ints = std::vector<long long>;
using Texts = std::vector<std::string>;
using zorvo::EditorModel;

// The integrations over the fake bridge, whose editor functions work on the text model.
class ApplicationIntegrationImplTest : public EngineTest {
protected:
    // The sticky key states are static and outlive a test, so they are cleared before and after
    // each one.
    void SetUp() override {
        StartEngine();
        ZVStickyKeys::ClearAll();
    }
    void TearDown() override { ZVStickyKeys::ClearAll(); }

    static EditorModel& Editor() { return FakeBridge::Editor(); }
    // ASSERT_EQ needs a function returning void, so a wrong count is only noted here. With no call
    // at all an empty record comes back, because front() on an empty vector is undefined.
    static FakeBridge::BridgeCall OnlyCallTo(const std::string& function) {
        const std::vector<FakeBridge::BridgeCall> calls = FakeBridge::CallsTo(function);
        EXPECT_EQ(calls.size(), 1u) << function;
        return calls.empty() ? FakeBridge::BridgeCall{} : calls.front();
    }
    // The one key event the editor received, as {code, shift, control, selection mode, word
    // mode, kinds}.
    static Ints OnlyKey() {
        const std::vector<EditorModel::KeyEvent> keys = Editor().KeyEvents();
        EXPECT_EQ(keys.size(), 1u);
        if (keys.empty()) {
            return {};
        }
        const EditorModel::KeyEvent& k = keys.front();
        return {k.code, k.shift, k.control, k.selectionMode, k.wordMode, k.kinds};
    }
    // The integration knows the focused editor once it has asked for the cursor.
    static void Remember(ZVApplicationIntegration& integration) {
        int start = -1;
        int end = -1;
        integration.QueryCursor(start, end, false);
    }

    ApplicationIntegrationImpl device;
    ApplicationIntegrationImplQt qt;
};

TEST_F(ApplicationIntegrationImplTest, NoSelectionLeavesTheOutputs) {
    Editor().SetFocused(false);  // the editor reports (-1, -1)
    // The start values differ from the -1 the editor reports, so a write to the outputs would
    // show.
    int start = 7;
    int end = 9;
    EXPECT_FALSE(device.GetSelection(1, start, end));
    EXPECT_EQ(start, 7);
    EXPECT_EQ(end, 9);
    Editor().SetFocused(true);
    Editor().SetText(Str(L"hello"), 3);
    // A bare cursor counts as a selection of length 0: the call succeeds and both ends are 3.
    EXPECT_TRUE(device.GetSelection(1, start, end));
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 3);
}

// Through the preedit when the editor takes the range, else by committing over the characters
// from the cursor; either way the cursor lands behind the new text.
TEST_F(ApplicationIntegrationImplTest, ReplaceTextReturnsTheNewCursorOnEitherPath) {
    for (bool takesRanges : {true, false}) {
        SCOPED_TRACE(takesRanges ? "through the preedit" : "committed over the range");
        Editor().SetText(Str(L"one two three"), 0);
        Editor().SetTakesRangesAsPreEdit(takesRanges);
        // Without this query ReplaceText would have no editor to compare the focused one with.
        Remember(device);
        // The arguments are start and length: the 3 characters from 4 are "two". The result is the
        // new cursor, 4 + 2 = 6.
        EXPECT_EQ(device.ReplaceText(4, 3, Str(L"ab")), 6);
        EXPECT_EQ(Editor().Describe(), "one ab| three");
        EXPECT_TRUE(Editor().GetPreEditText().IsEmpty());
    }
    // Another editor has the focus: nothing happens.
    Editor().SetTakesRangesAsPreEdit(true);
    // The id changes without a new cursor query, so the integration still remembers the former
    // editor and returns 0.
    Editor().SetEditorId(5);
    EXPECT_EQ(device.ReplaceText(0, 3, Str(L"xyz")), 0);
    EXPECT_EQ(Utf8Of(Editor().GetText()), "one ab three");
}

// A replacement in front of the last commit moves the commit position with the text, on the
// Qt integration as in the base.
TEST_F(ApplicationIntegrationImplTest, ReplaceTextShiftsTheCommitPosition) {
    Editor().SetText(Str(L"one two three"), 13);
    Remember(qt);
    qt.RecordCommit(13);
    // "seven" is 2 longer than "two" and lies in front of the commit at 13, so the commit moves to
    // 15. The returned cursor is 4 + 5 = 9.
    EXPECT_EQ(qt.ReplaceText(4, 3, Str(L"seven")), 9);
    EXPECT_EQ(qt.GetCommitPosition(), 15);
    // This insertion starts at the commit position and not in front of it, so the position stays
    // at 15.
    EXPECT_EQ(qt.ReplaceText(15, 0, Str(L"!")), 16);
    EXPECT_EQ(qt.GetCommitPosition(), 15);
    EXPECT_EQ(Utf8Of(Editor().GetText()), "one seven three!");
}

TEST_F(ApplicationIntegrationImplTest, OnlyWordBackspaceAndWordDeleteAreSpecialKeys) {
    Editor().SetText(Str(L"one two three"), 7);
    // Key 82 removes the word before the cursor, key 91 the one after it together with the space
    // in between. Both go out translated by KeyCodeTable, as a single event of kind 3, which is
    // press (1) and release (2) together.
    EXPECT_TRUE(device.HandleSpecialKey(82));
    EXPECT_EQ(OnlyKey(), (Ints{KeyCodeTable[82], 0, 0, 0, 0, 3}));
    EXPECT_EQ(Editor().Describe(), "one | three");
    Editor().ClearRecords();
    EXPECT_TRUE(device.HandleSpecialKey(91));
    EXPECT_EQ(OnlyKey(), (Ints{KeyCodeTable[91], 0, 0, 0, 0, 3}));
    EXPECT_EQ(Editor().Describe(), "one |");
    Editor().ClearRecords();
    // False means that no event was sent, so the key is left to the caller.
    EXPECT_FALSE(device.HandleSpecialKey(65));
    EXPECT_FALSE(device.HandleSpecialKey(81));
    EXPECT_TRUE(Editor().KeyEvents().empty());
}

// Keys travel with the sticky modifiers; the integration's flags say "off", the bridge's "on".
TEST_F(ApplicationIntegrationImplTest, KeysCarryTheStickyModifiers) {
    Editor().SetText(Str(L"ab"));
    const uint8_t states[ZVStickyKeys::kKeyCount] = {
        ZVStickyKeys::kOn, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ZVStickyKeys::kLocked};
    // The two entries set arrive as shift and word mode, both as 1: a locked key counts as on just
    // like one that is merely on.
    ZVStickyKeys::SetStates(states, ZVStickyKeys::kKeyCount);
    EXPECT_TRUE(device.SendKey(8, ZVApplicationIntegration::kKeyPress));
    EXPECT_EQ(OnlyKey(), (Ints{8, 1, 0, 0, 1, 1}));
    // Only one character goes although word mode is set.
    EXPECT_EQ(Editor().Describe(), "a|");
    Editor().ClearRecords();
    // Code 0 stands for no key: the call fails and the editor receives nothing.
    EXPECT_FALSE(device.SendKey(0, ZVApplicationIntegration::kKeyPressAndRelease));
    EXPECT_TRUE(Editor().KeyEvents().empty());
    // A release alone edits nothing.
    EXPECT_EQ(device.SendKeyEvent(8, 0, 1, 1, 0, 2), 1);
    // The leading 0 and 1 of the call arrive as shift 1 and control 0, since a 0 given to the
    // integration means on.
    EXPECT_EQ(OnlyKey(), (Ints{8, 1, 0, 1, 0, 2}));
    EXPECT_EQ(Editor().Describe(), "a|");
}

// Each call inserts at the cursor and leaves it behind the new text, so the pieces add up in the
// order of the calls.
TEST_F(ApplicationIntegrationImplTest, CharactersAndTextReachTheField) {
    EXPECT_EQ(device.CommitCharacter('x', 0, 0), 1);
    EXPECT_EQ(device.CommitCharacter('y', 1, 0), 1);
    EXPECT_EQ(device.InsertText(Str(L" zz")), 1);
    EXPECT_EQ(Editor().Describe(), "xy zz|");
    EXPECT_EQ(device.InsertTextInEditor(1, Str(L"!")), 1);
    EXPECT_EQ(Editor().Describe(), "xy zz!|");
}

// The Qt class passes this group of calls to a bridge object and returns its answers, while the
// device class mostly answers 0 by itself. Where both give the same answer, the recorded calls
// tell them apart.
TEST_F(ApplicationIntegrationImplTest, TheQtClassHandsItsGroupToTheBridgeObject) {
    EXPECT_EQ(qt.ShowWarning(1), 1);
    EXPECT_EQ(OnlyCallTo("ApplicationIntegrationBridge::ShowWarning").ints, Ints{1});
    EXPECT_EQ(device.ShowWarning(1), 0);

    const struct {
        int kind;
        int qtAnswer;
    } rows[] = {{0, 1}, {1, 1}, {2, 0}, {3, 1}};
    for (const auto& row : rows) {
        EXPECT_EQ(qt.HandleKeyHighlight(row.kind, 5, 6, 7), row.qtAnswer) << row.kind;
        EXPECT_EQ(device.HandleKeyHighlight(row.kind, 5, 6, 7), 0) << row.kind;
    }

    KeyPressRecord press;
    press.key = 4;
    EXPECT_EQ(qt.OnKeyPressed(press), 0);
    EXPECT_EQ(device.OnKeyPressed(press), 0);
    // Both integrations were called, yet a single call is recorded, so the device class did not
    // reach the bridge object.
    EXPECT_EQ(OnlyCallTo("ApplicationIntegrationBridge::OnKeyPressed").ints, Ints{4});

    // Both replace near the cursor by committing over the characters before it.
    Editor().SetText(Str(L"abcd"));
    // The offset -2 takes in the two characters before the cursor: "cd" of "abcd" gives way to
    // "de".
    EXPECT_EQ(device.ReplaceNearCursor(-2, Str(L"de")), 1);
    EXPECT_EQ(Editor().Describe(), "abde|");
    EXPECT_EQ(qt.ReplaceNearCursor(-2, Str(L"xy")), 1);
    // One recorded commit for two replacements: the device class reaches the editor by another way
    // than the bridge object.
    const FakeBridge::BridgeCall commit = OnlyCallTo("ApplicationIntegrationBridge::CommitText");
    EXPECT_EQ(commit.ints, Ints{-2});
    EXPECT_EQ(commit.texts, Texts{"xy"});
    EXPECT_EQ(Editor().Describe(), "abxy|");

    FakeBridge::SetAnswer("ApplicationIntegrationBridge::IsTraceVisible", 1);
    EXPECT_TRUE(qt.IsTraceVisible());
    EXPECT_FALSE(device.IsTraceVisible());
    EXPECT_EQ(qt.NotifyKeyboardChanged(0), 0);
    // All the Qt calls above shared one bridge object, created once and without arguments.
    EXPECT_EQ(OnlyCallTo("CreateApplicationIntegrationBridge").ints, Ints{});
}

TEST_F(ApplicationIntegrationImplTest, EditorQueriesAndSettings) {
    Editor().SetFieldAttribute(2, 1);
    EXPECT_EQ(device.QueryFieldAttribute(2), 1);
    EXPECT_TRUE(device.IsRestrictedField());  // a URL field
    Editor().SetFieldAttribute(2, 0);
    Editor().SetFieldAttribute(1, 1);
    EXPECT_FALSE(device.IsRestrictedField());  // a number field is not restricted
    // The field is the same in both calls; only the argument decides between the sentence mode and
    // 0.
    EXPECT_EQ(device.GetCapitalizationMode(0), EditorModel::kCapitalsSentences);
    EXPECT_EQ(device.GetCapitalizationMode(1), 0);

    EXPECT_EQ(device.TranslateKeyCode(40), 0);
    EXPECT_EQ(device.TranslateKeyCode(41), 41);
    // Mode 1 and an empty label are what an integration starts with, before anything is set.
    EXPECT_EQ(device.GetReturnKeyMode(), 1);
    EXPECT_TRUE(device.GetReturnKeyLabel().IsEmpty());
    device.SetReturnKeyMode(3);
    device.SetReturnKeyLabel(Str(L"Go"));
    EXPECT_EQ(device.GetReturnKeyMode(), 3);
    EXPECT_EQ(device.GetReturnKeyLabel(), Str(L"Go"));
    EXPECT_EQ(device.GetCommitFlag(), 1);

    Editor().SetText(Str(L"some text"));
    // The 5 is a length and not an end: the characters from 2 up to but not including 7 are "me
    // te". As an end it would select "me " only.
    EXPECT_EQ(device.SetSelection(1, 2, 5, 1), 1);
    EXPECT_EQ(Editor().Describe(), "so[me te]xt");
    // 0x10043 cut to 16 bits is 0x43, the letter C, which copies the selection.
    device.ClipboardCommand(0x10000 + 'C', 1);  // the command travels as 16 bits
    EXPECT_EQ(Utf8Of(Editor().GetClipboard()), "me te");
    device.RequestUiAction(3, 9);
    const std::vector<EditorModel::UiAction> actions = Editor().UiActions();
    // The entries are read by index next, so a wrong count has to end the test.
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].action, 3);
    EXPECT_EQ(actions[0].value, 9u);

    const Str texts[] = {Str(L"he"), Str(L"llo")};
    const int kinds[] = {0, 1};
    EXPECT_EQ(device.SetPreEditText(texts, kinds, 2), 1);
    const std::vector<EditorModel::PreEditItem> preedit = Editor().GetPreEdit();
    ASSERT_EQ(preedit.size(), 2u);
    EXPECT_EQ(preedit[1].text, L"llo");
    EXPECT_EQ(preedit[1].kind, 1);
    // Setting a preedit changes the text around the cursor, so the cached text no longer counts as
    // valid.
    EXPECT_FALSE(device.IsTextCacheValid());

    const Str candidates[] = {Str(L"one"), Str(L"two")};
    // Texts and attributes are matched by index, so both arrays need as many entries as the count
    // passed along.
    const CandidateAttributes attributes[] = {{1, 0}, {2, kCandidatePromptFlag}};
    EXPECT_EQ(device.SetCandidateList(candidates, attributes, 2), 1);
    const auto lists = Editor().CandidateLists();
    ASSERT_EQ(lists.size(), 1u);
    ASSERT_EQ(lists[0].size(), 2u);
    EXPECT_EQ(lists[0][1].text, L"two");
    EXPECT_EQ(lists[0][1].attributes.flags, kCandidatePromptFlag);
}

}  // namespace
