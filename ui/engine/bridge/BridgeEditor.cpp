// The engine's editor, candidate and key calls: they reach the focused application's editor, the
// input method's face, the choice bar and the touch feedback through the application context.

#include <QKeyEvent>
#include <QList>
#include <QString>
#include <cstring>
#include <mutex>

#include "dbm/UdbLanguageCodes.h"
#include "runtime/Bridge.h"
#include "runtime/KeyCodes.h"
#include "runtime/LanguageTable.h"
#include "ui/config/Config.h"
#include "ui/engine/BridgeContextRef.h"
#include "ui/engine/bridge/BridgeKeyTable.h"
#include "ui/engine/bridge/BridgePosting.h"
#include "ui/engine/bridge/UiBridge.h"
#include "ui/runtime/MessageSink.h"
#include "ui/util/Strings.h"

namespace {

// Kind 2 is the one highlight the host does not draw.
constexpr int kUndrawnHighlight = 2;

// GetEditorFieldInfo's kinds.
constexpr int kFieldHidden = 0;
constexpr int kFieldNumeric = 1;
constexpr int kFieldTypeFive = 2;
constexpr int kFieldTypeSix = 3;
constexpr int kFieldTypeSeven = 4;
// Kinds 9 and 10 get the same answer: 1 when the editor does not allow prediction.
constexpr int kFieldNoPrediction = 9;
constexpr int kFieldNoPredictionToo = 10;

// The key-code positions of the keys handled before the Qt table.
constexpr int kPositionKeyObjectOne = 41;
constexpr int kPositionKeyObjectZero = 45;
constexpr int kPositionCommitAndClose = 51;
constexpr int kPositionWordBackspace = 82;
constexpr int kPositionWordDelete = 91;

// Bits of a key record's kinds: 1 asks for the press, 2 for the release, 3 for both, and 0 sends
// no event on the paths that look at them.
constexpr int kPressBit = 1;
constexpr int kReleaseBit = 2;

const QChar kRightToLeftEmbedding(0x202B);

// The engine's key record of SendVirtualKey, carried to the UI thread.
struct VirtKeyCodeData {
    uint8_t code;
    uint8_t shift;
    uint8_t control;
    uint8_t secondShift;
    // Either shift flag gives the Shift modifier and either control flag gives Control, but only
    // this one also turns the arrow keys into Home, End, PageUp and PageDown.
    uint8_t secondControl;
    uint8_t kinds;
};

RefPtr<MessageSink> SinkOf(const ZvBridgeContextRef& context) {
    return context ? context->GetMessageSink() : RefPtr<MessageSink>();
}

ZvAppEditorRef EditorOf(const ZvBridgeContextRef& context) {
    return context ? context->GetEditor() : ZvAppEditorRef();
}

ZvAppEditorRef CurrentEditor() {
    return EditorOf(GetAppContext());
}

ZvImeRef CurrentIme() {
    const ZvBridgeContextRef context = GetAppContext();
    return context ? context->GetIme() : ZvImeRef();
}

ZvFaceRef<IZvEngine> CurrentEngine() {
    const ZvBridgeContextRef context = GetAppContext();
    return context ? context->GetEngine() : ZvFaceRef<IZvEngine>();
}

// On the UI thread: the engine may ask for these from its worker threads, where the editor must
// not be touched.
bool OnUiThread(const ZvBridgeContextRef& context) {
    const RefPtr<MessageSink> sink = SinkOf(context);
    return sink && sink->IsOwnerThread();
}

// The partner of a bracket or guillemet, or a null character for anything else, which callers take
// as "insert as it is".
QChar MirroredBracket(QChar c) {
    static const char kPairs[] = "()<>[]{}";
    for (int i = 0; kPairs[i] != '\0'; ++i) {
        if (c == QLatin1Char(kPairs[i])) {
            // Partners sit side by side at an even and an odd index, so flipping the lowest bit
            // goes from one to the other: '[' at 4 gives ']' at 5, and 5 gives 4. A new pair must
            // keep this layout.
            return QLatin1Char(kPairs[i ^ 1]);
        }
    }
    if (c == QChar(0x00AB)) {
        return QChar(0x00BB);
    }
    if (c == QChar(0x00BB)) {
        return QChar(0x00AB);
    }
    return QChar();
}

// Compares by English name, which it looks up from the current language's native name; a name
// without a match there counts as left-to-right. It is asked afresh for each character, so a
// language switch takes effect at once.
bool CurrentLanguageIsRightToLeft() {
    const Str native = GetUdbCurrentLanguageName(kLanguageColumnNative, true);
    const QString english = zorvo::FromStr(EnglishNameFromNativeName(native));
    return english == QLatin1String("Arabic") || english == QLatin1String("Hebrew");
}

void CommitCharacter(QChar c) {
    const ZvAppEditorRef editor = CurrentEditor();
    if (!editor) {
        return;
    }
    const QChar mirrored = CurrentLanguageIsRightToLeft() ? MirroredBracket(c) : QChar();
    if (mirrored.isNull()) {
        editor->InsertText(QString(c));
    } else if (c == QLatin1Char('{')) {
        editor->InsertText(QString(mirrored));
    } else {
        // The embedding mark keeps the bracket with the right-to-left text; one bracket only.
        editor->InsertText(QString(kRightToLeftEmbedding) + mirrored);
    }
}

void SendEditorKey(IZvAppEditor& editor, QEvent::Type type, int key, Qt::KeyboardModifiers mods,
                   const QString& text) {
    // Neither an auto-repeat nor a multiple press: the count is 1. The event is a local, so its
    // address must not be kept after the call.
    const QKeyEvent event(type, key, mods, text, false, 1);
    editor.SendKeyEvent(event);
}

void SendEditorKeyWithModifiers(IZvAppEditor& editor, int kinds, int key,
                                Qt::KeyboardModifiers mods, const QString& text) {
    // The press goes before the release when both bits are set, so the editor sees a complete
    // stroke.
    if ((kinds & kPressBit) != 0) {
        SendEditorKey(editor, QEvent::KeyPress, key, mods, text);
    }
    if ((kinds & kReleaseBit) != 0) {
        SendEditorKey(editor, QEvent::KeyRelease, key, mods, text);
    }
}

// Whether a key object is filed under the id; its owner's action runs when it has one.
bool RunKeyObjectAction(unsigned id) {
    // The key is reached through the engine and its keyboard, either of which may be absent; that
    // counts as no key object, and the caller goes on with ordinary key handling.
    const ZvFaceRef<IZvEngine> engine = CurrentEngine();
    const ZvFaceRef<IZvKeyboard> keyboard = engine ? engine->GetKeyboard() : nullptr;
    const RefPtr<ZvKey> key = keyboard ? keyboard->FindKeyObject(id) : nullptr;
    if (!key) {
        return false;
    }
    // The cast gives null for an owner without an action and for no owner at all. The answer is
    // still true then, so the key counts as handled and nothing is typed.
    if (auto* action = dynamic_cast<IZvKeyAction*>(key->GetOwner().Get())) {
        action->Run();
    }
    return true;
}

int PositionOf(uint8_t code) {
    static std::once_flag built;
    // The index is filled on the first lookup; call_once lets one thread build it while others
    // wait, so none reads a half-built table.
    std::call_once(built, &BuildKeyCodeIndex);
    return KeyCodeIndex[code];
}

// Turns a key record into an editor action, on the UI thread. The code's position is tried in turn
// as a special key, as an entry of the Qt key table and, failing both, the code itself is sent as
// text. The editor may be null: the key objects and the close gesture work without one.
void SendVirtualKeyOnUiThread(const VirtKeyCodeData& key) {
    const ZvAppEditorRef editor = CurrentEditor();
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    if (key.shift != 0 || key.secondShift != 0) {
        mods |= Qt::ShiftModifier;
    }
    if (key.control != 0 || key.secondControl != 0) {
        mods |= Qt::ControlModifier;
    }
    const int position = PositionOf(key.code);
    switch (position) {
    case kPositionKeyObjectOne:
    case kPositionKeyObjectZero:
        // Without a key object under this id the key is not used up: it leaves the switch and is
        // looked up in the Qt table like any other.
        if (RunKeyObjectAction(position == kPositionKeyObjectOne ? 1 : 0)) {
            return;
        }
        break;
    case kPositionCommitAndClose:
        // The preedit is committed before the close gesture, while the keyboard is still up; the
        // gesture runs even when there is no editor.
        if (editor) {
            editor->CommitPreEdit(false);
        }
        if (const ZvBridgeContextRef context = GetAppContext()) {
            context->HandleCloseGesture();
        }
        return;
    case kPositionWordBackspace:
    case kPositionWordDelete:
        if (editor) {
            // Sends one press with Control alone, whatever the record's kinds and modifier flags
            // say; no release follows.
            SendEditorKey(*editor, QEvent::KeyPress,
                          position == kPositionWordBackspace ? Qt::Key_Backspace : Qt::Key_Delete,
                          Qt::ControlModifier, QString());
        }
        return;
    default:
        break;
    }
    int qtKey = 0;
    // Position 0 and positions past the table leave qtKey at 0, which leads to the text path at
    // the end. An entry of kQtKeyNothing instead drops the key altogether.
    if (position >= 1 && position < zorvo::kQtKeyCount) {
        qtKey = zorvo::kQtKeyTable[position];
        if (qtKey == zorvo::kQtKeyNothing) {
            return;
        }
    }
    if (qtKey != 0) {
        // With the second control flag the arrows become navigation keys and Control is taken off,
        // leaving only a Shift from secondShift: Left with secondShift and secondControl is sent
        // as Shift+Home. Keys not listed here keep their modifiers.
        if (key.secondControl != 0) {
            const Qt::KeyboardModifiers remapped =
                key.secondShift != 0 ? Qt::ShiftModifier : Qt::NoModifier;
            switch (qtKey) {
            case Qt::Key_Left: qtKey = Qt::Key_Home; mods = remapped; break;
            case Qt::Key_Right: qtKey = Qt::Key_End; mods = remapped; break;
            case Qt::Key_Up: qtKey = Qt::Key_PageUp; mods = remapped; break;
            case Qt::Key_Down: qtKey = Qt::Key_PageDown; mods = remapped; break;
            // These match only keys that came from the table as such. The switch runs once, so a
            // Left just turned into Home does not get here and keeps its Shift.
            case Qt::Key_Home:
            case Qt::Key_End:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown: mods = Qt::NoModifier; break;
            default: break;
            }
        }
        // Space is inserted as text, not sent as a key event. Modifiers and kinds are not
        // consulted, so a record asking for press and release gives one space.
        if (qtKey == Qt::Key_Space) {
            CommitCharacter(QLatin1Char(' '));
            return;
        }
        if (editor) {
            // Return carries a carriage return as its text; other table keys carry none, so the
            // editor has to act on the key value.
            SendEditorKeyWithModifiers(*editor, key.kinds, qtKey, mods,
                                       qtKey == Qt::Key_Return ? QStringLiteral("\r") : QString());
        }
        return;
    }
    if (editor) {
        // No Qt key is known, so the event has key 0 and the code as a one-character text: code
        // 0x41 is sent as "A".
        SendEditorKeyWithModifiers(*editor, key.kinds, 0, mods, QString(QChar(key.code)));
    }
}

// Takes over the record that SendVirtualKey allocated and frees it after use.
void SendVirtualKeyPosted(VirtKeyCodeData* key) {
    SendVirtualKeyOnUiThread(*key);
    delete key;
}

void PerformUiActionOnUiThread(int action) {
    const ZvBridgeContextRef context = GetAppContext();
    if (!context) {
        return;
    }
    const ZvAppFeedbackRef feedback = context->GetAppFeedback();
    switch (action) {
    case kUiActionLanguageList:
        // With no language installed there would be nothing to choose from, so the list does not
        // open.
        if (HasInstalledLanguages()) {
            if (const ZvDialogStateRef dialogs = context->GetDialogState()) {
                dialogs->ShowLanguageList(false);
            }
        }
        break;
    case kUiActionSlideFeedback:
    case kUiActionSlideFeedbackOther:
        if (feedback) {
            feedback->PlaySlide(false);
        }
        break;
    case kUiActionKeyFeedback:
        if (feedback) {
            feedback->PlayFeedback(0);
        }
        break;
    default:
        break;
    }
}

// Frees the pair made by PerformUiAction. Its second half, the value, is carried along but no
// action reads it.
void PerformUiActionPosted(zorvo::ArgPair<ZorvoUiAction, unsigned int>* pair) {
    PerformUiActionOnUiThread(pair->first);
    delete pair;
}

void ShowWarningOnUiThread(int /*type*/) {
    if (const ZvBridgeContextRef context = GetAppContext()) {
        context->ShowWarnEffect();
    }
}

void OnPromptBubbleTap() {
    // The engine is looked up at the tap, not when the bubble is shown, so a tap after the engine
    // has gone does nothing. Item 0 is the right one because the bubble stands for a list of
    // exactly one text.
    const ZvFaceRef<IZvEngine> engine = CurrentEngine();
    if (const ZvFaceRef<IZvChoiceContext> choice = engine ? engine->GetChoiceContext() : nullptr) {
        choice->SelectChoiceItem(0);
    }
}

// Shows a lone prompt text in the tip bubble instead of the choice bar; 1 when it did.
int PreparePromptBubble(const Str* texts, const CandidateAttributes* attributes, int count) {
    const ZvBridgeContextRef context = GetAppContext();
    if (!context) {
        return 0;
    }
    // An empty list or one with several texts takes down a bubble left from an earlier prompt; the
    // caller then fills the choice bar. Past this test the arrays hold one element, since
    // SetCandidateList sets the count to 0 for null arrays.
    if (count != 1) {
        context->HideTipBubble();
        return 0;
    }
    if ((attributes[0].flags & kCandidatePromptFlag) == 0) {
        return 0;
    }
    // Empties the choice bar first, so that the prompt does not appear beside older candidates.
    if (const ZvImeRef ime = context->GetIme()) {
        ime->SetCandidateList(ZvCandidateItems(), 0);
    }
    context->ShowTipBubble(zorvo::FromStr(texts[0]), new FuncDispatchArg0<void>(&OnPromptBubbleTap),
                           0);
    return 1;
}

class ApplicationIntegrationBridge : public ApplicationIntegrationBridgeIface {
public:
    int IsFeatureSupported(int kind) override { return kind != kUndrawnHighlight ? 1 : 0; }
    int IsTraceVisible() override {
        const ZvBridgeContextRef context = GetAppContext();
        return context ? context->IsTraceVisible() : 0;
    }
    void OnKeyboardLayerChanged(int /*layer*/) override {}
    int NotifyKeyboardChanged() override {
        if (const ZvFaceRef<IZvEngine> engine = CurrentEngine()) {
            engine->NotifyKeyboardChanged();
        }
        return 0;
    }
    // Answers 1 whether or not the warning could be shown. On another thread the effect is posted
    // to the UI thread.
    int ShowWarning(int type) override {
        const ZvBridgeContextRef context = GetAppContext();
        const RefPtr<MessageSink> sink = SinkOf(context);
        if (!sink) {
            return 1;
        }
        if (sink->IsOwnerThread()) {
            ShowWarningOnUiThread(type);
        } else {
            zorvo::PostValue<int>(sink, &ShowWarningOnUiThread, type);
        }
        return 1;
    }
    int OnKeyPressed(int /*record*/) override { return 0; }
    int CommitText(int count, const Str& text) override { return CommitEditorText(count, text); }
};

}  // namespace

