#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/dbm/DbmLanguageFixture.h"
#include "runtime/LanguageTable.h"
#include "runtime/qt/ApplicationIntegrationImpl.h"
#include "statemachine/ApplicationIntegration.h"
#include "statemachine/StateMachine.h"
#include "statemachine/StickyKeys.h"
#include "support/fakes/FakeEngineServices.h"

namespace {

// The Qt build's integration, which may play a host that applies edits later.
class TestIntegration : public ApplicationIntegrationImplQt {
public:
    bool AppliesEditsAtOnce() override { return !late; }
    bool late = false;
};

// The Qt build's integration on the base, over the fake bridge's text model: what it writes is
// read back from the model.
class ApplicationIntegrationTest : public DbmLanguageFixture {
protected:
    void SetUp() override { StartWith({}); }
    void StartWith(std::vector<std::pair<int, ZVCSettingsManager::Entry>> config) {
        DbmLanguageFixture::SetUp();
        WriteLanguage("English");
        WriteLanguage("Korean");
        WriteLanguage("Thai");
        ZVDbm& dbm = Start("English,Korean,Thai", std::move(config), [this](TestFactory& factory) {
            factory.makeIntegration = [this] {
                editor = new TestIntegration();
                return editor;
            };
        });
        ASSERT_EQ(dbm.SetLanguage(Str(L"English"), false), ZVDbm::kLanguageSwitched);
        GetApplicationIntegration();
        ZVStateMachine::GetInstance()->Start();
        ASSERT_TRUE(ZVStateMachine::GetInstance()->IsStarted());
        FakeBridge::SetTickMs(100000);
        Model().ClearRecords();
    }
    void TearDown() override {
        ZVStickyKeys::ClearAll();
        DbmLanguageFixture::TearDown();
    }

    static zorvo::EditorModel& Model() { return FakeBridge::Editor(); }
    // The editor's text with the cursor (or selection) given.
    void Edit(const wchar_t* text, int start, int end) {
        Model().SetText(Str(text));
        Model().Select(start, end);
        editor->InvalidateTextCache();
    }
    // The keys the editor received, as "key <code> <kinds>".
    static std::vector<std::string> Keys() {
        std::vector<std::string> keys;
        for (const zorvo::EditorModel::KeyEvent& key : Model().KeyEvents()) {
            keys.push_back("key " + std::to_string(key.code) + " " + std::to_string(key.kinds));
        }
        return keys;
    }
    static std::string Narrow(const Str& text) {
        std::string narrow;
        for (int i = 0; i < text.GetLength(); ++i) {
            narrow += text[i] == L'\n' ? '|' : text[i] == L'\r' ? '^' : char(text[i]);
        }
        return narrow;
    }

