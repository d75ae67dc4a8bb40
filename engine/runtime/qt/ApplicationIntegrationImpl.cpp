/*
 * Carries the engine's editor operations and notifications to the global bridge functions,
 * adapting flags, widths and return values on the way. An operation is usually a single call;
 * ReplaceText is the exception, running several in a fixed order together with the base class's
 * bookkeeping. The Qt variant sends a few operations to a bridge object it owns instead, and
 * answers 0 or false when that object is absent. Editor arguments are ignored, since the bridge
 * functions take none.
 */
#include "runtime/qt/ApplicationIntegrationImpl.h"

#include "runtime/KeyCodes.h"
#include "runtime/ObjectFactory.h"

namespace {

// Key characters of HandleSpecialKey: word backspace and word delete.
constexpr int kWordBackspaceKey = 82;
constexpr int kWordDeleteKey = 91;

constexpr int kNoSelection = -1;

}  // namespace

ApplicationIntegrationImpl::ApplicationIntegrationImpl() {
    // The result is dropped: the call is here so that the host services exist before the first
    // bridge call.
    GetOS();
}

int ApplicationIntegrationImpl::InsertText(const Str& text) {
    return InsertEditorText(text);
}

int ApplicationIntegrationImpl::ReplaceText(int start, int count, const Str& text) {
    // The base's bookkeeping holds here too: without it a later restore would put the cursor
    // where the commit was before the text in front of it changed length.
    if (!IsRememberedEditor()) {
        return start;
    }
    // Dropped before the edit, so that text cached earlier is not taken for the editor's content
    // afterwards.
    InvalidateTextCache();
    // The range is given by its end, not its length: start 10 and count 3 ask for 10 to 13. A
    // nonzero result means the range is now the preedit, which the inserted text replaces.
    if (EditRangeAsPreEditChecked(start, start + count) != 0) {
        InsertText(text);
    } else {
        // The cursor has to move first, because the commit counts the characters it replaces from
        // the cursor.
        SetEditorSelection(start, 0);
        CommitEditorText(count, text);
    }
    // Passes both the old and the new length, so that positions behind start can shift by the
    // difference. Replacing 3 characters at 10 by 5 shifts them by 2, and the method returns 15.
    NoteReplacement(start, count, text.GetLength());
    return start + text.GetLength();
}

// The leading :: in the body selects the global bridge function; without it the member's own name
// would be found and the method would call itself.
void ApplicationIntegrationImpl::OnDictionaryQueryResult(int first, int second) {
    ::OnDictionaryQueryResult(first, second);
}

void ApplicationIntegrationImpl::OnUserWordsAdded(int first, int second) {
    ::OnUserWordsAdded(first, second);
}

void ApplicationIntegrationImpl::OnUserWordRemoved(int value) {
    ::OnUserWordRemoved(value);
}

void ApplicationIntegrationImpl::OnTraceEnded(int value) {
    OnEngineTraceEnded(value);
}

int ApplicationIntegrationImpl::GetEditorId() {
    return ::GetEditorId();
}

bool ApplicationIntegrationImpl::GetSelection(int /*editor*/, int& start, int& end) {
    // Locals preset to the no-selection value keep the caller's outputs untouched on failure, and
    // a bridge call that writes nothing also reads as no selection.
    int first = kNoSelection;
    int second = kNoSelection;
    GetEditorSelection(first, second);
    // Both ends must be -1 to mean no selection; a single -1 is passed on to the caller.
    if (first == kNoSelection && second == kNoSelection) {
        return false;
    }
    start = first;
    end = second;
    return true;
}

int ApplicationIntegrationImpl::SetSelection(int /*editor*/, int start, int end, int /*flag*/) {
    SetEditorSelection(start, end);
    // Reports 1 whatever the editor did, so callers cannot learn from it whether the selection was
    // applied.
    return 1;
}

int ApplicationIntegrationImpl::GetSurroundingText(int /*editor*/, Str& text, int& cursor) {
    GetEditorText(text, cursor);
    return 1;
}

int ApplicationIntegrationImpl::InsertTextInEditor(int /*editor*/, const Str& text) {
    return InsertEditorText(text);
}

int ApplicationIntegrationImpl::QueryFieldAttribute(int attribute) {
    return GetEditorFieldInfo(attribute);
}

int ApplicationIntegrationImpl::GetCapitalizationMode(int flag) {
    return GetEditorCapitalization(flag);
}