ApplicationIntegrationBridgeIface* CreateApplicationIntegrationBridge() {
    // Each call makes a new object and no pointer to it is kept here, so its lifetime is up to the
    // caller.
    return new ApplicationIntegrationBridge();
}

// The answer 1 also stands for "no editor" and "not on the UI thread", so it does not prove that
// an editor is there.
int GetEditorId() {
    const ZvBridgeContextRef context = GetAppContext();
    if (!OnUiThread(context)) {
        return 1;
    }
    const ZvAppEditorRef editor = EditorOf(context);
    return editor ? editor->GetEditorId() : 1;
}

int InsertEditorText(const Str& text) {
    if (const ZvAppEditorRef editor = CurrentEditor()) {
        editor->InsertText(zorvo::FromStr(text));
    }
    return 1;
}

// A count of 0 inserts the text; any other count replaces that many characters from the cursor, a
// negative one those before it: cursor 10 and count -3 replace 7 to 10. The answer is 1 even
// without an editor.
int CommitEditorText(int count, const Str& text) {
    const ZvAppEditorRef editor = CurrentEditor();
    if (!editor) {
        return 1;
    }
    const int cursor = editor->GetCursorPosition();
    if (count == 0) {
        editor->InsertText(zorvo::FromStr(text));
    } else {
        editor->ReplaceRange(ZvEditRange{ZvTextRange::kRange, cursor, count}, zorvo::FromStr(text));
    }
    return 1;
}

