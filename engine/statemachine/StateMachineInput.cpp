// Key and character input: every tapped, held or reported key and every search result's key code
// ends in HandleKey, HandleCharacter and the special-key table.

#include <algorithm>
#include <cwctype>
#include <memory>

#include "dbm/Dbm.h"
#include "runtime/CharClass.h"
#include "runtime/Charset.h"
#include "runtime/EngineServices.h"
#include "runtime/KeyCodes.h"
#include "runtime/LanguageList.h"
#include "runtime/LanguageTable.h"
#include "runtime/ObjectFactory.h"
#include "runtime/ScriptText.h"
#include "runtime/SettingsManager.h"
#include "runtime/Word.h"
#include "search/SearchDB.h"
#include "statemachine/ApplicationIntegration.h"
#include "statemachine/ChoiceListController.h"
#include "statemachine/EngineLanguages.h"
#include "statemachine/StateMachine.h"
#include "statemachine/StickyKeys.h"
#include "trace/IPAnalyzer.h"

namespace {

// Positions of the key-code table.
enum Special : int {
    // Position 0 stands for code 0, a key without a code; PositionOf answers it directly and
    // starts its table search at 1.
    kPlain = 0,
    kBackspace = 1,
    kTab = 2,
    kShift = 4,
    kControl = 5,
    kCapsLock = 8,
    kSpace = 10,
    kNavFirst = 11,
    kNavLeft = 15,
    kNavRight = 17,
    kNavLast = 18,
    kDelete = 21,
    kFunctionFirst = 25,
    kFunctionLast = 36,
    kCharacterKey = 39,
    kEmoticon = 41,
    kShiftSecond = 42,
    kCaseForms = 43,
    kSend = 44,
    kLanguageToggle = 46,
    kPassive = 47,
    kPassedA = 48,
    kRestrictedA = 49,
    kPassedB = 50,
    kNextLanguage = 51,
    kSelectAll = 52,
    kWordNavFirst = 53,
    kWordNavLast = 60,
    kShiftLike = 61,
    kShiftThird = 62,
    kSymbol = 63,
    kWebSuffix = 65,
    kWebSuffixList = 66,
    kRestrictedB = 68,
    kRestrictedC = 69,
    kUiAction = 70,
    kMenuAlternatives = 71,
    kEditWord = 72,
    kLayer0 = 74,
    kLayer1 = 75,
    kLayer2 = 76,
    kAutoSpaceOff = 77,
    kMenu = 78,
    kSettings = 79,
    kSelectionMode = 80,
    kWordMode = 81,
    kWordBackspace = 82,
    kCut = 83,
    kCopy = 84,
    kPaste = 85,
    kUndo = 86,
    kRedo = 87,
    kFormatting = 88,
    kPassedC = 89,
    kHelpTip = 90,
    kWordDelete = 91,
};

// HandleKeyCode compares the whole code with this value before it masks the code to a byte;
// masked, 2989 would become 173 and pass for a key index.
constexpr int kNoKeyCode = 2989;
// A code from 256 up asks for a key press rather than a plain key: 261 is key 5 with keyPress set.
constexpr int kKeyIndexPress = 256;
// Given this value, HandleKey leaves the database's current keyboard selected.
constexpr int kAnyKeyboard = 4;

constexpr int kStickyShift = 0;
constexpr int kStickyControl = 1;
constexpr int kStickyAltA = 2;
constexpr int kStickyKeyInProgress = 6;
constexpr int kStickyCaps = 9;
constexpr int kStickyAltB = 10;
constexpr int kStickySelection = 11;
constexpr int kStickyWord = 12;

// Press and release in one call; the value is the sum of the next two, which SendNavigation uses
// apart to hold a modifier around a key.
constexpr int kSendPressRelease = 3;
constexpr int kSendPress = 1;
constexpr int kSendRelease = 2;
constexpr int kFlashRefused = 4;
constexpr int kFlashSendRefused = 2;
constexpr int kFieldNoSend = 8;
constexpr int kUiActionKey6 = 6;
constexpr int kListModeHelp = 9;
constexpr int kAlternativesListKind = 2;
constexpr int kSingleKeyListKind = 3;
constexpr int kTipAfterTrace = 'C';
constexpr int kTipDefault = 'A';

constexpr int kSelectAlternatives = 5;
constexpr int kSelectCaseForms = 11;
constexpr int kConfigNoResume = 9;

constexpr int kCandidateKindText = 3;
constexpr wchar_t kBackspaceChar = 8;
constexpr wchar_t kTabChar = 9;
constexpr wchar_t kDeleteChar = 127;

// The list offers words for the user dictionary (or one of its words for deletion).
bool ShowsOffer(const ZVChoiceListController* list) {
    // The range test needs the modes from kModeAddWord to kModeDeleteWord to stay adjacent; a mode
    // inserted between them would count as an offer too.
    return list != nullptr && list->GetMode() >= ZVChoiceListController::kModeAddWord &&
           list->GetMode() <= ZVChoiceListController::kModeDeleteWord;
}

// Gives 0 for code 0, the table position for a known code and -1 for a code outside the table, so
// callers test special > 0 for table keys and special <= 0 for ordinary characters. If two entries
// hold the same code, the lower position wins.
int PositionOf(int code) {
    if (code == 0) {
        return kPlain;
    }
    for (int i = 1; i < kKeyCodeCount; ++i) {
        if (GetSpecialKeyCode(i) == code) {
            return i;
        }
    }
    return -1;
}

// Takes a table position, not a key code. Caps lock and kShiftLike are left out, so a caller that
// means them too must test them itself.
bool IsShiftCode(int position) {
    return position == kShift || position == kShiftSecond || position == kShiftThird;
}

// The two mode keys count as navigation because HandleCharacter ends the selection and word modes
// on other keys; without them here, pressing word mode would drop a selection mode that is already
// on.
bool IsNavigation(int position) {
    return (position >= kNavFirst && position <= kNavLast) ||
           (position >= kWordNavFirst && position <= kWordNavLast) || position == kSelectionMode ||
           position == kWordMode;
}

// EndTapWord shows candidates of these kinds as a tap word and those of other kinds as a trace.
bool IsTapKind(int kind) {
    return kind == 3 || kind == 6 || kind == 8 || kind == 9;
}

}  // namespace

// --- events ---

void ZVStateMachine::OnKeyCodeEvent(int value, void* pointer) {
    // The pointer carries a number and is not dereferenced: the low byte is the character and the
    // bits above it the keyboard, so 0x0241 means character 0x41 on keyboard 2.
    HandleKeyCode(value, static_cast<int>(reinterpret_cast<uintptr_t>(pointer)));
}

void ZVStateMachine::OnTraceFinishedEvent(int /*value*/, void* /*pointer*/) {
    OnTraceEnded();
}

void ZVStateMachine::OnKeyPressEvent(int value, void* /*pointer*/) {
    PressKeyCommitting(value & 0xFF);
}

void ZVStateMachine::OnKeyMoveEvent(int value, void* /*pointer*/) {
    OnKeyMove(value & 0xFF);
}

void ZVStateMachine::OnPendingTapEvent(int /*value*/, void* /*pointer*/) {
    OnPendingTap();
}

void ZVStateMachine::OnLongPressEvent(int value, void* /*pointer*/) {
    OnLongPress(value & 0xFF);
}