int ApplicationIntegrationImpl::RequestUiAction(int action, unsigned value) {
    PerformUiAction(action, value);
    return 0;
}

int ApplicationIntegrationImpl::SetPreEdit(const Str* texts, const int* kinds, int count) {
    return SetPreEditItems(texts, kinds, count);
}

int ApplicationIntegrationImpl::EditRangeAsPreEdit(int start, int end) {
    return EditEditorRangeAsPreEdit(start, end);
}

int ApplicationIntegrationImpl::SetCandidateList(const Str* texts,
                                                 const CandidateAttributes* attributes, int count) {
    ::SetCandidateList(texts, attributes, count);
    return 1;
}

int ApplicationIntegrationImpl::CommitCharacter(int character, int caseFlag, int /*code*/) {
    // The flag is inverted: caseFlag 0 passes 1 for shifted, any other value passes 0.
    CommitEditorCharacter(character, caseFlag == 0 ? 1 : 0);
    return 1;
}

int ApplicationIntegrationImpl::SendKeyEvent(int code, int shiftOff, int controlOff,
                                             int selectionMode, int wordMode, int kind) {
    // The engine's arguments say that a modifier is off, while the bridge wants it on, so 0
    // becomes 1 and nonzero becomes 0. The code, modes and kind keep only their low 8 bits: 0x125
    // would arrive as 0x25.
    SendVirtualKey(static_cast<uint8_t>(code), shiftOff == 0 ? 1 : 0, controlOff == 0 ? 1 : 0,
                   static_cast<uint8_t>(selectionMode), static_cast<uint8_t>(wordMode),
                   static_cast<uint8_t>(kind));
    return 1;
}

void ApplicationIntegrationImpl::ClipboardCommand(int command, int /*controlOff*/) {
    EditorClipboardCommand(static_cast<uint16_t>(command));
}

bool ApplicationIntegrationImpl::HandleSpecialKey(int keyCharacter) {
    // Also bounds the table lookup below, which is reached with index 82 or 91 only.
    if (keyCharacter != kWordBackspaceKey && keyCharacter != kWordDeleteKey) {
        return false;
    }
    SendKey(KeyCodeTable[keyCharacter], kKeyPressAndRelease);
    return true;
}

int ApplicationIntegrationImpl::ReplaceNearCursor(int count, const Str& text) {
    return CommitEditorText(count, text);
}

int ApplicationIntegrationImpl::HandleKeyHighlight(int kind, int /*a*/, int /*b*/, int /*c*/) {
    return HighlightKeyDefault(kind);
}

int ApplicationIntegrationImpl::OnKeyPressed(const KeyPressRecord& record) {
    return OnKeyPressedDefault(record.key);
}

void ApplicationIntegrationImpl::OnLanguageChanged(int value) {
    OnEngineLanguageChanged(value);
}

// --- the Qt build's integration ---

ApplicationIntegrationImplQt::ApplicationIntegrationImplQt()
    : bridge(CreateApplicationIntegrationBridge()) {}

// Defined here because deleting the owned bridge is compiled at this point, where its full type
// must be known.
ApplicationIntegrationImplQt::~ApplicationIntegrationImplQt() = default;

int ApplicationIntegrationImplQt::ReplaceNearCursor(int count, const Str& text) {
    // Without a bridge this returns 0 and does not fall back to the base class's CommitEditorText.
    return bridge ? bridge->CommitText(count, text) : 0;
}

int ApplicationIntegrationImplQt::HandleKeyHighlight(int kind, int /*a*/, int /*b*/, int /*c*/) {
    return bridge ? bridge->IsFeatureSupported(kind) : 0;
}

bool ApplicationIntegrationImplQt::IsTraceVisible() {
    return bridge && bridge->IsTraceVisible() != 0;
}

void ApplicationIntegrationImplQt::OnKeyboardLayerChanged(int layer) {
    if (bridge) {
        bridge->OnKeyboardLayerChanged(layer);
    }
}

int ApplicationIntegrationImplQt::NotifyKeyboardChanged(int /*kind*/) {
    return bridge ? bridge->NotifyKeyboardChanged() : 0;
}

int ApplicationIntegrationImplQt::ShowWarning(int type) {
    return bridge ? bridge->ShowWarning(type) : 0;
}

int ApplicationIntegrationImplQt::OnKeyPressed(const KeyPressRecord& record) {
    // Replaces the base handling, so OnKeyPressedDefault does not run in this variant; only the
    // key of the record is passed on.
    return bridge ? bridge->OnKeyPressed(record.key) : 0;
}
