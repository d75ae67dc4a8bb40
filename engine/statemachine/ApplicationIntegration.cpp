/*
 * Connects the engine's state machine to the text field being edited: it sends characters and
 * keys, reads the cursor and nearby text back, and remembers where the last commit and cursor
 * marks were. Edits drop the cached text, and on a host that applies them later they also set a
 * pending flag, so that a cursor read made too soon is repeated. That repeat and any held text
 * wait for the host's update or a short timer, whichever comes first. A field refresh therefore
 * catches up first, and then settles the tentative word, the restricted flag and the language for
 * the field.
 */
#include "statemachine/ApplicationIntegration.h"

#include <algorithm>

#include "dbm/Dbm.h"
#include "runtime/Bridge.h"
#include "runtime/EngineServices.h"
#include "runtime/LanguageTable.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"
#include "statemachine/EngineLanguages.h"
#include "statemachine/StateMachine.h"
#include "statemachine/StickyKeys.h"

namespace {

// Sticky keys that travel with a key.
constexpr int kShiftKey = 0;
constexpr int kControlKey = 1;
constexpr int kSelectionModeKey = 11;
constexpr int kWordModeKey = 12;

// Key codes of the special-key table.
constexpr int kNoKeyCode = 0;
constexpr int kBackspace = 8;
constexpr int kEnter = 13;
constexpr int kDelete = 46;
constexpr int kEditorKey = 204;
constexpr int kWordBackspace = 244;
constexpr int kWordDelete = 253;

// A cursor mark older than this starts a new one.
constexpr int64_t kCursorMarkMs = 668;
// How long a host that applies edits later gets before the editor is read again or a text held
// behind keys goes in, when it does not report its update first: the longest pauses such a host
// was given between an edit and the next read.
constexpr int kReplaceCatchUpMs = 50;
constexpr int kCursorCatchUpMs = 23;
// The timer of that catch-up (ZVOS::OnTimer).
constexpr int kEditorCatchUpTimer = ZVOS::kEditorCatchUpTimer;
// The return-key mode whose enter hides the keyboard.
constexpr int kReturnModeHide = 3;

// The database commit timer, which every field refresh restarts, and its delay.
constexpr int kCommitDatabasesTimer = 2;
constexpr int kCommitDatabasesDelayMs = 30000;
// "config.dat" boolean: the language follows the field.
constexpr int kConfigFieldLanguage = 16;

// The flags passed on with keys are inverted: 0 means the sticky key is active, 1 means it is off.
int OffFlag(int stickyKey) {
    return ZVStickyKeys::IsActive(stickyKey) ? 0 : 1;
}

// Null covers both a missing machine and one that has not started, so callers need a single test.
ZVStateMachine* StartedMachine() {
    ZVStateMachine* machine = ZVStateMachine::GetInstance();
    return machine != nullptr && machine->IsStarted() ? machine : nullptr;
}

}  // namespace

ZVApplicationIntegration::ZVApplicationIntegration() {
    if (ZVCSettingsManager* settings = GetSettingsManager()) {
        fieldLanguage = settings->GetBool(kConfigFieldLanguage, false) ? 1 : 0;
    }
}

int ZVApplicationIntegration::InsertText(const Str& text) {
    // Stays 1 while each character is accepted and drops to 0 for good after one refusal, though
    // the remaining characters are still sent. Empty text returns 1.
    int result = 1;
    const int shiftOff = ZVStickyKeys::IsShiftActive() ? 0 : 1;
    for (int i = 0; i < text.GetLength(); ++i) {
        result &= CommitCharacter(text[i], shiftOff, 0) != 0 ? 1 : 0;
    }
    InvalidateTextCache();
    // Starts no timer: the flag waits until the next uncached QueryCursor, which starts one, or
    // until the host's update.
    if (text.GetLength() > 0 && !AppliesEditsAtOnce()) {
        editPending = 1;
    }
    return result;
}

