// Re-editing words already in the editor (found around the cursor with their edit record, shown
// again from the record, searched again or offered for the user dictionary) and the user-word
// edits of the engine events.

#include <algorithm>
#include <memory>

#include "dbm/Dbm.h"
#include "runtime/Bridge.h"
#include "runtime/CaseMap.h"
#include "runtime/CharClass.h"
#include "runtime/Charset.h"
#include "runtime/EngineServices.h"
#include "runtime/KeyCodes.h"
#include "runtime/LanguageList.h"
#include "runtime/Mutex.h"
#include "runtime/ObjectFactory.h"
#include "runtime/ScriptText.h"
#include "runtime/SettingsManager.h"
#include "runtime/Word.h"
#include "search/SearchDB.h"
#include "statemachine/ApplicationIntegration.h"
#include "statemachine/ChoiceListController.h"
#include "statemachine/ChoiceManager.h"
#include "statemachine/EngineLanguages.h"
#include "statemachine/HelpTextStore.h"
#include "statemachine/StateMachine.h"

namespace {

// Kinds of SelectWordAtCursor besides the alternatives (5): the case forms; the reserved kind.
constexpr int kSelectCaseForms = 11;
// ReEditWord leaves the editor's selection alone for this kind in the places that would otherwise
// select the word.
constexpr int kSelectReserved = 12;

constexpr int kEditWordKey = 72;
constexpr int kDatabaseTimer = 2;
constexpr int kDatabaseTimerMs = 30000;
// "config.dat" boolean: the editor's focus and cursor changes are not followed.
constexpr int kConfigIgnoreEditorFocus = 10;
constexpr int kFieldPassword = 0;
constexpr int kFieldNumber = 1;
constexpr int kFieldNoTapSearch = 10;
constexpr int kNoEditTip = '_';
constexpr int kWarningNoWord = 3;
constexpr int kDeleteQuestionCookie = 1;
constexpr wchar_t kDeleteQuestionText = L'#';
constexpr wchar_t kDeleteQuestionSecond = L'@';
// Answers of ShowDialog. At once means the word is deleted right in SelectWordAtCursor; later
// means pendingDeletion is kept until OnDictionaryUserWordsChanged brings the answer.
constexpr int kDialogAtOnce = 0;
constexpr int kDialogLater = 2;
constexpr int kUserWordTimer = 4;
constexpr int kOfferedWordKind = 5;
constexpr int kListOffer = 4;

// A dot counts only between two word characters: the one in "e.g" belongs to the word, the one
// that closes "end." doesn't. An index outside the text gives false, which is what stops the loops
// in FindWordBounds at both ends.
bool IsWordCharAt(const Str& text, int i) {
    const int n = text.GetLength();
    if (i < 0 || i >= n) {
        return false;
    }
    const wchar_t c = text.GetAt(i);
    if (IsWordChar(c)) {
        return true;
    }
    return c == L'.' && i > 0 && i + 1 < n && IsWordChar(text.GetAt(i - 1)) &&
           IsWordChar(text.GetAt(i + 1));
}

// The engine's time of day for the typing statistics: 0 means none there.
uint32_t StatsTimeNow() {
    // At midnight the clock gives 0, which would read as no time, so 1 is used instead.
    const int now = GetEngineTimeOfDayMs();
    return now == 0 ? 1u : static_cast<uint32_t>(now);
}

// The letters of a text in the current character set; false when it has none there.
bool ToLetters(const Str& text, ByteString& letters) {
    // The test on the length also refuses a conversion that succeeds but yields no letters, so
    // callers can search with the result directly.
    return !text.IsEmpty() && WordToByteString(text, letters, false, CurrentCharset) &&
           letters.GetLength() > 0;
}

// The typed letters' case copied onto the record's letters, position by position.
void CopyTypedCase(const ByteString& typed, ByteString& letters) {
    // Only the shared length is changed: typed "PAr" on "paris" gives "PAris". A typed character
    // that isn't upper case makes its partner lower case. ReEditWord handles typed letters beyond
    // the record's end separately.
    const int n = std::min(typed.GetLength(), letters.GetLength());
    for (int i = 0; i < n; ++i) {
        const wchar_t t = CodePageByteToUnicode(typed.GetAt(i), CurrentCharset);
        const wchar_t l = CodePageByteToUnicode(letters.GetAt(i), CurrentCharset);
        const wchar_t cased =
            IsUpperChar(t) ? ToUpperChar(l, CurrentCharset) : ToLowerChar(l, CurrentCharset);
        letters.SetAt(i, static_cast<uint8_t>(UnicodeToCodePageByte(cased, CurrentCharset)));
    }
}

}  // namespace

// --- finding the word ---

