#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/dbm/DbmLanguageFixture.h"
#include "statemachine/ApplicationIntegration.h"
#include "statemachine/StateMachine.h"
#include "statemachine/StickyKeys.h"

namespace {

// An editor held in memory: its text, selection, field attributes and what reached it.
class MemoryEditor : public ZVApplicationIntegration {
public:
    int GetEditorId() override { return id; }
    bool GetSelection(int /*editor*/, int& start, int& end) override {
        start = selStart;
        end = selEnd;
        return selStart >= 0;
    }
    int SetSelection(int /*editor*/, int start, int length, int flag) override {
        selStart = start;
        selEnd = start + length;
        log.push_back("select " + std::to_string(start) + "+" + std::to_string(length) + " " +
                      std::to_string(flag));
        return 1;
    }
    int GetSurroundingText(int /*editor*/, Str& out, int& textEnd) override {
        out = text;
        textEnd = -1;
        return 1;
    }
    int InsertTextInEditor(int /*editor*/, const Str& inserted) override {
        text = text.Left(selStart) + inserted + text.Mid(selEnd);
        selStart = selEnd = selStart + inserted.GetLength();
        return 1;
    }
    int QueryFieldAttribute(int kind) override {
        const auto found = attributes.find(kind);
        return found != attributes.end() ? found->second : 0;
    }
    int CommitCharacter(int character, int /*caseFlag*/, int /*code*/) override {
        log.push_back("char " + std::to_string(character));
        return 1;
    }
    int SendKeyEvent(int code, int /*shiftOff*/, int /*controlOff*/, int /*selectionMode*/,
                     int /*wordMode*/, int kind) override {
        log.push_back("key " + std::to_string(code) + " " + std::to_string(kind));
        return 1;
    }
    int GetReturnKeyMode() override { return returnMode; }

    int id = 7;
    Str text;
    int selStart = 0;
    int selEnd = 0;
    int returnMode = 1;
    std::map<int, int> attributes;
    std::vector<std::string> log;
};

class ApplicationIntegrationTest : public DbmLanguageFixture {
protected:
    void SetUp() override {
        DbmLanguageFixture::SetUp();
        WriteLanguage("English");
        WriteLanguage("Korean");
        WriteLanguage("Thai");
        ZVDbm& dbm = Start("English,Korean,Thai", {}, [this](TestFactory& factory) {
            factory.makeIntegration = [this] {
                editor = new MemoryEditor();
                return editor;
            };
        });
        ASSERT_EQ(dbm.SetLanguage(Str(L"English"), false), ZVDbm::kLanguageSwitched);
        GetApplicationIntegration();
        ZVStateMachine::GetInstance()->Start();
        ASSERT_TRUE(ZVStateMachine::GetInstance()->IsStarted());
        FakeBridge::SetTickMs(100000);
        editor->log.clear();
    }
    void TearDown() override {
        ZVStickyKeys::ClearAll();
        DbmLanguageFixture::TearDown();
    }

    // The editor's text with the cursor (or selection) given.
    void Edit(const wchar_t* text, int start, int end) {
        editor->text = Str(text);
        editor->selStart = start;
        editor->selEnd = end;
        editor->InvalidateTextCache();
    }
    static std::string Narrow(const Str& text) {
        std::string narrow;
        for (int i = 0; i < text.GetLength(); ++i) {
            narrow += text[i] == L'\n' ? '|' : text[i] == L'\r' ? '^' : char(text[i]);
        }
        return narrow;
    }

    MemoryEditor* editor = nullptr;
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
        // The cursor in the editor, on every line.
        EXPECT_EQ(editor->GetCursorPosition(), c.start);
    }
}

TEST_F(ApplicationIntegrationTest, AFailedCursorQueryEmptiesTheCache) {
    Edit(L"text", -1, -1);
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
        editor->id = 20 + gap;  // a new editor each round: the marks start empty
        FakeBridge::SetTickMs(200000);
        editor->RememberCursor(3, 3);  // recent (200000, 3)
        FakeBridge::AdvanceTickMs(1000);
        editor->RememberCursor(10, 10);  // recent (201000, 10), earlier 3
        FakeBridge::AdvanceTickMs(gap);
        editor->RememberCursor(12, 12);
        // Restore: no commit, so the recent mark is where the cursor goes back.
        editor->selStart = editor->selEnd = 0;
        int position = -1;
        ASSERT_TRUE(editor->RestoreCommitPosition(position));
        EXPECT_EQ(position, gap == 667 ? 3 : 12);
    }
}