// Replaces count characters at start and returns the cursor position after the new text. When the
// editor is not the remembered one, nothing is edited and start comes back unchanged. With start
// 4, count 3 and a text of 5 characters, the cursor ends at 9.
int ZVApplicationIntegration::ReplaceText(int start, int count, const Str& text) {
    if (!IsRememberedEditor()) {
        return start;
    }
    InvalidateTextCache();
    SetSelectionInEditor(start, count);
    InsertTextInEditor(editorId, text);
    NoteReplacement(start, count, text.GetLength());
    MoveCursorInEditor(start + text.GetLength(), 0);
    return start + text.GetLength();
}

// Shifts the stored positions so they still point at the same text after a replacement. Replacing
// 3 characters at 4 with 5 gives a delta of 2: a commit position of 10 becomes 12, while one at 4
// or before stays.
void ZVApplicationIntegration::NoteReplacement(int start, int count, int length) {
    commitFlag = 1;
    const int delta = length - count;
    if (commitPosition >= 0 && start < commitPosition) {
        commitPosition += delta;
    }
    if (recent.position >= 0 && start < recent.position) {
        recent.position += delta;
    }
}

// The sign of count picks the side: -3 sends three Backspaces, 3 sends three Deletes, and 0 goes
// straight to inserting. When the text is held back, the result 1 means it was queued, not that it
// was inserted.
int ZVApplicationIntegration::ReplaceNearCursor(int count, const Str& text) {
    const int code = count < 0 ? kBackspace : kDelete;
    for (int i = 0; i < std::abs(count); ++i) {
        SendKey(code, kKeyPressAndRelease);
    }
    if (count == 0 || AppliesEditsAtOnce()) {
        return InsertText(text);
    }
    // The text must land after the keys: it waits for the host, not the UI thread.
    heldText = text;
    textHeld = 1;
    NoteEditSent(kReplaceCatchUpMs);
    return 1;
}

void ZVApplicationIntegration::NoteEditSent(int catchUpMs) {
    editPending = 1;
    StartEngineTimer(kEditorCatchUpTimer, catchUpMs);
}

void ZVApplicationIntegration::CatchUpWithEditor() {
    // Both the timer and a field refresh can lead here, so whichever comes second finds nothing
    // left to do.
    if (editPending == 0 && textHeld == 0 && cursorRecheck == 0) {
        return;
    }
    KillEngineTimer(kEditorCatchUpTimer);
    // Cleared before the steps below because both depend on it: InsertText may set it again for
    // the text it sends, and QueryCursor then sees that newer edit and schedules one more read.
    // Without a new edit the read is final, which ends the cycle.
    editPending = 0;
    if (textHeld != 0) {
        // The flag and the held text are emptied before the insert, so a call that comes back here
        // during it cannot insert the same text twice.
        textHeld = 0;
        const Str text = heldText;
        heldText = Str();
        InsertText(text);
    }
    if (cursorRecheck != 0) {
        cursorRecheck = 0;
        // The positions read are dropped; the call is made for its side effect of handing the
        // fresh cursor to the state machine.
        int start = -1;
        int end = -1;
        QueryCursor(start, end, false);
    }
}

void ZVApplicationIntegration::SetSelectionInEditor(int start, int length) {
    InvalidateTextCache();
    if (editorId != 0) {
        SetSelection(editorId, start, length, 1);
    }
}

void ZVApplicationIntegration::MoveCursorInEditor(int start, int length) {
    InvalidateTextCache();
    if (editorId != 0) {
        SetSelection(editorId, start, length, 0);
    }
}

void ZVApplicationIntegration::GetSelectionInEditor(int& start, int& end) {
    if (editorId != 0) {
        GetSelection(editorId, start, end);
    }
}

// --- keys ---