void SetEditorSelection(int start, int length) {
    if (const ZvAppEditorRef editor = CurrentEditor()) {
        editor->SetSelection(ZvEditRange{ZvTextRange::kRange, start, length});
    }
}

void GetEditorSelection(int& start, int& end) {
    const ZvAppEditorRef editor = CurrentEditor();
    if (!editor) {
        start = -1;
        end = -1;
        return;
    }
    ZvEditRange range{ZvTextRange::kNone, 0, 0};
    editor->GetSelection(range);
    // A backward selection is turned round so that start never exceeds end: start 8 with length -3
    // gives 5 and 8. Without an editor both are -1.
    if (range.length < 0) {
        start = range.start + range.length;
        end = range.start;
    } else {
        start = range.start;
        end = range.start + range.length;
    }
}

void GetEditorText(Str& text, int& cursor) {
    cursor = -1;
    if (const ZvAppEditorRef editor = CurrentEditor()) {
        QString surrounding;
        int at = 0;
        editor->GetSurroundingText(surrounding, at);
        text = zorvo::ToStr(surrounding);
    }
}

// Yes-or-no questions about the focused field. 0 is also the answer off the UI thread, without an
// editor and for an unknown kind, so it means "no or not known".
int GetEditorFieldInfo(int kind) {
    const ZvBridgeContextRef context = GetAppContext();
    if (!OnUiThread(context)) {
        return 0;
    }
    const ZvAppEditorRef editor = EditorOf(context);
    if (!editor) {
        return 0;
    }
    switch (kind) {
    case kFieldHidden: return editor->IsTextHidden() ? 1 : 0;
    case kFieldNumeric: {
        const int type = editor->GetContentType();
        return type == 3 || type == 4 ? 1 : 0;
    }
    case kFieldTypeFive: return editor->GetContentType() == 5 ? 1 : 0;
    case kFieldTypeSix: return editor->GetContentType() == 6 ? 1 : 0;
    case kFieldTypeSeven: return editor->GetContentType() == 7 ? 1 : 0;
    case kFieldNoPrediction:
    // The sense is inverted: the kind asks whether prediction is barred, the editor tells whether
    // it is allowed.
    case kFieldNoPredictionToo: return editor->IsPredictionAllowed() ? 0 : 1;
    default: return 0;
    }
}

