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

// Stand-in for the application integration's base until it lands: the operations of the editor
// integration in the order the host implementations override them, with the base's answers
// where it has one and no effect elsewhere, and the answers the dictionaries need of the field.
// The base's text cache, cursor tracking and commit positions come with it.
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

    ZVApplicationIntegration() = default;
    virtual ~ZVApplicationIntegration() = default;

    virtual int InsertText(const Str& /*text*/) { return 0; }
    // The new cursor: start + the text's length.
    virtual int ReplaceText(int start, int /*count*/, const Str& text) {
        return start + text.GetLength();
    }
    virtual void OnDictionaryQueryResult(int /*first*/, int /*second*/) {}
    virtual void OnUserWordsAdded(int /*first*/, int /*second*/) {}
    virtual void OnUserWordRemoved(int /*value*/) {}
    virtual void OnTraceEnded(int /*value*/) {}
    virtual bool OnUserWordDeleted() { return false; }
    // 1: the keyboard hides, 0: it is shown.
    virtual void NotifyKeyboardHidden(int /*hidden*/) {}
    // Rereads the editor's text and selection, and forgets them (the text cache and cursor
    // tracking come with the base).
    virtual void RefreshFromEditor(int /*flag*/) {}
    virtual void ResetFromEditor() {}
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
    virtual void IdleHook() {}
    // A key character (position of the key-code table) the host handles itself.
    virtual bool HandleSpecialKey(int /*keyCharacter*/) { return false; }
    // A key-code table position as the editor wants it: the base turns 40 into 0.
    int TranslateKeyCode(int position) override { return position == 40 ? 0 : position; }
    // 1 return image, 2 custom label, 3 alternate image.
    virtual int GetReturnKeyMode() { return 1; }
    virtual void SetReturnKeyMode(int /*mode*/) {}
    virtual Str GetReturnKeyLabel() { return Str(); }
    virtual void SetReturnKeyLabel(const Str& /*label*/) {}
    virtual int ReplaceNearCursor(int /*count*/, const Str& /*text*/) { return 0; }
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
    void InvalidateTextCache() { textCacheValid = 0; }
    bool IsTextCacheValid() const { return textCacheValid != 0; }
    // One key code with the sticky modifier states; nothing (false) for the no-key code 0.
    bool SendKey(int code, int kind);
    // 1 after construction; read by the state machine's key handling.
    uint8_t GetCommitFlag() const { return commitFlag; }

protected:
    uint8_t textCacheValid = 0;

private:
    uint8_t commitFlag = 1;
    int fieldSetting = 0;
};