bool ZVApplicationIntegration::SendKey(int code, int kind) {
    if (code == kNoKeyCode) {
        return false;
    }
    InvalidateTextCache();
    const int shiftOff = OffFlag(kShiftKey);
    const int controlOff = OffFlag(kControlKey);
    ZVDbm* dbm = GetDbm();
    if (dbm == nullptr) {
        return false;
    }
    const Str language = LanguageCodeFromEnglishName(dbm->GetLanguageName());
    // For these two languages the word-wise keys shrink to their single-character forms. This
    // happens before the choice list test below, so a word backspace in them no longer clears the
    // pre-edit text.
    if (language == L"ko" || language == L"th") {
        code = code == kWordBackspace ? kBackspace : code == kWordDelete ? kDelete : code;
    }
    if (code == kEnter && GetReturnKeyMode() == kReturnModeHide) {
        code = kEditorKey;
    }
    ZVStateMachine* machine = ZVStateMachine::GetInstance();
    if (machine != nullptr && machine->IsChoiceListActive(1) && code == kWordBackspace) {
        SetPreEditText(nullptr, nullptr, 0);
    }
    SendKeyEvent(code, shiftOff, controlOff, ZVStickyKeys::IsActive(kSelectionModeKey) ? 1 : 0,
                 ZVStickyKeys::IsActive(kWordModeKey) ? 1 : 0, kind);
    if (!AppliesEditsAtOnce()) {
        editPending = 1;
    }
    return true;
}

void ZVApplicationIntegration::SendKeyOrChar(int character, int code) {
    InvalidateTextCache();
    ZVOS* os = GetOS();
    if (os == nullptr) {
        return;
    }
    // A code given by the caller wins. Otherwise the character is looked up as a control
    // character, and if that yields no code either, SendKey refuses and the character itself is
    // committed.
    if (code == kNoKeyCode) {
        code = os->MapControlChar(character);
    }
    if (!SendKey(code, kKeyPressAndRelease)) {
        CommitCharacter(character, ZVStickyKeys::IsShiftActive() ? 0 : 1, code);
    }
}

void ZVApplicationIntegration::SendClipboardCommand(int command) {
    InvalidateTextCache();
    ClipboardCommand(command, OffFlag(kControlKey));
}

// --- the commit position ---

void ZVApplicationIntegration::RecordCommit(int position) {
    commitPosition = position;
    commitFlag = 1;
    commitEditorId = editorId;
    commitTime = GetEngineTickMs();
    ZVDbm* dbm = GetDbm();
    commitLanguage = dbm != nullptr ? dbm->GetLanguageName() : Str();
}

// Puts the cursor back at the newer of two places: the last commit or the recent cursor mark, each
// valid only in the editor it was taken in. With a commit at 5000 ms, a mark at 4200 selects the
// commit position, while a mark at 5600 selects the mark and discards the commit position. Equal
// times select neither.
bool ZVApplicationIntegration::RestoreCommitPosition(int& position) {
    int candidate = -1;
    if (editorId == commitEditorId && commitPosition >= 0 && commitTime > recent.time) {
        candidate = commitPosition;
    }
    if (editorId == lastEditorId && recent.position >= 0 && commitTime < recent.time) {
        commitPosition = -1;
        candidate = recent.position;
    }
    // The editor is asked again, so the cursor is not moved if the focus has gone elsewhere since
    // editorId was stored.
    if (candidate < 0 || GetEditorId() != editorId) {
        commitLanguage = Str();
        return false;
    }
    SetSelection(editorId, candidate, 0, 0);
    position = candidate;
    ZVDbm* dbm = GetDbm();
    if (commitLanguage.IsEmpty() || dbm == nullptr) {
        return true;
    }
    // The same answers as the interface's switch: a switch is recorded and told, a failure
    // keeps the language and shows its message.
    SwitchLanguage(Str(commitLanguage));
    return true;
}

// --- cursor tracking ---

void ZVApplicationIntegration::OnEditorActivated() {
    cursorCopy = anchor;
    // A mark this fresh is passed over in favour of the one before it.
    if (GetEngineTickMs() - recent.time < kCursorMarkMs) {
        recent = earlier;
    }
}