int GetEditorCapitalization(int flag) {
    if (flag != 0) {
        return 0;
    }
    const ZvAppEditorRef editor = CurrentEditor();
    if (!editor) {
        return 0;
    }
    // Maps the editor's mode to the engine's value. Modes 0 and 2 share the value 2, so the
    // mapping cannot be reversed; an unknown mode gives 0, as do a missing editor and a nonzero
    // flag.
    switch (editor->GetCapitalizationMode()) {
    case 0: return 2;
    case 1: return 4;
    case 2: return 2;
    case 3: return 1;
    default: return 0;
    }
}

void PerformUiAction(int action, unsigned value) {
    const RefPtr<MessageSink> sink = SinkOf(GetAppContext());
    if (!sink) {
        return;
    }
    if (sink->IsOwnerThread()) {
        PerformUiActionOnUiThread(action);
        return;
    }
    auto* pair = new zorvo::ArgPair<ZorvoUiAction, unsigned int>{
        static_cast<ZorvoUiAction>(action), value};
    zorvo::PostRecord(sink, pair, &PerformUiActionPosted);
}

int SetPreEditItems(const Str* texts, const int* kinds, int count) {
    ZvPreEditItems items;
    // A null array gives an empty list, which is still handed on, so the input method hears of an
    // empty preedit too.
    if (texts != nullptr && kinds != nullptr) {
        for (int i = 0; i < count; ++i) {
            items.append(RefPtr<ZvPreEditItem>(new ZvPreEditItem(zorvo::FromStr(texts[i]), kinds[i])));
        }
    }
    if (const ZvImeRef ime = CurrentIme()) {
        ime->SetPreEdit(items);
    }
    return 1;
}

