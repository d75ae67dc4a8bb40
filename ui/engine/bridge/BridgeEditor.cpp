// The editor, candidate and key calls of runtime/Bridge.h, as a UI without an editor answers
// them: nothing reaches an application, and every query answers its "no editor" value.

#include "runtime/Bridge.h"

namespace {

// Kind 2 is the one highlight the host does not draw.
constexpr int kUndrawnHighlight = 2;

class ApplicationIntegrationBridge : public ApplicationIntegrationBridgeIface {
public:
    int IsFeatureSupported(int kind) override { return kind != kUndrawnHighlight ? 1 : 0; }
    int IsTraceVisible() override { return 0; }
    void OnKeyboardLayerChanged(int /*layer*/) override {}
    int NotifyKeyboardChanged() override { return 0; }
    int ShowWarning(int /*type*/) override { return 1; }
    int OnKeyPressed(int /*record*/) override { return 0; }
    int CommitText(int count, const Str& text) override { return CommitEditorText(count, text); }
};

}  // namespace

ApplicationIntegrationBridgeIface* CreateApplicationIntegrationBridge() {
    return new ApplicationIntegrationBridge();
}

int GetEditorId() {
    return 1;
}

int InsertEditorText(const Str& /*text*/) {
    return 1;
}

int CommitEditorText(int /*count*/, const Str& /*text*/) {
    return 1;
}

void SetEditorSelection(int /*start*/, int /*length*/) {}

void GetEditorSelection(int& start, int& end) {
    start = -1;
    end = -1;
}

void GetEditorText(Str& /*text*/, int& cursor) {
    cursor = -1;
}

int GetEditorFieldInfo(int /*kind*/) {
    return 0;
}

int GetEditorCapitalization(int /*flag*/) {
    return 0;
}

void PerformUiAction(int /*action*/, unsigned /*value*/) {}

int SetPreEditItems(const Str* /*texts*/, const int* /*kinds*/, int /*count*/) {
    return 1;
}

int EditEditorRangeAsPreEdit(int /*start*/, int /*end*/) {
    return 0;
}

void SetCandidateList(const Str* /*texts*/, const CandidateAttributes* /*attributes*/,
                      int /*count*/) {}

int CommitEditorCharacter(int /*character*/, int /*shift*/) {
    return 1;
}

void SendVirtualKey(uint8_t /*code*/, uint8_t /*shift*/, uint8_t /*control*/,
                    uint8_t /*secondShift*/, uint8_t /*secondControl*/, uint8_t /*kinds*/) {}

void EditorClipboardCommand(int /*command*/) {}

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
