/*
 * Simulates a text field in memory: committed text, an anchor and cursor pair, and a preedit that
 * is held apart from the text until it is committed. Public operations take the lock, and the
 * editing ones return early without focus. The private helpers expect the lock to be held already;
 * since the mutex is not recursive, they must not call a public method. Changes to the text mostly
 * end in ReplaceRange, which also collapses the selection. Operations that need the preedit's
 * characters in the text call CommitPreEdit first and read the offsets afterwards, because the
 * commit moves them.
 */
#include "runtime/qt/host/EditorModel.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>

namespace zorvo {

namespace {

// Key codes of the engine's key-code table that edit the text.
constexpr int kBackspace = 8;
constexpr int kReturn = 13;
constexpr int kSpace = 32;
constexpr int kEnd = 35;
constexpr int kHome = 36;
constexpr int kLeft = 37;
constexpr int kRight = 39;
constexpr int kDelete = 46;
constexpr int kCommitPreEdit = 205;
constexpr int kWordBackspace = 244;
constexpr int kWordDelete = 253;
constexpr int kPressBit = 1;

// The length is passed explicitly, so a zero character inside the text does not cut it short.
std::wstring WideOf(const Str& text) {
    return std::wstring(text.GetBufferPointer(), size_t(text.GetLength()));
}

Str StrOf(const std::wstring& text) {
    return Str(text.c_str(), int(text.size()));
}

std::string Utf8Of(const std::wstring& text) {
    char* bytes = StrOf(text).ToUtf8(nullptr, -1);
    std::string result = bytes != nullptr ? bytes : "";
    std::free(bytes);
    return result;
}

// The apostrophe counts as part of a word, so a word key removes "don't" in one go. Which other
// characters are alphanumeric depends on the C locale.
bool IsWordChar(wchar_t c) {
    return std::iswalnum(static_cast<wint_t>(c)) != 0 || c == L'\'';
}

}  // namespace

// The constructing thread is the UI thread until Reset or SetUiThread names another.
EditorModel::EditorModel() : uiThread(std::this_thread::get_id()) {}

void EditorModel::Reset() {
    std::lock_guard<std::mutex> lock(mutex);
    uiThread = std::this_thread::get_id();
    text.clear();
    anchor = cursor = 0;
    focused = true;
    editorId = kDefaultEditorId;
    attributes.clear();
    capitalization = kCapitalsSentences;
    takesRanges = true;
    preedit.clear();
    clipboard.clear();
    keyEvents.clear();
    uiActions.clear();
    candidateLists.clear();
}

// --- set-up ---

void EditorModel::SetText(const Str& value, int at) {
    std::lock_guard<std::mutex> lock(mutex);
    text = WideOf(value);
    preedit.clear();
    // A negative position means the end of the new text; one past the end is clamped, so 10 in
    // "abc" becomes 3.
    anchor = cursor = at < 0 ? int(text.size()) : at;
    ClampSelection();
}

void EditorModel::Select(int start, int end) {
    std::lock_guard<std::mutex> lock(mutex);
    // The direction is kept: after Select(5, 2) the cursor is 2, and a Commit with a count works
    // from there, while the range operations order both ends themselves.
    anchor = start;
    cursor = end;
    ClampSelection();
}

void EditorModel::SetEditorId(int id) {
    std::lock_guard<std::mutex> lock(mutex);
    editorId = id;
}

void EditorModel::SetFocused(bool value) {
    std::lock_guard<std::mutex> lock(mutex);
    focused = value;
}

void EditorModel::SetFieldAttribute(int kind, int value) {
    std::lock_guard<std::mutex> lock(mutex);
    attributes[kind] = value;
}

void EditorModel::SetCapitalization(int mode) {
    std::lock_guard<std::mutex> lock(mutex);
    capitalization = mode;
}

void EditorModel::SetTakesRangesAsPreEdit(bool takes) {
    std::lock_guard<std::mutex> lock(mutex);
    takesRanges = takes;
}

void EditorModel::SetUiThread(std::thread::id thread) {
    std::lock_guard<std::mutex> lock(mutex);
    uiThread = thread;
}

// --- reading ---

Str EditorModel::GetText() const {
    std::lock_guard<std::mutex> lock(mutex);
    return StrOf(text);
}

int EditorModel::GetSelectionStart() const {
    std::lock_guard<std::mutex> lock(mutex);
    return std::min(anchor, cursor);
}

int EditorModel::GetSelectionEnd() const {
    std::lock_guard<std::mutex> lock(mutex);
    return std::max(anchor, cursor);
}

// The preedit appears in parentheses at the start of the selection, before the cursor mark. Text
// "ab cd" with the cursor at 2 and preedit "x" gives "ab(x)| cd"; with 3 to 5 selected and no
// preedit it gives "ab [cd]".
std::string EditorModel::Describe() const {
    std::lock_guard<std::mutex> lock(mutex);
    const size_t start = size_t(std::min(anchor, cursor));
    const size_t end = size_t(std::max(anchor, cursor));
    std::wstring shown = text.substr(0, start);
    if (!preedit.empty()) {
        shown += L"(";
        for (const PreEditItem& item : preedit) {
            // The segment that stands for the space before the word shows as one.
            shown += item.kind == kPreEditSpaceKind && item.text.empty() ? L" " : item.text;
        }
        shown += L")";
    }
    if (start == end) {
        shown += L"|";
    } else {
        shown += L"[" + text.substr(start, end - start) + L"]";
    }
    shown += text.substr(end);
    return Utf8Of(shown);
}

Str EditorModel::GetPreEditText() const {
    std::lock_guard<std::mutex> lock(mutex);
    std::wstring joined;
    for (const PreEditItem& item : preedit) {
        joined += item.text;
    }
    return StrOf(joined);
}

// Returns a copy made under the lock, so the caller can walk it while another thread keeps
// editing.
std::vector<EditorModel::PreEditItem> EditorModel::GetPreEdit() const {
    std::lock_guard<std::mutex> lock(mutex);
    return preedit;
}

Str EditorModel::GetClipboard() const {
    std::lock_guard<std::mutex> lock(mutex);
    return StrOf(clipboard);
}

std::vector<EditorModel::KeyEvent> EditorModel::KeyEvents() const {
    std::lock_guard<std::mutex> lock(mutex);
    return keyEvents;
}

std::vector<EditorModel::UiAction> EditorModel::UiActions() const {
    std::lock_guard<std::mutex> lock(mutex);
    return uiActions;
}

std::vector<std::vector<EditorModel::Candidate>> EditorModel::CandidateLists() const {
    std::lock_guard<std::mutex> lock(mutex);
    return candidateLists;
}

// Only the three logs are emptied; the text, selection, preedit and clipboard stay.
void EditorModel::ClearRecords() {
    std::lock_guard<std::mutex> lock(mutex);
    keyEvents.clear();
    uiActions.clear();
    candidateLists.clear();
}

// --- editor operations ---

int EditorModel::GetEditorId() const {
    std::lock_guard<std::mutex> lock(mutex);
    // As the UI's bridge: off the UI thread or without an editor the answer only says "1".
    return focused && OnUiThread() ? editorId : kDefaultEditorId;
}

void EditorModel::Insert(const Str& value) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!focused) {
        return;
    }
    // The preedit was never part of the text, so clearing the list is enough to drop it.
    preedit.clear();
    ReplaceRange(std::min(anchor, cursor), std::max(anchor, cursor), WideOf(value));
}