// The word that the engine selected for its re-edit stays when a character is typed: the
// character goes behind it rather than over it.
void ZVStateMachine::CollapseEngineSelection() {
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    if (tentativeEntryType == ET_NONE || !engineSelection || integration == nullptr) {
        return;
    }
    // The flag is spent before the editor is asked, so one typed character settles it even when
    // the editor reports no selection.
    engineSelection = false;
    int start = -1;
    int end = -1;
    integration->GetSelectionInEditor(start, end);
    // Without a real range the cursor is left alone. A selection from 4 to 9 collapses to 9.
    if (start >= 0 && end > start) {
        integration->SetSelectionInEditor(end, 0);
    }
}

void ZVStateMachine::OnKeyUnderTraceEvent(int value, void* /*pointer*/) {
    OnTraceKeyChanged(value & 0xFF, (value & kKeyReportArmed) != 0);
}

void ZVStateMachine::OnCharacterEvent(int value, void* pointer) {
    // The character comes without a key, so the key, label and press steps of HandleKey are
    // skipped.
    HandleKey(kNoKey, value & 0xFF, GetKeyboardLayer(), 0, 0, 0, 0);
    // The pointer serves as a yes or no flag; its target is not read.
    if (pointer != nullptr) {
        RequestKeyUiAction(kNoKey, true);
    }
}

// --- the last search result ---

void ZVStateMachine::DropLastResult() {
    delete lastSearchResult;
    // Resetting the pointer makes a repeated call harmless and lets IsLastResultShort see that
    // there is no result.
    lastSearchResult = nullptr;
}

// With no result the answer is false. The send and next-language keys do nothing when the answer
// is true.
bool ZVStateMachine::IsLastResultShort() const {
    return lastSearchResult != nullptr &&
           lastSearchResult->values[1] - lastSearchResult->values[0] < kShortResultMs;
}

// --- keys ---

void ZVStateMachine::HandleKeyCode(int code, int value) {
    const int character = value & 0xFF;
    const int keyboard = value >> 8;
    if (code == kNoKeyCode) {
        HandleKey(kNoKey, character, keyboard, 0, 0, 1, 0);
        return;
    }
    HandleKey(code & 0xFF, character, keyboard, 0, code >= kKeyIndexPress ? 1 : 0, 0, 0);
}

// Returns 1 when the tap list was filled, and 0 when there are no candidates or a trace or
// prediction is open. The backspace path in HandleCharacter relies on the 0 to clear an entry that
// has nothing left.
int ZVStateMachine::ShowTapCandidates() {
    // Next-word predictions share the candidate list; they are no tap word.
    if (GetOS() == nullptr || GetCandidateCount() == 0 || tentativeEntryType == ET_TRACE ||
        tentativeEntryType == ET_PREDICT) {
        return 0;
    }
    SetEntryType(ET_TAP);
    FillWordChoiceWindow();
    return 1;
}

// Prepares the sticky keys and the keyboard for one key, lets HandleCharacter do the work and then
// undoes the temporary state. It returns 0 when the key is refused, the answer of PressKeyLabel
// for a press with alternatives, that of ShowTapCandidates after an ordinary character, and
// otherwise the current keyboard index.
int ZVStateMachine::HandleKey(int key, int code, int keyboard, int fromKey, int keyPress,
                              int special, int secondary) {
    tapCandidatesMark = 1;
    ZVDbm* dbm = GetDbm();
    ZVOS* os = GetOS();
    if (dbm == nullptr || os == nullptr) {
        return 0;
    }
    // A list that belongs to something other than a tap word is dropped before the key is handled.
    // The tap list stays, since the key may extend its word, and so does a list in help mode.
    if (IsChoiceListActive() && tentativeEntryType != ET_TAP && choiceListController != nullptr &&
        choiceListController->GetMode() != kListModeHelp) {
        ClearTentativeState();
    }
    CountDownOverlap();
    idleTicks = 0;
    if (!IsAnalyzerRunning()) {
        return 0;
    }
    // A press stays a press if the key has alternatives. Otherwise it becomes an ordinary key,
    // with fromKey set so that the sticky-key locks below apply to it.
    if (keyPress != 0 && special == 0 && secondary == 0 && key != kNoKey) {
        keyPress = HasKeyAlternatives(key) ? 1 : 0;
        if (keyPress == 0) {
            fromKey = 1;
        }
    }
    ZVStickyKeys::ResetChanged();
    // Both values are needed at the end to tell a keyboard borrowed for this key from a layer
    // change that the key itself made.
    const int savedKeyboard = dbm->GetCurrentKeyboardIndex();
    const int savedLayer = GetKeyboardLayer();
    if (keyboard != savedKeyboard && keyboard != kAnyKeyboard) {
        dbm->SetCurrentKeyboard(keyboard);
    }
    // This check must follow the keyboard switch, because the key count is that of the selected
    // keyboard.
    if (key != kNoKey && key >= dbm->GetCurrentKeyCount()) {
        return 0;
    }
    if (keyPress != 0 && special == 0 && key != kNoKey) {
        // An open trace is accepted before PressKeyLabel runs, so the press does not act on an
        // unfinished word.
        if (tentativeEntryType == ET_TRACE) {
            CommitTentativeWord(1, __LINE__, 1, 1, 0);
        }
        return PressKeyLabel(key);
    }
    // These two record which locks this call has set, so that the exits below undo those and leave
    // alone a shift that was on before.
    bool lockedProgress = false;
    bool clearShiftAfter = false;
    if (key != kNoKey) {
        ByteString chars;
        if (secondary != 0) {
            code = dbm->GetKeyChars(key, &chars, false, false, true);
        } else if (fromKey != 0) {
            const bool shiftWasOn = ZVStickyKeys::IsActive(kStickyShift);
            const int layer = GetKeyboardLayer();
            // With Alt active, shift is locked while the key is handled. Off the letter layer it
            // is cleared afterwards if it was off before; on the letter layer it is not cleared
            // here, and the in-progress lock is set as well.
            if (ZVStickyKeys::IsAltActive()) {
                ZVStickyKeys::Lock(kStickyShift);
                clearShiftAfter = layer != kLetterLayer && !shiftWasOn;
                if (layer == kLetterLayer) {
                    ZVStickyKeys::Lock(kStickyKeyInProgress);
                    lockedProgress = true;
                }
            } else if (layer == kLetterLayer && IsShiftCode(PositionOf(dbm->GetKeyChars(
                                                    key, nullptr, false, false, false)))) {
                // A shift key on the letter layer locks shift instead of the in-progress slot, so
                // the shift branch of HandleSpecialKey runs under that lock.
                ZVStickyKeys::Lock(kStickyShift);
                clearShiftAfter = !shiftWasOn;
            } else {
                ZVStickyKeys::Lock(kStickyKeyInProgress);
                lockedProgress = true;
            }
        }
        ByteString label;
        const int labelCode = dbm->GetKeyLabel(key, &label, false, false);
        const int labelPosition = PositionOf(labelCode);
        // The claim is tested on the first label character, for labels at position 0, 2 or 3; an
        // empty label cannot be claimed.
        if (os->IsFilteredKey(key) &&
            (labelPosition == 0 || labelPosition == 2 || labelPosition == 3) &&
            label.GetLength() > 0 &&
            os->IsKeyClaimed(key, CodePageByteToUnicode(label.GetAt(0), CurrentCharset))) {
            // A claimed key loses its index. If it has a code, the code is still handled on its
            // own; if not, nothing is left to do, and the locks set above must be undone before
            // the early return.
            key = kNoKey;
            if (code == 0) {
                if (lockedProgress) {
                    ZVStickyKeys::Clear(kStickyKeyInProgress);
                }
                if (clearShiftAfter) {
                    ZVStickyKeys::Clear(kStickyShift);
                }
                return 0;
            }
        }
    }
    const int typeBefore = tentativeEntryType;
    const int result = HandleCharacter(key, 0, code, 0);
    const int resultPosition = PositionOf(result);
    if (tentativeEntryType == ET_TAP && IsChoiceListActive() &&
        (resultPosition == kSymbol || resultPosition == kLayer0)) {
        // The layer is changing under a tap list that is already up, so the closing step must not
        // fill that list again.
        tapCandidatesMark = 0;
    }
    // A trace that was open before the key and is still open after it is closed here, and accepted
    // if no list is up.
    if (typeBefore == ET_TRACE && tentativeEntryType == ET_TRACE) {
        CommitTentativeWord(IsChoiceListActive() ? 0 : 1, __LINE__,
                            IsShiftCode(resultPosition) ? 0 : 1, 1, 0);
    }
    // The symbol key has just pressed this latch in HandleSpecialKey and must not lose it at once.
    // A shift key keeps it too while the letter layer is current.
    if (resultPosition != kSymbol &&
        !(IsShiftCode(resultPosition) && GetKeyboardLayer() == kLetterLayer)) {
        ZVStickyKeys::Release(kStickyAltA, true);
    }
    if (lockedProgress) {
        ZVStickyKeys::Clear(kStickyKeyInProgress);
    }
    if (clearShiftAfter) {
        ZVStickyKeys::Clear(kStickyShift);
    }
    // The layer is compared as well: if the key moved to another layer, putting the old keyboard
    // back would undo that switch.
    if (dbm->GetCurrentKeyboardIndex() != savedKeyboard && GetKeyboardLayer() == savedLayer) {
        dbm->SetCurrentKeyboard(savedKeyboard);
    }
    if (!IsSpecialKeyCode(result) && tapCandidatesMark != 0) {
        return ShowTapCandidates();
    }
    return dbm->GetCurrentKeyboardIndex();
}

