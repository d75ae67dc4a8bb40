// The state machine's shared operations around its handlers: the screen layout, help texts and
// key alternatives in the choice list, the list's anchor, the keys' UI actions and the yes/no
// rules of the input handling.

#include <algorithm>

#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/CharClass.h"
#include "runtime/Charset.h"
#include "runtime/EngineServices.h"
#include "runtime/KeyCodes.h"
#include "runtime/ObjectFactory.h"
#include "runtime/Word.h"
#include "statemachine/ApplicationIntegration.h"
#include "statemachine/ChoiceListController.h"
#include "statemachine/ChoiceManager.h"
#include "statemachine/InputWindowController.h"
#include "statemachine/StateMachine.h"

namespace {

constexpr int kEntryTap = 2;
// As a key argument, this makes PlaceChoiceListAtKey use the bounds of the whole keyboard instead
// of one key's rectangle.
constexpr int kNoKeyIndex = 255;
// Special keys by their index in the key-code table.
constexpr int kSpecialBackspace = 1;
constexpr int kSpecialShift = 4;
constexpr int kSpecialCapsLock = 8;
constexpr int kSpecialSpace = 10;
constexpr int kSpecialEditA = 42;
constexpr int kSpecialEditB = 62;
constexpr int kSpecialAlternatives = 71;
// The host's UI actions of a key.
constexpr int kUiActionKey = 3;
constexpr int kUiActionSecond = 2;
constexpr unsigned kKeyClassOther = 0;
constexpr unsigned kKeyClassBackspace = 1;
constexpr unsigned kKeyClassSpace = 2;
// A screen description value above this makes a large screen.
constexpr int kLargeScreenValue = 400;
// Key alternatives fill 2 to 10 entries of a page.
constexpr int kMinAlternativesPerPage = 2;
constexpr int kMaxAlternativesPerPage = 10;
constexpr int kHelpListKind = 5;
constexpr int kAlternativesListKind = 2;
// Word kinds that are never offered as they are, and the kind always offered.
constexpr int32_t kSpecialKinds[] = {3, 6, 8, 9};
constexpr int32_t kOfferedKind = 4;
// Compared with a word's keyDistance in IsCandidateOfferable. The limit is inclusive: 349 passes
// and 350 does not.
constexpr uint16_t kMaxOfferedLengthUnits = 349;
// Field attributes that ask for Latin digits.
constexpr int kAttributeNumeric = 1;
constexpr int kAttributeDigitsA = 3;
constexpr int kAttributeDigitsB = 5;
constexpr int kAttributeLatinDigits = 13;
constexpr wchar_t kArabicIndicZero = 0x0660;
constexpr wchar_t kArabicIndicNine = 0x0669;
// A tip is shown on these occasions and counted no further than the last.
constexpr int kTipOccasionStep = 6;
constexpr int kTipLastOccasion = 18;
constexpr uint8_t kEditTipCsh = 1;
constexpr int kEditTipPending = 'P';
constexpr int kEditTipDone = 'U';

}  // namespace

// --- screen layout ---

void ZVStateMachine::ApplyScreenLayout(int display, int widthOverride) {
    // The display is recorded even when the services below are absent and no layout can be loaded.
    activeDisplay = display;
    ZVDbm* dbm = GetDbm();
    ZVOS* os = GetOS();
    if (dbm != nullptr && os != nullptr) {
        // The screen description and the keyboards are loaded before the sizes are read back, so
        // that the ratios and the large-screen flag follow the new layout.
        dbm->ReadScreenIni(widthOverride);
        dbm->LoadKeyboards();
        os->SetScreenRatios(dbm->GetScreenWidth(), dbm->GetScreenHeight(), dbm->GetKeyboardWidth(),
                            dbm->GetKeyboardHeight());
        // The comparison is strict: a width of 400 is not large, 401 is.
        os->SetLargeScreen(dbm->GetScreenWidth() > kLargeScreenValue);
    }
    // Posted on both paths, so listeners cannot take the event as proof that a layout was read.
    PostEvent(kEventLayoutApplied, 0, nullptr);
}

// --- choice list ---

void ZVStateMachine::ShowHelpText(const Str& text) {
    Report("ShowHelpText");
    if (choiceListController == nullptr || choiceManager == nullptr) {
        return;
    }
    // One entry per page and no highlight, as the list holds a single text to read.
    choiceListController->Configure(ZVChoiceListController::kModeHelpText, 1, 0, 0,
                                    ZVChoiceListController::kNoHighlight, 0, 0);
    // Choices left from an earlier list are dropped first, which leaves the help text as the only
    // entry.
    choiceManager->Clear();
    choiceManager->AddChoice(text, ChoiceManager::kChoiceHelpText, false);
    choiceListKind = kHelpListKind;
    // Drawn last, once the mode, the entry and the list kind are all in place.
    choiceListController->Redraw();
    reEditKind = 0;
}