int EditEditorRangeAsPreEdit(int start, int end) {
    const ZvAppEditorRef editor = CurrentEditor();
    if (!editor) {
        return 0;
    }
    // The engine gives two ends, the editor takes a start and a length: 4 and 9 become start 4,
    // length 5. The answer is 0 when the editor declines or is missing.
    return editor->EditRangeAsPreEdit(ZvEditRange{ZvTextRange::kRange, start, end - start}) ? 1 : 0;
}

void SetCandidateList(const Str* texts, const CandidateAttributes* attributes, int count) {
    const ZvBridgeContextRef context = GetAppContext();
    if (!context) {
        return;
    }
    if (texts == nullptr || attributes == nullptr || count < 0) {
        count = 0;
    }
    bool prompt = false;
    const ZvFaceRef<IZvEngine> engine = context->GetEngine();
    // A setting 0 with the value 0 turns the prompt bubble on regardless of the configuration,
    // which is asked only otherwise or when there is no engine.
    if (engine && engine->GetSetting(0) == 0) {
        prompt = true;
    } else if (const RefPtr<ZvConfig> config = context->GetConfig()) {
        prompt = config->GetBool(QStringLiteral("bubble.text.use.for.prompt"), false);
    }
    // The call matters even when it answers 0, because it hides an old bubble when the count is
    // not 1.
    if (prompt && PreparePromptBubble(texts, attributes, count) == 1) {
        return;
    }
    const ZvImeRef ime = context->GetIme();
    if (!ime) {
        return;
    }
    const int limit = ime->GetMaxChoiceItems();
    // A limit of 0 or less means no limit: 12 candidates with a limit of 5 give 5 items, with a
    // limit of 0 all 12.
    const int n = limit > 0 && limit < count ? limit : count;
    ZvCandidateItems items;
    for (int i = 0; i < n; ++i) {
        uint8_t bytes[4];
        // The attributes travel as raw bytes in the struct's own field order; a struct that
        // changes size stops the build here instead of being copied in part.
        static_assert(sizeof(CandidateAttributes) == sizeof bytes, "four attribute bytes");
        std::memcpy(bytes, &attributes[i], sizeof bytes);
        items.append(RefPtr<ZvCandidateItem>(new ZvCandidateItem(zorvo::FromStr(texts[i]), bytes)));
    }
    ime->SetCandidateList(items, 0);
}