// Gives the first label character that is not a mark. A label made up of marks gives its first
// character, and an empty label gives 0.
wchar_t ZVStateMachine::GetBaseLetter(int key) const {
    const ZVDbm* dbm = GetDbm();
    if (dbm == nullptr) {
        return 0;
    }
    ByteString label;
    dbm->GetKeyLabel(key, &label, false, false);
    for (int i = 0; i < label.GetLength(); ++i) {
        const wchar_t c = CodePageByteToUnicode(label.GetAt(i), CurrentCharset);
        if (!IsMarkChar(c)) {
            return c;
        }
    }
    return label.GetLength() > 0 ? CodePageByteToUnicode(label.GetAt(0), CurrentCharset) : 0;
}

// True when the pair does not compose or composes into a new letter, false when the composed text
// still ends in the base or the mark. On true HandleCharacter keeps the mark and searches if a tap
// word is open; on false it searches the key's base letter instead. If 'e' and an accent come back
// as one accented letter, the last character differs from both, so the answer is true.
bool ZVStateMachine::CheckMarkComposition(wchar_t mark) {
    // A space is the base when neither the candidates nor the editor supply a letter.
    wchar_t base = ' ';
    if (GetCandidateCount() > 0) {
        // While candidates exist the editor is not asked, even if none of them has displayHint 2
        // and the base stays a space.
        for (int i = 0; i < candidateList->GetCount(); ++i) {
            const ZVWord* word = (*candidateList)[i];
            if (word != nullptr && word->displayHint == 2 && word->text.GetLength() > 0) {
                base = word->text.GetAt(word->text.GetLength() - 1);
                break;
            }
        }
    } else if (ZVApplicationIntegration* integration = GetApplicationIntegration()) {
        Str text;
        int offset = 0;
        int cursor = 0;
        int end = 0;
        integration->GetTextAroundCursor(text, offset, cursor, end, 0);
        // The bounds make cursor - 1 a valid index; a cursor at the start of the text has no
        // letter before it.
        if (cursor > 0 && cursor <= text.GetLength()) {
            base = text.GetAt(cursor - 1);
        }
    }
    Str pair;
    pair += base;
    pair += mark;
    const Str composed = ComposeLetters(pair, false, CurrentCharset);
    if (composed == pair) {
        return true;
    }
    const wchar_t last = composed.GetLength() > 0 ? composed.GetAt(composed.GetLength() - 1) : 0;
    return last != mark && last != base;
}

// Settles the candidates after a search, or when HandleCharacter gets neither key nor code. They
// are shown as a tap or trace word, typed at once if the first is a lone symbol, or closed if it
// is empty. The return value is 0 on each path.
int ZVStateMachine::EndTapWord() {
    if (GetCandidateCount() == 0) {
        return 0;
    }
    const ZVWord* first = (*candidateList)[0];
    const int kind = first->kind;
    // A single character that cannot be part of a word needs no list, so it is typed as a key and
    // committed at once. Kind 6 is exempt and goes on to the list.
    if (first->text.GetLength() == 1 && !IsWordChar(first->text.GetAt(0)) && kind != 6) {
        SetEntryType(ET_KEY);
        OutputText(first->text, 0, 0, true);
        CommitTentativeWord(1, __LINE__, 1, 1, 0);
        return 0;
    }
    if (first->text.GetLength() > 0) {
        if (IsTapKind(kind)) {
            SetEntryType(ET_TAP);
        } else {
            SetEntryType(ET_TRACE);
            // HandleCharacter tests this before it calls TakeUpWordBeforeCursor, so the next
            // letter does not pull the traced word back into a tap search.
            noResume = 1;
        }
        FillWordChoiceWindow();
        if (!IsTapKind(kind) && ZVStickyKeys::IsShiftActive()) {
            cshManager.OnLanguageTip();
        }
        return 0;
    }
    SetEntryType(kind == 6 || kind == 8 || kind == 9 ? ET_TAP : ET_TRACE);
    // An empty first word leaves nothing to show, so the entry is closed without being accepted.
    CommitTentativeWord(0, __LINE__, 1, 1, 0);
    return 0;
}