void ZVStateMachine::FindWordBounds(const Str& text, int& position, int& start, int& end) {
    const int n = text.GetLength();
    if (n == 0) {
        start = end = -1;
        return;
    }
    // A position outside the text is taken as its end, so the search starts from the last word.
    if (position < 0 || position > n) {
        position = n;
    }
    int p = position;
    // From white space or the end the search goes back over the spaces and then over one symbol.
    // In "go home, " with position 9 it passes the space at 8 and the comma at 7 and stops on the
    // "e" at 6, which gives the range 3 to 6. The position is moved along for the caller.
    if (p == n || IsWhiteSpaceChar(text.GetAt(p))) {
        p = std::min(p, n - 1);
        while (p >= 0 && IsWhiteSpaceChar(text.GetAt(p))) {
            --p;
        }
        if (p >= 0 && !IsWordCharAt(text, p) && IsSymbolChar(text.GetAt(p))) {
            --p;
        }
        position = std::max(p, 0);
    }
    // Callers recognize the missing word by an end that is smaller than the start.
    if (!IsWordCharAt(text, p)) {
        // No word here: an empty range just after the position.
        start = p + 1;
        end = p;
        return;
    }
    start = p;
    while (IsWordCharAt(text, start - 1)) {
        --start;
    }
    end = p;
    while (IsWordCharAt(text, end + 1)) {
        ++end;
    }
}

// Finds the word at the cursor and the edit record that belongs to it. The cursor is returned as a
// position in the editor, while start and end are relative to the cursor. On kNoEditRecord the
// word may still be filled in, so an unknown word can be offered or searched.
uint16_t ZVStateMachine::FindEditedWordRecord(Str& word, bool& selection, int& cursor, int& start,
                                              int& end) {
    word = Str();
    selection = false;
    cursor = -1;
    start = end = 0;
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    ZVDbm* dbm = GetDbm();
    if (integration == nullptr || dbm == nullptr) {
        return kNoEditRecord;
    }
    Str text;
    int offset = -1;
    int at = -1;
    int selectionEnd = -1;
    selection = integration->GetTextAroundCursor(text, offset, at, selectionEnd, 0);
    textOffset = offset;
    if (offset < 0 || at < 0) {
        return kNoEditRecord;
    }
    cursor = offset + at;
    // For a selection the word around its middle is taken: a selection from 4 to 10 looks at 7. A
    // plain cursor is used as it is.
    int middle = selection && selectionEnd > at ? (at + selectionEnd) / 2 : at;
    int first = -1;
    int last = -1;
    FindWordBounds(text, middle, first, last);
    if (last < first) {
        start = end = first - at;
        return kNoEditRecord;
    }
    // FindWordBounds may have moved the position, and the record search needs it as an index
    // within the word.
    middle = std::clamp(middle, first, last);
    word = text.Mid(first, last - first + 1);
    int recordStart = -1;
    int recordEnd = -1;
    uint16_t record = dbm->FindRecordWord(word, middle - first, &recordStart, &recordEnd, false);
    // A closing symbol that counts as a word character can hide the record, so a word longer than
    // two is tried again without it. The end moves back too, to keep the bounds in step with the
    // shortened word.
    if (record == kNoEditRecord && word.GetLength() > 2 && IsSymbolChar(word.GetLastChar())) {
        word = word.Left(word.GetLength() - 1);
        --last;
        record = dbm->FindRecordWord(word, std::min(middle - first, word.GetLength()), &recordStart,
                                     &recordEnd, false);
    }
    // The record may cover only a part of the word. The end is worked out first, because both
    // record offsets count from the old value of first.
    if (record != kNoEditRecord && recordStart >= 0 && recordEnd >= recordStart) {
        last = first + recordEnd;
        first += recordStart;
        word = text.Mid(first, last - first + 1);
    }
    // Both ends count from the cursor, with 1 for the character just after it. In "a cat b" with
    // the cursor at 5, "cat" lies at 2 to 4 and gives -2 and 0. Cursor + start - 1 is then the
    // word's first position and cursor + end the one after its last.
    start = first - at + 1;
    end = last - at + 1;
    return record;
}

// --- cursor changes ---

