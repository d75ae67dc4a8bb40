// The tentative entry: the transition table between entry types, the commit that settles the
// entry (output, edit history, learning, the add-word offer, tips) and the operations around it.

#include <algorithm>
#include <vector>

#include "cpe/CpManager.h"
#include "dbm/Dbm.h"
#include "runtime/Bridge.h"
#include "runtime/CaseMap.h"
#include "runtime/CharClass.h"
#include "runtime/Charset.h"
#include "runtime/EngineServices.h"
#include "runtime/ObjectFactory.h"
#include "runtime/ScriptText.h"
#include "runtime/SettingsManager.h"
#include "runtime/Word.h"
#include "search/SearchDB.h"
#include "statemachine/ApplicationIntegration.h"
#include "statemachine/CandidateFields.h"
#include "statemachine/ChoiceListController.h"
#include "statemachine/ChoiceManager.h"
#include "statemachine/StateMachine.h"
#include "statemachine/StateMachineParameters.h"
#include "statemachine/StickyKeys.h"

using namespace zorvo;

namespace {

// Table value that makes SetEntryType commit the open entry with accept set. The other non-zero
// value, 1, commits it without accept, and 0 leaves it uncommitted while the type is replaced.
constexpr uint8_t kCommitAccepting = 2;
// Field attribute and "config.dat" boolean that turn learning off.
constexpr int kAttributeNoLearning = 11;
constexpr int kConfigNoLearning = 8;
constexpr int kShiftWithAltLayer = 4;
constexpr int kChoiceListSingleKey = 3;
constexpr int kChoiceListOffer = 4;
constexpr int kCommitTimer = 0;
constexpr int kPreeditChoiceType = 2;
// The counter is raised before it is compared with ">", so the thresholds are updated on the 25th
// counted commit, not the 24th.
constexpr int kThresholdCommits = 24;
// The lone "i" is kept lower case in these fields.
constexpr int kLoneIAttributes[] = {14, 2, 3};
constexpr uint8_t kProtectedWord = 0x20;
constexpr int kAddWordTipCsh = 1;
constexpr int kAddWordTip = 'B';
constexpr int kFirstAddWordLimit = 3;
constexpr int kAddWordLimitFactor = 5;
constexpr int kRecordWordTip = 'D';
constexpr int kAddedWordKind = 5;

}  // namespace