// Runs one key or code through stages in a fixed order: settle what is open, find the character,
// try the tap search, apply the modifier modes, handle special keys, type literal text, and last
// run an editor command or type the key plainly. Many stages return early. A nonzero code
// overrides the key's own characters; otherwise index picks one of them. The result is the code
// after rewriting, or 0 where a stage finished the key itself.
int ZVStateMachine::HandleCharacter(int key, int index, int code, int fromKeyChars) {
    layerSwitchMark = 0;
    ZVDbm* dbm = GetDbm();
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    ZVOS* os = GetOS();
    const ZVCSettingsManager* settings = GetSettingsManager();
    if (dbm == nullptr || integration == nullptr || os == nullptr || settings == nullptr) {
        return 0;
    }
    integration->InvalidateTextCache();
    // Read before the key can change the list, and compared further down to tell an offer raised
    // by this key from one that already stood.
    const bool offerStood = ShowsOffer(choiceListController);
    // Typed text that is still open is closed when the editor has a selection. A cursor that has
    // merely left its remembered place is flagged instead.
    if (tentativeEntryType == ET_TEXT) {
        int start = -1;
        int end = -1;
        integration->GetSelectionInEditor(start, end);
        if (start != end) {
            CommitTentativeWord(0, __LINE__, 1, 0, 0);
        } else if (cursorPosition != start && cursorPosition != end) {
            SetModeFlags(modeFlags | kModeCursorMoved);
        }
    }
    ZVCSearchDB* search = GetSearchDB();
    // The tap search needs suggestions switched on, a search database and a field whose attributes
    // 0, 1 and 10 are zero.
    bool tapAllowed = settings->GetFlags().suggestion != 0 && search != nullptr &&
                      QueryFieldAttribute(0) == 0 && QueryFieldAttribute(1) == 0 &&
                      QueryFieldAttribute(10) == 0;
    // A new tap word may start only where no word follows the cursor. In "word" with the cursor at
    // 2 and no selection the next character is 'r', so the key is not searched. A tap word that is
    // already open skips this test.
    if (tapAllowed && tentativeEntryType != ET_TAP) {
        Str text;
        int offset = 0;
        int cursor = 0;
        int selectionEnd = 0;
        const bool selection =
            integration->GetTextAroundCursor(text, offset, cursor, selectionEnd, 0);
        const int after = selection ? selectionEnd : cursor;
        tapAllowed = text.GetLength() == 0 || selection || after >= text.GetLength() ||
                     IsWhiteSpaceChar(text.GetAt(after)) || IsSymbolChar(text.GetAt(after));
    }
    if (!IsAnalyzerRunning()) {
        return 0;
    }

    if (key == kNoKey && code == 0) {
        return EndTapWord();
    }

    // The character.
    int result = code;
    int special = PositionOf(code);
    wchar_t character = 0;
    uint8_t codePageChar = 0;
    offerEnded = 0;
    // Given a code, the character is set just for backspace, tab and delete. A code such as 65, if
    // it is not in the table, leaves the character at 0 and is typed from the code itself by
    // TypeKeyText.
    if (code != 0) {
        if (special == kBackspace) {
            character = kBackspaceChar;
        } else if (special == kDelete) {
            character = kDeleteChar;
        } else if (special == kTab) {
            character = kTabChar;
        }
        codePageChar = static_cast<uint8_t>(character);
    } else if (key != kNoKey) {
        ByteString chars;
        // This path fetches characters and nothing more: result, special and code keep their
        // values, so the key cannot turn into a special key.
        if (fromKeyChars != 0) {
            dbm->GetKeyChars(key, &chars,
                             ZVStickyKeys::IsShiftActive() && GetKeyboardLayer() != kNumberLayer,
                             false, false);
        } else {
            const bool shifted =
                ZVStickyKeys::IsShiftActive() && GetKeyboardLayer() != kNumberLayer;
            // The key's own code replaces the zero that came in, so it can turn out here to be a
            // backspace, a shift or another table key.
            result = dbm->GetKeyChars(key, &chars, shifted, false, ZVStickyKeys::IsAltActive());
            special = PositionOf(result);
            code = result;
        }
        if (index >= chars.GetLength()) {
            // An index past the alternates on offer ends the offer for this key. In other cases an
            // index past the characters leaves the character at 0, and the key goes on by its
            // code.
            if (pendingAlternateKey == key && index >= alternateCount) {
                pendingAlternateKey = kNoKey;
                return 0;
            }
        } else {
            codePageChar = MapDigit(chars.GetAt(index));
            // The last character of the formatting key is its command letter, which RunKeyAction
            // hands to ClipboardCommand.
            if (special == kFormatting) {
                codePageChar = chars.GetAt(chars.GetLength() - 1);
            }
            character = CodePageByteToUnicode(codePageChar, CurrentCharset);
        }
        if (special == kBackspace) {
            character = kBackspaceChar;
        } else if (special == kDelete) {
            character = kDeleteChar;
        }
    }
    const bool isBackspace = special == kBackspace || special == kWordBackspace;
    // Shift and caps lock leave the offer open, because HandleSpecialKey shows it again in the new
    // case. The shift-like key leaves it open too. Another key ends it, and a backspace does
    // nothing beyond that.
    if (pendingAlternateKey != kNoKey && !IsShiftCode(special) && special != kCapsLock &&
        special != kShiftLike) {
        pendingAlternateKey = kNoKey;
        offerEnded = 1;
        if (special == kBackspace) {
            return 0;
        }
    }
    if (isBackspace && tentativeEntryType != ET_NONE) {
        if (tentativeEntryType == ET_TRACE) {
            // Backspace closes a trace without accepting it; unless a list is still up, that is
            // its whole effect.
            CommitTentativeWord(0, __LINE__, 1, 0, 0);
            if (!IsChoiceListActive()) {
                return 0;
            }
        } else if (choiceListKind == kAlternativesListKind || offerEnded != 0) {
            // Backspace on an alternatives list goes back to the tap word's list. With no tap word
            // and nothing output, the entry is cleared instead.
            if (ShowTapCandidates() == 0 && lastOutputText.GetLength() == 0) {
                SetEntryType(ET_NONE);
            }
            if (!IsChoiceListActive()) {
                return 0;
            }
        }
    }

    // Tap search.
    bool searchTook = false;
    bool trySearch = tapAllowed && (key != kNoKey || isBackspace);
    if (isBackspace) {
        // Backspace goes to the search if there is a tap word to shorten or a word before the
        // cursor to take up again.
        trySearch = trySearch && (GetCandidateCount() > 0 || IsAfterWordCharacter());
    } else if (special != kPlain && special != kCharacterKey) {
        trySearch = false;
    }
    // Whether the key ends a typed word (and so lets the word be learned), with the tap search
    // on or off; the space key ends one too.
    if (!isBackspace && (special == kPlain || special == kCharacterKey || special == kSpace) &&
        character != 0) {
        separatorMark = IsWhiteSpaceChar(character) || IsSymbolChar(character) ? 1 : 0;
        CollapseEngineSelection();
    }
    if (trySearch && !isBackspace) {
        // Here a missing character counts as a separator too, a case the assignment above does not
        // touch.
        separatorMark =
            character == 0 || IsWhiteSpaceChar(character) || IsSymbolChar(character) ? 1 : 0;
        // The open trace or listed re-edit is finished first, so that the new letter is not added
        // to it.
        if (tentativeEntryType == ET_TRACE ||
            (tentativeEntryType == ET_REEDIT && IsChoiceListActive())) {
            CommitTentativeWord(IsChoiceListActive() ? 0 : 1, __LINE__, 1, 1, 0);
        }
        if (IsMarkChar(character)) {
            if (CheckMarkComposition(character)) {
                trySearch = GetCandidateCount() > 0;
            } else {
                character = GetBaseLetter(key);
                codePageChar =
                    static_cast<uint8_t>(UnicodeToCodePageByte(character, CurrentCharset));
            }
        }
        // An active sticky key of this group keeps the key out of the search, unless the caller
        // set fromKeyChars.
        if (ZVStickyKeys::IsAnyOf145() && fromKeyChars == 0) {
            trySearch = false;
        }
    }
    if (trySearch) {
        // Must be read before TakeUpWordBeforeCursor, which can set the entry to ET_TAP.
        const bool startsWord = tentativeEntryType != ET_TAP;
        // An existing word is taken up again on the letter layer when no tap word is open, the
        // cursor stands behind a word character and the setting allows it. A letter or digit also
        // needs noResume at 0; a backspace does not.
        if (GetKeyboardLayer() == kLetterLayer && tentativeEntryType != ET_TAP &&
            IsAfterWordCharacter() && !settings->GetBool(kConfigNoResume, false) &&
            ((IsLetterOrDigitChar(character) && noResume == 0) || isBackspace)) {
            TakeUpWordBeforeCursor(key);
        }
        if (startsWord) {
            // A word taken up again keeps the case it has.
            autoCapitalWord = tentativeEntryType != ET_TAP && StartsWithAutoCapital(character);
        }
        if (candidateList == nullptr) {
            candidateList = new WordArray();
        }
        // The search updates candidateList in place. Its fourth argument carries the code for a
        // backspace and 0 for a character, and a nonzero answer means that the search has taken
        // the key.
        if (search->SearchTap(*candidateList, key, codePageChar,
                              static_cast<uint8_t>(isBackspace ? code : 0), 0, 0) != 0) {
            searchTook = true;
            ZVStickyKeys::ReleaseLatched();
            if (GetCandidateCount() > 0) {
                if (tentativeEntryType != ET_TAP) {
                    SetEntryType(ET_TAP);
                    // Decided once, when the tap word opens, from the text of its first candidate.
                    SetTapAutoSpace(IsAutoSpaceContext((*candidateList)[0]->text));
                    if (IsChoiceListActive()) {
                        lastOutputText = Str();
                    }
                }
            } else {
                // The search took the key but no candidates remain, so the word is gone. Its
                // preedit, key state, entry type and last output must go together, or the next key
                // would build on a word that no longer exists.
                if (choiceListKind == kSingleKeyListKind) {
                    HideChoiceList();
                }
                integration->SetPreEditText(nullptr, nullptr, 0);
                wordIsPreedit = false;
                ResetKeyState();
                SetEntryType(ET_NONE);
                lastOutputText = Str();
                if (choiceListController != nullptr) {
                    choiceListController->ClearHostCandidates();
                }
                SetModeFlags(modeFlags | kModeJustDeleted);
                if (special != kWordBackspace && reEditStart > 1) {
                    ShowPredictions();
                }
                return 0;
            }
            // A caller that set fromKeyChars gets the updated candidates without the list being
            // shown.
            if (fromKeyChars != 0) {
                return 0;
            }
            return EndTapWord();
        }
    }

    // Modifier forms.
    if (ZVStickyKeys::IsActive(kStickySelection) || ZVStickyKeys::IsActive(kStickyWord)) {
        const bool navigation = IsNavigation(special);
        // With word mode on and selection mode off, delete becomes word delete, and backspace
        // becomes word backspace except on the edit layer. These two keys do not end word mode at
        // this point; other non-navigation keys do.
        if (!navigation && ZVStickyKeys::IsActive(kStickyWord)) {
            if (special == kDelete && !ZVStickyKeys::IsActive(kStickySelection)) {
                special = kWordDelete;
            } else if (special == kBackspace && !ZVStickyKeys::IsActive(kStickySelection) &&
                       GetKeyboardLayer() != kEditLayer) {
                special = kWordBackspace;
            } else if (special != kDelete && special != kBackspace) {
                ZVStickyKeys::Clear(kStickyWord);
            }
        }
        // Selection mode ends with the first key that is not navigation and takes word mode with
        // it. Delete and backspace keep their plain form in that case.
        if (!navigation && ZVStickyKeys::IsActive(kStickySelection)) {
            ZVStickyKeys::Clear(kStickySelection);
            ZVStickyKeys::Clear(kStickyWord);
        }
    } else if (ZVStickyKeys::IsActive(kStickyControl)) {
        if (special == kDelete) {
            special = kWordDelete;
        } else if (special == kBackspace) {
            special = kWordBackspace;
        }
    }
    // The code is read back from the table because special may have been rewritten above. Codes at
    // position 0 or -1 are kept as they are.
    code = special > 0 ? GetSpecialKeyCode(special) : code;
    result = code;
    if (special > 0) {
        int isCode = special == kCharacterKey ? 1 : 0;
        int rewritten = code;
        // A nonzero answer means the key is finished. On 0 the code may have been rewritten: the
        // character key comes back with code 0, so special becomes 0 and its character is typed
        // like that of a plain key.
        if (HandleSpecialKey(rewritten, GetKeyboardLayer() == kLetterLayer ? 1 : 0, isCode,
                             tapCandidatesMark) != 0) {
            return rewritten;
        }
        if (rewritten != code) {
            code = rewritten;
            special = PositionOf(code);
            result = code;
        }
    }
    // An alternatives list gives way to the next key, and a backspace does no more than that.
    if (choiceListKind == kAlternativesListKind) {
        pendingAlternateKey = kNoKey;
        if (special == kBackspace) {
            return result;
        }
    }
    if (tentativeEntryType == ET_REEDIT) {
        CommitTentativeWord(0, __LINE__, 1, 0, 0);
    }

    // Characters typed literally.
    if (ZVStickyKeys::IsActive(kStickyControl) && (special <= 0 || special == kSpace) &&
        character != 0) {
        ZVStickyKeys::Release(kStickyControl, true);
        if (character == ' ') {
            // The flag is flipped, not set, so Control with space a second time takes it back if
            // it still stands.
            SetModeFlags(modeFlags ^ kModeAutoSpaceOffOnce);
            return result;
        }
        const wchar_t upper = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(character)));
        // Control with L or R is replayed through this method as the left or right navigation key,
        // so it passes the same checks as the real one.
        if (upper == 'L' || upper == 'R') {
            const int target = upper == 'L' ? kNavLeft : kNavRight;
            return HandleCharacter(kNoKey, 0, GetSpecialKeyCode(target), 0);
        }
        if (upper >= 'A' && upper <= 'Z') {
            // Cut and copy keep the refusal of a restricted field.
            if ((upper == 'C' || upper == 'X') && IsRestrictedFieldFlagSet()) {
                os->ShowWarningFlash(kFlashRefused);
                return result;
            }
            integration->ClipboardCommand(upper, 0);
            OnEditorRefreshed();
            return result;
        }
    }
    // Text is typed directly when the search did not take the key. The character must be a word
    // character, or any graphic one while candidateReport is set.
    const bool literal =
        !searchTook && special != kFormatting && character != 0 &&
        (special <= 0 || special == kCharacterKey) &&
        (IsWordChar(character) || (candidateReport != 0 && IsGraphicChar(character)));
    if (literal) {
        if (tentativeEntryType != ET_TEXT) {
            // An open word is accepted before typed text starts, except for predictions and case
            // forms, which are closed unaccepted.
            const bool accept = tentativeEntryType != ET_PREDICT && tentativeEntryType != ET_CASE;
            if (tentativeEntryType != ET_NONE) {
                CommitTentativeWord(accept ? 1 : 0, __LINE__, 1, 1, 0);
            }
            SetEntryType(ET_TEXT);
            textStr = Str();
            autoCapitalWord = StartsWithAutoCapital(character);
        }
        // Text typed on the number layer is marked so that a following letter does not take it up
        // into a tap search.
        if (GetKeyboardLayer() == kNumberLayer) {
            noResume = 1;
        }
        // The whole run is kept and output again for each character, so that composing can still
        // change a letter that is already shown.
        textStr += character;
        // Korean keeps the typed jamo: the output composes the whole syllable from them and a
        // backspace takes back one jamo. The database's language code says so, not the name.
        if (dbm->GetQdbLanguageCode() != Str(L"ko")) {
            textStr = ComposeLetters(textStr, false, CurrentCharset);
        }
        OutputText(textStr, 0, 0, true);
        return result;
    }
    if (special == kBackspace || special == kWordBackspace) {
        const int type = tentativeEntryType;
        // These entries are closed unaccepted. The backspace goes on to delete text only if a list
        // is still up after a trace or prediction.
        if (type == ET_TRACE || type == ET_PREDICT || type == 6 || type == 7) {
            CommitTentativeWord(0, __LINE__, 1, 0, 0);
            if (!(IsChoiceListActive() && (type == ET_TRACE || type == ET_PREDICT))) {
                return result;
            }
        }
        if (tentativeEntryType == ET_TEXT) {
            // The typed run is dropped at once, and control goes on to RunKeyAction, which asks
            // the editor for the deletion.
            if (special == kWordBackspace) {
                lastOutputText = Str();
                textStr = Str();
                SetEntryType(ET_NONE);
            } else if (textStr.GetLength() > 0) {
                // "ab" becomes "a" and stays open; the next backspace outputs an empty string and
                // ends the entry. With textStr already empty, the key goes on as a plain
                // backspace.
                textStr = textStr.Left(textStr.GetLength() - 1);
                OutputText(textStr, 0, 0, true);
                if (textStr.GetLength() == 0) {
                    SetEntryType(ET_NONE);
                }
                return result;
            }
        }
    }
    if (!searchTook) {
        // Lives to the end of the block, so hiding the list and committing the word fall within
        // one batch.
        [[maybe_unused]] BatchEdit batch;
        const int type = tentativeEntryType;
        // An offer of the word this key has just ended stays for its pick; a list that stood
        // before the key goes.
        const bool offerRaised = !offerStood && ShowsOffer(choiceListController);
        if (IsChoiceListActive() && type == ET_NONE && reEditKind != 5 && !offerRaised) {
            HideChoiceList();
        }
        if (type != ET_NONE) {
            // With a list open, only typed text and tap words are accepted; a trace or prediction
            // still being offered is not. With no list, whatever is open is accepted.
            const bool accept = !IsChoiceListActive() || type == ET_TEXT || type == ET_TAP;
            CommitTentativeWord(accept ? 1 : 0, __LINE__, ZVStickyKeys::IsAltActive() ? 0 : 1,
                                separatorMark, 0);
        }
    }
    // Commands come first, since a key they handle must not be typed as text as well.
    if (RunKeyAction(special, key, code, character, searchTook, result)) {
        return result;
    }
    TypeKeyText(special, key, code, character, searchTook);
    return result;
}

