// Keys and characters into the text model: modifiers, the control commands, refusals, the
// special keys and the key codes of search results.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/statemachine/KeyFixture.h"
#include "runtime/Charset.h"
#include "statemachine/ChoiceListControllerHWCL.h"
#include "statemachine/EngineEvents.h"
#include "support/Utf8.h"

namespace zorvo::test {
namespace {

// Sends input in at several depths, as tapped keys, as special characters and as the events that
// carry search results, and compares the text model, the sticky modifiers, the requested UI
// actions and the open tentative entry with what is expected. Sticky modifiers and suggestion
// settings outlive a single row, so the loops clear or restore them where a row depends on them. A
// word may stay tentative after its last key, which is why several rows end with an explicit
// commit. The later tests swap the fake choice list for a real controller and follow an offer to
// add an unknown word from the key that raises it to its pick or its end.
constexpr int kSpecialBackspace = 1;
constexpr int kSpecialShift = 4;
constexpr int kSpecialControl = 5;
constexpr int kSpecialShiftSecond = 42;
constexpr int kSpecialRestrictedA = 49;
constexpr int kSpecialRestrictedB = 68;
constexpr int kSpecialRestrictedC = 69;
constexpr int kSpecialCopy = 84;
constexpr int kSpecialCut = 83;
constexpr int kSpecialPaste = 85;
constexpr int kSpecialFormatting = 88;
constexpr int kSpecialSend = 44;
constexpr int kSpecialLanguageToggle = 46;
constexpr int kSpecialNextLanguage = 51;
constexpr int kSpecialWebSuffix = 65;
constexpr int kStickyControl = 1;
constexpr int kStickyCaps = 9;
constexpr int kNoKeyCode = 2989;
constexpr int kUiActionMenu = 0;
constexpr int kUiActionWarning = 1;
constexpr unsigned kFlashRefused = 4;

class KeyInputTest : public KeyTest {
protected:
    // Control held for the next key, as the control key's sticky latch leaves it.
    void Control() { ZVStickyKeys::Press(kStickyControl, false); }
};

TEST_F(KeyInputTest, ShiftTwiceEngagesCapsLockButTheSecondShiftKeyNever) {
    for (const int position : {kSpecialShift, kSpecialShiftSecond}) {
        SCOPED_TRACE(position);
        // Sticky state is static, so a caps lock engaged by the first row would otherwise still be
        // active in the second.
        ZVStickyKeys::ClearAll();
        Special(position);
        EXPECT_TRUE(ZVStickyKeys::IsActive(0));
        Special(position);
        // Both keys latch shift on the first press, in slot 0. On the second press just the key at
        // position 4 goes on to caps lock.
        EXPECT_EQ(ZVStickyKeys::IsActive(kStickyCaps), position == kSpecialShift);
    }
}

TEST_F(KeyInputTest, ControlLAndRMoveAndControlBackspaceDeletesAWord) {
    Edit(L"one two");
    Control();
    Tap(LetterKey('l'));
    EXPECT_EQ(Model().Describe(), "one tw|o");
    // The latch serves one key and is then released, which is why Control() is called again before
    // each command below.
    EXPECT_FALSE(ZVStickyKeys::IsActive(kStickyControl));
    Control();
    Tap(LetterKey('r'));
    EXPECT_EQ(Model().Describe(), "one two|");

    Control();
    Special(kSpecialBackspace);
    // The word goes but the space before it stays: "one two" becomes "one ".
    EXPECT_EQ(Text(), "one ");
}

TEST_F(KeyInputTest, ControlSpaceSwitchesTheAutomaticSpaceOffForTheNextWord) {
    for (const bool control : {false, true}) {
        SCOPED_TRACE(control);
        Edit(L"");
        Trace(L"one");
        if (control) {
            Control();
            // Control with space types no space of its own either: the result is "Onetwo", against
            // "One two" when the second trace adds its automatic space.
            Tap(dbm->FindKeyForChar(' ', false));
        }
        Trace(L"two");
        EXPECT_EQ(Text(), control ? "Onetwo" : "One two");
    }
}

TEST_F(KeyInputTest, RestrictedFieldRefusesCutCopyAndTheirControlLettersWithAFlash) {
    struct Row {
        const char* name;
        std::function<void()> press;
    } rows[] = {
        {"copy key", [this] { Special(kSpecialCopy); }},
        {"cut key", [this] { Special(kSpecialCut); }},
        {"formatting key", [this] { Special(kSpecialFormatting); }},
        {"control C",
         [this] {
             Control();
             Tap(LetterKey('c'));
         }},
        {"control X",
         [this] {
             Control();
             Tap(LetterKey('x'));
         }},
        {"key 49", [this] { Special(kSpecialRestrictedA); }},
        {"key 68", [this] { Special(kSpecialRestrictedB); }},
        {"key 69", [this] { Special(kSpecialRestrictedC); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Edit(L"secret");
        // All six letters are selected so that a cut or copy that slipped through would show, in
        // the text or in the clipboard.
        Model().Select(0, 6);
        Machine().SetRestrictedFieldFlag();
        // Clears what the set-up of the row recorded, so that the single flash counted below comes
        // from this key press.
        Model().ClearRecords();
        row.press();
        EXPECT_EQ(UiActionCount(kUiActionWarning, kFlashRefused), 1);
        // A refusal is more than the flash: the text and the clipboard must be untouched too.
        EXPECT_EQ(Text(), "secret");
        EXPECT_EQ(Narrow(Model().GetClipboard()), "");
        // Only the control key's own release may reach the editor.
        EXPECT_EQ(Model().KeyEvents().size(),
                  size_t(KeyEventsWithCode(GetSpecialKeyCode(kSpecialControl))));
        // A refused command still uses up the control latch; otherwise the next letter typed would
        // be taken as a command.
        EXPECT_FALSE(ZVStickyKeys::IsActive(kStickyControl));
    }
    // An open field takes them.
    Machine().ClearRestrictedFieldFlag();
    Model().ClearRecords();
    // The text and selection of the last row still stand, so copy takes "secret", cut empties the
    // field and paste brings the word back.
    Control();
    Tap(LetterKey('c'));
    EXPECT_EQ(Narrow(Model().GetClipboard()), "secret");
    Special(kSpecialCut);
    EXPECT_EQ(Text(), "");
    Special(kSpecialPaste);
    EXPECT_EQ(Text(), "secret");
    EXPECT_EQ(UiActionCount(kUiActionWarning, kFlashRefused), 0);
}

TEST_F(KeyInputTest, SendAndNextLanguageWaitWhileTheLastResultIsShort) {
    Edit(L"");
    // The two numbers lie 300 apart here and 600 apart further down. The limit is somewhere
    // between them; the test does not pin it.
    StateMachineAccess::SetLastSearchResult(1000, 1300);
    Model().ClearRecords();
    int code = GetSpecialKeyCode(kSpecialSend);
    int isCode = 0;
    // The return value is 1 although the key was held back, so it says that the key was dealt
    // with, not that it was sent. The proof of the refusal is the empty list of key events.
    EXPECT_EQ(Machine().HandleSpecialKey(code, 1, isCode, 0), 1);
    code = GetSpecialKeyCode(kSpecialNextLanguage);
    EXPECT_EQ(Machine().HandleSpecialKey(code, 1, isCode, 0), 1);
    EXPECT_TRUE(Model().KeyEvents().empty());

    StateMachineAccess::SetLastSearchResult(1000, 1600);
    code = GetSpecialKeyCode(kSpecialSend);
    Machine().HandleSpecialKey(code, 1, isCode, 0);
    EXPECT_EQ(KeyEventsWithCode(GetSpecialKeyCode(kSpecialSend)), 1);
}

TEST_F(KeyInputTest, LanguageToggleWithoutAnotherLanguageCommitsAndAsksForTheMenu) {
    struct Row {
        const char* name;
        const wchar_t* previous;  // the user database's previous language code
        bool asks;
    } rows[] = {{"no other language", L"en-US", true}, {"German before", L"de", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Edit(L"");
        dbm->SetCurrentLanguageName(L"en-US");
        // A previous language equal to the current "en-US" counts as no other language, so the key
        // commits the word and asks for the menu. With "de" there is one to go to: no menu is
        // asked for and the tapped word stays open.
        dbm->SetPreviousLanguageName(row.previous);
        Open(ZVStateMachine::ET_TAP, {{L"hello"}});
        Model().ClearRecords();
        int code = GetSpecialKeyCode(kSpecialLanguageToggle);
        int isCode = 0;
        EXPECT_EQ(Machine().HandleSpecialKey(code, 1, isCode, 0), 1);
        EXPECT_EQ(UiActionCount(kUiActionMenu, 0), row.asks ? 1 : 0);
        EXPECT_EQ(Machine().GetTentativeEntryType(),
                  row.asks ? ZVStateMachine::ET_NONE : ZVStateMachine::ET_TAP);
        // Closes the word that the German row leaves open; where the key has already committed, no
        // entry is open any more.
        Machine().CommitTentativeWord(0, 0, 1, 0, 0);
    }
}

TEST_F(KeyInputTest, WebSuffixTypesDotComInTheCaseOfCapsLock) {
    for (const bool caps : {false, true}) {
        SCOPED_TRACE(caps);
        Edit(L"");
        // Caps lock from the row before, or from another test, would change the case of the
        // suffix.
        ZVStickyKeys::ClearAll();
        if (caps) {
            ZVStickyKeys::Press(kStickyCaps, false);
        }
        Special(kSpecialWebSuffix);
        // The suffix is held as a tentative text entry, so it is committed before the text is
        // compared.
        EXPECT_EQ(Machine().GetTentativeEntryType(), ZVStateMachine::ET_TEXT);
        Machine().CommitTentativeWord(1, 0, 1, 0, 0);
        // The empty field does not capitalise the suffix: without caps lock it stays ".com", and
        // with it the whole suffix is in capitals.
        EXPECT_EQ(Text(), caps ? ".COM" : ".com");
    }
}

TEST_F(KeyInputTest, BackspaceThatDeletesATapWordClearsThePreeditAndPredictsAfterAReEdit) {
    struct Row {
        const char* name;
        int reEditStart;
        bool predicts;
    } rows[] = {
        {"typed word", -1, false}, {"one re-edited letter", 1, false}, {"re-edited word", 3, true}};
    cp->words = {L"world"};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Edit(L"");
        Tap(LetterKey('h'));
        ASSERT_EQ(Machine().GetTentativeEntryType(), ZVStateMachine::ET_TAP);
        // The range is set by hand after the tap. A start of -1 stands for a word that was not
        // re-edited; the start of 3 leads to a prediction, while 1 ends like a plainly typed word.
        // In all rows the word itself is the one tapped letter, so a single backspace empties it.
        StateMachineAccess::SetReEditRange(row.reEditStart, 0);
        Special(kSpecialBackspace);
        EXPECT_TRUE(Model().GetPreEditText().IsEmpty());
        EXPECT_EQ(Text(), "");
        EXPECT_EQ(Machine().GetTentativeEntryType(),
                  row.predicts ? ZVStateMachine::ET_PREDICT : ZVStateMachine::ET_NONE);
        // Closes the prediction that the last row leaves open, so that no entry outlives the
        // test's own checks.
        Machine().CommitTentativeWord(0, 0, 1, 0, 0);
    }
}

TEST_F(KeyInputTest, TappedResultTypesItsKeyIntoTheTapSearch) {
    Edit(L"");
    // The machine gets a search in three parts, with the key code last: by then the candidates and
    // the result are in place. An empty candidate list leaves the key as the sole outcome.
    Machine().HandleEvent(kEventCandidates, 0, Candidates({}));
    Machine().HandleEvent(kEventSearchResult, 0, new EngineSearchResult{{1000, 1100, 0}});
    // A tapped key travels in the key code as its number plus 256, so the offset has to be added
    // to what LetterKey returns.
    Machine().HandleEvent(kEventKeyCode, LetterKey('h') + 256, nullptr);
    EXPECT_EQ(Machine().GetTentativeEntryType(), ZVStateMachine::ET_TAP);
    // The empty field capitalises the tapped letter.
    ASSERT_FALSE(Choices().empty());
    EXPECT_EQ(Choices()[0], "H");
}

TEST_F(KeyInputTest, TracedResultFillsTheChoiceWindowAsATraceEntry) {
    Edit(L"");
    // Far from the trace: the window waits for the pick.
    Machine().HandleEvent(kEventCandidates, 0,
                          Candidates({{L"hello", ZVWordBase::kKindDictionary, 0, 0, 900},
                                      {L"help", ZVWordBase::kKindDictionary, 0, 0, 950}}));
    Machine().HandleEvent(kEventSearchResult, 0, new EngineSearchResult{{1000, 1900, 0}});
    // This code names no key, so the candidates decide and the entry opens as a trace. Compare the
    // tapped result, whose code is a key number plus 256.
    Machine().HandleEvent(kEventKeyCode, kNoKeyCode, nullptr);
    EXPECT_EQ(Machine().GetTentativeEntryType(), ZVStateMachine::ET_TRACE);
    EXPECT_EQ(Choices(), (std::vector<std::string>{"Hello", "Help"}));
}

TEST_F(KeyInputTest, KoreanKeepsTypedJamoUncomposedUntilOutput) {
    constexpr wchar_t kHieuh = 0x314E;
    constexpr wchar_t kA = 0x314F;
    constexpr wchar_t kNieun = 0x3134;
    constexpr wchar_t kHa = 0xD558;
    constexpr wchar_t kHan = 0xD55C;
    // Output composes what it is given: Korean composes the whole syllable from its jamo, and a
    // backspace takes back one jamo. Composed key by key, the final consonant stays apart and a
    // backspace takes back a syllable.
    struct Row {
        const char* name;
        char code[2];  // the language database's language code
        // What the machine itself holds for the open entry, as opposed to the next field, which is
        // what the editor shows. For Korean they differ: three jamo inside, one syllable outside.
        std::wstring textStr;
        std::wstring typed;
        std::wstring afterTwoBackspaces;
    } rows[] = {
        {"Korean", {'k', 'o'}, {kHieuh, kA, kNieun}, {kHan}, {kHieuh}},
        {"another language on the Hangul set", {'x', 'x'}, {kHa, kNieun}, {kHa, kNieun}, {}},
    };
    CurrentCharsetScope hangul(kCharsetHangul);
    LoadFixtureKeyboard("Jamo-LS-Hangul.qkb.le");
    // Word suggestion off: letters are typed literally rather than searched.
    SuggestionOptions options = GetSettingsManager()->GetFlags();
    // This must come before the taps, since the fixture switches suggestion on and the letters
    // would then go to the tap search and not open a text entry.
    options.suggestion = 0;
    GetSettingsManager()->SetSuggestionOptions(options);
    const ZVDbm::Keyboard& jamo = dbm->GetKeyboard(ZVDbm::kMainKeyboard);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> image = WordListDatabase::Build({{"ha"}}, {"s"}).fixture.Build();
        // The built database is patched in place: two bytes of language code and one of code page.
        // Both rows share the Hangul code page, so the language code alone makes the difference
        // between them.
        image[qdb::kLanguageCodeOffset] = uint8_t(row.code[0]);
        image[qdb::kLanguageCodeOffset + 1] = uint8_t(row.code[1]);
        image[qdb::kCodePageOffset] = kCharsetHangul;
        BindLanguage(std::move(image));
        Edit(L"");
        for (const wchar_t letter : {kHieuh, kA, kNieun}) {
            // Keys are looked up by their byte in the code page, so the wide jamo is converted
            // first. Passing the Unicode value would cut it down to its low byte.
            const int key = jamo.GetKeyForChar(UnicodeToCodePageByte(letter, kCharsetHangul));
            ASSERT_NE(key, kNoKey);
            Tap(key);
        }
        EXPECT_EQ(Machine().GetTentativeEntryType(), ZVStateMachine::ET_TEXT);
        EXPECT_EQ(std::wstring(Machine().GetTextStr()), row.textStr);
        EXPECT_EQ(std::wstring(Model().GetText()), row.typed);
        Special(kSpecialBackspace);
        Special(kSpecialBackspace);
        // Two backspaces leave one of the three jamo in the Korean row, but empty the other row,
        // where the entry consisted of two characters.
        EXPECT_EQ(std::wstring(Model().GetText()), row.afterTwoBackspaces);
        // Ends the entry before the next row binds another language database.
        Machine().CommitTentativeWord(0, 0, 1, 0, 0);
    }
}

// The offer's prompt as a help file has it.
constexpr const char kPromptFile[] = "<~GL>Add \"<^^>\"?</~GL>\n";

// The language is ignored, so any name gets the same prompt. The size less one leaves out the
// terminating zero of the literal, which is not part of a file. The word offered takes the place
// of <^^>, as in Add "blorft"?
bool LoadPromptFile(const Str& /*language*/, std::vector<uint8_t>& image) {
    image.assign(kPromptFile, kPromptFile + sizeof kPromptFile - 1);
    return true;
}

// The controller the system normally uses: the offers stand in the host's bar.
class HostBarKeyTest : public KeyInputTest {
protected:
    void SetUp() override {
        // The factory has to be in place before the base set-up builds the engine, in the same way
        // as the fixture sets makeOS first.
        makeHelpTextStore = [] { return new HelpTextStore(LoadPromptFile, Str(L"English")); };
        KeyInputTest::SetUp();
        // The base set-up may skip the test when the generated data is absent; the controller is
        // then not made.
        if (!IsSkipped()) {
            host = std::make_unique<ChoiceListControllerHWCL>(manager.get());
            // Replaces the counting list that the keyboard set-up bound. A test that loads a
            // keyboard again through UseKeyboard would bind the fake back, and the bar would get
            // no more offers. The fixture keeps ownership; the binding is a plain pointer.
            StateMachineAccess::BindChoiceList(manager.get(), host.get());
        }
    }
    void TearDown() override {
        // The controller listens to the choice manager: it goes first.
        StateMachineAccess::BindChoiceList(nullptr, nullptr);
        // The binding above is dropped first, so nothing is left bound to the controller when it
        // is destroyed. After a skipped set-up the pointer is empty and this does nothing.
        host.reset();
        KeyInputTest::TearDown();
    }
    // Every letter needs a key on the current keyboard: the lookup's result goes to Tap unchecked.
    void TapWord(const char* word) {
        for (const char* c = word; *c != 0; ++c) {
            Tap(LetterKey(*c));
        }
    }
    // The texts of the last list the host's bar was given.
    static std::vector<std::string> Bar() {
        const auto lists = Model().CandidateLists();
        std::vector<std::string> texts;
        // An empty result can mean that no list was ever given or that the last one was empty, so
        // a check for an empty bar should follow one that saw the offer. Without the test, back()
        // on an empty vector would be undefined.
        if (!lists.empty()) {
            for (const EditorModel::Candidate& entry : lists.back()) {
                texts.push_back(Utf8Of(Str(entry.text.c_str())));
            }
        }
        return texts;
    }
    std::unique_ptr<ChoiceListControllerHWCL> host;
};

// A key that ends an unknown tapped word keeps the offer it raised, for the host's pick; the
// next key takes an offer left unpicked away.
TEST_F(HostBarKeyTest, AnOfferOfTheWordAKeyEndedStaysForItsPick) {
    // Each row has a word of its own, since a picked word goes into the user dictionary and would
    // no longer be unknown. The leading "so " keeps the words from being capitalised as a sentence
    // start.
    const struct {
        const char* word;
        char end;
        bool pick;
        const char* text;
    } rows[] = {{"blorft", '.', true, "so blorft."},
                {"zindle", ',', true, "so zindle,"},
                {"quorp", '.', false, "so quorp.h"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.word);
        Edit(L"so ");
        TapWord(row.word);
        Tap(LetterKey(row.end));
        const std::string offer = std::string("Add \"") + row.word + "\"?";
        EXPECT_EQ(Bar(), std::vector<std::string>{offer});
        EXPECT_TRUE(host->IsActive(0));
        if (row.pick) {
            // Value 0 picks the offer in the bar, and the word is then in the user dictionary. The
            // text is the same as before the pick.
            Machine().HandleEvent(kEventChoiceAction, 0, nullptr);
        } else {
            Tap(LetterKey('h'));
            // The letter that ended the offer is itself an open tapped word; the commit brings it
            // into the text as "so quorp.h".
            Machine().CommitTentativeWord(1, 0, 1, 0, 0);
        }
        EXPECT_TRUE(Bar().empty());
        EXPECT_FALSE(host->IsActive(0));
        EXPECT_EQ(Text(), row.text);
        const std::wstring word(row.word, row.word + std::strlen(row.word));
        EXPECT_EQ(dbm->FindWordText(Str(word.c_str()), nullptr),
                  row.pick ? ZVDbm::kWordInUserDb : ZVDbm::kWordNotFound);
    }
}

// The offer is about the word at the old cursor: a move into another word ends it, and the bar
// that stood leaves that word as it is.
TEST_F(HostBarKeyTest, ACursorMoveEndsAnOfferOrAHelpText) {
    const struct {
        const char* name;
        bool helpText;  // else the offer the full stop raises
    } rows[] = {{"offer", false}, {"help text", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Empties the field and reports the change, so that each row starts with neither text nor
        // bar from the one before.
        Model().SetText(Str(L""), 0);
        integration->InvalidateTextCache();
        Machine().HandleEvent(kEventEditorTextChanged, 0, nullptr);
        Edit(L"so ");
        TapWord("blorft");
        Tap(LetterKey('.'));
        ASSERT_EQ(Bar(), std::vector<std::string>{"Add \"blorft\"?"});
        // The full stop raises the offer in both rows; in the second the help text then takes its
        // place, so the cursor move has to end that mode as well.
        if (row.helpText) {
            Machine().ShowHelpText(Str(L"Trace a word"));
            ASSERT_EQ(host->GetMode(), ZVChoiceListController::kModeHelpText);
        }
        // The text is the same and just the cursor moves, to 1, inside "so". The model is changed
        // behind the engine's back, so the cached text must be invalidated before the change
        // event, or the machine would work from the old cursor.
        Model().SetText(Str(L"so blorft."), 1);
        integration->InvalidateTextCache();
        Machine().HandleEvent(kEventEditorTextChanged, 0, nullptr);
        EXPECT_TRUE(Bar().empty());
        EXPECT_FALSE(host->IsActive(0));
        EXPECT_EQ(Model().Describe(), "s|o blorft.");
        // A pick that arrives after the bar has gone must do nothing: the text and cursor stay,
        // and the word is not learned.
        Machine().HandleEvent(kEventChoiceAction, 0, nullptr);
        EXPECT_EQ(Model().Describe(), "s|o blorft.");
        EXPECT_EQ(dbm->FindWordText(Str(L"blorft"), nullptr), ZVDbm::kWordNotFound);
    }
}

// The user dictionary learns a word in the case the user gave it: a sentence's capital is not
// the word's, so the word would otherwise come capitalised in the middle of a sentence.
TEST_F(HostBarKeyTest, AnOfferedWordIsLearnedWithTheUsersCapitalsOnly) {
    // The text and the learned form differ where the capital came from the sentence: "Blorft." in
    // the field is offered as "blorft". One shift press gives a capital the user meant, and two
    // give caps lock, so these are kept as "Blorft" and "BLORFT".
    const struct {
        const char* name;
        const wchar_t* before;
        int shifts;  // shift key presses before the word
        const char* text;
        const char* learned;
    } rows[] = {
        {"automatic capital at a sentence start", L"", 0, "Blorft.", "blorft"},
        {"automatic capital after a full stop", L"so. ", 0, "so. Blorft.", "blorft"},
        {"shifted by the user", L"so ", 1, "so Blorft.", "Blorft"},
        {"caps lock", L"so ", 2, "so BLORFT.", "BLORFT"},
        {"in the middle of a sentence", L"so ", 0, "so blorft.", "blorft"},
    };
    // Searched as tapped, or typed literally with the tap search off.
    const SuggestionOptions shipped = GetSettingsManager()->GetFlags();
    // All rows run once for each way of typing, because the user's capitals must be told from the
    // automatic one whether the word was searched or typed literally.
    for (const bool tapSearch : {true, false}) {
        SCOPED_TRACE(tapSearch ? "tap search" : "no tap search");
        SuggestionOptions options = shipped;
        options.suggestion = tapSearch ? shipped.suggestion : 0;
        GetSettingsManager()->SetSuggestionOptions(options);
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            ZVStickyKeys::ClearAll();
            Edit(row.before);
            for (int i = 0; i < row.shifts; ++i) {
                Special(kSpecialShift);
            }
            TapWord("blorft");
            // Releases caps lock once the word is typed, so that the full stop is tapped without a
            // modifier. The case must therefore have been noted with the letters, not read from
            // the modifiers when the word ends.
            ZVStickyKeys::ClearAll();
            Tap(LetterKey('.'));
            EXPECT_EQ(Text(), row.text);
            EXPECT_EQ(Bar(), std::vector<std::string>{std::string("Add \"") + row.learned + "\"?"});
            Machine().HandleEvent(kEventChoiceAction, 0, nullptr);
            const std::string learned(row.learned);
            const Str word(std::wstring(learned.begin(), learned.end()).c_str());
            int32_t id = 0;
            // The exact lookup is needed here, because the case of the stored word is what is
            // being tested.
            EXPECT_EQ(dbm->FindWordTextExact(word, &id, nullptr, false), ZVDbm::kWordInUserDb);
            // The next row starts from a dictionary without the word, in whatever case it went in.
            for (const wchar_t* form : {L"blorft", L"Blorft", L"BLORFT"}) {
                // All three forms are tried, so that a word learned in the wrong case fails its
                // own row and does not make the rows after it fail as well, by being known
                // already.
                if (dbm->FindWordTextExact(Str(form), &id, nullptr, false) ==
                    ZVDbm::kWordInUserDb) {
                    dbm->DeleteUserWord(static_cast<unsigned>(id), true);
                }
            }
        }
    }
    // The second pass leaves suggestion off, so the options read at the start are put back.
    GetSettingsManager()->SetSuggestionOptions(shipped);
}

}  // namespace
}  // namespace zorvo::test