    TestIntegration* editor = nullptr;
};

TEST_F(ApplicationIntegrationTest, TheCacheHoldsTheLineAroundTheCursor) {
    struct Case {
        const wchar_t* text;
        int start;
        int end;
        const char* line;
        int offset;
        int cursor;
        int selectionEnd;
        bool selection;
    };
    const Case cases[] = {
        // The second line with its leading line feed, at the line feed's offset.
        {L"first\nsecond", 9, 9, "|second", 5, 4, 4, false},
        {L"first\nsecond", 2, 2, "first", 0, 2, 2, false},
        // Cut at the carriage return after the selection; the line feed before it kept.
        {L"ab\r\ncd\r\nef", 5, 6, "|cd", 3, 2, 3, true},
        {L"one\rtwo", 5, 5, "^two", 3, 2, 2, false},
        {L"", 0, 0, "", 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(Str(c.text)) + " at " + std::to_string(c.start));
        Edit(c.text, c.start, c.end);
        Str line;
        int offset = -2;
        int cursor = -2;
        int selectionEnd = -2;
        EXPECT_EQ(editor->GetTextAroundCursor(line, offset, cursor, selectionEnd, 0), c.selection);
        EXPECT_EQ(Narrow(line), c.line);
        EXPECT_EQ(offset, c.offset);
        EXPECT_EQ(cursor, c.cursor);
        EXPECT_EQ(selectionEnd, c.selectionEnd);
        // The cursor in the editor, on every line; the state machine keeps it too.
        EXPECT_EQ(editor->GetCursorPosition(), c.start);
        EXPECT_EQ(ZVStateMachine::GetInstance()->GetCursorPosition(), c.start);
    }
}

TEST_F(ApplicationIntegrationTest, AFailedCursorQueryEmptiesTheCache) {
    Edit(L"text", 0, 0);
    Model().SetFocused(false);  // the editor reports no selection
    Str line = Str(L"old");
    int offset = 0;
    int cursor = 0;
    int end = 0;
    EXPECT_FALSE(editor->LoadTextAroundCursor(0));
    editor->GetTextAroundCursor(line, offset, cursor, end, 0);
    EXPECT_TRUE(line.IsEmpty());
    EXPECT_EQ(offset, -1);
    EXPECT_EQ(editor->GetCursorPosition(), -1);
}

// A cursor mark lasts 668 ms: a second report within it whose selection leaves out the earlier
// mark keeps the earlier mark as the recent one.
TEST_F(ApplicationIntegrationTest, RememberCursorStartsANewMarkAfter668Ms) {
    for (int gap : {667, 668}) {
        SCOPED_TRACE(gap);
        Model().SetEditorId(20 + gap);  // a new editor each round: the marks start empty
        FakeBridge::SetTickMs(200000);
        editor->RememberCursor(3, 3);  // recent (200000, 3)
        FakeBridge::AdvanceTickMs(1000);
        editor->RememberCursor(10, 10);  // recent (201000, 10), earlier 3
        FakeBridge::AdvanceTickMs(gap);
        editor->RememberCursor(12, 12);
        // Restore: no commit, so the recent mark is where the cursor goes back.
        Model().Select(0, 0);
        int position = -1;
        ASSERT_TRUE(editor->RestoreCommitPosition(position));
        EXPECT_EQ(position, gap == 667 ? 3 : 12);
    }
}

TEST_F(ApplicationIntegrationTest, TheCommitPositionComesBackUnlessTheCursorMovedSince) {
    Edit(L"0123456789", 0, 0);
    editor->RememberCursor(2, 2);
    FakeBridge::AdvanceTickMs(1000);
    editor->RecordCommit(8);
    EXPECT_EQ(Narrow(editor->GetCommitLanguage()), "English");
    int position = -1;
    EXPECT_TRUE(editor->RestoreCommitPosition(position));
    EXPECT_EQ(position, 8);
    EXPECT_EQ(Model().Describe(), "01234567|89");

    // The user moves the cursor after the commit: it goes back there instead.
    FakeBridge::AdvanceTickMs(1000);
    editor->RememberCursor(4, 4);
    EXPECT_TRUE(editor->RestoreCommitPosition(position));
    EXPECT_EQ(position, 4);
    EXPECT_EQ(editor->GetCommitPosition(), -1);

    // Another editor has the focus: nothing, and the commit language is forgotten.
    FakeBridge::AdvanceTickMs(1000);
    editor->RecordCommit(6);
    Model().SetEditorId(99);
    position = -1;
    EXPECT_FALSE(editor->RestoreCommitPosition(position));
    EXPECT_EQ(position, -1);
    EXPECT_TRUE(editor->GetCommitLanguage().IsEmpty());
}

// The language of the commit comes back with the position.
TEST_F(ApplicationIntegrationTest, RestoringSwitchesBackToTheLanguageOfTheCommit) {
    editor->RememberCursor(0, 0);
    FakeBridge::AdvanceTickMs(1000);
    editor->RecordCommit(5);
    ASSERT_EQ(GetDbm()->SetLanguage(Str(L"Korean"), false), ZVDbm::kLanguageSwitched);
    int position = -1;
    EXPECT_TRUE(editor->RestoreCommitPosition(position));
    EXPECT_EQ(Narrow(GetDbm()->GetLanguageName()), "English");
    // Already in it: unchanged, the position only.
    EXPECT_TRUE(editor->RestoreCommitPosition(position));
    EXPECT_EQ(position, 5);
    EXPECT_EQ(Narrow(GetDbm()->GetLanguageName()), "English");
}

TEST_F(ApplicationIntegrationTest, ReplaceTextShiftsTheCommitPositionBehindIt) {
    Edit(L"one two three", 0, 0);
    editor->RememberCursor(13, 13);
    FakeBridge::AdvanceTickMs(1000);
    editor->RecordCommit(13);
    EXPECT_EQ(editor->ReplaceText(4, 3, Str(L"seven")), 9);
    EXPECT_EQ(Model().Describe(), "one seven| three");
    EXPECT_EQ(editor->GetCommitPosition(), 15);
    // A replacement behind the commit position leaves it.
    EXPECT_EQ(editor->ReplaceText(15, 0, Str(L"!")), 16);
    EXPECT_EQ(editor->GetCommitPosition(), 15);

    Model().SetEditorId(8);  // another editor: nothing changes
    EXPECT_EQ(editor->ReplaceText(0, 3, Str(L"two")), 0);
    EXPECT_EQ(Model().Describe(), "one seven three!|");
}

TEST_F(ApplicationIntegrationTest, SendKeyMapsWordKeysInKoreanAndThaiAndEnterInHideMode) {
    struct Case {
        const wchar_t* language;
        int returnMode;
        int code;
        const char* sent;
    };
    const Case cases[] = {
        {L"Korean", 1, 244, "key 8 3"},    {L"Thai", 1, 253, "key 46 3"},
        {L"English", 1, 244, "key 244 3"}, {L"English", 1, 253, "key 253 3"},
        {L"English", 3, 13, "key 204 3"},  {L"English", 1, 13, "key 13 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(Str(c.language)) + " " + std::to_string(c.code));
        GetDbm()->SetLanguage(Str(c.language), false);
        editor->SetReturnKeyMode(c.returnMode);
        Model().ClearRecords();
        EXPECT_TRUE(editor->SendKey(c.code, 3));
        EXPECT_EQ(Keys(), std::vector<std::string>{c.sent});
    }
    EXPECT_FALSE(editor->SendKey(0, 3));
}

// The base's forms, which the Qt integration replaces by single editor calls: character by
// character, and keys before the insertion.
TEST_F(ApplicationIntegrationTest, InsertAndReplaceNearTheCursorGoCharacterByCharacter) {
    ZVApplicationIntegration& base = *editor;
    Edit(L"abcdef", 6, 6);
    EXPECT_EQ(base.ZVApplicationIntegration::InsertText(Str()), 1);
    EXPECT_EQ(Model().Describe(), "abcdef|");
    base.ZVApplicationIntegration::ReplaceNearCursor(-3, Str(L"xy"));
    EXPECT_EQ(Keys(), (std::vector<std::string>{"key 8 3", "key 8 3", "key 8 3"}));
    EXPECT_EQ(Model().Describe(), "abcxy|");
    Model().ClearRecords();
    base.ZVApplicationIntegration::ReplaceNearCursor(0, Str(L"z"));
    EXPECT_TRUE(Keys().empty());
    EXPECT_EQ(base.ZVApplicationIntegration::InsertText(Str(L"!?")), 1);
    EXPECT_EQ(Model().Describe(), "abcxyz!?|");
}

// A host that applies edits later: nothing waits on the UI thread; the text held behind the keys
// and a second read of the cursor come with the host's update, or with the catch-up timer.
TEST_F(ApplicationIntegrationTest, ALateHostIsNotWaitedForButCaughtUpWith) {
    const struct {
        const char* name;
        bool hostReports;  // else the timer runs out
    } rows[] = {{"the host reports its update", true}, {"the catch-up timer fires", false}};
    ZVApplicationIntegration& base = *editor;
    editor->late = true;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Edit(L"abcdef", 6, 6);
        Model().ClearRecords();
        const int64_t tick = GetEngineTickMs();
        EXPECT_EQ(base.ZVApplicationIntegration::ReplaceNearCursor(-3, Str(L"xy")), 1);
        EXPECT_EQ(GetEngineTickMs(), tick) << "the UI thread slept";
        EXPECT_EQ(Keys(), (std::vector<std::string>{"key 8 3", "key 8 3", "key 8 3"}));
        EXPECT_EQ(Model().Describe(), "abc|") << "the text went in before the host caught up";
        int start = -1;
        int end = -1;
        EXPECT_EQ(editor->QueryCursor(start, end, false), 3);
        if (row.hostReports) {
            editor->RefreshFromEditor(0);
        } else {
            // The catch-up timer runs out; the engine's timer dispatch takes it as ZVOS does.
            const size_t before = FakeBridge::TimerExpiries().size();
            FakeBridge::AdvanceTimeMs(100);
            const std::vector<int> expired = FakeBridge::TimerExpiries();
            ASSERT_EQ(expired.size(), before + 1);
            ASSERT_EQ(expired.back(), ZVOS::kEditorCatchUpTimer);
            GetOS()->ZVOS::OnTimer(ZVOS::kEditorCatchUpTimer);
        }
        EXPECT_EQ(Model().Describe(), "abcxy|");
        // The cursor is read again once the text is in.
        EXPECT_EQ(ZVStateMachine::GetInstance()->GetCursorPosition(), 5);
        editor->CatchUpWithEditor();
        EXPECT_EQ(Model().Describe(), "abcxy|") << "inserted twice";
    }
}

TEST_F(ApplicationIntegrationTest, ResetFromEditorTakesTheNumberLayerForANumberField) {
    ZVStateMachine& machine = *ZVStateMachine::GetInstance();
    ZVStickyKeys::Lock(11);
    Model().SetFieldAttribute(ZVApplicationIntegration::kFieldNumber, 1);
    editor->ResetFromEditor();
    EXPECT_EQ(machine.GetKeyboardLayer(), 1);
    EXPECT_FALSE(ZVStickyKeys::IsActive(11));

    Model().SetFieldAttribute(ZVApplicationIntegration::kFieldNumber, 0);
    Model().SetFieldAttribute(ZVApplicationIntegration::kFieldUrl, 1);
    editor->ResetFromEditor();
    EXPECT_EQ(machine.GetKeyboardLayer(), 0);  // left again
    EXPECT_TRUE(editor->IsWebField());
    EXPECT_TRUE(machine.IsRestrictedFieldFlagSet());

    // A layer the user chose stays when no number field asked for the number layer.
    machine.SetKeyboardLayer(2);
    editor->ResetFromEditor();
    EXPECT_EQ(machine.GetKeyboardLayer(), 2);
}

// Every field refresh puts the database commit 30 s off again and lets the state machine
// settle its input: the tentative word, the editor refresh, the pending key.
TEST_F(ApplicationIntegrationTest, ARefreshRestartsTheCommitTimerAndSettlesTheInput) {
    std::vector<std::string> operations;
    ZVStateMachine::GetInstance()->SetOperationObserver(
        [&operations](const char* operation, const ZVPoint&, int) {
            operations.push_back(operation);
        });
    FakeBridge::ClearCalls();
    editor->RefreshFromEditor(1);
    const std::vector<FakeBridge::BridgeCall> timers = FakeBridge::CallsTo("StartEngineTimer");
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(timers[0].ints, (std::vector<long long>{2, 30000}));
    EXPECT_EQ(operations, (std::vector<std::string>{"CommitTentativeWord", "OnEditorRefreshed",
                                                    "CloseChoiceList"}));
    EXPECT_FALSE(ZVStateMachine::GetInstance()->IsEditorRefreshMarked());
    ZVStateMachine::GetInstance()->SetOperationObserver(nullptr);

    // Without "config.dat" boolean 16 the dictionary keeps its language.
    ASSERT_EQ(GetDbm()->SetLanguage(Str(L"Korean"), false), ZVDbm::kLanguageSwitched);
    editor->RefreshFromEditor(0);
    EXPECT_EQ(Narrow(GetDbm()->GetLanguageName()), "Korean");
}

// With "config.dat" boolean 16 the language follows the field: back to the user database's
// current language when the dictionary has another one.
class FieldLanguageTest : public ApplicationIntegrationTest {
protected:
    void SetUp() override { StartWith({{16, Bool(true)}}); }
};

TEST_F(FieldLanguageTest, ARefreshSwitchesToTheLanguageOfTheField) {
    ZVDbm& dbm = *GetDbm();
    const Str current = dbm.GetCurrentLanguageName();
    ASSERT_EQ(Narrow(EnglishNameFromLanguageCode(current)), "English");
    ASSERT_EQ(dbm.SetLanguage(Str(L"Korean"), false), ZVDbm::kLanguageSwitched);
    editor->RefreshFromEditor(0);
    EXPECT_EQ(Narrow(dbm.GetLanguageName()), "English");
}

}  // namespace