void ZVStateMachine::SendNavigation(int special, int& result) {
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    // Navigation is sent only when nothing is being composed; otherwise the editor and result stay
    // as they are.
    if (textStr.GetLength() != 0 || tentativeEntryType != ET_NONE) {
        return;
    }
    const bool wordWise = special >= kWordNavFirst && special <= kWordNavLast;
    // The word positions lie 42 above the plain ones: 57 becomes 15, the left key, and is sent
    // with the control key held.
    const int plain = wordWise ? special - (kWordNavFirst - kNavFirst) : special;
    const bool shift = ZVStickyKeys::IsActive(kStickySelection);
    const bool control = ZVStickyKeys::IsActive(kStickyWord) || wordWise;
    const int shiftCode = ZVStickyKeys::GetKeyCode(kStickyShift);
    const int controlCode = ZVStickyKeys::GetKeyCode(kStickyControl);
    // The modifiers go down before the key and come up after it in reverse order, so the key falls
    // inside both.
    if (shift) {
        integration->SendKey(shiftCode, kSendPress);
    }
    if (control) {
        integration->SendKey(controlCode, kSendPress);
    }
    SetEntryType(ET_KEY);
    Str text;
    text += static_cast<wchar_t>(GetSpecialKeyCode(plain));
    OutputText(text, plain, 0, true);
    // Without this reset the test at the top would turn away the next navigation key.
    SetEntryType(ET_NONE);
    OnEditorRefreshed();
    if (control) {
        integration->SendKey(controlCode, kSendRelease);
    }
    if (shift) {
        integration->SendKey(shiftCode, kSendRelease);
    }
    if (wordWise) {
        result = GetSpecialKeyCode(special);
    }
}