// Row: the type that begins, column: the type that is open.
const uint8_t ZVStateMachine::EntryTypeTransition[kEntryTypeCount][kEntryTypeCount] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 0
    {0, 2, 2, 2, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1},  // 1 trace
    {0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0},  // 2 tap
    {0, 2, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 1},  // 3 text
    {0, 2, 2, 2, 0, 1, 1, 1, 0, 0, 0, 0, 0, 1},  // 4 key
    {0, 0, 2, 2, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0},  // 5 re-edit
    {0, 2, 2, 2, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1},  // 6
    {0, 2, 2, 2, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1},  // 7
    {0, 2, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 1},  // 8
    {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 9 emoticons
    {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 10 web suffixes
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 11 case
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 12
    {0, 1, 1, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0},  // 13 predictions
};

// These three are static, so every instance of the class shares the counts and the limit.
int ZVStateMachine::addWordCount = 0;
int ZVStateMachine::addWordLimit = kFirstAddWordLimit;
int ZVStateMachine::recordWordTipCount = 0;

// The limit goes back together with the count, because SettleTypedText multiplies it after a tip.
void ZVStateMachine::ResetAddWordCounter() {
    addWordCount = 0;
    addWordLimit = kFirstAddWordLimit;
    recordWordTipCount = 0;
}

// Begins an entry of another type and first settles the open one as the table says. With a tap
// open (2), a beginning trace (1) reads row 1, column 2, which is 2: the tapped word is committed
// with accept. With a trace open, a beginning tap reads 0 and commits nothing.
void ZVStateMachine::SetEntryType(int type) {
    const int current = tentativeEntryType;
    // Both types are range-checked because they index the table. A type outside it commits nothing
    // but is still stored below.
    if (tentativeEnforce != 0 && type >= 0 && type < kEntryTypeCount && current >= 0 &&
        current < kEntryTypeCount && EntryTypeTransition[type][current] != 0) {
        // The commit may change types itself; it must not start another one.
        tentativeEnforce = 0;
        CommitTentativeWord(EntryTypeTransition[type][current] == kCommitAccepting ? 1 : 0,
                            __LINE__, 1, 1, 0);
        tentativeEnforce = 1;
    }
    // Stored after the commit, which leaves ET_NONE, or ET_TAP after a renewed search. Set
    // earlier, the new type would be what gets committed.
    tentativeEntryType = type;
}

// Replaces the held list. The same pointer must return early, or the list would be dropped and
// then stored again.
void ZVStateMachine::SetCandidates(WordArray* candidates) {
    if (candidates == candidateList) {
        return;
    }
    DropCandidates();
    candidateList = candidates;
}

// Settles the open entry and returns the type it had, or 0 if none was open or a needed service is
// missing. With accept set, the entry's result is written by the branch for its type; without it,
// no candidate is written. The clean-up at the end runs for both. After a completion is picked, a
// tap entry may be open again on return.
int ZVStateMachine::CommitTentativeWord(int acceptArg, int /*line*/, int releaseArg, int learnArg,
                                        int explicitArg) {
    Report("CommitTentativeWord");
    ZVDbm* dbm = GetDbm();
    ZVOS* os = GetOS();
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    if (dbm == nullptr || os == nullptr || integration == nullptr || links.searchDB == nullptr) {
        return 0;
    }
    const bool accept = acceptArg != 0;
    bool releaseLatched = releaseArg != 0;
    bool learn = learnArg != 0;
    const bool explicitPick = explicitArg != 0;
    const ZVCSettingsManager* settings = GetSettingsManager();
    // The field or the configuration can overrule the caller's wish to learn. From here on learn
    // also decides whether the word is offered and whether the choice list controller is closed
    // below.
    if (learn && (integration->QueryFieldAttribute(kAttributeNoLearning) != 0 ||
                  (settings != nullptr && settings->GetBool(kConfigNoLearning, false)))) {
        learn = false;
    }
    const int type = tentativeEntryType;
    if (type == ET_NONE) {
        return 0;
    }
    // In this shift state latched keys are kept, whatever the caller asked.
    if (GetShiftDisplayState() == kShiftWithAltLayer) {
        releaseLatched = false;
    }
    // A single-key list and a word list that is on screen stay open over the commit.
    if (choiceListKind != kChoiceListSingleKey && !IsWordListShown()) {
        CloseChoiceList();
    }

    bool research = false;
    ByteString completion;
    if (!accept) {
        if (type == ET_REEDIT) {
            int start = -1;
            int end = -1;
            // A failed query and an empty selection are treated alike: there is no selection left
            // to wait for, so the pending flag goes.
            if (integration->QueryCursor(start, end, false) < 0 || start == end) {
                SetModeFlags(modeFlags & ~kModeSelectionPending);
            }
        } else if ((type == ET_TRACE || type == ET_PREDICT) && IsChoiceListActive()) {
            // A trace or prediction that is dropped while its list is active still passes through
            // learning, and this is the one case without accept that updates lastCommittedType.
            LearnPickedCandidate();
            lastCommittedType = type;
        }
        ReassertCapsLatch();
    } else {
        // Types without a branch write nothing here. Typed text is among them: it is settled after
        // the switch, with or without accept.
        switch (type) {
            case ET_TAP:
            case ET_TRACE:
                CommitSelectedCandidate(type, releaseLatched, learn, explicitPick, research,
                                        completion);
                break;
            case ET_CASE:
                CommitCaseChange();
                break;
            case ET_REEDIT:
                CommitReEdit();
                break;
            case ET_PREDICT:
                // Predictions are only offered: nothing but a pick writes one.
                if (explicitPick && IsAnalyzerRunning() && candidateList != nullptr &&
                    selectedIndex >= 0 && selectedIndex < candidateList->GetCount()) {
                    const ZVWord& word = *(*candidateList)[selectedIndex];
                    if (HasDictionaryId(word) || word.kind == kKindTypedLetters) {
                        // Trimmed as a local string, so the candidate in the list keeps its text.
                        Str text(word.text);
                        text.Trim();
                        OutputText(text, 0, SpacingFlagsOf(word), releaseLatched);
                        RecordEditHistory(type);
                    }
                }
                break;
            default:
                break;
        }
        lastCommittedType = type;
    }
    if (type == ET_TEXT) {
        SettleTypedText(learn);
    }

    // Clean-up.
    RecycleWords(candidateList);
    // The candidates have been recycled by now, so nothing below may use a word from the list.
    // What the renewed search needs was copied into completion before.
    if (!learn && choiceListController != nullptr) {
        choiceListController->Close();
    }
    dbm->ReleaseCandidateWords();
    ZVCSearchDB* search = GetSearchDB();
    if (type == ET_TAP && search != nullptr) {
        search->ResetTapSearch();
    }
    // Cleared before the renewed search, which opens a tap entry of its own.
    tentativeEntryType = ET_NONE;
    lastOutputText = Str();
    textStr = Str();

    // The picked completion still had letters to offer, so its letters are searched again and the
    // results are shown as a new tap entry. The type returned is still the one that was committed.
    if (research && search != nullptr) {
        if (candidateList == nullptr) {
            candidateList = new WordArray();
        }
        RecycleWords(candidateList);
        search->SearchExistingWord(*candidateList, completion, ByteString());
        tentativeEntryType = ET_TAP;
        FillWordChoiceWindow();
    }
    // These fields belong to the settled entry. The re-edit range and reEditKind are not among
    // them; ClearTentativeState resets those.
    tapAutoSpace = 0;
    editorRefresh = 0;
    preeditReEdit = 0;
    reEditAnchor = -1;
    wordIsPreedit = false;
    engineSelection = false;
    reEditLanguage = Str();
    return type;
}

// Writes the selected candidate of a tap or trace and feeds learning and the edit history. It sets
// research and fills completion when the caller has to search again after its clean-up.
void ZVStateMachine::CommitSelectedCandidate(int type, bool releaseLatched, bool learn,
                                             bool explicitPick, bool& research,
                                             ByteString& completion) {
    ZVDbm* dbm = GetDbm();
    const int count = candidateList != nullptr ? candidateList->GetCount() : 0;
    if (type == ET_TAP) {
        noResume = 1;
        const ZVCSettingsManager* settings = GetSettingsManager();
        const bool keepSelected = settings != nullptr && settings->GetFlags().correction != 0;
        // Without an explicit pick, and with the correction flag off, the first candidate of the
        // preedit choice type replaces the selection. If the types run 0, 2, 2, index 1 is taken;
        // if none is 2, the selection stays.
        if (!explicitPick && !keepSelected) {
            for (int i = 0; i < count; ++i) {
                if (ChoiceTypeOf(*(*candidateList)[i]) == kPreeditChoiceType) {
                    selectedIndex = static_cast<int16_t>(i);
                    break;
                }
            }
        }
    }
    if (IsAnalyzerRunning()) {
        if (type == ET_TAP) {
            ++committedTapWords;
        } else {
            ++committedTraceWords;
        }
        // Taps and traces share this counter, and it moves only while the analyzer runs.
        if (++commitsSinceThresholds > kThresholdCommits) {
            UpdateTraceThresholds();
            commitsSinceThresholds = 0;
        }
    }
    // With no list count is 0, so every index fails here and candidateList is not dereferenced
    // below. The history still gets its record.
    if (selectedIndex < 0 || selectedIndex >= count) {
        RecordEditHistory(type);
        return;
    }
    ZVWord* word = (*candidateList)[selectedIndex];
    int outputLength = 0;
    // A tapped lone "i" is the pronoun, as a typed one is: the word starts after white space.
    if (type == ET_TAP && word->text == L"i" && IsLoneIProtected()) {
        Str before;
        Str selection;
        ReadContext(before, selection, nullptr, nullptr);
        if (before.IsEmpty() || IsWhiteSpaceChar(before.GetLastChar())) {
            // Changed in the candidate itself, so the output and the learning below both see the
            // capital.
            word->text = Str(L"I");
        }
    }
    // A candidate with neither a dictionary id nor typed letters writes nothing, and outputLength
    // stays 0.
    if (HasDictionaryId(*word) || word->kind == kKindTypedLetters) {
        OutputText(word->text, 0, SpacingFlagsOf(*word), releaseLatched);
        outputLength = word->text.GetLength();
        // With add false this asks for the words without the request to add them. A count above 0
        // means offeredWords holds that many entries, so its first one can be read.
        if (word->kind == kKindTypedLetters && learn &&
            AddWordsFromText(LearnedForm(word->text), offeredWords, false, true, kKindTypedLetters,
                             false) > 0) {
            OfferTypedWord(*offeredWords[0]);
        }
    }
    // A trace ends here: the completion search and the tap learning below apply to taps.
    if (type == ET_TRACE) {
        LearnPickedCandidate();
        RecordEditHistory(type);
        if (reEditKind == kReEditSecondTap) {
            // The re-edit range includes both ends, hence the + 1: start 3 and end 6 make four
            // characters.
            ReturnAfterReEdit(true, outputLength, reEditEnd - reEditStart + 1, false);
        }
        return;
    }
    // Only a completion that reports completion letters leads to another search.
    research = word->kind == kKindCompletion && CompletionLettersOf(*word) != 0;
    // A new word in first place is marked as a candidate. In other cases the loop below decides
    // whether the choice is learned.
    if (selectedIndex == 0 && dbm->IsNewWord(word) != 0) {
        dbm->MarkCandidateWord(word);
    } else {
        int i = 0;
        // Counts the leading candidates that pass. The choice is learned only if the run reaches
        // past the selected one: with index 2 selected, a stop at 1 learns nothing, while a stop
        // at 3 does. For a completion to be searched again, the candidates from the selected one
        // onward pass without asking the dictionary.
        for (; i < count; ++i) {
            ZVWord* each = (*candidateList)[i];
            const bool passes = each->kind == kKindTypedLetters ||
                                (research && i >= selectedIndex) || dbm->IsNewWord(each) != 0;
            if (!passes) {
                break;
            }
        }
        ZVCSearchDB* search = GetSearchDB();
        if (i > selectedIndex && search != nullptr) {
            search->LearnFromChoice(*candidateList, word, selectedIndex, 0, 0, 1);
        }
    }
    if (research) {
        // The letters are copied because the caller recycles the words before it searches with
        // them.
        completion = word->letters;
        RecordEditHistory(type);
        return;
    }
    RecordEditHistory(ET_TAP);
    if (ZVCSearchDB* search = GetSearchDB()) {
        search->ResetTapSearch();
    }
    if (reEditKind == kReEditSecondTap) {
        ReturnAfterReEdit(true, outputLength, reEditEnd - reEditStart + 1, false);
    }
}

// The case forms of the first record word replace the word in the editor.
void ZVStateMachine::CommitCaseChange() {
    ZVDbm* dbm = GetDbm();
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    // The selection is an index into the case modes here, not into the candidates, and the form is
    // built from the first record word, so one must exist.
    if (selectedIndex < 0 || selectedIndex >= GetCaseModeCount() || dbm->GetCandidateCount() == 0) {
        return;
    }
    Str text;
    int flags = 0;
    // In a restricted field the shown choice is taken as it is, with no spacing flags. Elsewhere
    // the form is built anew from the record word.
    if (IsRestrictedField() && choiceManager != nullptr &&
        selectedIndex < choiceManager->GetCount()) {
        text = *choiceManager->GetChoice(static_cast<unsigned>(selectedIndex));
    } else {
        const ZVWordBase& first = dbm->GetCandidateWord(0);
        text = ApplyCaseMode(first.text, selectedIndex);
        flags = SpacingFlagsOf(first);
    }
    int start = -1;
    int end = -1;
    // An empty form must not reach the editor, where it would delete the word.
    if (text.IsEmpty() || !GetReEditRange(start, end, true)) {
        return;
    }
    text = AdjustReplacementSpacing(text, flags, start, end);
    cursorPosition = integration->ReplaceText(start, end - start, text);
    if (ICpManager* cp = GetCpManager()) {
        cp->ContextChangeHandler();
    }
    ReturnAfterReEdit(false, 0, 0, false);
    UpdateAutoCaps();
}

// A record word replaces the word under re-edit.
void ZVStateMachine::CommitReEdit() {
    ZVDbm* dbm = GetDbm();
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    // With no active list the record word after the selected one is taken: -1 becomes 0, the first
    // word, and 0 becomes 1. Past the last word the check below ends the commit with the editor
    // unchanged.
    if (!IsChoiceListActive()) {
        ++selectedIndex;
    }
    int start = -1;
    int end = -1;
    if (selectedIndex < 0 || selectedIndex >= dbm->GetCandidateCount() ||
        !GetReEditRange(start, end, false)) {
        return;
    }
    const ZVWordBase& chosen = dbm->GetCandidateWord(selectedIndex);
    if (ZVOS* os = GetOS(); os != nullptr && candidateReport != 0) {
        os->ReportCandidate(3, selectedIndex, dbm->GetCandidateCount(), chosen.text, 0);
    }
    // Measured before the spacing step, so it is the length of the range that GetReEditRange gave.
    const int replaced = end - start;
    const Str text = AdjustReplacementSpacing(chosen.text, SpacingFlagsOf(chosen), start, end);
    cursorPosition = integration->ReplaceText(start, end - start, text);
    if (ICpManager* cp = GetCpManager()) {
        cp->ContextChangeHandler();
    }
    ReturnAfterReEdit(true, text.GetLength(), replaced, true);
    UpdateAutoCaps();
    // Only words of the user kind have their use counted here; the record is updated for any kind.
    if (chosen.kind == ZVWordBase::kKindUser) {
        dbm->IncrementWordUseCount(&chosen);
    }
    dbm->UpdateWordRecord(selectedIndex, chosen);
    if (HasTipFlag(chosen)) {
        ShowTipAfterCount(kRecordWordTip, recordWordTipCount, 0);
    }
}

// Whether the dictionary marks the letter "i" as the protected "I" and the field allows it.
bool ZVStateMachine::IsLoneIProtected() {
    ZVDbm* dbm = GetDbm();
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    if (dbm == nullptr || integration == nullptr) {
        return false;
    }
    ByteString letters;
    letters.AppendChar('i');
    int32_t id = 0;
    // The letter must be found, have a positive id and carry the protected bit in its sorted
    // entry.
    bool protectedWord = dbm->FindWord(letters, &id, nullptr, false) != ZVDbm::kWordNotFound &&
                         id > 0 && (dbm->FindSortedEntry(id, 0) & kProtectedWord) != 0;
    // One field attribute that is set is enough to say no, and the remaining ones are then not
    // queried.
    for (int attribute : kLoneIAttributes) {
        protectedWord = protectedWord && integration->QueryFieldAttribute(attribute) == 0;
    }
    return protectedWord;
}

// Handles text that was typed directly: it corrects a lone "i", offers an unknown word and counts
// towards the add-word tip. A restricted field gets none of this.
void ZVStateMachine::SettleTypedText(bool learn) {
    ZVDbm* dbm = GetDbm();
    if (IsRestrictedField()) {
        return;
    }
    if (textStr == L"i" && editorRefresh == 0) {
        if (IsLoneIProtected()) {
            Str before;
            Str selection;
            ReadContext(before, selection, nullptr, nullptr);
            // The "i" itself is the last character before the cursor.
            const int at = before.GetLength() - 1;
            // Looks at the character in front of the "i". For "and i" the length is 5, at is 4 and
            // a space stands at 3, so it becomes "I"; for "xi" the "x" keeps it small. An empty
            // context gives -1 and counts as not alone.
            const bool standsAlone = at >= 0 && (at == 0 || IsWhiteSpaceChar(before.GetAt(at - 1)));
            OutputText(Str(standsAlone ? L"I" : L"i"), 0, 0, false);
        }
    }
    // -1 means the text was not examined. It must differ from 0, which counts towards the tip
    // below.
    int collected = -1;
    if (learn && GetKeyboardLayer() == kLetterLayer) {
        Str typed = ComposeLetters(textStr, false, CurrentCharset);
        typed.Trim();
        const Str text = LearnedForm(typed);
        Array<Str*> words;
        // Add and flag are both false, so a single token is taken whole, without the filters for
        // numbers and symbols. That is why the offer below tests for them itself.
        collected = AddWordsFromText(text, words, false, true, kKindTypedLetters, false);
        words.DeleteAll();
        // The offer is answered from offeredWords, so the text has to be stored there before the
        // list is shown.
        offeredWords.DeleteAll();
        offeredWords.Append(new Str(text));
        const bool loneSymbol = text.GetLength() == 1 && !IsLetterOrDigitChar(text.GetAt(0));
        const bool loneMark = text.GetLength() == 1 && IsMarkChar(text.GetAt(0));
        if (!text.IsEmpty() && !loneSymbol && !loneMark && !IsNumber(text) &&
            dbm->FindWordText(text, nullptr) == ZVDbm::kWordNotFound) {
            OfferTypedWord(text);
        }
    }
    if (ZVOS* os = GetOS(); os != nullptr && candidateReport != 0) {
        os->ReportCandidate(2, 0, 1, textStr, 0);
    }
    if (collected == 0) {
        // The tip comes at the third such text. The limit then grows to 15 and later 75, unless
        // the tip is still pending in the database, in which case it stays.
        if (++addWordCount >= addWordLimit) {
            ShowTip(0, kAddWordTip);
            addWordCount = 0;
            if (!dbm->IsCshPending(kAddWordTipCsh)) {
                addWordLimit *= kAddWordLimitFactor;
            }
        }
    }
}

// The one-word offer for the user dictionary, as a single choice of type 7.
void ZVStateMachine::OfferTypedWord(const Str& text) {
    // The caller must already have put the word into offeredWords, since ApplyOfferedWords adds
    // the word from there and not from the shown choice.
    if (choiceListController == nullptr || choiceManager == nullptr) {
        return;
    }
    PlaceChoiceListAtKeyboard();
    choiceListController->Configure(ZVChoiceListController::kModeAddWord, 1, 0, 0,
                                    ZVChoiceListController::kNoHighlight, 0, 0);
    choiceManager->Clear();
    choiceManager->AddChoice(text, ChoiceManager::kChoiceOffer, false);
    choiceListKind = kChoiceListOffer;
    // Listeners are told last, when mode, choice and kind agree.
    choiceManager->NotifyListeners();
}

uint8_t ZVStateMachine::StartsWithAutoCapital(wchar_t character) const {
    return IsLetterChar(character) && IsAutoCapsPending() && ZVStickyKeys::IsShiftActive() ? 1 : 0;
}

// A sentence's capital is not the word's: learned with it, the word would come capitalised in
// the middle of a sentence too. A capital the user gave, or a known word's own, stays.
Str ZVStateMachine::LearnedForm(const Str& typed) const {
    ZVDbm* dbm = GetDbm();
    // An unknown "Hello" that took its capital from the sentence start becomes "hello". Text the
    // dictionary finds as typed is returned unchanged.
    if (autoCapitalWord == 0 || dbm == nullptr ||
        GetCapitalization(typed) != kCapitalizationInitial ||
        dbm->FindWordText(typed, nullptr) != ZVDbm::kWordNotFound) {
        return typed;
    }
    Str learned = typed;
    learned.SetAt(0, ToLowerChar(typed.GetAt(0), CurrentCharset));
    return learned;
}

// Splits the text at white space, filters the tokens and hands each remaining one to AddUserWord.
// The strings in collected are new and belong to the caller; the array is emptied first, also when
// there is no database. The result equals the number of strings collected.
int ZVStateMachine::AddWordsFromText(const Str& text, Array<Str*>& collected, bool add, bool commit,
                                     int kind, bool flag) {
    collected.DeleteAll();
    ZVDbm* dbm = GetDbm();
    if (dbm == nullptr) {
        return 0;
    }
    // The trace search reads the user words on the analyzer thread.
    ZVMutexLocker lock(dbm->GetMutex());
    std::vector<Str> tokens;
    Str token;
    // Runs one step past the end, where a space is assumed, so the last token is closed like the
    // others.
    for (int i = 0; i <= text.GetLength(); ++i) {
        const wchar_t c = i < text.GetLength() ? text.GetAt(i) : L' ';
        if (IsWhiteSpaceChar(c)) {
            if (!token.IsEmpty()) {
                tokens.push_back(token);
            }
            token = Str();
        } else {
            token += c;
        }
    }
    // A lone token with add equal to flag is taken as it stands: no stripping, no filters, and its
    // own kind.
    const bool whole = tokens.size() == 1 && add == flag;
    int added = 0;
    for (Str each : tokens) {
        int wordKind = kind;
        if (whole) {
            wordKind = kAddedWordKind;
        } else {
            int wordChars = 0;
            for (int i = 0; i < each.GetLength(); ++i) {
                wordChars += IsLetterOrDigitChar(each.GetAt(i)) ? 1 : 0;
            }
            bool stripped = false;
            // Marks are stripped only if at least half of the characters are letters or digits.
            // "(ab)" has 2 of 4 and becomes "ab"; "(:a" has 1 of 3 and is left as it is.
            if (2 * wordChars >= each.GetLength()) {
                int first = 0;
                int last = each.GetLength() - 1;
                while (first <= last && !IsWordChar(each.GetAt(first))) {
                    ++first;
                }
                while (last >= first && !IsWordChar(each.GetAt(last))) {
                    --last;
                }
                stripped = first != 0 || last != each.GetLength() - 1;
                each = each.Mid(first, last - first + 1);
            }
            if (each.IsEmpty() || IsNumber(each)) {
                continue;
            }
            // One character passes only when adding, if it is a letter or digit and nothing was
            // stripped from it. "a," is therefore skipped although "a" remains.
            if (each.GetLength() == 1 &&
                (stripped || !add || !IsLetterOrDigitChar(each.GetAt(0)))) {
                continue;
            }
            // Words out of a longer text get at most the typed-letters kind, even if the caller
            // asked for a higher one.
            if (tokens.size() > 1) {
                wordKind = std::min(wordKind, int(kKindTypedLetters));
            }
        }
        // AddUserWord gets its own string, and collected is filled from each.
        Str word(each);
        if (dbm->AddUserWord(word, add, static_cast<uint8_t>(wordKind), flag, flag) ==
            ZVDbm::kUserWordAdded) {
            if (flag && commit) {
                dbm->CommitUserDatabase();
            }
            ++added;
            collected.Append(new Str(each));
        }
    }
    return added;
}

// Writes an open tap entry without learning and puts cursor and selection back where the user had
// them. Other entry types are left alone.
void ZVStateMachine::FinishComposition(int keepSelection) {
    Report("FinishComposition");
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    if (tentativeEntryType != ET_TAP || integration == nullptr) {
        return;
    }
    int selectionStart = -1;
    int selectionEnd = -1;
    integration->GetSelectionInEditor(selectionStart, selectionEnd);
    // Cursor, range and first word length are read now, because the commit may change the cursor
    // position and recycles the candidates.
    const int cursor = cursorPosition;
    const int end = reEditEnd;
    const int start = reEditStart;
    // A word shown as the preedit is committed where it stands, and the field's cursor goes
    // behind it as the user left it: moving the cursor would commit the preedit a first time.
    const bool preedit = wordIsPreedit;
    if (reEditRangeSet && cursor >= 0 && !preedit) {
        integration->MoveCursorInEditor(start + cursor - 1, 0);
    }
    const int firstLength = candidateList != nullptr && candidateList->GetCount() > 0
                                ? (*candidateList)[0]->text.GetLength()
                                : 0;
    CommitTentativeWord(1, __LINE__, 1, 0, 0);
    cursorPosition = cursor;
    if (keepSelection != 0 && selectionStart >= 0 && !preedit) {
        // The selection moves by the change in length. If a word at 3 to 6 is replaced by one of
        // six letters, the shift is 6 + 3 - 6 - 1 = 2.
        const int shift = IsRestrictedField() ? 0 : firstLength + start - end - 1;
        integration->SetSelectionInEditor(selectionStart + shift, selectionEnd - selectionStart);
    }
}

// A re-edit or an entry of type 12 is given up at the timeout; other types are committed with
// accept.
void ZVStateMachine::CommitOnTimeout() {
    Report("CommitOnTimeout");
    const bool accept = tentativeEntryType != ET_REEDIT && tentativeEntryType != 12;
    CommitTentativeWord(accept ? 1 : 0, __LINE__, 1, 1, 0);
}

// Forgets the re-edit and the offered words, and hides the list unless it is the single-key one.
// It neither commits nor touches tentativeEntryType, the candidates or textStr, so callers that
// need those settled do it themselves.
void ZVStateMachine::ClearTentativeState() {
    reEditKind = 0;
    reEditTime = 0;
    reEditSetup = 0;
    reEditText = Str();
    preeditReEdit = 0;
    reEditStart = -1;
    reEditEnd = -1;
    reEditRangeSet = false;
    wordIsPreedit = false;
    offeredWords.DeleteAll();
    if (choiceListController != nullptr &&
        choiceListController->GetMode() != ZVChoiceListController::kModeSingleKey) {
        choiceListController->HideList();
        choiceListController->ResetMode();
    }
}

void ZVStateMachine::CloseChoiceList() {
    Report("CloseChoiceList");
    if (GetOS() == nullptr) {
        return;
    }
    if (choiceListController != nullptr) {
        // Asked before the list is hidden. A list that was not visible keeps its kind.
        if (choiceListController->IsVisible()) {
            choiceListKind = 0;
        }
        choiceListController->HideList();
    }
    KillEngineTimer(kCommitTimer);
}

void ZVStateMachine::SetChoiceListMode(bool enabled) {
    // Only the change from off to on finishes the composition, and it does so before the flag
    // changes.
    if (choiceListEnabled == 0 && enabled && IsChoiceListActive()) {
        FinishComposition(0);
    }
    choiceListEnabled = enabled ? 1 : 0;
}

void ZVStateMachine::ShowTip(int mode, int code) {
    cshManager.AskForTip(mode, code);
}

void ZVStateMachine::LearnPickedCandidate() {
    LearnPickedCandidate(pickLearnedFlag, pickTipPending, pickTipCounter);
}
