#pragma once

#include <QString>

#include "ui/engine/PreEditState.h"
#include "ui/engine/TextRange.h"
#include "ui/runtime/RefCounted.h"

class QKeyEvent;

// The engine's view of the application's text field, implemented by the platform's editor
// bridge. Positions are QString character positions in the application's text. UI thread.
class IZvAppEditor : public IRefCounted {
public:
    // Removes a pending selection and commits the text.
    virtual void InsertText(const QString& text) = 0;
    virtual void SendKeyEvent(const QKeyEvent& event) = 0;
    // The segments become the preedit; the range is not used by every editor.
    virtual bool SetPreEdit(const ZvPreEditItems& items, const ZvEditRange& range) = 0;
    // Takes the range out of the application's text and shows it as the preedit.
    virtual bool EditRangeAsPreEdit(const ZvEditRange& range) = 0;
    virtual void CommitPreEdit(bool keepCursor) = 0;
    virtual void SelectAll() = 0;
    virtual void Cut() = 0;
    virtual void Copy() = 0;
    virtual void Paste() = 0;
    // The text around the cursor; cursor is set to 0.
    virtual void GetSurroundingText(QString& text, int& cursor) = 0;
    // Replaces the range (a negative length normalised) by the text.
    virtual bool ReplaceRange(const ZvEditRange& range, const QString& text) = 0;
    // 2 when the host capitalises automatically or cannot tell, else 4.
    virtual int GetCapitalizationMode() = 0;
    virtual void SetInputModeIndicator(int shiftState) = 0;
    virtual bool SetSelection(const ZvEditRange& range) = 0;
    // The last selection set, else the preedit cursor, else the stored cursor.
    virtual void GetSelection(ZvEditRange& range) = 0;
    // The field kind: 0 plain, 1, 3 (numbers and phone numbers), 5, 6.
    virtual int GetContentType() = 0;
    virtual bool IsPredictionAllowed() = 0;
    // The host's hidden-text flag (a password field).
    virtual bool IsTextHidden() = 0;
    virtual int GetEditorId() = 0;
    // The preedit's start plus its cursor while a preedit is shown, else the host's cursor.
    virtual int GetCursorPosition() = 0;
    virtual int ConfirmSelectionQuery() = 0;
    virtual void SetSingleCandidateMode(bool on) = 0;
    virtual void OnImeNotice() = 0;
    virtual void ClearCandidates() = 0;
    virtual void SendRawKeyEvent(const QKeyEvent& event) = 0;
};

using ZvAppEditorRef = RefPtr<IZvAppEditor, PointeeTraits<IRefCounted>>;