// True means the key was dealt with as a command, false sends HandleCharacter on to TypeKeyText. A
// refused command also returns true, so it is not typed as text.
bool ZVStateMachine::RunKeyAction(int special, int /*key*/, int code, wchar_t character,
                                  bool /*searchTook*/, int& result) {
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    ZVOS* os = GetOS();
    switch (special) {
        case kEditWord:
            SetModeFlags(modeFlags | kModeCursorMoved);
            editorRefresh = 0;
            SelectWordForKey(kSelectAlternatives);
            return true;
        case kCaseForms:
            SelectWordForKey(kSelectCaseForms);
            return true;
        case kWordBackspace:
            // Shift, word mode and control are released first, so that they do not carry over into
            // the deletion.
            ZVStickyKeys::Release(kStickyShift, true);
            ZVStickyKeys::Release(kStickyWord, true);
            ZVStickyKeys::Release(kStickyControl, true);
            integration->HandleSpecialKey(special);
            OnEditorRefreshed();
            ZVStickyKeys::ReleaseLatched();
            {
                int start = -1;
                int end = -1;
                // A negative answer means the cursor is not known, and the key state is then left
                // as it is.
                if (integration->QueryCursor(start, end, false) >= 0) {
                    ResetKeyState();
                }
            }
            return true;
        case kWordDelete:
            integration->HandleSpecialKey(special);
            OnEditorRefreshed();
            ZVStickyKeys::ReleaseLatched();
            ResetKeyState();
            return true;
        case kCut:
        case kCopy:
        case kPaste:
        case kUndo:
        case kRedo:
        case kSelectAll:
        case kFormatting: {
            // Formatting has no row here, so its letter stays the character that HandleCharacter
            // took from the end of the key's characters.
            static constexpr struct {
                int special;
                int letter;
            } kCommands[] = {{kCut, 'X'},  {kCopy, 'C'}, {kPaste, 'V'},
                             {kUndo, 'Z'}, {kRedo, 'Y'}, {kSelectAll, 'A'}};
            int letter = static_cast<int>(character);
            for (const auto& command : kCommands) {
                if (command.special == special) {
                    letter = command.letter;
                }
            }
            if (special == kCut || special == kCopy || special == kPaste || special == kSelectAll) {
                cshManager.OnClipboardUse();
            }
            // A restricted field refuses cut, copy and formatting, while paste, undo, redo and
            // select all still go through.
            if ((special == kCut || special == kCopy || special == kFormatting) &&
                IsRestrictedFieldFlagSet()) {
                os->ShowWarningFlash(kFlashRefused);
                return true;
            }
            integration->ClipboardCommand(letter, 0);
            if (letter != 'B' && letter != 'I' && letter != 'U') {
                OnEditorRefreshed();
            }
            if (special == kCut) {
                SetModeFlags(modeFlags | kModeJustDeleted);
            }
            return true;
        }
        default:
            break;
    }
    if ((special >= kNavFirst && special <= kNavLast) ||
        (special >= kWordNavFirst && special <= kWordNavLast)) {
        SendNavigation(special, result);
        return true;
    }
    if (special >= kFunctionFirst && special <= kFunctionLast) {
        integration->SendKey(code, kSendPressRelease);
        OnEditorRefreshed();
        ZVStickyKeys::ReleaseLatched();
        return true;
    }
    return false;
}