void EditorModel::Commit(int count, const Str& value) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!focused) {
        return;
    }
    preedit.clear();
    if (count == 0) {
        ReplaceRange(std::min(anchor, cursor), std::max(anchor, cursor), WideOf(value));
        return;
    }
    const int size = int(text.size());
    // Only the cursor matters here, not the anchor, and both ends are clamped to the text. In
    // "hello wrld" with the cursor at 10, a count of -4 and "world" replace [6, 10), which gives
    // "hello world" and cursor 11. With the cursor at 2, a count of -5 covers [0, 2).
    const int from = std::clamp(count < 0 ? cursor + count : cursor, 0, size);
    const int to = std::clamp(count < 0 ? cursor : cursor + count, 0, size);
    ReplaceRange(from, to, WideOf(value));
}

void EditorModel::SetSelection(int start, int length) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!focused) {
        return;
    }
    // The offsets set below therefore count in the text that already holds the former preedit.
    CommitPreEdit();
    // Keeps the anchor at the lower end for both signs: start 5 with length -2 gives anchor 3 and
    // cursor 5.
    anchor = length < 0 ? start + length : start;
    cursor = length < 0 ? start : start + length;
    ClampSelection();
}

void EditorModel::GetSelection(int& start, int& end) const {
    std::lock_guard<std::mutex> lock(mutex);
    if (!focused) {
        start = end = -1;
        return;
    }
    start = std::min(anchor, cursor);
    end = std::max(anchor, cursor);
}