void ZVApplicationIntegration::RememberCursor(int start, int end) {
    if (StartedMachine() == nullptr || GetOS() == nullptr) {
        return;
    }
    const int id = GetEditorId();
    // Positions from another editor mean nothing here, so the mark and the anchor start over.
    if (id != lastEditorId) {
        lastEditorId = id;
        recent = Mark();
        commitFlag = 0;
        anchor = start;
    }
    editorId = id;
    previousAnchor = anchor;
    // The anchor is the fixed end of a growing selection and moves only when the selection is
    // empty or no longer touches it. With the anchor at 5, selections 5 to 9 and 2 to 5 keep it,
    // while 7 to 9 moves it to 7.
    if (start == end || start > anchor || end < anchor) {
        anchor = start;
    }
    const int64_t now = GetEngineTickMs();
    // Calls in quick succession do not add marks. A second one 300 ms after a mark drops that mark
    // and returns to the earlier one, provided that lies outside the current selection; otherwise
    // the mark is blank.
    if (now - recent.time >= kCursorMarkMs) {
        earlier = recent;
        recent = Mark{now, end};
    } else {
        recent = earlier.position < start || earlier.position > end ? earlier : Mark();
        earlier = Mark();
    }
}

// Returns the selection start, or -1 when the editor cannot be read, in which case start and end
// are left untouched. The cached form reports the anchor saved on activation as an empty
// selection.
int ZVApplicationIntegration::QueryCursor(int& start, int& end, bool useCached) {
    if (useCached) {
        start = end = cursorCopy;
    } else {
        if (GetOS() == nullptr) {
            return -1;
        }
        if (editPending != 0 && !AppliesEditsAtOnce()) {
            // The answer may predate the edit on its way: read again once the host caught up.
            cursorRecheck = 1;
            StartEngineTimer(kEditorCatchUpTimer, kCursorCatchUpMs);
        }
        editorId = GetEditorId();
        int s = -1;
        int e = -1;
        if (editorId == 0 || !GetSelection(editorId, s, e)) {
            return -1;
        }
        start = s;
        end = e;
    }
    if (ZVStateMachine* machine = ZVStateMachine::GetInstance()) {
        machine->SetCursorPosition(start);
    }
    return start;
}

// Cuts the editor's text down to the line around the selection and stores positions relative to
// that piece. Failures leave the offset and positions at -1.
bool ZVApplicationIntegration::LoadTextAroundCursor(int /*flag*/) {
    if (StartedMachine() == nullptr) {
        return false;
    }
    cachedOffset = cachedCursor = cachedSelectionEnd = -1;
    textCacheValid = 0;
    cachedSelection = 0;
    int start = -1;
    int end = -1;
    if (QueryCursor(start, end, false) < 0) {
        cachedText = Str();
        return false;
    }
    cachedSelection = start < end ? 1 : 0;
    editorId = GetEditorId();
    if (editorId == 0) {
        return true;
    }
    int textEnd = -1;
    GetSurroundingText(editorId, cachedText, textEnd);
    if (textEnd < 0) {
        textEnd = cachedText.GetLength();
    }
    textEnd = std::min(textEnd, cachedText.GetLength());
    // Text that ends before the selection does cannot match the positions just read, so it is
    // discarded.
    if (textEnd < end) {
        cachedText = Str();
        return false;
    }
    cachedOffset = 0;
    if (end < textEnd) {
        // The search starts at the selection's end, so line breaks inside a selection are kept.
        int cut = cachedText.Find(L'\r', end);
        if (cut < 0) {
            cut = cachedText.Find(L'\n', end);
        }
        if (cut >= 0 && cut < textEnd) {
            cachedText = cachedText.Left(cut);
            textEnd = cut;
        }
    }
    end = std::min(end, textEnd);
    // With the cursor at the very end there is no character under it, so the backward search
    // starts at the last one. Empty text gives -1 and skips the search.
    const int from = std::min(start, textEnd - 1);
    int lineStart = from >= 0 ? cachedText.ReverseFind(L'\n', from) : -1;
    if (lineStart < 0 && from >= 0) {
        lineStart = cachedText.ReverseFind(L'\r', from);
    }
    // The break before the line stays as the first character of the piece. For "ab\ncd\nef" with
    // the cursor at 4, the cut at 5 leaves "ab\ncd", the break is found at 2, and the result is
    // "\ncd" with offset 2 and cursor 2.
    if (lineStart >= 0 && lineStart < start) {
        cachedText = cachedText.Mid(lineStart);
        cachedOffset = lineStart;
    }
    cachedCursor = start - cachedOffset;
    cachedSelectionEnd = end - cachedOffset;
    return true;
}