void ZVStateMachine::TypeKeyText(int special, int key, int code, wchar_t character,
                                 bool searchTook) {
    ZVDbm* dbm = GetDbm();
    // The test reads lastCommittedType before it is cleared below, so only the first key typed
    // after a traced word counts.
    if (autoSpaceSetting != 0 && dbm->IsSpaceDelimitedLanguage() && lastCommittedType == ET_TRACE) {
        // Being static, the count is shared by all calls and lasts as long as the program. Space
        // hands it to ShowTipAfterCount; another key lowers it, stopping at 0.
        static int afterTraceCount = 0;
        if (special == kSpace) {
            ShowTipAfterCount(kTipAfterTrace, afterTraceCount, 0);
        } else if (afterTraceCount > 0) {
            --afterTraceCount;
        }
    }
    lastCommittedType = 0;
    if (searchTook) {
        EndTapWord();
        return;
    }
    [[maybe_unused]] BatchEdit batch;
    textStr = Str();
    if (special == kWebSuffix) {
        textStr = ZVStickyKeys::IsActive(kStickyCaps) ? Str(L".COM") : Str(L".com");
        SetEntryType(ET_TEXT);
        SetModeFlags(modeFlags | kModeNoSpaceAfter);
    } else {
        SetEntryType(ET_KEY);
        // The character is preferred; the code is typed in its place when there is none, as for a
        // code from OnCharacterEvent.
        if (character != 0) {
            textStr += character;
        } else if (code != 0) {
            textStr += static_cast<wchar_t>(code);
        }
    }
    if (textStr.GetLength() == 0) {
        return;
    }
    // When this holds, OutputText gets false as its last argument. It takes an active Alt on a
    // keyboard with the shift flag, a real key, and no key held or deferred.
    const bool keepLatched = dbm->GetKeyboardShiftFlag() && ZVStickyKeys::IsAltActive() &&
                             key != kNoKey && keyHeld.load() == 0 && keyDeferred.load() == 0;
    // A code outside the table has position -1, which is passed on as 0.
    OutputText(textStr, special > 0 ? special : 0, 0, !keepLatched);
    if (special == kSpace) {
        ShowPredictions();
    }
}

// Returns 1 when the key is finished and 0 when HandleCharacter should go on with it. It works
// from the table position of code; the character key is the one case that rewrites code and
// isCode.
int ZVStateMachine::HandleSpecialKey(int& code, int onLetterLayer, int& isCode, int tapCandidates) {
    ZVDbm* dbm = GetDbm();
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    ZVOS* os = GetOS();
    if (dbm == nullptr || integration == nullptr || os == nullptr) {
        return 0;
    }
    const int special = PositionOf(code);
    const int layer = GetKeyboardLayer();
    // Accepts the open word if no list is up or if the re-edit is of the preedit or typed kind;
    // otherwise the word is closed without being accepted.
    auto commitChecked = [this] {
        const bool accept =
            !IsChoiceListActive() || reEditKind == kReEditInPreedit || reEditKind == kReEditTyped;
        CommitTentativeWord(accept ? 1 : 0, __LINE__, 1, 0, 0);
    };
    auto closeController = [this] {
        if (choiceListController != nullptr) {
            choiceListController->Close();
        }
    };
    switch (special) {
        case kShift:
        case kShiftSecond:
        case kShiftThird:
        case kCapsLock: {
            // During a re-edit, shift offers the word's case forms and leaves the shift state
            // alone, provided the keyboard has the case flag.
            if (tentativeEntryType == ET_REEDIT && dbm->GetKeyboardCaseFlag()) {
                SetEntryType(ET_CASE);
                FillWordChoiceWindow();
                return 1;
            }
            // The traced word is done: the shift is for the next word, and showing the traced
            // word's list again would write it a second time.
            if (tentativeEntryType == ET_TRACE) {
                commitChecked();
            }
            const bool alt = ZVStickyKeys::IsAltActive();
            if (special == kCapsLock) {
                ZVStickyKeys::Switch(kStickyCaps);
                ZVStickyKeys::Release(kStickyShift, true);
                ResetKeyState();
            } else if (ZVStickyKeys::IsActive(kStickyCaps) && !alt) {
                // With caps lock on and no Alt, kShiftThird adds shift to it; another shift key,
                // or kShiftThird pressed again, drops both.
                if (special == kShiftThird && !ZVStickyKeys::IsActive(kStickyShift)) {
                    ZVStickyKeys::Press(kStickyShift, true);
                } else {
                    ResetKeyState();
                    ZVStickyKeys::Release(kStickyCaps, true);
                    ZVStickyKeys::Release(kStickyShift, true);
                }
            } else if (ZVStickyKeys::IsActive(kStickyShift)) {
                // For kShift without Alt, repeated presses run from off to shift, then caps lock,
                // then off again. On the letter layer kShiftSecond skips caps lock and goes from
                // shift straight back to off.
                if (!(special == kShiftSecond && layer == kLetterLayer && !alt)) {
                    ZVStickyKeys::Press(kStickyCaps, true);
                }
                ZVStickyKeys::Release(kStickyShift, true);
            } else {
                ZVStickyKeys::Press(kStickyShift, true);
            }
            if (tentativeEntryType == ET_PREDICT) {
                ShowPredictions();
            }
            if (pendingAlternateKey != kNoKey) {
                // The key is copied and written back after the call, so the offer still belongs to
                // it whatever ShowKeyAlternatives does to the field.
                const int key = pendingAlternateKey;
                ByteString chars;
                dbm->GetKeyChars(key, &chars, ZVStickyKeys::IsShiftActive() && layer != 1, false,
                                 false);
                ShowKeyAlternatives(chars);
                pendingAlternateKey = static_cast<uint8_t>(key);
            }
            // The open word is shown again because the shift state has changed. The kind of its
            // first candidate decides whether it counts as a tap word or typed text.
            if (tapCandidates != 0 && GetCandidateCount() > 0) {
                const int kind = (*candidateList)[0]->kind;
                if (kind == 6 || kind == 8 || kind == 9) {
                    if (!IsChoiceListActive() || (modeFlags & kModePreeditReEdit) != 0) {
                        SetEntryType(ET_TAP);
                    }
                } else if (kind == kCandidateKindText) {
                    SetEntryType(ET_TEXT);
                }
                FillWordChoiceWindow();
            }
            return 1;
        }
        case kControl:
            if (!ZVStickyKeys::Switch(kStickyControl)) {
                cshManager.OnLanguageTip();
            }
            return 1;
        case kSymbol:
            if (layer != kLetterLayer) {
                return 0;
            }
            ZVStickyKeys::Press(kStickyAltA, true);
            ZVStickyKeys::Press(kStickyAltB, true);
            ZVStickyKeys::Release(kStickyCaps, true);
            ReassertCapsLatch();
            if (dbm->GetKeyboardShiftFlag()) {
                ZVStickyKeys::Release(kStickyShift, true);
            }
            if (tentativeEntryType == ET_REEDIT) {
                CommitTentativeWord(0, __LINE__, 1, 0, 0);
            }
            return 1;
        case kDelete:
            // The return of 0 lets HandleCharacter carry out the delete itself, with shift already
            // released.
            ZVStickyKeys::Release(kStickyShift, true);
            return 0;
        case kSelectionMode:
            ZVStickyKeys::Switch(kStickySelection);
            return 1;
        case kWordMode:
            ZVStickyKeys::Switch(kStickyWord);
            return 1;
        case kSettings:
            FinishComposition(0);
            os->ShowProperties();
            ZVStickyKeys::ReleaseLatched();
            return 1;
        case kHelpTip: {
            // A pending tip is taken from the database and shown; 0 means that none waits, and the
            // default tip is shown instead.
            const uint8_t pending = dbm->PopPendingCsh(true);
            if (pending != 0) {
                os->HandleCommandKey(0, pending, Str());
            } else {
                os->HandleCommandKey(0, kTipDefault, Str());
            }
            ZVStickyKeys::ReleaseLatched();
            return 1;
        }
        case kMenu:
            CommitAndRequestUiAction();
            closeController();
            ZVStickyKeys::ReleaseLatched();
            return 1;
        case kUiAction:
            integration->RequestUiAction(kUiActionKey6, 0);
            CommitTentativeWord(1, __LINE__, 1, 0, 0);
            closeController();
            ZVStickyKeys::ReleaseLatched();
            return 1;
        case kNextLanguage:
            // Returning 1 swallows the key when the last search result was very short, so neither
            // the word nor the language changes.
            if (IsLastResultShort()) {
                return 1;
            }
            // The word is settled before the switch, while the language it was entered in is still
            // current.
            commitChecked();
            HideChoiceList();
            SwitchLanguageForKey(dbm->GetNextActiveLanguage());
            UpdateAutoCaps();
            ZVStickyKeys::ReleaseLatched();
            return 1;
        case kLanguageToggle: {
            const Str target = LanguageToggleTarget();
            if (target.IsEmpty()) {
                CommitAndRequestUiAction();
            } else {
                std::unique_ptr<Str> inactive(LoadInactiveLanguages());
                // A target listed as inactive is not switched to, though the key still counts as
                // handled. With no list loaded, the switch goes ahead.
                if (inactive == nullptr || !inactive->ContainsListItem(target)) {
                    SwitchLanguageForKey(target);
                }
            }
            ZVStickyKeys::ReleaseLatched();
            return 1;
        }
        case kWebSuffixList:
            SetEntryType(ET_WEB);
            SetModeFlags(modeFlags | kModeNoSpaceAfter);
            FillWordChoiceWindow();
            ZVStickyKeys::ReleaseLatched();
            return 1;
        case kEmoticon:
            closeController();
            SetEntryType(ET_SMILEY);
            SetModeFlags(modeFlags | kModeNoSpaceAfter);
            FillWordChoiceWindow();
            return 1;
        case kPassive:
            return 0;
        case kLayer2:
            SwitchKeyboardLayer(kEditLayer);
            cshManager.OnCapsTip();
            return 1;
        case kLayer1:
            // The number layer finishes the composition and closes the list before the switch; the
            // other two layer keys switch at once.
            FinishComposition(0);
            HideChoiceList();
            closeController();
            SwitchKeyboardLayer(kNumberLayer);
            return 1;
        case kLayer0:
            SwitchKeyboardLayer(kLetterLayer);
            return 1;
        case kAutoSpaceOff:
            commitChecked();
            SetModeBit7();
            RefreshInputWindow();
            ZVStickyKeys::ReleaseLatched();
            return 1;
        case kCharacterKey:
            // HandleCharacter sees that the code has changed to 0 and goes on with the key as a
            // plain character.
            code = 0;
            isCode = 0;
            return 0;
        case kPassedB:
            integration->SendKey(code, kSendPressRelease);
            ZVStickyKeys::ReleaseLatched();
            return 1;
        case kSend:
            if (IsLastResultShort()) {
                return 1;
            }
            // An open tap word is finished first, so that its text is in place before the send key
            // reaches the editor.
            if (tentativeEntryType == ET_TAP) {
                FinishComposition(0);
                HideChoiceList();
            }
            if (QueryFieldAttribute(kFieldNoSend) != 0) {
                os->ShowWarningFlash(kFlashSendRefused);
            } else {
                integration->SendKey(code, kSendPressRelease);
            }
            return 1;
        case kPassedA:
        case kPassedC:
            integration->SendKey(code, kSendPressRelease);
            return 1;
        case kRestrictedA:
        case kRestrictedB:
        case kRestrictedC:
            if (IsRestrictedFieldFlagSet()) {
                os->ShowWarningFlash(kFlashRefused);
            } else {
                integration->SendKey(code, kSendPressRelease);
            }
            return 1;
        default:
            (void)onLetterLayer;
            return 0;
    }
}