void EditorModel::GetSurroundingText(Str& out) const {
    std::lock_guard<std::mutex> lock(mutex);
    if (focused) {
        out = StrOf(text);
    }
}

int EditorModel::GetFieldInfo(int kind) const {
    std::lock_guard<std::mutex> lock(mutex);
    if (!focused || !OnUiThread()) {
        return 0;
    }
    const auto found = attributes.find(kind);
    // A kind that was never set answers 0, the same as a field without focus.
    return found != attributes.end() ? found->second : 0;
}

int EditorModel::GetCapitalization(int flag) const {
    std::lock_guard<std::mutex> lock(mutex);
    // Any nonzero flag yields no capitals, whatever mode the field has.
    return flag != 0 || !focused ? kCapitalsNone : capitalization;
}

void EditorModel::RecordUiAction(int action, unsigned value) {
    std::lock_guard<std::mutex> lock(mutex);
    // The thread is compared at the time of the call, and the action is logged even without focus.
    uiActions.push_back({action, value, !OnUiThread()});
}

void EditorModel::SetPreEdit(const Str* texts, const int* kinds, int count) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!focused) {
        return;
    }
    // A first preedit over a selection goes behind it and leaves the selected text in place. With
    // "two" selected in "one two" the cursor becomes 7. Without this collapse, the later commit
    // would replace the selected text.
    if (preedit.empty() && anchor != cursor) {
        anchor = cursor = std::max(anchor, cursor);
    }
    preedit.clear();
    // Null texts count as an empty list, and null kinds give every segment kind 0.
    for (int i = 0; texts != nullptr && i < count; ++i) {
        preedit.push_back({WideOf(texts[i]), kinds != nullptr ? kinds[i] : 0});
    }
}

// In "one two" the range 4 to 7 leaves the text "one " with the cursor at 4 and "two" as the only
// preedit segment; committing it unchanged restores "one two". An empty range is accepted and
// yields one segment without text.
int EditorModel::EditRangeAsPreEdit(int start, int end) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!focused || !takesRanges || start < 0 || end < start || end > int(text.size())) {
        return 0;
    }
    CommitPreEdit();
    const std::wstring taken = text.substr(size_t(start), size_t(end - start));
    text.erase(size_t(start), size_t(end - start));
    anchor = cursor = start;
    preedit = {{taken, 0}};
    return 1;
}

// Null texts still add an empty list, so the log keeps one entry per call.
void EditorModel::RecordCandidates(const Str* texts, const CandidateAttributes* attributesIn,
                                   int count) {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<Candidate> list;
    for (int i = 0; texts != nullptr && i < count; ++i) {
        list.push_back({WideOf(texts[i]),
                        attributesIn != nullptr ? attributesIn[i] : CandidateAttributes{0, 0}});
    }
    candidateLists.push_back(std::move(list));
}

// The key is logged before the checks for focus and press, so releases and keys without a field
// show up in the log too. The shift, control and mode flags are only recorded; the code alone
// picks the edit.
void EditorModel::SendKey(int code, bool shift, bool control, bool selectionMode, bool wordMode,
                          int kinds) {
    std::lock_guard<std::mutex> lock(mutex);
    keyEvents.push_back({code, shift, control, selectionMode, wordMode, kinds});
    if (!focused || (kinds & kPressBit) == 0) {
        return;
    }
    const int size = int(text.size());
    switch (code) {
        case kBackspace:
            EraseBackward(false);
            break;
        case kWordBackspace:
            EraseBackward(true);
            break;
        case kDelete:
            EraseForward(false);
            break;
        case kWordDelete:
            EraseForward(true);
            break;
        case kReturn:
            // The commit comes first and the range is read after it, so the line break lands
            // behind the preedit's text.
            CommitPreEdit();
            ReplaceRange(std::min(anchor, cursor), std::max(anchor, cursor), L"\n");
            break;
        case kSpace:
            CommitPreEdit();
            ReplaceRange(std::min(anchor, cursor), std::max(anchor, cursor), L" ");
            break;
        case kCommitPreEdit:
            CommitPreEdit();
            break;
        case kLeft:
            CommitPreEdit();
            // A selection collapses to its start without a further step: 2 to 5 becomes 2. A plain
            // cursor moves back by one and stops at 0.
            anchor = cursor = std::max(0, std::min(anchor, cursor) - (anchor == cursor ? 1 : 0));
            break;
        case kRight:
            CommitPreEdit();
            anchor = cursor = std::min(size, std::max(anchor, cursor) + (anchor == cursor ? 1 : 0));
            break;
        case kHome:
            CommitPreEdit();
            anchor = cursor = 0;
            break;
        case kEnd:
            CommitPreEdit();
            anchor = cursor = int(text.size());
            break;
        default:
            break;
    }
}

