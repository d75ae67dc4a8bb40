/*
 * Checks how the state machine takes a written word up again: where a word's bounds lie, how user
 * words are added and deleted, and how a key, a tap or a host-list pick re-edits a word. Tests put
 * text and cursor straight into the model editor, drive the machine by events or direct calls,
 * then read back the editor, the choice list and the user database. An observer logs operation
 * names, which shows the path the machine took; each placement empties that log. The fake clock
 * moves only when a test advances it, so tap gaps are exact.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/statemachine/EntryFixture.h"
#include "runtime/Mutex.h"
#include "statemachine/ChoiceListControllerHWCL.h"
#include "statemachine/EngineEvents.h"
#include "statemachine/EngineLanguages.h"

namespace zorvo::test {
namespace {

using M = ZVStateMachine;

class ReEditTest : public EntryTest {
protected:
    void SetUp() override {
        EntryTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so this override must
        // ask for itself before it touches the machine.
        if (IsSkipped()) {
            return;
        }
        Machine().SetOperationObserver([this](const char* operation, const ZVPoint&, int) {
            operations.push_back(operation);
        });
    }
    void TearDown() override {
        // The observer captures this fixture, so it is taken off before the base tears down. The
        // instance is asked for rather than assumed, because TearDown also runs after a skipped
        // SetUp.
        if (ZVStateMachine* machine = ZVStateMachine::GetInstance()) {
            machine->SetOperationObserver(nullptr);
        }
        EntryTest::TearDown();
    }

    // Counts exact name matches since the log was last emptied, which Place does; a count
    // therefore covers only what followed the latest placement.
    int Reported(const std::string& operation) const {
        int count = 0;
        for (const std::string& each : operations) {
            count += each == operation ? 1 : 0;
        }
        return count;
    }
    // The editor's text with the cursor (or the selection) where a tap leaves it.
    void Place(const wchar_t* text, int cursor, int selectionEnd = -1) {
        // The selection end is exclusive: Place(L"say zorvo now", 4, 9) selects letters 4 to 8,
        // "zorvo". The default of -1 leaves a bare cursor.
        Model().SetText(Str(text), cursor);
        if (selectionEnd >= 0) {
            Model().Select(cursor, selectionEnd);
        }
        // The text was set in the model behind the integration's back, so its cached text has to
        // be dropped before the machine reads the editor again.
        integration->InvalidateTextCache();
        operations.clear();
    }
    // A user word stored as the user's own (the answer of the add).
    int AddUserWord(const wchar_t* text) {
        ZVMutexLocker lock(dbm->GetMutex());
        Str word(text);
        return dbm->AddUserWord(word, true, 5, true, true);
    }
    // Gives 0 for a word found nowhere and also for one found only outside the user database, so
    // comparing with 0 tests for a user word. It takes no lock itself, which lets DeleteUserWord
    // call it with the lock held.
    int32_t UserWordIndex(const wchar_t* text) {
        int32_t id = 0;
        return dbm->FindWordTextExact(Str(text), &id, nullptr, false) == ZVDbm::kWordInUserDb ? id
                                                                                              : 0;
    }
    void DeleteUserWord(const wchar_t* text) {
        ZVMutexLocker lock(dbm->GetMutex());
        // A fatal assertion in a helper leaves only the helper; the calling test goes on and must
        // check the outcome itself where it matters.
        ASSERT_NE(dbm->DeleteUserWord(unsigned(UserWordIndex(text)), false), 0);
    }
    // Deleted, and its entry free for the next word added.
    void ReclaimUserWord(const wchar_t* text) {
        // DeleteUserWord takes and releases the lock on its own, so the lock for the compaction is
        // taken only after it has returned.
        DeleteUserWord(text);
        ZVMutexLocker lock(dbm->GetMutex());
        dbm->CompactUserStrings();
    }
    std::vector<std::string> operations;
};

TEST_F(ReEditTest, WordBoundsAroundAPosition) {
    // Both bounds are inclusive: position 5 in "say hello now" gives 4 to 8. An end one below the
    // start means no word, as 4 and 3 between the symbols of "a ,; b"; empty text gives -1 for
    // both. Positions outside the text act like its nearest end, and white space reaches back over
    // symbols to the word before, so position 6 in "hello, there" gives 0 to 4.
    const struct {
        const char* name;
        const wchar_t* text;
        int position;
        int start;
        int end;
    } cases[] = {
        {"inside a word", L"say hello now", 5, 4, 8},
        {"on its first letter", L"say hello now", 4, 4, 8},
        {"inner apostrophe", L"it's fine", 1, 0, 3},
        {"inner full stops", L"see e.g. this", 5, 4, 6},
        {"final full stop", L"the end.", 8, 4, 6},
        {"at the end", L"hello", 5, 0, 4},
        {"beyond the end", L"hello", 40, 0, 4},
        {"before the text", L"hello", -3, 0, 4},
        {"on white space after a word", L"hello  there", 6, 0, 4},
        {"white space after a symbol", L"hello, there", 6, 0, 4},
        {"only white space", L"   ", 2, 0, -1},
        {"between two symbols", L"a ,; b", 3, 4, 3},
        {"empty text", L"", 0, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int position = c.position;
        int start = 0;
        int end = 0;
        M::FindWordBounds(Str(c.text), position, start, end);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
}

// What a text offers for the user dictionary (nothing is stored: add and flag clear).
TEST_F(ReEditTest, TheWordsOfATextFollowTheTokenRules) {
    // In "say (zorvo), 42 3.14 quux." the brackets, comma and final full stop are stripped and
    // both numbers skipped, which leaves three words. The add flag matters only for one-character
    // words: a bare "x" is kept with it, but the x of "(x)" is dropped even then.
    const struct {
        const char* name;
        const wchar_t* text;
        bool add;
        std::vector<std::string> collected;
    } cases[] = {
        {"one token is taken whole", L"zorvo", false, {"zorvo"}},
        {"ends stripped, numbers skipped",
         L"say (zorvo), 42 3.14 quux.",
         false,
         {"say", "zorvo", "quux"}},
        {"known words are not offered", L"hello zorvo", false, {"zorvo"}},
        {"one character needs add", L"x zorvo", false, {"zorvo"}},
        {"one letter kept with add", L"x zorvo", true, {"x", "zorvo"}},
        {"a stripped letter is not", L"(x) zorvo", true, {"zorvo"}},
        {"a lone symbol is not", L"% zorvo", true, {"zorvo"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Array<Str*> collected;
        const int count = Machine().AddWordsFromText(Str(c.text), collected, c.add, true, 3, false);
        std::vector<std::string> texts;
        for (int i = 0; i < collected.GetCount(); ++i) {
            // Narrow copies each word into a std::string, so the comparison below no longer needs
            // the collected strings that DeleteAll frees.
            texts.push_back(Narrow(*collected[i]));
        }
        collected.DeleteAll();
        EXPECT_EQ(texts, c.collected);
        EXPECT_EQ(count, int(c.collected.size()));
        EXPECT_EQ(UserWordIndex(L"zorvo"), 0) << "only offered, not stored";
    }
}

TEST_F(ReEditTest, UserWordEventsAddAndRemoveWords) {
    Machine().HandleEvent(kEventAddWordQuiet, 5, new Str(L"zorvo"));
    EXPECT_NE(UserWordIndex(L"zorvo"), 0);
    // A pair replaces the old word by the new one.
    auto* pair = new Array<Str*>();
    // The order in the pair carries the meaning: the word to remove comes first, its replacement
    // second.
    pair->Append(new Str(L"zorvo"));
    pair->Append(new Str(L"quux"));
    Machine().HandleEvent(kEventWordPair, 0, pair);
    EXPECT_NE(UserWordIndex(L"quux"), 0);
    EXPECT_EQ(UserWordIndex(L"zorvo"), 0);
}

TEST_F(ReEditTest, RemovingAUserWordTrimsItsTextWhenAsked) {
    // Trimming takes white space from both ends but symbols only from the end, so "  zorvo?! "
    // finds the word and "(zorvo" does not. Even without trimming the text is cut at the first
    // tab: "zorvo\tnote" still names zorvo.
    const struct {
        const char* name;
        const wchar_t* text;
        int trim;
        bool removed;
    } cases[] = {
        {"the word", L"zorvo", 0, true},
        {"white space and symbols trimmed", L"  zorvo?! ", 1, true},
        {"untrimmed symbols", L"zorvo!", 0, false},
        {"leading symbols stay", L"(zorvo", 1, false},
        {"the first field only", L"zorvo\tnote", 0, true},
        {"a dictionary word", L"hello", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows that remove the word leave nothing for the next one, while rows that fail leave it
        // stored. Adding it only when absent keeps the add's answer at kUserWordAdded in both
        // situations.
        if (UserWordIndex(L"zorvo") == 0) {
            ASSERT_EQ(AddUserWord(L"zorvo"), ZVDbm::kUserWordAdded);
        }
        EXPECT_EQ(Machine().RemoveUserWord(Str(c.text), 1, c.trim), c.removed ? 1 : 0);
        EXPECT_EQ(UserWordIndex(L"zorvo") == 0, c.removed);
        // The dictionary's own word has to survive each row, including the one that asks for its
        // removal.
        EXPECT_NE(dbm->FindWordText(Str(L"hello"), nullptr), ZVDbm::kWordNotFound);
    }
}

// A selected user word and the edit-word key: the user is asked, and only a confirmed answer
// deletes that very word.
TEST_F(ReEditTest, ASelectedUserWordIsDeletedOnlyWhenTheAnswerConfirms) {
    // What happens to the user database between the question and its answer: nothing, the word's
    // entry is taken by another word, or that and the word is stored anew elsewhere.
    enum Change { kNone, kReplaced, kReAdded };
    const struct {
        const char* name;
        int value;
        bool confirmed;
        Change change;
        bool gone;  // no user word "zorvo" afterwards
    } cases[] = {
        {"confirmed", 1, true, kNone, true},
        {"not confirmed", 1, false, kNone, false},
        {"another answer", 0, true, kNone, false},
        {"the word went and another took its index", 1, true, kReplaced, true},
        {"the word came back at another index", 1, true, kReAdded, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(AddUserWord(L"zorvo"), ZVDbm::kUserWordAdded);
        Place(L"say zorvo now", 4, 9);
        FakeBridge::ClearCalls();
        Machine().SelectWordAtCursor(5);
        ASSERT_EQ(FakeBridge::CallsTo("ShowEngineDialog").size(), 1u);
        ASSERT_TRUE(Machine().IsUserWordDeletionPending());
        EXPECT_EQ(Narrow(Machine().GetPendingDeletionText()), "zorvo");
        // The index at the time of the question is kept so that the rows with a change can prove
        // that quux has moved into that very entry.
        const int32_t asked = UserWordIndex(L"zorvo");
        if (c.change != kNone) {
            // Deleting alone would not free the entry. After the compaction quux gets the old
            // index, so a deletion that trusted the remembered index would remove quux instead of
            // zorvo.
            ReclaimUserWord(L"zorvo");
            ASSERT_EQ(AddUserWord(L"quux"), ZVDbm::kUserWordAdded);
            ASSERT_EQ(UserWordIndex(L"quux"), asked) << "the index asked about names quux now";
        }
        // With its old entry occupied, zorvo now has a different index. The confirmed answer must
        // still find and delete it, which shows that the text decides.
        if (c.change == kReAdded) {
            ASSERT_EQ(AddUserWord(L"zorvo"), ZVDbm::kUserWordAdded);
        }
        FakeBridge::ClearEvents();
        // The answer has two parts: the value must be 1 and the pointer non-null. The cast 1
        // serves only as a non-null pointer, and a row with value 0 deletes nothing even though
        // its pointer is set.
        Machine().HandleEvent(kEventUserWordsChanged, c.value,
                              c.confirmed ? reinterpret_cast<void*>(1) : nullptr);
        EXPECT_EQ(UserWordIndex(L"zorvo") == 0, c.gone);
        if (c.change != kNone) {
            EXPECT_NE(UserWordIndex(L"quux"), 0) << "the word asked about is the only one to go";
        }
        // An answer with value 1 settles the question whether or not it confirms. For value 0 the
        // pending state is left unchecked here.
        if (c.value == 1) {
            EXPECT_FALSE(Machine().IsUserWordDeletionPending());
        }
        // A second answer finds nothing pending.
        Machine().HandleEvent(kEventUserWordsChanged, 1, reinterpret_cast<void*>(1));
        // Rows without a change never added quux; in the others it must outlive the second answer
        // too.
        EXPECT_EQ(UserWordIndex(L"quux") == 0, c.change == kNone);
        // Each row starts by asserting that its add is a new one, so words that a row left behind
        // are removed before the next.
        for (const wchar_t* word : {L"zorvo", L"quux"}) {
            if (UserWordIndex(word) != 0) {
                DeleteUserWord(word);
            }
        }
    }
}

TEST_F(ReEditTest, ADeletionOfferDeletesOnlyTheOfferedWord) {
    // An offer is two entries, the word and then its index written as a decimal number. Deletion
    // needs both to agree: zorvo with the index of quux deletes neither word, and a number
    // followed by "x" is rejected.
    const struct {
        const char* name;
        bool indexOfOther;
        const wchar_t* suffix;
        bool deleted;
    } cases[] = {
        {"the word's own index", false, L"", true},
        {"another word's index", true, L"", false},
        {"not a plain number", false, L"x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(AddUserWord(L"zorvo"), ZVDbm::kUserWordAdded);
        ASSERT_EQ(AddUserWord(L"quux"), ZVDbm::kUserWordAdded);
        const int32_t index = UserWordIndex(c.indexOfOther ? L"quux" : L"zorvo");
        Str number(std::to_wstring(index).c_str());
        number += c.suffix;
        // The word goes in first and its number second; the event below reads the offer in that
        // order.
        StateMachineAccess::OfferWord(Str(L"zorvo"));
        StateMachineAccess::OfferWord(number);
        choices->SetListMode(ZVChoiceListController::kModeDeleteWord);
        Machine().HandleEvent(kEventChoiceAction, 0, nullptr);
        EXPECT_EQ(UserWordIndex(L"zorvo") == 0, c.deleted);
        EXPECT_NE(UserWordIndex(L"quux"), 0);
        // The offer is used up whether or not a word was deleted, so a second event could not act
        // on it again.
        EXPECT_EQ(StateMachineAccess::OfferedWordCount(), 0);
        for (const wchar_t* word : {L"zorvo", L"quux"}) {
            if (UserWordIndex(word) != 0) {
                DeleteUserWord(word);
            }
        }
    }
}

// A traced word taken up again by the case-forms key: its record gives the forms, and the pick
// replaces the word where it stands.
TEST_F(ReEditTest, TheCaseFormsKeyReplacesAWordOfTheEditHistory) {
    Machine().SetAutoCapsSetting(false);
    Edit(L"");
    Trace(L"hello");
    // The later text keeps "hello" at the front, so the record left by the trace still belongs to
    // letters 0 to 4 when the cursor is put at 2.
    Edit(L"hello world");
    Place(L"hello world", 2);
    Machine().SelectWordAtCursor(11);
    ASSERT_NE(Machine().GetEditRecord(), M::kNoEditRecord);
    EXPECT_EQ(Machine().GetTentativeEntryType(), M::ET_CASE);
    EXPECT_EQ(Choices(), (std::vector<std::string>{"hello", "Hello", "HELLO"}));
    ChoiceAction pick;
    pick.action = ChoiceAction::kPick;
    // Index 2 is "HELLO" in the list checked above. Only letters 0 to 4 are replaced, and " world"
    // stays as it was.
    pick.index = 2;
    Machine().OnChoiceSelected(pick);
    EXPECT_EQ(Text(), "HELLO world");
    EXPECT_EQ(Machine().GetTentativeEntryType(), M::ET_NONE);
}

// Two cursor changes on one word: within kSecondTapMs the second one re-edits the word to
// return the cursor after the pick; later it is a re-edit of its own.
TEST_F(ReEditTest, ASecondTapOnAWordWithin666MsReturnsTheCursorAfterThePick) {
    const struct {
        int gapMs;
        // The limit is inclusive: a gap of 666 ms still makes a second tap, 667 ms starts a new
        // re-edit.
        bool secondTap;
    } cases[] = {{0, true}, {666, true}, {667, false}};
    choices->active = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gapMs);
        Machine().ClearTentativeState();
        Place(L"hello world", 2);
        Machine().HandleEvent(kEventEditorTextChanged, 0, nullptr);
        EXPECT_EQ(Reported("StartReEdit"), 1);
        EXPECT_EQ(Reported("SelectWordAtCursor"), 1) << "through the edit-word key";
        EXPECT_FALSE(Machine().IsReturnMarkSet());
        EXPECT_EQ(ZVCSearchDB::reEditMarks.startTime, 1u) << "the clock read 0";
        FakeBridge::AdvanceTickMs(c.gapMs);
        // Place empties the log, so the counts below belong to the second cursor change alone.
        // Both paths end in one SelectWordAtCursor; what tells them apart is OnReEditTimer against
        // StartReEdit, and whether the return mark is set.
        Place(L"hello world", 3);
        Machine().HandleEvent(kEventEditorTextChanged, 0, nullptr);
        EXPECT_EQ(Reported("OnReEditTimer"), c.secondTap ? 1 : 0);
        EXPECT_EQ(Reported("StartReEdit"), c.secondTap ? 0 : 1);
        EXPECT_EQ(Machine().IsReturnMarkSet(), c.secondTap);
        EXPECT_EQ(Reported("SelectWordAtCursor"), 1);
        // A step of 1000 ms exceeds the 666 ms window, so the last tap of this row cannot pair
        // with the first tap of the next.
        FakeBridge::AdvanceTickMs(1000);
    }
}

// A committed word taken up by a tap in it shows its record's words; a pick replaces it. After a
// second tap the cursor returns to where the tap left it.
TEST_F(ReEditTest, APickForAReEditedWordReplacesItAndASecondTapReturnsTheCursor) {
    const struct {
        bool secondTap;
        const char* after;
    } cases[] = {{false, "help| world"}, {true, "hel|p world"}};
    Machine().SetAutoCapsSetting(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.secondTap ? "second tap" : "one tap");
        choices->active = false;
        Edit(L"");
        Open(M::ET_TRACE, {{L"hello"}, {L"help"}});
        // The commit leaves a record that holds both candidates. The tap below finds it, which is
        // why the list offers "help" although the editor shows "hello".
        Machine().CommitTentativeWord(1, 0, 1, 1, 0);
        choices->active = true;
        Place(L"hello world", 2);
        Machine().HandleEvent(kEventEditorTextChanged, 0, nullptr);
        if (c.secondTap) {
            // The clock has not moved since the first tap, so the gap is 0 ms and this counts as a
            // second tap.
            Place(L"hello world", 3);
            Machine().HandleEvent(kEventEditorTextChanged, 0, nullptr);
        }
        EXPECT_EQ(Model().Describe(), "[hello] world");
        EXPECT_EQ(Machine().GetTentativeEntryType(), M::ET_REEDIT);
        EXPECT_EQ(Choices(), (std::vector<std::string>{"hello", "help"}));
        ChoiceAction pick;
        pick.action = ChoiceAction::kPick;
        pick.index = 1;
        Machine().OnChoiceSelected(pick);
        EXPECT_EQ(Model().Describe(), c.after);
        EXPECT_EQ(Machine().GetTentativeEntryType(), M::ET_NONE);
        FakeBridge::AdvanceTickMs(1000);
        Machine().ClearTentativeState();
    }
}

// A pick in the host's list (event 176) does what the same pick in the drawn list does: a traced
// word is committed, a re-edited word is replaced, and a second tap returns the cursor.
TEST_F(ReEditTest, AHostListPickCommitsAsAPickInTheDrawnListDoes) {
    enum Scenario { kTraced, kOneTap, kSecondTap };
    Machine().SetAutoCapsSetting(false);
    // Plays one scenario from an empty editor to the pick and returns the editor's description.
    // Both runs of a row differ only in how the pick arrives, so their results can be compared
    // directly. It ends by advancing the clock past the tap window and clearing the entry, because
    // it runs twice per row.
    auto pickIn = [this](Scenario scenario, bool host) {
        choices->active = scenario == kTraced;
        Edit(L"");
        Open(M::ET_TRACE, {{L"hello"}, {L"help"}});
        if (scenario == kTraced) {
            Machine().FillWordChoiceWindow();
        } else {
            Machine().CommitTentativeWord(1, 0, 1, 1, 0);
            choices->active = true;
            Place(L"hello world", 2);
            Machine().HandleEvent(kEventEditorTextChanged, 0, nullptr);
            if (scenario == kSecondTap) {
                Place(L"hello world", 3);
                Machine().HandleEvent(kEventEditorTextChanged, 0, nullptr);
            }
        }
        EXPECT_EQ(Choices(), (std::vector<std::string>{"hello", "help"}));
        if (host) {
            // The event's value is the index of the picked entry, here 1 for "help", the same
            // index the drawn list passes in its action.
            Machine().HandleEvent(kEventChoiceAction, 1, nullptr);
        } else {
            ChoiceAction pick;
            pick.action = ChoiceAction::kPick;
            pick.index = 1;
            Machine().OnChoiceSelected(pick);
        }
        const std::string after = Model().Describe();
        EXPECT_EQ(Machine().GetTentativeEntryType(), M::ET_NONE);
        if (host) {
            EXPECT_EQ(Machine().GetReEditKind(), 0);
        }
        FakeBridge::AdvanceTickMs(1000);
        Machine().ClearTentativeState();
        return after;
    };
    const struct {
        const char* name;
        Scenario scenario;
        const char* after;
    } cases[] = {
        {"a traced word", kTraced, "help|"},
        {"a word re-edited by one tap", kOneTap, "help| world"},
        {"a second tap", kSecondTap, "hel|p world"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string host = pickIn(c.scenario, true);
        const std::string drawn = pickIn(c.scenario, false);
        // The results are compared with each other and then with fixed text, so two picks that go
        // wrong in the same way still fail.
        EXPECT_EQ(host, drawn);
        EXPECT_EQ(host, c.after);
    }
}

// A word traced in German, taken up again by two taps while English is the language: German
// while it is re-edited, English again after the pick.
TEST_F(ReEditTest, AWordOfAnotherLanguageIsReEditedInItAndTheLanguageReturnsAfterThePick) {
    WordListDatabase german = WordListDatabase::Build({{"hallo", 5}, {"halle", 4}}, {});
    german.fixture.name = "Tap-XX";
    std::vector<uint8_t> image = german.fixture.Build();
    uint8_t lanes[4];
    // The lanes are computed from the finished image and then written over its first four bytes,
    // so this step belongs after Build and before the file is written. The file in turn must exist
    // before the switch to German loads it.
    ComputeLanes(image, lanes);
    std::copy(lanes, lanes + 4, image.begin());
    WriteDataFile("German.qdb.le", std::string(image.begin(), image.end()));
    Machine().SetAutoCapsSetting(false);
    ASSERT_EQ(SwitchLanguage(Str(L"German")), 1);
    ASSERT_EQ(Narrow(dbm->GetLanguageName()), "German");
    Edit(L"");
    Open(M::ET_TRACE, {{L"hallo"}, {L"halle"}});
    Machine().CommitTentativeWord(1, 0, 1, 1, 0);
    // The record was made under German; going back to English first is what makes the tap find a
    // word of another language.
    ASSERT_EQ(SwitchLanguage(Str(L"EnglishUS")), 1);
    choices->active = true;
    Place(L"hallo world", 2);
    Machine().HandleEvent(kEventEditorTextChanged, 0, nullptr);
    EXPECT_EQ(Narrow(dbm->GetLanguageName()), "German");
    Place(L"hallo world", 3);
    Machine().HandleEvent(kEventEditorTextChanged, 0, nullptr);
    EXPECT_EQ(Narrow(dbm->GetLanguageName()), "German");
    EXPECT_EQ(Choices(), (std::vector<std::string>{"hallo", "halle"}));
    ChoiceAction pick;
    pick.action = ChoiceAction::kPick;
    pick.index = 1;
    Machine().OnChoiceSelected(pick);
    // The second tap was at position 3, so the cursor returns there inside "halle", and the
    // language change is undone by the same pick.
    EXPECT_EQ(Model().Describe(), "hal|le world");
    EXPECT_EQ(Narrow(dbm->GetLanguageName()), "EnglishUS");
}

TEST_F(ReEditTest, ACursorBetweenTwoSpacesClearsTheEntry) {
    choices->active = true;
    // An offered word and a re-edit range are planted first, so that the checks below prove they
    // were cleared rather than never set.
    StateMachineAccess::OfferWord(Str(L"zorvo"));
    StateMachineAccess::SetReEditRange(1, 5);
    // Position 6 lies between the two spaces at 5 and 6. FindWordBounds would reach back from such
    // a place to "hello", so a re-edit has to be ruled out separately.
    Place(L"hello  world", 6);
    Machine().HandleEvent(kEventEditorTextChanged, 0, nullptr);
    EXPECT_EQ(Reported("ResyncWithEditor"), 1);
    EXPECT_EQ(Reported("StartReEdit"), 0);
    EXPECT_EQ(Reported("SelectWordAtCursor"), 0);
    EXPECT_EQ(StateMachineAccess::OfferedWordCount(), 0);
    EXPECT_EQ(Machine().GetReEditKind(), 0);
    EXPECT_EQ(Machine().GetReEditStart(), -1);
    EXPECT_TRUE(Choices().empty());
    EXPECT_EQ(Text(), "hello  world");
}

// The host's list (config.dat boolean 41) decides whether a cursor change takes the word up
// again; the editor's focus does either way.
TEST_F(ReEditTest, OnlyAnActiveHostListFollowsTheCursor) {
    for (bool hostLists : {false, true}) {
        SCOPED_TRACE(hostLists ? "host lists" : "no host lists");
        Begin({{41, Bool(hostLists)}});
        // The real host-list controller stands in for the fixture's own choice list during this
        // pass. It lives only until the end of the loop body.
        ChoiceListControllerHWCL host(manager.get());
        StateMachineAccess::BindChoiceList(manager.get(), &host);
        // Begin runs after SetUp registered its observer, so the observer is registered again for
        // this pass.
        Machine().SetOperationObserver([this](const char* operation, const ZVPoint&, int) {
            operations.push_back(operation);
        });
        Place(L"hello world", 2);
        Machine().HandleEvent(kEventEditorTextChanged, 0, nullptr);
        EXPECT_EQ(Reported("ResyncWithEditor"), hostLists ? 1 : 0);
        EXPECT_EQ(Reported("SelectWordAtCursor"), hostLists ? 1 : 0);
        Machine().ClearTentativeState();
        FakeBridge::AdvanceTickMs(1000);
        // Position 8 is in "world", a different word from the first tap's. The focus event must
        // select it in both passes, through RestartInputSession and not ResyncWithEditor.
        Place(L"hello world", 8);
        Machine().HandleEvent(kEventEditorFocus, 1, nullptr);
        EXPECT_EQ(Reported("RestartInputSession"), 1);
        EXPECT_EQ(Reported("SelectWordAtCursor"), 1);
        Machine().ClearTentativeState();
        Machine().SetOperationObserver(nullptr);
        // The manager must be given back the fixture's list before host is destroyed at the
        // closing brace, or it would keep a pointer to a dead object.
        StateMachineAccess::BindChoiceList(manager.get(), choices.get());
    }
}

}  // namespace
}  // namespace zorvo::test
