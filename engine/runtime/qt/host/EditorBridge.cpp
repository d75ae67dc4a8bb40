// The editor bridge functions of a host without a UI (the tools' host and the tests' fake
// bridge): each works on the one text model, EditorModel::Instance(). The instance lives here,
// so that whoever reaches the model links the functions over it too.

#include "runtime/Bridge.h"
#include "runtime/qt/host/EditorModel.h"

namespace zorvo {

EditorModel& EditorModel::Instance() {
    static EditorModel model;
    return model;
}

}  // namespace zorvo

namespace {

zorvo::EditorModel& Model() {
    return zorvo::EditorModel::Instance();
}

}  // namespace

int GetEditorId() {
    return Model().GetEditorId();
}

int InsertEditorText(const Str& text) {
    Model().Insert(text);
    return 1;
}

int CommitEditorText(int count, const Str& text) {
    Model().Commit(count, text);
    return 1;
}

void SetEditorSelection(int start, int length) {
    Model().SetSelection(start, length);
}

void GetEditorSelection(int& start, int& end) {
    Model().GetSelection(start, end);
}

void GetEditorText(Str& text, int& cursor) {
    Model().GetSurroundingText(text);
    cursor = -1;
}

int GetEditorFieldInfo(int kind) {
    return Model().GetFieldInfo(kind);
}

int GetEditorCapitalization(int flag) {
    return Model().GetCapitalization(flag);
}

void PerformUiAction(int action, unsigned value) {
    Model().RecordUiAction(action, value);
}

int SetPreEditItems(const Str* texts, const int* kinds, int count) {
    Model().SetPreEdit(texts, kinds, count);
    return 1;
}

int EditEditorRangeAsPreEdit(int start, int end) {
    return Model().EditRangeAsPreEdit(start, end);
}

void SetCandidateList(const Str* texts, const CandidateAttributes* attributes, int count) {
    Model().RecordCandidates(texts, attributes, count);
}

int CommitEditorCharacter(int character, int /*shift*/) {
    const wchar_t one[] = {static_cast<wchar_t>(character), L'\0'};
    Model().Insert(Str(one, 1));
    return 1;
}

void SendVirtualKey(uint8_t code, uint8_t shift, uint8_t control, uint8_t secondShift,
                    uint8_t secondControl, uint8_t kinds) {
    Model().SendKey(code, shift != 0, control != 0, secondShift != 0, secondControl != 0, kinds);
}

void EditorClipboardCommand(int command) {
    Model().Clipboard(command);
}

// Notices without an effect on a field.
void OnEngineTraceEnded(int /*value*/) {}
void OnDictionaryQueryResult(int /*first*/, int /*second*/) {}
void OnUserWordsAdded(int /*first*/, int /*second*/) {}
void OnUserWordRemoved(int /*value*/) {}
void OnEngineLanguageChanged(int /*value*/) {}

int HighlightKeyDefault(int /*kind*/) {
    return 0;
}

int OnKeyPressedDefault(int /*record*/) {
    return 0;
}