void ZVStateMachine::ResyncWithEditor(int clearTypedMark, int /*cursor*/) {
    Report("ResyncWithEditor");
    if (clearTypedMark != 0) {
        typedOutput = 0;
    }
    // An offer or a help text is about the word just ended where the cursor stood: a move
    // elsewhere passes it by, and its bar must not make the word at the new cursor look like one
    // to take up.
    if (choiceListController != nullptr) {
        const int mode = choiceListController->GetMode();
        if (mode >= ZVChoiceListController::kModeAddWord &&
            mode <= ZVChoiceListController::kModeHelpText) {
            HideChoiceList();
            choiceListController->ResetMode();
            offeredWords.DeleteAll();
        }
    }
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    ZVDbm* dbm = GetDbm();
    // Without an active choice list, or in a password field, no word is taken up. The tentative
    // word is committed and the re-edit state ends, so a later tap isn't mistaken for a second
    // one.
    if (!IsChoiceListActive() || integration == nullptr || dbm == nullptr ||
        integration->QueryFieldAttribute(kFieldPassword) != 0 || choiceListEnabled == 0) {
        CommitTentativeWord(0, __LINE__, 0, 0, 0);
        reEditKind = kReEditNone;
        return;
    }
    OnEditorRefreshed();
    integration->ResetFromEditor();
    Str word;
    bool selection = false;
    int at = -1;
    int start = 0;
    int end = 0;
    editRecord = FindEditedWordRecord(word, selection, at, start, end);

    Str text;
    int offset = -1;
    int cursor = -1;
    int selectionEnd = -1;
    integration->GetTextAroundCursor(text, offset, cursor, selectionEnd, 0);
    const int n = text.GetLength();
    const bool noCursor = offset < 0 || cursor < 0;
    // At the end of the text a word is taken up only if a letter or digit stands right before the
    // cursor. After "hello." nothing is, although FindWordBounds would reach back over the dot.
    const bool atEnd = cursor >= n;
    const bool afterNoWord =
        atEnd && (n == 0 || (!IsLetterChar(text.GetAt(n - 1)) && !IsDigitChar(text.GetAt(n - 1))));
    const bool betweenSpaces = cursor > 0 && cursor < n &&
                               IsWhiteSpaceChar(text.GetAt(cursor - 1)) &&
                               IsWhiteSpaceChar(text.GetAt(cursor));
    if (noCursor || afterNoWord || betweenSpaces) {
        // Nothing to take up here: what was shown for another word goes.
        ClearTentativeState();
        reEditTime = GetEngineTickMs();
        return;
    }

    reEditText = word;
    // While this is 1, SelectWordAtCursor uses the record and range found here instead of looking
    // again, and ReEditWord may switch to the record's language. It is set back to 0 at the end,
    // once the session restart has run.
    reEditSetup = 1;
    // The word's first position in the editor, the same wherever the cursor stands in the word.
    // For a word at 12, a cursor at 15 has start -2 and one at 13 has start 0, and both give 12.
    const int origin = at + start - 1;
    const int64_t now = GetEngineTickMs();
    // A second tap needs a re-edit already under way, the same word start and a short enough time
    // since the last one. Another word or a late tap begins a new re-edit.
    if (reEditKind >= kReEditFromCursor && reEditKind <= kReEditTyped && origin == reEditOrigin &&
        now - reEditTime <= kSecondTapMs) {
        reEditStart = start;
        reEditEnd = end;
        reEditRangeSet = true;
        OnReEditTimer();
    } else {
        if (reEditKind != kReEditNone) {
            cursorPosition = at;
        }
        reEditOrigin = origin;
        // Saved before the restart, since ReEditWord may change the language. A second tap takes
        // this one as the language to return to.
        reEditOriginLanguage = dbm->GetLanguageName();
        StartReEdit(start, end, at, reEditText);
    }
    // The time is taken again after the restart, so the time the restart took doesn't count
    // against a second tap.
    reEditTime = GetEngineTickMs();
    reEditSetup = 0;
}

// Enters the second-tap stage. The kind is set before the restart because ReEditWord reads it
// during that call, and the 1 passed on sets returnMark, so ReturnAfterReEdit will take the cursor
// and the language back.
void ZVStateMachine::OnReEditTimer() {
    Report("OnReEditTimer");
    const ZVCSettingsManager* settings = GetSettingsManager();
    if (settings != nullptr && settings->GetBool(kConfigIgnoreEditorFocus, false)) {
        return;
    }
    reEditKind = kReEditSecondTap;
    if (GetApplicationIntegration() != nullptr) {
        RestartInputSession(1);
    }
}

// Stores the whole range and kind before the session restart, which reads them. Passing 0 leaves
// returnMark clear, so a first tap isn't followed by a jump back to the old cursor.
void ZVStateMachine::StartReEdit(int start, int end, int cursor, const Str& text) {
    Report("StartReEdit");
    reEditStart = start;
    reEditEnd = end;
    reEditRangeSet = true;
    cursorPosition = cursor;
    reEditKind = kReEditFromCursor;
    reEditText = text;
    if (GetApplicationIntegration() != nullptr) {
        RestartInputSession(0);
    }
}

void ZVStateMachine::RestartInputSession(int returnAfterPick) {
    Report("RestartInputSession");
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    if (integration == nullptr || GetOS() == nullptr) {
        return;
    }
    KillEngineTimer(kDatabaseTimer);
    if (IsStarted()) {
        StartEngineTimer(kDatabaseTimer, kDatabaseTimerMs);
    }
    // Has to be in place before the key below is handled: SelectWordAtCursor may set it to 1 as
    // well when the word lies before the cursor.
    returnMark = returnAfterPick != 0 ? 1 : 0;
    // Set only for the length of this call. SelectWordAtCursor and ReEditWord read it to tell the
    // machine's own restart from a key the user pressed, and then send no edit tip.
    reEditStartedMark = 1;
    ZVCSearchDB::reEditMarks.startTime = StatsTimeNow();
    integration->OnEditorActivated();
    // The re-edit goes through the edit-word key, with no key position, so it takes the same path
    // as a press of that key.
    HandleCharacter(kNoKey, 0, GetSpecialKeyCode(kEditWordKey), 0);
    reEditStartedMark = 0;
}

// --- the word at the cursor ---

bool ZVStateMachine::ReadWordContext(int& cursor) {
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    int at = -1;
    int selectionEnd = -1;
    const bool selection =
        integration->GetTextAroundCursor(textStr, textOffset, at, selectionEnd, 0);
    // Here the two fields hold the selection's borders with the end just after it, or the cursor
    // twice. SelectWordAtCursor later replaces them with the first and last index of the word,
    // both inclusive.
    wordStart = at;
    wordEnd = selection && selectionEnd > at ? selectionEnd : at;
    cursor = textOffset >= 0 && at >= 0 ? textOffset + at : -1;
    return selection && selectionEnd > at;
}