TEST_F(ApplicationIntegrationTest, TheCommitPositionComesBackUnlessTheCursorMovedSince) {
    editor->RememberCursor(2, 2);
    FakeBridge::AdvanceTickMs(1000);
    editor->RecordCommit(8);
    EXPECT_EQ(Narrow(editor->GetCommitLanguage()), "English");
    int position = -1;
    EXPECT_TRUE(editor->RestoreCommitPosition(position));
    EXPECT_EQ(position, 8);
    EXPECT_EQ(editor->log.back(), "select 8+0 0");

    // The user moves the cursor after the commit: it goes back there instead.
    FakeBridge::AdvanceTickMs(1000);
    editor->RememberCursor(4, 4);
    EXPECT_TRUE(editor->RestoreCommitPosition(position));
    EXPECT_EQ(position, 4);
    EXPECT_EQ(editor->GetCommitPosition(), -1);

    // Another editor has the focus: nothing, and the commit language is forgotten.
    FakeBridge::AdvanceTickMs(1000);
    editor->RecordCommit(6);
    editor->id = 99;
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
    EXPECT_EQ(Narrow(editor->text), "one seven three");
    EXPECT_EQ(editor->GetCommitPosition(), 15);
    EXPECT_EQ(editor->selStart, 9);
    // A replacement behind the commit position leaves it.
    EXPECT_EQ(editor->ReplaceText(15, 0, Str(L"!")), 16);
    EXPECT_EQ(editor->GetCommitPosition(), 15);

    editor->id = 8;  // another editor: nothing changes
    editor->log.clear();
    EXPECT_EQ(editor->ReplaceText(0, 3, Str(L"two")), 0);
    EXPECT_EQ(Narrow(editor->text), "one seven three!");
    EXPECT_TRUE(editor->log.empty());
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
        editor->returnMode = c.returnMode;
        editor->log.clear();
        EXPECT_TRUE(editor->SendKey(c.code, 3));
        EXPECT_EQ(editor->log, std::vector<std::string>{c.sent});
    }
    EXPECT_FALSE(editor->SendKey(0, 3));
}

TEST_F(ApplicationIntegrationTest, InsertAndReplaceNearTheCursorGoCharacterByCharacter) {
    EXPECT_EQ(editor->InsertText(Str()), 1);
    EXPECT_TRUE(editor->log.empty());
    editor->ReplaceNearCursor(-3, Str(L"ab"));
    EXPECT_EQ(editor->log,
              (std::vector<std::string>{"key 8 3", "key 8 3", "key 8 3", "char 97", "char 98"}));
    editor->log.clear();
    editor->ReplaceNearCursor(0, Str(L"c"));
    EXPECT_EQ(editor->log, std::vector<std::string>{"char 99"});
}

TEST_F(ApplicationIntegrationTest, ResetFromEditorTakesTheNumberLayerForANumberField) {
    ZVStateMachine& machine = *ZVStateMachine::GetInstance();
    ZVStickyKeys::Lock(11);
    editor->attributes[ZVApplicationIntegration::kFieldNumber] = 1;
    editor->ResetFromEditor();
    EXPECT_EQ(machine.GetKeyboardLayer(), 1);
    EXPECT_FALSE(ZVStickyKeys::IsActive(11));

    editor->attributes[ZVApplicationIntegration::kFieldNumber] = 0;
    editor->attributes[ZVApplicationIntegration::kFieldUrl] = 1;
    editor->ResetFromEditor();
    EXPECT_EQ(machine.GetKeyboardLayer(), 0);  // left again
    EXPECT_TRUE(editor->IsWebField());
    EXPECT_TRUE(machine.IsRestrictedFieldFlagSet());

    // A layer the user chose stays when no number field asked for the number layer.
    machine.SetKeyboardLayer(2);
    editor->ResetFromEditor();
    EXPECT_EQ(machine.GetKeyboardLayer(), 2);
}

}  // namespace
