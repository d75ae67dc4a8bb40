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

    void InsertText(const QString& inserted) override {
        Log("InsertText");
        text.insert(cursor, inserted);
        cursor += inserted.size();
    }
    void SendKeyEvent(const QKeyEvent& event) override {
        Log("SendKeyEvent");
        keys.push_back({event.type() == QEvent::KeyPress, event.key(),
                        static_cast<int>(event.modifiers()), event.text().toStdString()});
    }
    bool SetPreEdit(const ZvPreEditItems& items, const ZvEditRange&) override {
        Log("SetPreEdit");
        preEdit.clear();
        for (const auto& item : items) {
            preEdit += item->GetText();
        }
        return true;
    }
    bool EditRangeAsPreEdit(const ZvEditRange&) override {
        Log("EditRangeAsPreEdit");
        return true;
    }
    // The preedit becomes text at the cursor.
    void CommitPreEdit(bool) override {
        Log("CommitPreEdit");
        text.insert(cursor, preEdit);
        cursor += preEdit.size();
        preEdit.clear();
    }
    void SelectAll() override { Log("SelectAll"); }
    void Cut() override { Log("Cut"); }
    void Copy() override { Log("Copy"); }
    void Paste() override { Log("Paste"); }
    void GetSurroundingText(QString& surrounding, int& at) override {
        Log("GetSurroundingText");
        surrounding = text;
        at = 0;
    }
    bool ReplaceRange(const ZvEditRange& range, const QString& replacement) override {
        Log("ReplaceRange");
        const int start = range.length < 0 ? range.start + range.length : range.start;
        const int length = range.length < 0 ? -range.length : range.length;
        if (start < 0 || start + length > text.size()) {
            return false;
        }
        text.replace(start, length, replacement);
        cursor = start + replacement.size();
        return true;
    }
    int GetCapitalizationMode() override {
        Log("GetCapitalizationMode");
        return capitalization;
    }
    void SetInputModeIndicator(int) override { Log("SetInputModeIndicator"); }
    bool SetSelection(const ZvEditRange& range) override {
        Log("SetSelection");
        selection = range;
        return true;
    }
    // The selection set, else the cursor.
    void GetSelection(ZvEditRange& range) override {
        range = selection.state == ZvTextRange::kRange ? selection
                                                       : ZvEditRange{ZvTextRange::kRange, cursor, 0};
    }
    int GetContentType() override {
        Log("GetContentType");
        return contentType;
    }
    bool IsPredictionAllowed() override { return predictionAllowed; }
    bool IsTextHidden() override { return textHidden; }
    int GetEditorId() override { return editorId; }
    int GetCursorPosition() override { return cursor; }
    int ConfirmSelectionQuery() override { return 0; }
    void SetSingleCandidateMode(bool) override { Log("SetSingleCandidateMode"); }
    void OnImeNotice() override { Log("OnImeNotice"); }
    void ClearCandidates() override { Log("ClearCandidates"); }
    void SendRawKeyEvent(const QKeyEvent&) override { Log("SendRawKeyEvent"); }

    QString text;
    int cursor = 0;
    QString preEdit;
    ZvEditRange selection;
    int contentType = 0;
    int capitalization = 4;
    bool predictionAllowed = true;
    bool textHidden = false;
    int editorId = 1;
    // The key events sent, in order.
    struct Key {
        bool press;
        int key;
        int modifiers;
        std::string text;
        bool operator==(const Key& o) const {
            return press == o.press && key == o.key && modifiers == o.modifiers && text == o.text;
        }
    };
    std::vector<Key> keys;
    // Where the calls go; none when null.
    std::vector<std::string>* log = nullptr;

private:
    void Log(const char* call) {
        if (log != nullptr) {
            log->push_back(call);
        }
    }
};

}  // namespace zorvo::test