// Works out which word is meant, its record and its place, and passes them to ReEditWord. When no
// word can be taken up it empties textStr, and it sends an edit tip only if the call did not come
// from a session restart.
void ZVStateMachine::SelectWordAtCursor(int kind) {
    Report("SelectWordAtCursor");
    ZVDbm* dbm = GetDbm();
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    ZVOS* os = GetOS();
    HelpTextStore* help = GetHelpTextStore();
    if (dbm == nullptr || integration == nullptr || os == nullptr || help == nullptr) {
        return;
    }
    if (integration->QueryFieldAttribute(kFieldPassword) != 0) {
        os->HandleCommandKey(1, kNoEditTip, Str());
        return;
    }
    const bool started = reEditStartedMark != 0;
    int cursor = -1;
    const bool selection = ReadWordContext(cursor);
    // A selection counts as the user's only when no restart is running, because during a re-edit
    // the machine selects words itself.
    const bool userSelection = selection && !started;
    if (textStr.IsEmpty()) {
        if (!started) {
            os->HandleCommandKey(1, GetEditTipCode(), Str());
        }
        return;
    }

    int first = -1;
    int last = -1;
    if (!userSelection) {
        int middle = (wordStart + wordEnd) / 2;
        const int from = middle;
        FindWordBounds(textStr, middle, first, last);
        // The word ends before the cursor, so the cursor would be left elsewhere after the pick.
        // The mark makes ReturnAfterReEdit bring it back.
        if (last < from && !started) {
            returnMark = 1;
        }
        // A focus takes up only the word the cursor stands in or at the end of: the bounds
        // reach back over white space, and the next key would replace a word left behind.
        if (focusReEdit && (first >= from || last + 1 < from)) {
            textStr = Str();
            return;
        }
    } else {
        // A user's selection isn't widened to whole words, only trimmed. The end was exclusive and
        // becomes the last index; a selection of nothing but spaces ends with last below first and
        // is handled as no word.
        first = wordStart;
        last = wordEnd - 1;
        while (first <= last && IsWhiteSpaceChar(textStr.GetAt(first))) {
            ++first;
        }
        while (last >= first && IsWhiteSpaceChar(textStr.GetAt(last))) {
            --last;
        }
    }
    if (last < first) {
        if (textStr.GetLength() > 1 && integration->GetCommitFlag() != 0 && !IsChoiceListActive()) {
            os->ShowWarningFlash(kWarningNoWord);
        }
        if (!started) {
            os->HandleCommandKey(1, GetEditTipCode(), Str());
        }
        textStr = Str();
        return;
    }

    uint16_t record = editRecord;
    // During a resync the record found there is used again. In other calls, or if none was found,
    // it is looked up from the text.
    if (reEditSetup == 0 || record == kNoEditRecord) {
        Str word = textStr.Mid(first, last - first + 1);
        const int position = std::clamp(wordStart - first, 0, word.GetLength());
        int recordStart = -1;
        int recordEnd = -1;
        record = dbm->FindRecordWord(word, position, &recordStart, &recordEnd, false);
        // The same second try as in FindEditedWordRecord, but not for a user's selection, whose
        // extent is respected. The end stays where it is unless a record is found, and then the
        // record's own end replaces it.
        if (record == kNoEditRecord && !userSelection && word.GetLength() > 2 &&
            IsSymbolChar(word.GetLastChar())) {
            word = word.Left(word.GetLength() - 1);
            record = dbm->FindRecordWord(word, std::min(position, word.GetLength()), &recordStart,
                                         &recordEnd, false);
        }
        if (record != kNoEditRecord && recordStart >= 0 && recordEnd >= recordStart) {
            last = first + recordEnd;
            first += recordStart;
        }
    }
    editRecord = record;
    wordStart = first;
    wordEnd = last;
    engineSelection = started && !userSelection;
    Str word = textStr.Mid(first, last - first + 1);
    // The range found by ResyncWithEditor is cut out of the text read here. With textOffset 100,
    // cursor 105, start -2 and end 0, from is 2 and to is 5, which is three characters. A range
    // that no longer fits the text is ignored and the word found above stays.
    if (reEditSetup != 0 && reEditRangeSet && cursor >= 0) {
        const int from = cursor + reEditStart - 1 - textOffset;
        const int to = cursor + reEditEnd - textOffset;
        if (from >= 0 && to <= textStr.GetLength() && from < to) {
            word = textStr.Mid(from, to - from);
        }
    }
    const int length = word.GetLength();

    // Selecting a word of the user database asks whether to delete it. If the answer is neither a
    // deletion nor put off, the selection goes on to ReEditWord like other text.
    if (userSelection) {
        Str trimmed(word);
        trimmed.TrimRight();
        int32_t id = 0;
        if (dbm->FindWordText(trimmed, &id) == ZVDbm::kWordInUserDb && id > 0) {
            // Stored before the dialog is shown, as the answer may come later through
            // OnDictionaryUserWordsChanged. FindPendingUserWord needs the flag and the text.
            pendingDeletion.flag = 1;
            pendingDeletion.index = static_cast<unsigned>(id);
            pendingDeletion.record = record;
            pendingDeletion.length = length;
            pendingDeletion.text = trimmed;
            const Str question = help->GetTextForChar(kDeleteQuestionText, &trimmed);
            const Str second = help->GetTextForChar(kDeleteQuestionSecond);
            const int answer = os->ShowDialog(question, second, kDeleteQuestionCookie);
            bool deleted = false;
            if (answer == kDialogAtOnce) {
                // The lock spans both the search and the deletion, so the index can't come to mean
                // another word between the two.
                ZVMutexLocker lock(dbm->GetMutex());
                const unsigned index = FindPendingUserWord();
                if (index != 0 && dbm->DeleteUserWord(index, false) != 0) {
                    dbm->CommitUserDatabase();
                    deleted = true;
                }
                pendingDeletion = PendingDeletion();
            }
            KillEngineTimer(kUserWordTimer);
            integration->OnUserWordDeleted();
            // When the answer comes later, pendingDeletion must survive this return; the line
            // after this block would erase it.
            if (answer == kDialogLater || deleted) {
                textStr = Str();
                return;
            }
            pendingDeletion = PendingDeletion();
        }
    }
    ReEditWord(word, record, userSelection, length, kind,
               static_cast<int>(GetCapitalization(word)));
}

