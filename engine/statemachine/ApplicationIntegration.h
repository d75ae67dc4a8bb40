#pragma once

#include <cstdint>

#include "dbm/DbmServices.h"
#include "runtime/Bridge.h"
#include "runtime/Str.h"

// A key press as the state machine tells the integration of it.
struct KeyPressRecord {
    int key = 0;
    int code = 0;
    int kind = 0;  // 3 pen down
    int pointer = -1;
    int x = -1;
    int y = -1;
};

// The engine's bridge to the focused text field. The host implements the editor operations; the
// base keeps the line of text around the cursor, tracks the editor and its cursor, remembers
// where the last word was committed (and in which language), sends keys with the sticky modifier
// states and rereads the field when it changes. UI thread.
class ZVApplicationIntegration : public ZVFieldQueries {
public:
    // Field attributes of QueryFieldAttribute.
    enum FieldAttribute {
        kFieldPassword = 0,
        kFieldNumber = 1,
        kFieldUrl = 2,
        kFieldEmail = 3,
    };
    // Kinds of SendKey and SendKeyEvent.
    enum KeyKind { kKeyPress = 1, kKeyRelease = 2, kKeyPressAndRelease = 3 };

    // The field-language flag comes from "config.dat" (boolean 16).
    ZVApplicationIntegration();
    virtual ~ZVApplicationIntegration() = default;

    // Each character through CommitCharacter; the AND of the results (1 for the empty text).
    virtual int InsertText(const Str& text);
    // In the remembered editor: replaces the range, shifts the commit position and the recent
    // cursor mark behind it, puts the cursor behind the new text and answers its position. In
    // another editor nothing changes and the answer is start.
    virtual int ReplaceText(int start, int count, const Str& text);
    virtual void OnDictionaryQueryResult(int /*first*/, int /*second*/) {}
    virtual void OnUserWordsAdded(int /*first*/, int /*second*/) {}
    virtual void OnUserWordRemoved(int /*value*/) {}
    virtual void OnTraceEnded(int /*value*/) {}
    virtual bool OnUserWordDeleted() { return false; }
    // 1: the keyboard hides, 0: it is shown.
    virtual void NotifyKeyboardHidden(int /*hidden*/) {}
    // The field changed: the database commit timer restarts, the tentative word is committed
    // (the choice list closed when asked), the restricted-field mark, the language (with the
    // field-language flag) and the web-field flag follow the field.
    virtual void RefreshFromEditor(int closeList);
    // RefreshFromEditor, then the cursor is re-read, the selection and word modes go off and a
    // number field gets the number layer (left again for another field).
    virtual void ResetFromEditor();
    virtual int GetEditorId() { return 0; }
    virtual bool GetSelection(int /*editor*/, int& /*start*/, int& /*end*/) { return false; }
    virtual int SetSelection(int /*editor*/, int /*start*/, int /*end*/, int /*flag*/) { return 0; }
    virtual int GetSurroundingText(int /*editor*/, Str& /*text*/, int& /*cursor*/) { return 0; }
    virtual int InsertTextInEditor(int /*editor*/, const Str& /*text*/) { return 0; }
    virtual int QueryFieldAttribute(int /*attribute*/) { return 0; }
    virtual int GetCapitalizationMode(int /*flag*/) { return 0; }
    virtual int RequestUiAction(int /*action*/, unsigned /*value*/) { return 0; }
    virtual int SetPreEdit(const Str* /*texts*/, const int* /*kinds*/, int /*count*/) { return 0; }
    virtual int EditRangeAsPreEdit(int /*start*/, int /*end*/) { return 0; }
    virtual int SetCandidateList(const Str* /*texts*/, const CandidateAttributes* /*attributes*/,
                                 int /*count*/) {
        return 0;
    }
    // caseFlag 0: the character is committed shifted.
    virtual int CommitCharacter(int /*character*/, int /*caseFlag*/, int /*code*/) { return 0; }
    // The flags are "off" flags: 0 means the modifier is held.
    virtual int SendKeyEvent(int /*code*/, int /*shiftOff*/, int /*controlOff*/,
                             int /*selectionMode*/, int /*wordMode*/, int /*kind*/) {
        return 0;
    }
    virtual void ClipboardCommand(int /*command*/, int /*controlOff*/) {}
    // Nothing in the engine calls it.
    virtual void NoOp() {}
    // A key character (position of the key-code table) the host handles itself.
    virtual bool HandleSpecialKey(int /*keyCharacter*/) { return false; }
    // A key-code table position as the editor wants it: the base turns 40 into 0.
    int TranslateKeyCode(int position) override { return position == 40 ? 0 : position; }
    // 1 return image, 2 custom label, 3 alternate image.
    virtual int GetReturnKeyMode() { return 1; }
    virtual void SetReturnKeyMode(int /*mode*/) {}
    virtual Str GetReturnKeyLabel() { return Str(); }
    virtual void SetReturnKeyLabel(const Str& /*label*/) {}
    // Backspaces (count < 0) or deletes (count > 0), a 50 ms pause, then the text.
    virtual int ReplaceNearCursor(int count, const Str& text);
    virtual int SetPreEditText(const Str* texts, const int* kinds, int count) {
        const int result = SetPreEdit(texts, kinds, count);
        InvalidateTextCache();
        return result;
    }
    virtual int EditRangeAsPreEditChecked(int start, int end) {
        const int result = EditRangeAsPreEdit(start, end);
        if (result != 0) {
            InvalidateTextCache();
        }
        return result;
    }
    // Non-zero when the host draws the key highlight itself.
    virtual int HandleKeyHighlight(int /*kind*/, int /*a*/, int /*b*/, int /*c*/) { return 0; }
    virtual bool IsTraceVisible() { return false; }
    virtual void OnKeyboardLayerChanged(int /*layer*/) {}
    virtual int NotifyKeyboardChanged(int /*kind*/) { return 0; }
    // Non-zero when the host shows the warning itself.
    virtual int ShowWarning(int /*type*/) { return 0; }
    // Non-zero when the host takes the key press.
    virtual int OnKeyPressed(const KeyPressRecord& /*record*/) { return 0; }
    virtual void OnLanguageChanged(int /*value*/) {}

