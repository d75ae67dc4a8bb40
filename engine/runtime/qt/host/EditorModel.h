#pragma once

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/Bridge.h"
#include "runtime/Str.h"

namespace zorvo {

// The focused text field of a host without a UI: its committed text, the selection, the preedit
// shown at the cursor, the editor id and the facts of the field. The editor bridge functions of
// the tools' host and of the tests' fake bridge (EditorBridge.cpp) work on the one instance, so
// what the engine writes can be read back as text. Candidate lists, UI actions and key events
// are recorded as they arrive. Every operation takes the model's lock: the engine may reach it
// from its analyzer thread.
//
// Offsets count characters of the committed text; the preedit is not part of it. While a preedit
// is shown the cursor stands where it starts, and the next commit replaces it.
class EditorModel {
public:
    // Engine values of GetEditorCapitalization: sentence capitals is the default of a field.
    static constexpr int kCapitalsNone = 0;
    static constexpr int kCapitalsAll = 1;
    static constexpr int kCapitalsSentences = 2;
    static constexpr int kCapitalsWords = 4;
    // The preedit kind of the segment that stands for the space before the word.
    static constexpr int kPreEditSpaceKind = 4;
    // The id of the default field.
    static constexpr int kDefaultEditorId = 1;

    struct PreEditItem {
        std::wstring text;
        int kind;
    };
    struct KeyEvent {
        int code;
        bool shift;
        bool control;
        bool selectionMode;
        bool wordMode;
        int kinds;  // bit 0 press, bit 1 release
    };
    struct UiAction {
        int action;
        unsigned value;
        bool offThread;  // asked on another thread than the model's UI thread
    };
    struct Candidate {
        std::wstring text;
        CandidateAttributes attributes;
    };

    // The model the bridge functions use.
    static EditorModel& Instance();

    EditorModel();
    EditorModel(const EditorModel&) = delete;
    EditorModel& operator=(const EditorModel&) = delete;

    // An empty plain-text field with sentence capitals, focused, editor 1, nothing recorded; the
    // calling thread becomes the UI thread.
    void Reset();

    // --- what a test or a tool sets up ---

    // The committed text with the cursor at its end (or at cursor), no preedit.
    void SetText(const Str& text, int cursor = -1);
    // Clamped to the text; start may lie after end.
    void Select(int start, int end);
    void SetEditorId(int id);
    // No editor: every editor function answers as without a field and changes nothing.
    void SetFocused(bool focused);
    // A fact of the field by the engine's kind (0 password, 1 number field, 2 URL, 3 e-mail...).
    void SetFieldAttribute(int kind, int value);
    void SetCapitalization(int mode);
    // Whether the field takes a range of its text as preedit (default yes); a field that does
    // not answers 0 to EditRangeAsPreEdit.
    void SetTakesRangesAsPreEdit(bool takes);
    // The thread on which the editor answers; GetEditorId and GetEditorFieldInfo answer their
    // defaults elsewhere.
    void SetUiThread(std::thread::id thread);

    // --- what a test or a tool reads ---

    Str GetText() const;
    // The selection in order, start <= end; both the cursor without a selection.
    int GetSelectionStart() const;
    int GetSelectionEnd() const;
    // The text with the preedit in brackets and the cursor as "|" (a selection as "[...]"),
    // for tests and the tools' output: "one [two] thr|".
    std::string Describe() const;
    Str GetPreEditText() const;
    std::vector<PreEditItem> GetPreEdit() const;
    Str GetClipboard() const;
    std::vector<KeyEvent> KeyEvents() const;
    std::vector<UiAction> UiActions() const;
    // Every candidate list handed over, oldest first.
    std::vector<std::vector<Candidate>> CandidateLists() const;
    void ClearRecords();

    // --- the editor operations (EditorBridge.cpp) ---

    int GetEditorId() const;
    // Ends the preedit: the text replaces it, else the selection; the cursor goes behind it.
    void Insert(const Str& text);
    // Count 0 inserts; else replaces count characters from the cursor (negative: before it).
    void Commit(int count, const Str& text);
    // The selection from start over length characters (a negative length reaches back); a shown
    // preedit is committed first, so that none of its text is lost.
    void SetSelection(int start, int length);
    // (-1, -1) without an editor.
    void GetSelection(int& start, int& end) const;
    // The whole committed text; without an editor the text stays.
    void GetSurroundingText(Str& text) const;
    int GetFieldInfo(int kind) const;
    int GetCapitalization(int flag) const;
    void RecordUiAction(int action, unsigned value);
    // Replaces the preedit; count 0 clears it (its text is dropped, not committed).
    void SetPreEdit(const Str* texts, const int* kinds, int count);
    // Takes the range out of the committed text and shows it as the preedit; 0 for a range that
    // the text does not hold, for a field that takes no ranges, or without an editor.
    int EditRangeAsPreEdit(int start, int end);
    void RecordCandidates(const Str* texts, const CandidateAttributes* attributes, int count);
    // Records the key; a press edits the text as a field does for the editing keys (backspace,
    // delete, the word keys, return, space, the arrows, home and end, the preedit commit key);
    // other keys are only recorded.
    void SendKey(int code, bool shift, bool control, bool selectionMode, bool wordMode, int kinds);
    // 'A' select all, 'C' copy, 'V' paste, 'X' cut; other commands nothing.
    void Clipboard(int command);

private:
    bool OnUiThread() const { return std::this_thread::get_id() == uiThread; }
    void ClampSelection();
    // Replaces [from, to) of the committed text; the cursor goes behind the new text.
    void ReplaceRange(int from, int to, const std::wstring& text);
    void CommitPreEdit();
    void EraseBackward(bool word);
    void EraseForward(bool word);

    mutable std::mutex mutex;
    std::thread::id uiThread;
    std::wstring text;
    int anchor = 0;
    int cursor = 0;
    bool focused = true;
    int editorId = kDefaultEditorId;
    std::map<int, int> attributes;
    int capitalization = kCapitalsSentences;
    bool takesRanges = true;
    std::vector<PreEditItem> preedit;
    std::wstring clipboard;
    std::vector<KeyEvent> keyEvents;
    std::vector<UiAction> uiActions;
    std::vector<std::vector<Candidate>> candidateLists;
};

}  // namespace zorvo