// The field has to allow the search too: password, number and no-tap-search fields refuse it even
// when suggestions are switched on.
bool ZVStateMachine::IsTapSearchAllowed() const {
    const ZVCSettingsManager* settings = GetSettingsManager();
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    return settings != nullptr && integration != nullptr && settings->GetFlags().suggestion != 0 &&
           GetSearchDB() != nullptr && integration->QueryFieldAttribute(kFieldPassword) == 0 &&
           integration->QueryFieldAttribute(kFieldNumber) == 0 &&
           integration->QueryFieldAttribute(kFieldNoTapSearch) == 0;
}

void ZVStateMachine::OfferCollectedWords() {
    if (choiceListController == nullptr || choiceManager == nullptr ||
        offeredWords.GetCount() == 0) {
        return;
    }
    PlaceChoiceListAtKeyboard();
    // The mode tells one collected word from several, but only the first is put into the list. The
    // others stay in offeredWords.
    const int mode = offeredWords.GetCount() == 1 ? ZVChoiceListController::kModeAddWord
                                                  : ZVChoiceListController::kModeAddWords;
    choiceListController->Configure(mode, 1, 0, 0, ZVChoiceListController::kNoHighlight, 0, 0);
    choiceManager->Clear();
    choiceManager->AddChoice(*offeredWords[0], ChoiceManager::kChoiceOffer, false);
    choiceListKind = kListOffer;
    choiceManager->NotifyListeners();
}

