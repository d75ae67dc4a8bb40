#pragma once

#include <memory>

#include "runtime/Bridge.h"
#include "runtime/Str.h"
#include "statemachine/ApplicationIntegration.h"

// The editor integration on the bridge functions of the engine facade: each operation is one
// bridge call, which reaches the editor on the UI thread. Construction makes sure the host
// services exist.
class ApplicationIntegrationImpl : public ZVApplicationIntegration {
public:
    ApplicationIntegrationImpl();
    ~ApplicationIntegrationImpl() override = default;

    int InsertText(const Str& text) override;
    // Replaces count characters from start by the text, through the preedit when the editor
    // takes the range, else by putting the cursor at start and committing over the count
    // characters from it; the new cursor, start + the text's length. As in the base, only in
    // the remembered editor (else nothing, and start), and the commit position and the recent
    // cursor mark behind start move with the text.
    int ReplaceText(int start, int count, const Str& text) override;
    // The bridge calls reach the editor on the UI thread and return once it has the change.
    bool AppliesEditsAtOnce() override { return true; }
    void OnDictionaryQueryResult(int first, int second) override;
    void OnUserWordsAdded(int first, int second) override;
    void OnUserWordRemoved(int value) override;
    void OnTraceEnded(int value) override;
    int GetEditorId() override;
    // False, leaving the outputs, when the editor has no selection.
    bool GetSelection(int editor, int& start, int& end) override;
    int SetSelection(int editor, int start, int end, int flag) override;
    int GetSurroundingText(int editor, Str& text, int& cursor) override;
    int InsertTextInEditor(int editor, const Str& text) override;
    int QueryFieldAttribute(int attribute) override;
    int GetCapitalizationMode(int flag) override;
    int RequestUiAction(int action, unsigned value) override;
    int SetPreEdit(const Str* texts, const int* kinds, int count) override;
    int EditRangeAsPreEdit(int start, int end) override;
    int SetCandidateList(const Str* texts, const CandidateAttributes* attributes,
                         int count) override;
    // Shifted exactly when the case flag is 0.
    int CommitCharacter(int character, int caseFlag, int code) override;
    int SendKeyEvent(int code, int shiftOff, int controlOff, int selectionMode, int wordMode,
                     int kind) override;
    void ClipboardCommand(int command, int controlOff) override;
    // Key characters 82 (word backspace) and 91 (word delete) are sent as press and release.
    bool HandleSpecialKey(int keyCharacter) override;
    int GetReturnKeyMode() override { return returnKeyMode; }
    void SetReturnKeyMode(int mode) override { returnKeyMode = mode; }
    Str GetReturnKeyLabel() override { return returnKeyLabel; }
    void SetReturnKeyLabel(const Str& label) override { returnKeyLabel = label; }
    int ReplaceNearCursor(int count, const Str& text) override;
    int HandleKeyHighlight(int kind, int a, int b, int c) override;
    int OnKeyPressed(const KeyPressRecord& record) override;
    void OnLanguageChanged(int value) override;

private:
    int returnKeyMode = 1;
    Str returnKeyLabel;
};

// The integration of the Qt build: a further group of operations goes to the UI framework's
// bridge object, which lives as long as the integration.
class ApplicationIntegrationImplQt : public ApplicationIntegrationImpl {
public:
    ApplicationIntegrationImplQt();
    ~ApplicationIntegrationImplQt() override;

    int ReplaceNearCursor(int count, const Str& text) override;
    // False only for highlight kind 2, which the engine draws.
    int HandleKeyHighlight(int kind, int a, int b, int c) override;
    bool IsTraceVisible() override;
    void OnKeyboardLayerChanged(int layer) override;
    int NotifyKeyboardChanged(int kind) override;
    // Starts the UI's warning effect; 1.
    int ShowWarning(int type) override;
    int OnKeyPressed(const KeyPressRecord& record) override;

private:
    std::unique_ptr<ApplicationIntegrationBridgeIface> bridge;
};