// Fills the choice list with one entry per byte of letters. Returns 0 without touching the list
// when there is no database or letters is empty, otherwise 1. The manager and the controller are
// each optional, so 1 does not prove that something was displayed.
int ZVStateMachine::ShowKeyAlternatives(const ByteString& letters) {
    const int count = letters.GetLength();
    if (GetDbm() == nullptr || count < 1) {
        return 0;
    }
    if (choiceManager != nullptr) {
        choiceManager->Clear();
    }
    if (choiceListController != nullptr) {
        // Limits the page size, not the number of choices: 1 letter gives a page of 2, 7 give 7,
        // and 14 give a page of 10 while all 14 are still added below.
        const int perPage = std::clamp(count, kMinAlternativesPerPage, kMaxAlternativesPerPage);
        choiceListController->Configure(
            ZVChoiceListController::kModeAlternatives, static_cast<uint8_t>(perPage), 1, 1,
            ZVChoiceListController::kNoHighlight, ZVChoiceListController::kForceLandscape, 0);
    }
    if (choiceManager != nullptr) {
        for (int i = 0; i < count; ++i) {
            // The letters are code page bytes, so each is converted with the current charset and
            // wrapped as a zero-terminated string of one character.
            const wchar_t character[] = {CodePageByteToUnicode(letters.GetAt(i), CurrentCharset),
                                         0};
            choiceManager->AddChoice(Str(character), ChoiceManager::kChoiceAlternative, true);
        }
    }
    choiceListKind = kAlternativesListKind;
    alternateCount = count;
    RequestKeyUiAction(kNoKeyIndex, true);
    if (choiceManager != nullptr) {
        // Notification waits until the choices, the list kind and the count are set, so a listener
        // that reads them back sees the new list.
        choiceManager->NotifyListeners();
    }
    return 1;
}

void ZVStateMachine::PlaceChoiceListAtKeyboard() {
    PlaceChoiceListAtKey(kNoKeyIndex);
}

// Anchors the choice list at the middle of the top edge of a key, or of the whole keyboard for
// kNoKeyIndex. Without a current keyboard the old anchor stays.
void ZVStateMachine::PlaceChoiceListAtKey(int key) {
    ZVOS* os = GetOS();
    const ZVDbm* dbm = GetDbm();
    const ZVDbm::Keyboard* keyboard = dbm != nullptr ? dbm->GetCurrentKeyboard() : nullptr;
    if (os == nullptr || keyboard == nullptr) {
        return;
    }
    ZVPoint topLeft;
    ZVPoint bottomRight;
    if (key == kNoKeyIndex) {
        keyboard->GetBounds(topLeft, bottomRight);
    } else {
        dbm->GetKeyRect(key, topLeft, bottomRight, false);
    }
    // Corners (40,100) and (80,140) give the point (60,100), which is then scaled. The keyboard
    // origin is added after scaling, so it must already be in scaled units.
    ZVPoint anchor(os->ScaleX((topLeft.x + bottomRight.x) / 2, true), os->ScaleY(topLeft.y, true));
    if (inputWindowController != nullptr) {
        anchor += inputWindowController->GetKeyboardOrigin();
    }
    if (choiceListController != nullptr) {
        choiceListController->SetAnchor(anchor);
    }
}

void ZVStateMachine::RequestKeyUiAction(int key, bool alsoSecond) {
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    const ZVOS* os = GetOS();
    const ZVDbm* dbm = GetDbm();
    if (integration == nullptr || os == nullptr || dbm == nullptr) {
        return;
    }
    // Suppression covers only the key action. The second action further down depends on its own
    // flag and can still be requested.
    if (!os->IsKeyActionSuppressed()) {
        unsigned keyClass = kKeyClassOther;
        if (dbm->IsKeyChar(key, GetSpecialKeyCode(kSpecialBackspace))) {
            keyClass = kKeyClassBackspace;
        } else if (dbm->IsKeyChar(key, GetSpecialKeyCode(kSpecialSpace))) {
            keyClass = kKeyClassSpace;
        }
        integration->RequestUiAction(kUiActionKey, keyClass);
    }
    if (alsoSecond && os->GetSecondActionFlag()) {
        integration->RequestUiAction(kUiActionSecond, 0);
    }
}

// --- rules ---

bool ZVStateMachine::IsAutoSpaceKey(int key) const {
    const ZVDbm* dbm = GetDbm();
    return dbm != nullptr && dbm->GetCurrentKeyboard() != nullptr &&
           key == dbm->FindKeyForChar(' ', false) && dbm->IsSpaceDelimitedLanguage() &&
           autoSpaceSetting != 0 && (modeFlags & kModeRestrictedField) == 0 &&
           (modeFlags & kModeAutoSpaceOffOnce) == 0;
}

bool ZVStateMachine::HasKeyAlternatives(int key) const {
    const ZVDbm* dbm = GetDbm();
    if (dbm == nullptr || dbm->GetCurrentKeyboard() == nullptr) {
        return false;
    }
    ByteString chars;
    dbm->GetKeyChars(key, &chars, false, false, false);
    const bool several = chars.GetLength() > 1;
    switch (GetKeyboardLayer()) {
        case kLetterLayer:
            // On the letter layer a key with a single character still qualifies if it carries the
            // special alternatives code.
            return several || dbm->IsKeyChar(key, GetSpecialKeyCode(kSpecialAlternatives));
        case kNumberLayer:
            // The space key is excluded here even if it holds several characters.
            return several && key != dbm->FindKeyForChar(' ', false);
        default:
            return false;
    }
}