// Chooses between two ways. With an active record, an active list and no user selection, the
// record's letters are searched again. Otherwise a known word is shown from its record, and an
// unknown one is searched, offered for the user dictionary or answered with a tip.
void ZVStateMachine::ReEditWord(const Str& word, uint16_t record, bool userSelection, int length,
                                int kind, int capitalization) {
    Report("ReEditWord");
    ZVDbm* dbm = GetDbm();
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    ZVOS* os = GetOS();
    ZVCSearchDB* search = GetSearchDB();
    const ZVCSettingsManager* settings = GetSettingsManager();
    if (dbm == nullptr || integration == nullptr || os == nullptr || search == nullptr ||
        settings == nullptr) {
        return;
    }
    const bool started = reEditStartedMark != 0;
    const bool recordActive = dbm->IsRecordActive(record);
    const bool active = IsChoiceListActive();
    const Str before = textStr.Left(std::max(wordStart, 0));
    bool capital = IsAutoCapsPending();
    // The text before the word is examined only if the word starts with a capital, automatic
    // capitals are on and none is pending. The result tells whether the capital can come from the
    // sentence start rather than from the word.
    if (capitalization == kCapitalizationInitial && autoCapsSetting != 0 && !capital) {
        capital = ShouldCapitalize(before, Str());
    }
    const bool listPath = kind != kSelectCaseForms && !userSelection && recordActive && active;
    const bool tapSearchOn = settings->GetFlags().suggestion != 0;
    // The language to return to: for a second tap the one before the first, which may have
    // switched to the word's language already.
    const Str language = reEditKind == kReEditSecondTap && !reEditOriginLanguage.IsEmpty()
                             ? reEditOriginLanguage
                             : dbm->GetLanguageName();

    // The last condition leaves out the case that returns below without showing anything, so that
    // no language is switched for it.
    if (record != kNoEditRecord && ContainsLetter(reEditText) && reEditSetup != 0 &&
        !(listPath && !tapSearchOn)) {
        const Str recordLanguage = dbm->GetRecordLanguageName(record);
        std::unique_ptr<Str> inactive(LoadInactiveLanguages());
        // No switch for an empty name, for the language already in use or for one listed as
        // inactive. A null list means none is inactive.
        if (!recordLanguage.IsEmpty() && recordLanguage != dbm->GetLanguageName() &&
            (inactive == nullptr || !inactive->ContainsListItem(recordLanguage))) {
            SwitchLanguage(recordLanguage);
        }
    }
    // Looked up after the possible switch, so the word is judged by the language of its record.
    const int known = dbm->FindWordText(word, nullptr);
    const bool knownWord = known == ZVDbm::kWordInLanguageDb || known == ZVDbm::kWordInUserDb;
    // Where the word lies in the editor: the re-edit range around the cursor for a second tap,
    // else the word found in the text.
    const int cursor = cursorPosition;
    // Both ends of the range are counted, hence the + 1: with start -2 and end 0 the length is 3.
    // If the range or the cursor is unset, the position found in the text is used.
    const bool secondTap = reEditKind == kReEditSecondTap && reEditStart != -1 && cursor >= 0;
    const int editorStart = secondTap ? cursor + reEditStart - 1 : textOffset + wordStart;
    const int editorLength = secondTap ? reEditEnd - reEditStart + 1 : length;

    if (!listPath) {
        // The tests run in order, and the history is resolved only if the first one doesn't
        // already decide. A record that can't be resolved or a word in neither database can't be
        // shown from the record.
        const bool searchOrOffer =
            (kind != kSelectCaseForms && recordActive && reEditSetup == 0) ||
            dbm->ResolveEditHistoryLanguage(record, capitalization, capital ? 1 : 0) == 0 ||
            !knownWord;
        if (searchOrOffer) {
            ZVCSearchDB::reEditMarks.cursor = 0;
            // This branch offers the word for the user dictionary. If AddWordsFromText collects
            // nothing, no list is opened and the collection is emptied for the next word.
            if (userSelection || (active && (recordActive || reEditSetup == 0))) {
                AddWordsFromText(word, offeredWords, false, true, kOfferedWordKind, false);
                if (offeredWords.GetCount() > 0) {
                    OfferCollectedWords();
                } else {
                    if (!started && !userSelection && !active) {
                        os->HandleCommandKey(1, GetEditTipCode(), Str());
                    }
                    offeredWords.DeleteAll();
                }
            } else if (active && IsTapSearchAllowed()) {
                ByteString letters;
                if (ToLetters(word, letters)) {
                    // The word is selected: the search's first word replaces it.
                    if (kind != kSelectReserved) {
                        SelectReEditRange(editorStart, editorLength);
                    }
                    reEditKind = kReEditFromCursor;
                    SetEntryType(ET_NONE);
                    // The list is created once and then reused: its words are recycled before each
                    // search, so results of an earlier word don't mix with the new ones.
                    if (candidateList == nullptr) {
                        candidateList = new WordArray();
                    }
                    RecycleWords(candidateList);
                    search->SearchExistingWord(*candidateList, letters, ByteString());
                    search->ResetTapSearch();
                    SetEntryType(ET_TRACE);
                    FillWordChoiceWindow();
                    return;
                }
            } else {
                if (!active && integration->GetCommitFlag() != 0) {
                    os->ShowWarningFlash(kWarningNoWord);
                }
                if (!started) {
                    os->HandleCommandKey(1, GetEditTipCode(), Str());
                }
            }
            // Reached by the ways that did not start a search, also when the word has no letters
            // in the character set. With textStr empty, no word counts as taken up.
            textStr = Str();
            return;
        }
        // An unknown cursor of -1 is stored as 0. The length lets the search statistics know how
        // much text the pick replaces.
        ZVCSearchDB::reEditMarks.cursor = cursor > 0 ? cursor : 0;
        ZVCSearchDB::reEditMarks.replacedLength = length;
        // The selection must precede FillWordChoiceWindow, as it also stores the range that a pick
        // will replace. For the reserved kind started from the cursor, the editor is left as it
        // is.
        if (!(kind == kSelectReserved && reEditKind == kReEditFromCursor)) {
            SelectReEditRange(editorStart, editorLength);
        }
        if (userSelection) {
            textStr = word;
        }
        SetEntryType(kind == kSelectCaseForms ? ET_CASE : ET_REEDIT);
        FillWordChoiceWindow();
        if (reEditKind != kReEditFromCursor) {
            ApplyAutoCaps(before, word);
        }
        // Kept for ReturnAfterReEdit, which switches back if the record's language has been used
        // in the meantime.
        reEditLanguage = language;
        return;
    }

    // From here on the record's letters are searched again. That needs the text and range of a
    // resync, so a call from elsewhere stops.
    if (reEditSetup == 0) {
        textStr = Str();
        return;
    }
    if (!tapSearchOn) {
        return;
    }
    ByteString letters;
    dbm->GetRecordText(record, letters);
    ByteString typed;
    if (!ToLetters(reEditText, typed) || letters.GetLength() == 0) {
        return;
    }
    // The letters come from the record and the case from the editor, so a word capitalized after
    // it was entered keeps its capitals in the search.
    CopyTypedCase(typed, letters);
    if (candidateList == nullptr) {
        candidateList = new WordArray();
    }
    // A second tap selects the word, so that the pick replaces it, and does not try to turn it
    // into pre-edit text.
    if (reEditKind == kReEditSecondTap) {
        SetEntryType(ET_TRACE);
        RecycleWords(candidateList);
        search->SearchExistingWord(*candidateList, letters, typed);
        FillWordChoiceWindow();
        SelectReEditRange(editorStart, editorLength);
        UpdateAutoCaps();
        search->ResetTapSearch();
        reEditLanguage = language;
        return;
    }
    int selectionStart = -1;
    int selectionEnd = -1;
    integration->GetSelectionInEditor(selectionStart, selectionEnd);
    // The cursor equals the range's end only if reEditEnd is 0, which means it stands right after
    // the word.
    const int rangeEnd = cursor + reEditEnd;
    bool inPreedit = false;
    // The call to EditRangeAsPreEditChecked comes last because it changes the editor. It runs only
    // with no selection and the cursor at the word's end; for the example with cursor 105 and
    // start -2 it covers 102 to 105.
    if (selectionStart == selectionEnd && cursor >= 0 && cursor == rangeEnd &&
        integration->EditRangeAsPreEditChecked(cursor + reEditStart - 1, rangeEnd) != 0) {
        inPreedit = true;
    }
    RecycleWords(candidateList);
    if (inPreedit) {
        reEditKind = kReEditInPreedit;
        // The word is now open as if it had just been tapped in, so the entry type is tap and the
        // old key state is cleared first. ResetTapSearch is left out here, unlike in the other
        // branches.
        SetModeFlags(modeFlags | kModePreeditReEdit);
        ResetKeyState();
        SetEntryType(ET_TAP);
        preeditReEdit = 1;
        search->SearchExistingWord(*candidateList, letters, typed);
    } else {
        reEditKind = kReEditFromCursor;
        SetEntryType(ET_TRACE);
        search->SearchExistingWord(*candidateList, letters, typed);
        search->ResetTapSearch();
    }
    // CopyTypedCase stopped at the end of the record's letters. The case of what was typed beyond
    // them is applied here, starting at that position.
    if (typed.GetLength() > letters.GetLength()) {
        ApplyTypedCase(typed, letters.GetLength());
    }
    FillWordChoiceWindow();
}

