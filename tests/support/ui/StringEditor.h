/*
 * Plays the host's text field over a plain string, so that a test can check both the resulting
 * text and the order of calls. Only InsertText and ReplaceRange change the text; preedit,
 * clipboard and key calls just leave their name in the log. Plain state queries such as
 * GetCursorPosition and GetSelection answer without logging.
 */
#pragma once

#include <QKeyEvent>
#include <QString>
#include <string>
#include <vector>

#include "ui/engine/AppEditor.h"
#include "ui/runtime/RefCounted.h"

namespace zorvo::test {

// A host text field over a string for tests: a text, a cursor, a selection and a field kind that
// the test sets; every call is written into the log by its name.
class StringEditor : public IZvAppEditor, public RefCounted {
public:
    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    // Inserts at the cursor and moves it past the new text: "ab" with the cursor at 1 and "xy"
    // inserted becomes "axyb" with the cursor at 3. The selection is neither replaced nor moved.
    void InsertText(const QString& inserted) override {
        Log("InsertText");
        text.insert(cursor, inserted);
        cursor += inserted.size();
    }
    void SendKeyEvent(const QKeyEvent&) override { Log("SendKeyEvent"); }
    bool SetPreEdit(const ZvPreEditItems&, const ZvEditRange&) override {
        Log("SetPreEdit");
        return true;
    }
    bool EditRangeAsPreEdit(const ZvEditRange&) override {
        Log("EditRangeAsPreEdit");
        return true;
    }
    void CommitPreEdit(bool) override { Log("CommitPreEdit"); }
    void SelectAll() override { Log("SelectAll"); }
    void Cut() override { Log("Cut"); }
    void Copy() override { Log("Copy"); }
    void Paste() override { Log("Paste"); }
    // Hands out the whole text and sets the position to 0, whatever the cursor field holds.
    void GetSurroundingText(QString& surrounding, int& at) override {
        Log("GetSurroundingText");
        surrounding = text;
        at = 0;
    }
    // Cursor and selection keep their values: replacing start 1, length 3 of "hello" with "i"
    // gives "hio", and a test that goes on inserting must set the cursor itself.
    bool ReplaceRange(const ZvEditRange& range, const QString& replacement) override {
        Log("ReplaceRange");
        text.replace(range.start, range.length, replacement);
        return true;
    }
    int GetCapitalizationMode() override { return 4; }
    void SetInputModeIndicator(int) override { Log("SetInputModeIndicator"); }
    bool SetSelection(const ZvEditRange& range) override {
        Log("SetSelection");
        selection = range;
        return true;
    }
    void GetSelection(ZvEditRange& range) override { range = selection; }
    // Unlike the other getters of this kind it logs, so a test comparing the whole log has to
    // expect the entry.
    int GetContentType() override {
        Log("GetContentType");
        return contentType;
    }
    bool IsPredictionAllowed() override { return true; }
    bool IsTextHidden() override { return false; }
    int GetEditorId() override { return 1; }
    int GetCursorPosition() override { return cursor; }
    int ConfirmSelectionQuery() override { return 0; }
    void SetSingleCandidateMode(bool) override { Log("SetSingleCandidateMode"); }
    void OnImeNotice() override { Log("OnImeNotice"); }
    void ClearCandidates() override { Log("ClearCandidates"); }
    void SendRawKeyEvent(const QKeyEvent&) override { Log("SendRawKeyEvent"); }

    QString text;
    int cursor = 0;
    ZvEditRange selection;
    int contentType = 0;
    // Where the calls go; none when null.
    std::vector<std::string>* log = nullptr;

private:
    // The log is borrowed, so the vector must outlive the editor's last logged call.
    void Log(const char* call) {
        if (log != nullptr) {
            log->push_back(call);
        }
    }
};

}  // namespace zorvo::test