// Tries the initial, current and previous language in that order and gives the first English name
// that differs from the active one. The initial language counts only in a restricted field with a
// field setting. With English active, current also English and previous German, the answer is
// German. An empty string means there is nothing to toggle to.
Str ZVStateMachine::LanguageToggleTarget() const {
    const ZVDbm* dbm = GetDbm();
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    if (dbm == nullptr) {
        return Str();
    }
    const Str& active = dbm->GetLanguageName();
    if (IsRestrictedFieldFlagSet() && integration != nullptr &&
        integration->GetFieldSetting() != 0) {
        const Str initial = EnglishNameFromLanguageCode(dbm->GetInitialLanguageName());
        if (!initial.IsEmpty() && initial != active) {
            return initial;
        }
    }
    const Str current = EnglishNameFromLanguageCode(dbm->GetCurrentLanguageName());
    if (!current.IsEmpty() && current != active) {
        return current;
    }
    const Str previous = EnglishNameFromLanguageCode(dbm->GetPreviousLanguageName());
    return previous != active ? previous : Str();
}

// --- the keys' calls into the language switch and re-editing ---

int ZVStateMachine::SwitchLanguageForKey(const Str& englishName) {
    return SwitchLanguage(englishName);
}

void ZVStateMachine::SelectWordForKey(int kind) {
    SelectWordAtCursor(kind);
}

// The word before the cursor becomes the tap search's word again (re-edit kind 4): found with
// its edit record, replayed into the search and turned into preedit, or deleted when the editor
// refuses the preedit.
void ZVStateMachine::TakeUpWordBeforeCursor(int /*key*/) {
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    ZVCSearchDB* search = GetSearchDB();
    if (integration == nullptr || search == nullptr) {
        return;
    }
    Str word;
    bool selection = false;
    int cursor = -1;
    int start = 0;
    int end = 0;
    editRecord = FindEditedWordRecord(word, selection, cursor, start, end);
    ByteString letters;
    // Nothing about the entry changes until the word is known to exist and to convert to the
    // current code page, since the search takes its letters as bytes.
    if (cursor < 0 || word.IsEmpty() || !WordToByteString(word, letters, false, CurrentCharset) ||
        letters.GetLength() == 0) {
        return;
    }
    reEditKind = kReEditTyped;
    reEditStart = start;
    reEditEnd = end;
    reEditRangeSet = true;
    reEditText = word;
    cursorPosition = cursor;
    SetEntryType(ET_TAP);
    if (candidateList == nullptr) {
        candidateList = new WordArray();
    }
    // The old candidates are cleared out first, so that the list holds just what the replayed word
    // finds.
    RecycleWords(candidateList);
    search->SearchExistingWord(*candidateList, letters, ByteString());
    // The range covers end - start + 1 characters: cursor 10, start -3 and end 0 give 6 to 10,
    // which is four.
    const int from = cursor + start - 1;
    const int to = cursor + end;
    // An answer of 0 means the editor refused the preedit. The negative count, -4 in that example,
    // then removes the word, which the search already holds.
    if (integration->EditRangeAsPreEditChecked(from, to) == 0) {
        integration->ReplaceNearCursor(-(to - from), Str());
    }
    SetModeFlags(modeFlags | kModeJustDeleted);
}