void ZVStateMachine::ReturnAfterReEdit(bool moveCursor, int outputLength, int replacedLength,
                                       bool addWhenAfter) {
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    // Does nothing unless a restart or SelectWordAtCursor has set the mark. The mark is cleared at
    // the end, so one re-edit returns only once.
    if (returnMark == 0 || integration == nullptr) {
        return;
    }
    const int machineCursor = cursorPosition;
    int start = -1;
    int end = -1;
    if (moveCursor && integration->QueryCursor(start, end, true) >= 0) {
        const int remembered = start;
        // Only a cursor behind the changed word has to shift with the text. If both positions are
        // equal, addWhenAfter decides whether it counts as behind.
        const bool after = addWhenAfter ? remembered >= machineCursor : machineCursor < remembered;
        // With the remembered cursor at 30, the word before it, 3 characters replaced and 5 put
        // out, the cursor goes to 32.
        integration->MoveCursorInEditor(
            after ? remembered + outputLength - replacedLength : remembered, 0);
    }
    integration->QueryCursor(start, end, false);
    SetModeFlags(modeFlags | kModeCursorMoved);
    ZVDbm* dbm = GetDbm();
    const Str language = reEditLanguage;
    if (!language.IsEmpty() && dbm != nullptr && dbm->GetLanguageName() != language) {
        SwitchLanguage(language);
    }
    returnMark = 0;
}

// Selecting 5 characters from 12 stores cursor 12, start 1 and end 5, which GetReEditRange turns
// back into 12 to 17. A negative start or an empty length changes neither the editor nor the
// stored range.
void ZVStateMachine::SelectReEditRange(int start, int length) {
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    if (integration == nullptr || start < 0 || length <= 0) {
        return;
    }
    integration->SetSelectionInEditor(start, length);
    // The selection's start is the cursor from now on: the range is kept relative to it.
    cursorPosition = start;
    reEditStart = 1;
    reEditEnd = length;
    reEditRangeSet = true;
}

// Gives the range in editor positions, with the end just after the word. An active re-edit uses
// the range kept relative to the cursor; otherwise, or with wordOnly, the word found in the text
// is used, whose inclusive end needs the + 1. On false the two outputs must not be used.
bool ZVStateMachine::GetReEditRange(int& start, int& end, bool wordOnly) const {
    if (!wordOnly && IsChoiceListActive() && reEditKind != kReEditNone) {
        if (!reEditRangeSet || cursorPosition < 0) {
            return false;
        }
        start = cursorPosition + reEditStart - 1;
        end = cursorPosition + reEditEnd;
    } else {
        if (textOffset < 0 || wordStart < 0 || wordEnd < wordStart) {
            return false;
        }
        start = textOffset + wordStart;
        end = textOffset + wordEnd + 1;
    }
    return start >= 0 && start < end;
}

// --- user words ---

int ZVStateMachine::RemoveUserWord(const Str& record, int commit, int trim) {
    ZVDbm* dbm = GetDbm();
    if (dbm == nullptr) {
        return 0;
    }
    // The first field of the record: up to a tab.
    Str text = record;
    // A record such as "cat", a tab and further fields is cut to "cat". Text without a tab is used
    // whole.
    const int tab = text.Find(L'\t');
    if (tab >= 0) {
        text = text.Left(tab);
    }
    if (trim != 0) {
        text.Trim();
        // Symbols are cut from the end only while they aren't word characters, so "word !," loses
        // both symbols. TrimRight then removes the space that stood before them.
        while (!text.IsEmpty() && IsSymbolChar(text.GetLastChar()) &&
               !IsWordChar(text.GetLastChar())) {
            text = text.Left(text.GetLength() - 1);
        }
        text.TrimRight();
    }
    if (text.IsEmpty()) {
        return 0;
    }
    // Held from the search to the commit, because the id is good only as long as the user database
    // doesn't change.
    ZVMutexLocker lock(dbm->GetMutex());
    int32_t id = 0;
    // An exact match in the user database is required. A word that is known only from a language
    // database gives 0 and is left alone.
    if (dbm->FindWordTextExact(text, &id, nullptr, false) != ZVDbm::kWordInUserDb || id <= 0 ||
        dbm->DeleteUserWord(static_cast<unsigned>(id), false) == 0) {
        return 0;
    }
    if (commit != 0) {
        dbm->CommitUserDatabase();
    }
    return 1;
}