bool ZVStateMachine::IsSpecialCandidateKind(const ZVWord& word) {
    return std::find(std::begin(kSpecialKinds), std::end(kSpecialKinds), word.kind) !=
           std::end(kSpecialKinds);
}

bool ZVStateMachine::IsCandidateOfferable(const ZVWord& word, int count) const {
    // Tested before everything else, so a special kind is refused even when it is the only
    // candidate.
    if (IsSpecialCandidateKind(word)) {
        return false;
    }
    // With two or more candidates, no taps and another kind, the field flag decides: keyDistance
    // 349 with secondDistance 1 is offered, but keyDistance 350 or secondDistance 0 is not.
    return count < 2 || tapsInBurst != 0 || word.kind == kOfferedKind ||
           (fieldAttributeFlag != 0 && word.keyDistance <= kMaxOfferedLengthUnits &&
            word.secondDistance > 0);
}

bool ZVStateMachine::IsEditCommandKeyCode(int code) {
    for (int special : {kSpecialShift, kSpecialEditB, kSpecialEditA, kSpecialCapsLock}) {
        if (code == GetSpecialKeyCode(special)) {
            return true;
        }
    }
    return false;
}

// Tells whether the cursor stands at the end of a word. In "cat dog", positions 3 and 7 give true,
// 2 is inside a word and 4 is before one, so both give false.
bool ZVStateMachine::IsAfterWordCharacter() const {
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    if (integration == nullptr || !IsChoiceListActive() || tentativeEntryType == kEntryTap) {
        return false;
    }
    Str text;
    int offset = 0;
    int cursor = 0;
    int selectionEnd = 0;
    // A nonzero result from the call counts as failure. The range check keeps both reads below
    // inside the text, since cursor - 1 needs a cursor of at least 1.
    if (integration->GetTextAroundCursor(text, offset, cursor, selectionEnd, 0) || cursor <= 0 ||
        cursor > text.GetLength()) {
        return false;
    }
    // A cursor at the very end of the text skips this test, as no character follows it.
    if (cursor < text.GetLength() && !IsWhiteSpaceChar(text.GetAt(cursor))) {
        return false;
    }
    return IsLetterOrDigitChar(text.GetAt(cursor - 1));
}

bool ZVStateMachine::UsesLatinDigits() const {
    if (GetKeyboardLayer() != kLetterLayer || GetShiftDisplayState() != 0 ||
        CurrentCharset != kCharsetArabic) {
        return false;
    }
    // Either of the first two attributes is enough alone, while the last two count only together.
    return QueryFieldAttribute(kAttributeNumeric) != 0 ||
           QueryFieldAttribute(kAttributeLatinDigits) != 0 ||
           (QueryFieldAttribute(kAttributeDigitsA) != 0 &&
            QueryFieldAttribute(kAttributeDigitsB) != 0);
}

uint8_t ZVStateMachine::MapDigit(uint8_t byte) const {
    if (!UsesLatinDigits()) {
        return byte;
    }
    const wchar_t character = CodePageByteToUnicode(byte, CurrentCharset);
    // The ten digits are contiguous, so the offset from zero carries over: U+0663 becomes '3'.
    // Other characters keep their original byte.
    if (character >= kArabicIndicZero && character <= kArabicIndicNine) {
        return static_cast<uint8_t>('0' + (character - kArabicIndicZero));
    }
    return byte;
}

// The caller owns the counter and must keep it between calls. Starting from 0, the tip is shown on
// calls 6, 12 and 18.
void ZVStateMachine::ShowTipAfterCount(int tip, int& counter, int kind) {
    ZVOS* os = GetOS();
    // A counter of 18 still passes and becomes 19, which shows nothing. From then on the counter
    // stays at 19.
    if (os == nullptr || counter > kTipLastOccasion) {
        return;
    }
    ++counter;
    if (counter % kTipOccasionStep == 0) {
        os->HandleCommandKey(kind, tip, Str());
    }
}

int ZVStateMachine::GetEditTipCode() const {
    const ZVDbm* dbm = GetDbm();
    // The conditional applies to the whole && expression, so a missing database also yields the
    // done code.
    return dbm != nullptr && dbm->IsCshPending(kEditTipCsh) ? kEditTipPending : kEditTipDone;
}

// --- small helpers ---

int BitLength(int value) {
    int bits = 0;
    // Zero and negative values start at 0 and give 0 bits. For 10, v runs through 10, 5, 2 and 1,
    // which gives 4.
    for (unsigned v = value > 0 ? static_cast<unsigned>(value) : 0u; v != 0; v >>= 1) {
        ++bits;
    }
    return bits;
}

void* MakeEventPayload() {
    return nullptr;
}
