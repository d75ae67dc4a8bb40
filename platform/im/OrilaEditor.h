#pragma once

#include <QString>

#include "platform/im/EditorAppContext.h"
#include "platform/im/PreEditStateOrila.h"
#include "ui/engine/AppEditor.h"
#include "ui/engine/Engine.h"
#include "ui/runtime/RefCounted.h"

class MAbstractInputMethodHost;

// The engine's view of the focused application's text field, on the input-method server's host:
// the engine's composing text shown as the host's preedit, commits, replacements, selections,
// keys, and the field's hints. The field's text, cursor and selection are read from the host
// once and kept until something sent to the host changes them. Positions are UTF-16 units of the
// field's text. UI thread only.
class ZvOrilaEditor : public IZvAppEditor, public RefCounted {
public:
    enum State { S_DEFAULT = 0, S_ZORVO_COMPOSING_TEXT = 1, S_PREEDIT = 2 };

    // The host is not owned and outlives the editor.
    explicit ZvOrilaEditor(MAbstractInputMethodHost* host);
    ~ZvOrilaEditor() override;
    ZvOrilaEditor(const ZvOrilaEditor&) = delete;
    ZvOrilaEditor& operator=(const ZvOrilaEditor&) = delete;

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    // --- IZvAppEditor ---
    void InsertText(const QString& text) override;
    void SendKeyEvent(const QKeyEvent& event) override;
    bool SetPreEdit(const ZvPreEditItems& items, const ZvEditRange& range) override;
    bool EditRangeAsPreEdit(const ZvEditRange& range) override;
    void CommitPreEdit(bool keepCursor) override;
    void SelectAll() override;
    void Cut() override;
    void Copy() override;
    void Paste() override;
    void GetSurroundingText(QString& text, int& cursor) override;
    bool ReplaceRange(const ZvEditRange& range, const QString& text) override;
    int GetCapitalizationMode() override;
    void SetInputModeIndicator(int shiftState) override;
    bool SetSelection(const ZvEditRange& range) override;
    void GetSelection(ZvEditRange& range) override;
    int GetContentType() override;
    bool IsPredictionAllowed() override { return predictionAllowed; }
    bool IsTextHidden() override;
    int GetEditorId() override { return editorId; }
    int GetCursorPosition() override;
    int ConfirmSelectionQuery() override { return editorId; }
    void SetSingleCandidateMode(bool) override {}
    void OnImeNotice() override {}
    void ClearCandidates() override;
    void SendRawKeyEvent(const QKeyEvent& event) override;

    // --- what the input method calls ---
    // Keeps the context with its engine and the engine's editor context, reads the settings,
    // then refreshes as on a focus in.
    void SetAppContext(const ZvEditorAppContextRef& context);
    // A focus in refreshes the engine's input and the field's hints.
    void SetActive(bool focusIn);
    // The host reset the input context.
    void Reset();
    // The host reports a change of the field.
    void Update();
    // A preedit the host gives of its own.
    void SetHostPreEdit(const QString& text, int cursor);
    // The user tapped the preedit in the application.
    void HandlePreEditTap();
    bool HasSelection() const { return hasSelection; }

    // What tests and the trace read.
    int GetState() const { return state; }
    static const char* StateName(int state);
    RefPtr<PreEditStateOrila> GetPreEdit() const { return preEdit; }

private:
    void ActivationRefresh();
    void RefreshCache();
    bool ComputePredictionAllowed();
    int PreEditMode();
    // Only while a preedit is shown; true when it was sent.
    bool SendPreEdit();
    RefPtr<PreEditStateOrila> MakePreEdit(const QString& text, int start, int cursor);
    // Drops the preedit without committing it: the host replaces a shown preedit by what comes.
    void DropPreEdit();
    void SendKey(const QKeyEvent& event);
    bool ReplaceInsidePreEdit(int start, int length, const QString& text);
    void ReplaceInField(int start, int length, const QString& text);

    ZvEditorAppContextRef appContext;
    ZvFaceRef<IZvEngine> engine;
    ZvFaceRef<IZvEditorContext> editorContext;
    MAbstractInputMethodHost* host;
    RefPtr<PreEditStateOrila> preEdit;
    QString surroundingText;
    ZvEditRange cachedSelection;
    int cursor = -1;
    bool hasSelection = false;
    bool wordSuggestions = false;
    bool predictionAllowed = false;
    int state = S_DEFAULT;
    bool selectOnPreEditTap = true;
    bool hostPreEditPending = false;
    bool cacheValid = false;
    ZvEditRange storedSelection;
    const int editorId;
};