void EditorModel::Clipboard(int command) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!focused) {
        return;
    }
    const int start = std::min(anchor, cursor);
    const int end = std::max(anchor, cursor);
    switch (command) {
        case 'A':
            // Committing first brings the preedit's characters into the selection.
            CommitPreEdit();
            anchor = 0;
            cursor = int(text.size());
            break;
        case 'C':
            // Without a selection the clipboard keeps its earlier content.
            if (start < end) {
                clipboard = text.substr(size_t(start), size_t(end - start));
            }
            break;
        case 'X':
            if (start < end) {
                clipboard = text.substr(size_t(start), size_t(end - start));
                ReplaceRange(start, end, std::wstring());
            }
            break;
        case 'V':
            CommitPreEdit();
            // The ends are read again because the commit above may have moved them since start and
            // end were taken.
            ReplaceRange(std::min(anchor, cursor), std::max(anchor, cursor), clipboard);
            break;
        default:
            break;
    }
}

// --- helpers (under the lock) ---

void EditorModel::ClampSelection() {
    const int size = int(text.size());
    anchor = std::clamp(anchor, 0, size);
    cursor = std::clamp(cursor, 0, size);
}

// Expects 0 <= from <= to within the text. Replacing [1, 3) of "abcd" with "X" gives "aXd" and
// cursor 2. The preedit is not touched.
void EditorModel::ReplaceRange(int from, int to, const std::wstring& inserted) {
    text.replace(size_t(from), size_t(to - from), inserted);
    anchor = cursor = from + int(inserted.size());
}

void EditorModel::CommitPreEdit() {
    // The early return protects a selection: going on with nothing to insert would erase it.
    if (preedit.empty()) {
        return;
    }
    std::wstring joined;
    for (const PreEditItem& item : preedit) {
        joined += item.text;
    }
    preedit.clear();
    ReplaceRange(std::min(anchor, cursor), std::max(anchor, cursor), joined);
}

// While a preedit is shown, the word flag has no effect and the committed text stays. Otherwise a
// selection is erased as it is, and only a plain cursor reaches back by a character or a word.
void EditorModel::EraseBackward(bool word) {
    if (!preedit.empty()) {
        // The preedit loses its last character first, as a field shows it.
        std::wstring& last = preedit.back().text;
        // A segment that is already empty, such as one standing for a space, is removed by itself
        // in one press; the segment before it keeps its characters.
        if (!last.empty()) {
            last.pop_back();
        }
        if (last.empty()) {
            preedit.pop_back();
        }
        return;
    }
    int from = std::min(anchor, cursor);
    const int to = std::max(anchor, cursor);
    if (from == to) {
        if (word) {
            // Separators go first, then the word before them. In "foo bar, " with the cursor at 9,
            // from drops to 7 and then to 4, which leaves "foo ".
            while (from > 0 && !IsWordChar(text[size_t(from - 1)])) {
                --from;
            }
            while (from > 0 && IsWordChar(text[size_t(from - 1)])) {
                --from;
            }
        } else if (from > 0) {
            --from;
        }
    }
    ReplaceRange(from, to, std::wstring());
}

void EditorModel::EraseForward(bool word) {
    // Unlike erasing backward, this commits the preedit, so the cursor stands behind it and the
    // characters erased are those that follow.
    CommitPreEdit();
    const int from = std::min(anchor, cursor);
    int to = std::max(anchor, cursor);
    const int size = int(text.size());
    if (from == to) {
        if (word) {
            // Separators are passed before the word. In "foo bar" with the cursor at 3, to moves
            // to 4 and then to 7, which leaves "foo".
            while (to < size && !IsWordChar(text[size_t(to)])) {
                ++to;
            }
            while (to < size && IsWordChar(text[size_t(to)])) {
                ++to;
            }
        } else if (to < size) {
            ++to;
        }
    }
    ReplaceRange(from, to, std::wstring());
}

}  // namespace zorvo