// Searches by text instead of using the stored index, and returns 0 for none. The callers hold the
// database lock, so the index stays good until they delete.
unsigned ZVStateMachine::FindPendingUserWord() const {
    ZVDbm* dbm = GetDbm();
    if (dbm == nullptr || pendingDeletion.flag == 0 || pendingDeletion.text.IsEmpty()) {
        return 0;
    }
    int32_t id = 0;
    if (dbm->FindWordTextExact(pendingDeletion.text, &id, nullptr, false) != ZVDbm::kWordInUserDb ||
        id <= 0) {
        return 0;
    }
    return static_cast<unsigned>(id);
}

void ZVStateMachine::OnDictionaryUserWordsChanged(int answer, bool confirmed) {
    Report("OnDictionaryUserWordsChanged");
    // Other answers leave pendingDeletion as it is, so the question stays open.
    if (answer != 1) {
        return;
    }
    ZVDbm* dbm = GetDbm();
    bool deleted = false;
    if (confirmed && dbm != nullptr && pendingDeletion.flag != 0) {
        // The word is found again by its text: the user database may have changed since the
        // question, and the index then names another word or none.
        ZVMutexLocker lock(dbm->GetMutex());
        const unsigned index = FindPendingUserWord();
        if (index != 0 && dbm->DeleteUserWord(index, false) != 0) {
            dbm->CommitUserDatabase();
            deleted = true;
        }
    }
    // Cleared whether the deletion was confirmed, refused or failed, so that a later answer can't
    // act on this word.
    pendingDeletion = PendingDeletion();
    if (deleted) {
        textStr = Str();
        return;
    }
    // The word is still there, so the editor focus is handled again. After a deletion this is
    // skipped, since there is no word left to take up.
    PostEvent(kEventEditorFocus, 1, nullptr);
}

// --- the user-word events ---

void ZVStateMachine::OnAddUserWordEvent(int value, void* pointer) {
    // The event hands over ownership of the text. Holding it in a unique_ptr frees it on the early
    // return as well.
    std::unique_ptr<Str> text(static_cast<Str*>(pointer));
    if (text == nullptr || text->IsEmpty()) {
        return;
    }
    Array<Str*> words;
    // Only the low byte of the event's value is the kind of the words.
    AddWordsFromText(*text, words, true, true, value & 0xFF, true);
    words.DeleteAll();
}

void ZVStateMachine::OnAddUserWordCollectingEvent(int value, void* pointer) {
    std::unique_ptr<Str> text(static_cast<Str*>(pointer));
    if (text == nullptr || text->IsEmpty()) {
        return;
    }
    Array<Str*> words;
    const int added = AddWordsFromText(*text, words, true, true, value & 0xFF, true);
    // Reports both numbers, since they can differ: how many words were added and how many the text
    // was split into.
    GetApplicationIntegration()->OnUserWordsAdded(added, words.GetCount());
    words.DeleteAll();
}

void ZVStateMachine::OnRemoveUserWordEvent(int value, void* pointer) {
    std::unique_ptr<Str> text(static_cast<Str*>(pointer));
    if (text == nullptr || text->IsEmpty()) {
        return;
    }
    // The deletion is committed at once, and a nonzero value asks for trimming. The listener hears
    // of it only if a word was really removed.
    if (RemoveUserWord(*text, 1, value != 0 ? 1 : 0) != 0) {
        GetApplicationIntegration()->OnUserWordRemoved(1);
    }
}

void ZVStateMachine::OnDictionaryQueryEvent(int /*value*/, void* pointer) {
    std::unique_ptr<Str> text(static_cast<Str*>(pointer));
    ZVDbm* dbm = GetDbm();
    if (text == nullptr || dbm == nullptr) {
        return;
    }
    Array<Str*> found;
    dbm->ListUserWords(*text, found);
    // Only the number of matches is passed on. The found words themselves are released right
    // after.
    GetApplicationIntegration()->OnDictionaryQueryResult(found.GetCount(), 0);
    found.DeleteAll();
}

void ZVStateMachine::OnWordPairEvent(int /*value*/, void* pointer) {
    auto* pair = static_cast<Array<Str*>*>(pointer);
    if (pair == nullptr) {
        return;
    }
    // A pair that doesn't hold exactly two words changes nothing but is still released below.
    if (pair->GetCount() == 2 && (*pair)[0] != nullptr && (*pair)[1] != nullptr) {
        const Str oldWord = *(*pair)[0];
        const Str newWord = *(*pair)[1];
        Array<Str*> words;
        // The new word is added before the old one is removed. If nothing could be added, the old
        // word stays, so a failed exchange doesn't lose it.
        const int added = AddWordsFromText(newWord, words, true, true, kOfferedWordKind, true);
        ZVApplicationIntegration* integration = GetApplicationIntegration();
        integration->OnUserWordsAdded(added, words.GetCount());
        words.DeleteAll();
        // The 0 for commit means that RemoveUserWord itself doesn't commit the user database here,
        // and the other 0 takes the old word without trimming.
        if (added > 0 && RemoveUserWord(oldWord, 0, 0) != 0) {
            integration->OnUserWordRemoved(1);
        }
    }
    // The event owns the array and its words, so both are released here, after the copies above
    // have been used.
    pair->DeleteAll();
    delete pair;
}