int CommitEditorCharacter(int character, int /*shift*/) {
    // The character is one UTF-16 unit: only the low 16 bits are kept, so callers must pass values
    // up to 0xFFFF.
    CommitCharacter(QChar(static_cast<char16_t>(character)));
    return 1;
}

void SendVirtualKey(uint8_t code, uint8_t shift, uint8_t control, uint8_t secondShift,
                    uint8_t secondControl, uint8_t kinds) {
    const RefPtr<MessageSink> sink = SinkOf(GetAppContext());
    if (!sink) {
        return;
    }
    // The values are matched to the fields by position and are all single bytes, so reordering the
    // struct would swap flags without a compile error.
    const VirtKeyCodeData key{code, shift, control, secondShift, secondControl, kinds};
    if (sink->IsOwnerThread()) {
        SendVirtualKeyOnUiThread(key);
        return;
    }
    // The local record ends with this call, so another thread's key travels in a heap copy that
    // SendVirtualKeyPosted frees.
    zorvo::PostRecord(sink, new VirtKeyCodeData(key), &SendVirtualKeyPosted);
}

void EditorClipboardCommand(int command) {
    const ZvAppEditorRef editor = CurrentEditor();
    if (!editor) {
        return;
    }
    // Commands are the capital letters of the usual shortcuts; any other value, lower case
    // included, is ignored.
    switch (command) {
    case 'A': editor->SelectAll(); break;
    case 'C': editor->Copy(); break;
    case 'V': editor->Paste(); break;
    case 'X': editor->Cut(); break;
    default: break;
    }
}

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