    // The editor's field setting, and whether its field is a password, URL or e-mail field.
    int GetFieldSetting() override { return fieldSetting; }
    bool IsRestrictedField() override {
        return QueryFieldAttribute(kFieldPassword) != 0 || QueryFieldAttribute(kFieldUrl) != 0 ||
               QueryFieldAttribute(kFieldEmail) != 0;
    }
    bool UsesFieldLanguage() const { return fieldLanguage != 0; }
    bool IsWebField() const { return webField != 0; }
    bool IsNumberLayerSet() const { return numberLayer != 0; }

    void InvalidateTextCache() { textCacheValid = 0; }
    bool IsTextCacheValid() const { return textCacheValid != 0; }
    void SetSelectionInEditor(int start, int length);
    void MoveCursorInEditor(int start, int length);
    void GetSelectionInEditor(int& start, int& end);

    // One key code with the sticky modifier states; nothing (false) for the no-key code 0 or
    // without the dictionaries. Word backspace and word delete are plain in Korean and Thai;
    // enter is the editor key 204 in return-key mode 3.
    bool SendKey(int code, int kind);
    // The key of the code (of the character's control mapping for the no-key code), else the
    // character itself.
    void SendKeyOrChar(int character, int code);
    void SendClipboardCommand(int command);

    // --- the commit position ---

    int GetCommitPosition() const { return commitPosition; }
    const Str& GetCommitLanguage() const { return commitLanguage; }
    void RecordCommit(int position);
    // Puts the cursor back where the last word was committed, or at the remembered cursor when
    // the user moved it since, and switches back to the language of the commit. Whether the
    // cursor was placed.
    bool RestoreCommitPosition(int& position);

    // --- cursor tracking ---

    void OnEditorActivated();
    // After the editor reported its cursor and selection.
    void RememberCursor(int start, int end);
    // The editor's selection (the copy kept at activation with useCached), which also becomes
    // the state machine's cursor position; start, or -1 without an editor or a selection.
    int QueryCursor(int& start, int& end, bool useCached);
    // Reads the line around the cursor into the cache: from the line break before the cursor
    // (kept) to the line break after the selection (not kept).
    bool LoadTextAroundCursor(int flag);
    // The cached line (loaded when the cache is stale), its editor offset and the cursor and
    // selection end within it; whether there is a selection.
    bool GetTextAroundCursor(Str& text, int& offset, int& cursor, int& selectionEnd, int flag);
    // The cursor as an editor offset (the cached line's offset plus the cursor within it).
    int GetCursorPosition();

    // Whether the host has applied an edit by the time the call that sent it returns. Only
    // then is the editor read again right after an edit; a host that applies edits later is
    // read again when it reports its update (RefreshFromEditor) or the catch-up timer fires,
    // and the UI thread never waits for it.
    virtual bool AppliesEditsAtOnce() { return false; }
    // The host caught up with the edits sent: a text held back behind keys is inserted and a
    // cursor read while an edit was on its way is read again.
    void CatchUpWithEditor();

    // 1 after construction; read by the state machine's key handling.
    uint8_t GetCommitFlag() const { return commitFlag; }
    int GetEditorIdSeen() const { return editorId; }

protected:
    // The editor id as the last cursor query or report saw it is still the focused one.
    bool IsRememberedEditor() { return GetEditorId() == editorId; }
    // A replacement of count characters at start by length new ones in the remembered editor:
    // the commit flag is set, and the commit position and the recent cursor mark behind start
    // move with the text.
    void NoteReplacement(int start, int count, int length);

    uint8_t textCacheValid = 0;

private:
    struct Mark {
        int64_t time = 0;
        int position = -1;
    };

    void SwitchToFieldLanguage(const Str& language);
    // An edit was sent to a host that applies it later; the catch-up timer runs.
    void NoteEditSent(int catchUpMs);

    uint8_t commitFlag = 1;
    uint8_t webField = 0;
    int64_t commitTime = 0;
    int cursorCopy = -1;
    int lastEditorId = 0;
    int commitPosition = -1;
    Str commitLanguage;
    Mark recent;
    Mark earlier;
    int anchor = -1;
    int previousAnchor = -1;
    uint8_t fieldLanguage = 0;
    int editorId = 0;
    int commitEditorId = 0;
    uint8_t numberLayer = 0;
    Str cachedText;
    int cachedOffset = -1;
    int cachedCursor = -1;
    int cachedSelectionEnd = -1;
    uint8_t cachedSelection = 0;
    int fieldSetting = 0;
    // Edits on their way to a host that applies them later.
    uint8_t editPending = 0;
    uint8_t cursorRecheck = 0;
    uint8_t textHeld = 0;
    Str heldText;
};