// The result tells whether text is selected, not whether the read worked; a failed read shows as
// an offset of -1.
bool ZVApplicationIntegration::GetTextAroundCursor(Str& text, int& offset, int& cursor,
                                                   int& selectionEnd, int flag) {
    if (!textCacheValid) {
        LoadTextAroundCursor(flag);
        // Set even after a failed load, so the failure is kept and the editor is not asked again
        // until the cache is invalidated.
        textCacheValid = 1;
    }
    text = cachedText;
    offset = cachedOffset;
    cursor = cachedCursor;
    selectionEnd = cachedSelectionEnd;
    return cachedSelection != 0;
}

int ZVApplicationIntegration::GetCursorPosition() {
    Str text;
    int offset = -1;
    int cursor = -1;
    int selectionEnd = -1;
    GetTextAroundCursor(text, offset, cursor, selectionEnd, 0);
    // The cursor in the editor, not the offset of the line it is on.
    return offset < 0 || cursor < 0 ? -1 : offset + cursor;
}

// --- the field ---

void ZVApplicationIntegration::RefreshFromEditor(int closeList) {
    // The host's update: what waited for it goes now.
    CatchUpWithEditor();
    InvalidateTextCache();
    ZVStateMachine* machine = ZVStateMachine::GetInstance();
    if (GetOS() == nullptr || machine == nullptr) {
        return;
    }
    StartEngineTimer(kCommitDatabasesTimer, kCommitDatabasesDelayMs);
    machine->MarkEditorRefresh();
    machine->CommitTentativeWord(0, 0, 0, 0, 0);
    machine->OnEditorRefreshed();
    if (closeList != 0) {
        machine->CloseChoiceList();
    }
    machine->ClearPendingKey();
    const bool restricted = IsRestrictedField();
    if (restricted) {
        machine->SetRestrictedFieldFlag();
    } else {
        machine->ClearRestrictedFieldFlag();
    }
    ZVDbm* dbm = GetDbm();
    if (fieldLanguage != 0 && dbm != nullptr) {
        const Str code = restricted ? dbm->GetInitialLanguageName() : dbm->GetCurrentLanguageName();
        const Str language = EnglishNameFromLanguageCode(code);
        // An unknown code gives an empty name and leaves the language alone, as does a field
        // already in the current language.
        if (!language.IsEmpty() && language != dbm->GetLanguageName()) {
            SwitchToFieldLanguage(language);
        }
    }
    webField = QueryFieldAttribute(kFieldUrl) != 0 || QueryFieldAttribute(kFieldEmail) != 0 ? 1 : 0;
}

void ZVApplicationIntegration::SwitchToFieldLanguage(const Str& language) {
    SwitchLanguage(language);
}

void ZVApplicationIntegration::ResetFromEditor() {
    ZVStateMachine* machine = StartedMachine();
    if (machine == nullptr) {
        return;
    }
    // Comes before the cursor is read, because the refresh may still insert held text and commit
    // the tentative word, which can move the cursor.
    RefreshFromEditor(0);
    int start = -1;
    int end = -1;
    if (QueryCursor(start, end, false) >= 0) {
        RememberCursor(start, end);
    }
    ZVStickyKeys::Clear(kSelectionModeKey);
    ZVStickyKeys::Clear(kWordModeKey);
    if (QueryFieldAttribute(kFieldNumber) != 0) {
        machine->SwitchKeyboardLayer(1);
        // Remembers that the number layer was chosen here, so layer 0 is restored only on leaving
        // a number field. Moving between two ordinary fields keeps whatever layer is in use.
        numberLayer = 1;
    } else if (numberLayer != 0) {
        machine->SwitchKeyboardLayer(0);
        numberLayer = 0;
    }
}
