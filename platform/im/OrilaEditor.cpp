/*
 * Carries text, preedits, selections and keys from the engine to the host, and the host's reports
 * back to the engine. SetAppContext connects the two sides; until then the engine references are
 * null and the calls that need them are skipped. S_PREEDIT marks a preedit the host gave,
 * S_ZORVO_COMPOSING_TEXT one the engine composes, and S_DEFAULT none. Reads go through
 * RefreshCache, which asks the host again only after cacheValid was cleared, so code that changes
 * the field clears it first. storedSelection holds the selection the editor expects until Update
 * brings the field's own report.
 */
#include "platform/im/OrilaEditor.h"

#include <QChar>
#include <QKeyEvent>
#include <cstdint>

#include "platform/sdk/im/MAbstractInputMethodHost.h"
#include "ui/config/Config.h"

namespace {

constexpr ZvEditRange kNoRange{ZvTextRange::kNone, 0, 0};

// Shift, Control, Meta, Alt and the lock keys.
constexpr int kModifierKeyMask = 0x0F0000F0;
// Qt numbers these keys from 0x01000020 (Shift) to 0x01000026 (ScrollLock). The mask drops the low
// four bits, so all of them compare equal to this value, while F1 at 0x01000030 does not.
constexpr int kModifierKeys = 0x01000020;
// The object replacement character reaches the engine as a closing bracket.
constexpr char16_t kObjectReplacement = 0xFFFC;
// The bridge asks the host for both the key event and its signal.
constexpr MInputMethod::EventRequestType kKeyRequest = MInputMethod::EventRequestBoth;

// The host's content types 0 to 5 as the engine's field kinds.
constexpr int kFieldKinds[] = {0, 3, 3, 6, 5, 1};

// A fixed nonzero id per editor object: the engine reads zero as no editor.
int NextEditorId() {
    // Shared by all editors and not locked, so editors must be created on one thread. After
    // INT32_MAX the count goes on at 1, which avoids both overflow and zero.
    static int last = 0;
    last = last == INT32_MAX ? 1 : last + 1;
    return last;
}

// A backward range (negative length) as the same characters forwards.
void Normalise(int& start, int& length) {
    // Start 5 with length -3 becomes start 2 with length 3; a length of zero or more is left
    // alone.
    if (length < 0) {
        start += length;
        length = -length;
    }
}

}  // namespace

ZvOrilaEditor::ZvOrilaEditor(MAbstractInputMethodHost* host)
    : host(host), cachedSelection(kNoRange), storedSelection(kNoRange), editorId(NextEditorId()) {}

// Releases in the reverse order of SetAppContext: the editor context came from the engine, and the
// engine from the app context.
ZvOrilaEditor::~ZvOrilaEditor() {
    preEdit.Release();
    editorContext.Release();
    engine.Release();
    appContext.Release();
}

const char* ZvOrilaEditor::StateName(int value) {
    switch (value) {
        case S_DEFAULT:
            return "S_DEFAULT";
        case S_ZORVO_COMPOSING_TEXT:
            return "S_ZORVO_COMPOSING_TEXT";
        case S_PREEDIT:
            return "S_PREEDIT";
        default:
            return "???";
    }
}

// --- context, activation and the cache ---

void ZvOrilaEditor::SetAppContext(const ZvEditorAppContextRef& context) {
    // Each reference falls back to null when the one before it is null, so a null context detaches
    // the editor from the engine.
    appContext = context;
    engine = appContext ? appContext->GetEngine() : ZvFaceRef<IZvEngine>();
    editorContext = engine ? engine->GetEditorContext() : ZvFaceRef<IZvEditorContext>();
    wordSuggestions = engine && engine->GetSetting(0) != 0;
    const RefPtr<ZvConfig> config = appContext ? appContext->GetConfig() : RefPtr<ZvConfig>();
    selectOnPreEditTap =
        !config || config->GetBool(QStringLiteral("editor.select.on.preedit.tap"), true);
    // Comes last because it works through the editorContext just set and returns at once without
    // one.
    ActivationRefresh();
}

void ZvOrilaEditor::SetActive(bool focusIn) {
    if (focusIn) {
        ActivationRefresh();
    }
}

void ZvOrilaEditor::ActivationRefresh() {
    if (!editorContext) {
        return;
    }
    // Computed before RefreshInput, so that an engine that asks IsPredictionAllowed during the
    // refresh gets the answer for the field now in focus.
    predictionAllowed = ComputePredictionAllowed();
    // The local reference keeps the context alive through the call even if the call leads to the
    // member being replaced. The same pattern is used at the other calls into the context.
    const ZvFaceRef<IZvEditorContext> context = editorContext;
    context->RefreshInput();
    host->setGlobalCorrectionEnabled(predictionAllowed);
    // The focus may be on another field now, so the text, cursor and selection are read again
    // whatever the cache held.
    cacheValid = false;
    RefreshCache();
}

void ZvOrilaEditor::RefreshCache() {
    if (cacheValid) {
        return;
    }
    if (host->surroundingText(surroundingText, cursor)) {
        // One UTF-16 unit replaces one unit, so the host's cursor and anchor still fit the text.
        surroundingText.replace(QChar(kObjectReplacement), QChar(u')'));
    }
    bool valid = false;
    const bool selected = host->hasSelection(valid);
    hasSelection = valid && selected;
    cachedSelection.state = ZvTextRange::kRange;
    if (!hasSelection) {
        cachedSelection.start = cursor;
        cachedSelection.length = 0;
    } else {
        // The length is signed: anchor 8 and cursor 3 give start 8, length -5. Code that needs the
        // characters in forward order must call Normalise first.
        const int anchor = host->anchorPosition(valid);
        // An anchor the host cannot tell is not applied: the last known range stays.
        if (valid) {
            cachedSelection.start = anchor;
            cachedSelection.length = cursor - anchor;
        }
    }
    // Set even when the host could not answer, so a silent host is not asked again until something
    // clears the flag.
    cacheValid = true;
}

// Only a valid answer can forbid prediction: a content type from Number to Url, correction turned
// off, or prediction turned off. Hints the host cannot tell count as allowed.
bool ZvOrilaEditor::ComputePredictionAllowed() {
    bool valid = false;
    const int type = host->contentType(valid);
    if (valid && type >= MInputMethod::NumberContentType && type <= MInputMethod::UrlContentType) {
        return false;
    }
    const bool correction = host->correctionEnabled(valid);
    if (valid && !correction) {
        return false;
    }
    const bool prediction = host->predictionEnabled(valid);
    return !(valid && !prediction);
}

int ZvOrilaEditor::PreEditMode() {
    return appContext ? appContext->GetInputMode() : 0;
}

// --- the preedit ---

bool ZvOrilaEditor::SendPreEdit() {
    if (state == S_DEFAULT || !preEdit) {
        return false;
    }
    // Holds the shown preedit through the call, in case the host calls back and the member is
    // replaced.
    const RefPtr<PreEditStateOrila> shown = preEdit;
    cacheValid = false;
    host->sendPreeditString(shown->GetText(), shown->BuildFormats(), 0, 0, shown->GetCursor());
    return true;
}

RefPtr<PreEditStateOrila> ZvOrilaEditor::MakePreEdit(const QString& text, int start,
                                                     int cursorInText) {
    ZvPreEditItems items;
    items.append(RefPtr<ZvPreEditItem>(new ZvPreEditItem(text, ZvPreEditItem::kSelected)));
    RefPtr<PreEditStateOrila> made = new PreEditStateOrila(items, PreEditMode(), start);
    // A new preedit has its cursor at the end of its text, so the wanted place is set afterwards.
    made->SetCursor(cursorInText);
    return made;
}

void ZvOrilaEditor::DropPreEdit() {
    preEdit.Release();
    state = S_DEFAULT;
}

// Moves the state by what the engine composes. An empty list in S_DEFAULT changes nothing; while
// composing, each call builds a new preedit at the field's cursor and sends it, even for an empty
// list.
bool ZvOrilaEditor::SetPreEdit(const ZvPreEditItems& items, const ZvEditRange&) {
    switch (state) {
        case S_DEFAULT:
            if (items.isEmpty()) {
                break;
            }
            // The cursor a commit or key just moved is read again, or the preedit would stand
            // where the field's cursor was before it.
            RefreshCache();
            state = S_ZORVO_COMPOSING_TEXT;
            preEdit = new PreEditStateOrila(items, PreEditMode(), cursor);
            SendPreEdit();
            break;
        case S_ZORVO_COMPOSING_TEXT:
            RefreshCache();
            preEdit = new PreEditStateOrila(items, PreEditMode(), cursor);
            SendPreEdit();
            break;
        case S_PREEDIT: {
            // Read before the commit drops the preedit. A preedit at 10 with its cursor at 3 gives
            // 13; the commit then leaves S_DEFAULT, so SetSelection goes straight to the host, and
            // the new preedit starts at 13.
            const int at = preEdit ? preEdit->GetStart() + preEdit->GetCursor() : cursor;
            CommitPreEdit(false);
            SetSelection({ZvTextRange::kRange, at, 0});
            if (!items.isEmpty()) {
                preEdit = new PreEditStateOrila(items, PreEditMode(), at);
                state = S_ZORVO_COMPOSING_TEXT;
                SendPreEdit();
            }
            break;
        }
        default:
            break;
    }
    return true;
}

void ZvOrilaEditor::CommitPreEdit(bool keepCursor) {
    if (!preEdit) {
        return;
    }
    const RefPtr<PreEditStateOrila> committed = preEdit;
    // Dropped before the host is called, so that a call back from the host finds no preedit and
    // cannot commit the same text twice.
    DropPreEdit();
    cacheValid = false;
    host->sendCommitString(committed->GetText(), 0, 0, keepCursor ? committed->GetCursor() : -1);
}

bool ZvOrilaEditor::EditRangeAsPreEdit(const ZvEditRange& range) {
    // The preedit already covers exactly this range, so the engine just takes it over and nothing
    // is sent.
    if (preEdit && preEdit->GetRange() == range) {
        state = S_ZORVO_COMPOSING_TEXT;
        return true;
    }
    if (state != S_DEFAULT && preEdit) {
        const int at = preEdit->GetStart() + preEdit->GetCursor();
        CommitPreEdit(false);
        SetSelection({ZvTextRange::kRange, at, 0});
    }
    // The word is read forwards, as the replacement below removes it, so that a backward range
    // takes out exactly the characters it shows.
    int start = range.start;
    int length = range.length;
    Normalise(start, length);
    QString text;
    int unused = 0;
    GetSurroundingText(text, unused);
    const QString word = start >= 0 ? text.mid(start, length) : QString();
    // Runs before the new state is set: the removal sends a Delete key through SendKey, which
    // would drop a composing preedit. In "one two", the range 7 with length -3 becomes 4 with
    // length 3, removes "two" and shows it as the preedit with the cursor at 3.
    ReplaceRange({ZvTextRange::kRange, start, length}, QString());
    state = S_ZORVO_COMPOSING_TEXT;
    preEdit = MakePreEdit(word, start, length);
    SendPreEdit();
    return true;
}

void ZvOrilaEditor::SetHostPreEdit(const QString& text, int cursorInText) {
    // The engine's own input is ended first. That may commit text through this editor, so the
    // cursor is read only afterwards.
    if (editorContext) {
        const ZvFaceRef<IZvEditorContext> context = editorContext;
        context->CommitInput();
    }
    if (!wordSuggestions && appContext) {
        appContext->DestroyChoiceListControl();
    }
    RefreshCache();
    preEdit = MakePreEdit(text, cursor, cursorInText);
    if (state != S_ZORVO_COMPOSING_TEXT) {
        state = S_PREEDIT;
    }
    // Set only when the preedit really went out. The next Update takes it as the sign to tell the
    // engine, and until then GetSurroundingText does not merge the preedit into the text.
    hostPreEditPending = SendPreEdit();
}

// --- text ---

void ZvOrilaEditor::InsertText(const QString& text) {
    // A cache a key or a commit made stale would delete a selection the user no longer has.
    RefreshCache();
    // A positive length means the cursor stands after the anchor. With 9 units of text, anchor 4
    // and cursor 9, the range 4 with length 5 is removed before the commit; a backward selection,
    // or one that ends earlier, is not removed here.
    if (cachedSelection.length > 0 && cursor == surroundingText.size()) {
        ReplaceRange(cachedSelection, QString());
    }
    switch (state) {
        case S_ZORVO_COMPOSING_TEXT:
            // The text takes the place of the preedit, so the cursor is foretold for GetSelection:
            // a preedit at 10 and 3 units of text give 13. The preedit is dropped, not committed,
            // or its text would stay in the field as well.
            storedSelection = {
                ZvTextRange::kRange,
                (preEdit ? preEdit->GetStart() : cursor) + static_cast<int32_t>(text.size()), 0};
            DropPreEdit();
            break;
        case S_PREEDIT:
            storedSelection = kNoRange;
            // A preedit from the host is text of its own, so it is committed and the new text is
            // sent in addition.
            CommitPreEdit(true);
            break;
        default:
            storedSelection = kNoRange;
            break;
    }
    cacheValid = false;
    host->sendCommitString(text, 0, 0, -1);
}

// Tries the preedit first, as a range that lies wholly within it can be changed there. Otherwise
// the preedit is committed, and the range is replaced in the field.
bool ZvOrilaEditor::ReplaceRange(const ZvEditRange& range, const QString& text) {
    int start = range.start;
    int length = range.length;
    Normalise(start, length);
    if (state != S_DEFAULT) {
        if (ReplaceInsidePreEdit(start, length, text)) {
            return true;
        }
        CommitPreEdit(true);
    }
    ReplaceInField(start, length, text);
    return true;
}

bool ZvOrilaEditor::ReplaceInsidePreEdit(int start, int length, const QString& text) {
    if (!preEdit) {
        return false;
    }
    const int preEditStart = preEdit->GetStart();
    const QString& joined = preEdit->GetText();
    if (start < preEditStart || start + length > preEditStart + joined.size()) {
        return false;
    }
    const int at = start - preEditStart;
    // Built before DropPreEdit, since joined may refer into the preedit. With "hello" at 10,
    // replacing 2 units at 12 by "y" gives at 2 and commits "heyo" with the cursor at 2. The whole
    // preedit ends this way, not just the replaced part.
    const QString replaced = joined.left(at) + text + joined.mid(at + length);
    DropPreEdit();
    cacheValid = false;
    host->sendCommitString(replaced, 0, 0, replaced.size() > 1 ? at : -1);
    return true;
}

void ZvOrilaEditor::ReplaceInField(int start, int length, const QString& text) {
    cacheValid = false;
    if (text.isEmpty()) {
        host->setSelection(start, length);
        SendKey(QKeyEvent(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString()));
    } else if (text.size() <= 2) {
        host->setSelection(start, length);
        host->sendCommitString(text, 0, 0, -1);
    } else if (length > 0) {
        host->sendCommitString(text, start, length, -1);
    } else {
        host->sendCommitString(text, 0, 0, -1);
    }
}

// --- selection and cursor ---

bool ZvOrilaEditor::SetSelection(const ZvEditRange& range) {
    // The sum is the range's far end; start 3 with length -5 would end at -2, before the field's
    // first character, and is refused.
    if (range.state < 0 || range.start < 0 || range.start + range.length < 0) {
        return false;
    }
    cacheValid = false;
    if (state == S_DEFAULT || !preEdit) {
        host->setSelection(range.start, range.length);
    } else if (range.length > 0) {
        CommitPreEdit(false);
        host->setSelection(range.start, range.length);
    } else {
        // An empty or backward range is judged by its end. With a preedit of 5 units at 10,
        // position 12 gives 2 and only moves the preedit's cursor; 15 still counts as inside,
        // after the last unit, while 16 commits the preedit and goes to the host.
        const int at = range.start + range.length - preEdit->GetStart();
        if (at >= 0 && at <= preEdit->GetText().size()) {
            if (preEdit->GetCursor() != at) {
                preEdit->SetCursor(at);
                SendPreEdit();
            }
        } else {
            CommitPreEdit(false);
            host->setSelection(range.start, range.length);
        }
    }
    // GetSelection answers with this range until a key, an insert, Update or Reset replaces it.
    storedSelection = range;
    return true;
}

void ZvOrilaEditor::GetSelection(ZvEditRange& range) {
    if (storedSelection != kNoRange) {
        range = storedSelection;
        return;
    }
    RefreshCache();
    if (preEdit) {
        range.start = preEdit->GetStart() + preEdit->GetCursor();
        range.length = 0;
    } else {
        range = cachedSelection;
    }
}

int ZvOrilaEditor::GetCursorPosition() {
    if (preEdit) {
        return preEdit->GetStart() + preEdit->GetCursor();
    }
    RefreshCache();
    return cursor;
}

void ZvOrilaEditor::GetSurroundingText(QString& text, int& cursorOut) {
    RefreshCache();
    cursorOut = 0;
    const int start = preEdit ? preEdit->GetStart() : -1;
    if (!preEdit || hostPreEditPending || start < 0 || start > surroundingText.size()) {
        text = surroundingText;
        return;
    }
    // Some field texts may already hold the preedit at its start, and then it is not added again.
    // Otherwise "ab cd" with the preedit "xy" at 3 reads as "ab xycd".
    const QString rest = surroundingText.mid(start);
    if (rest.startsWith(preEdit->GetText())) {
        text = surroundingText;
        return;
    }
    text = surroundingText.left(start) + preEdit->GetText() + rest;
}

// --- keys and the clipboard ---

void ZvOrilaEditor::SendKey(const QKeyEvent& event) {
    // A modifier alone types nothing, so it is not sent and the preedit stays.
    if ((event.key() & kModifierKeyMask) == kModifierKeys) {
        return;
    }
    if (state == S_ZORVO_COMPOSING_TEXT) {
        DropPreEdit();
    } else if (state == S_PREEDIT) {
        CommitPreEdit(true);
    }
    // The editor cannot foretell where a key leaves the cursor, so the expected selection is given
    // up and the field is asked again.
    storedSelection = kNoRange;
    cacheValid = false;
    host->sendKeyEvent(event, kKeyRequest);
}

void ZvOrilaEditor::SendKeyEvent(const QKeyEvent& event) {
    if (event.key() == Qt::Key_Space) {
        // A space goes out as text with key code 0, without auto-repeat and with a count of 1,
        // whatever the event held.
        SendKey(QKeyEvent(event.type(), 0, event.modifiers(), QStringLiteral(" "), false, 1));
    } else {
        SendKey(QKeyEvent(event.type(), event.key(), event.modifiers(), event.text(),
                          event.isAutoRepeat(), static_cast<ushort>(event.count())));
    }
}

// Unlike SendKey, passes modifiers on too and leaves the preedit, the state and the stored
// selection alone.
void ZvOrilaEditor::SendRawKeyEvent(const QKeyEvent& event) {
    cacheValid = false;
    host->sendKeyEvent(event, kKeyRequest);
}

// Goes out as Ctrl+A through SendKey, so a shown preedit ends first. Cut works the same way with
// Ctrl+X.
void ZvOrilaEditor::SelectAll() {
    SendKeyEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QString()));
}

void ZvOrilaEditor::Cut() {
    SendKeyEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::ControlModifier, QString()));
}

void ZvOrilaEditor::Copy() {
    host->copy();
}

void ZvOrilaEditor::Paste() {
    cacheValid = false;
    host->paste();
    DropPreEdit();
}

// --- the field's hints ---

int ZvOrilaEditor::GetCapitalizationMode() {
    bool valid = false;
    const bool on = host->autoCapitalizationEnabled(valid);
    return !valid || on ? 2 : 4;
}

void ZvOrilaEditor::SetInputModeIndicator(int shiftState) {
    static constexpr MInputMethod::InputModeIndicator kIndicators[] = {
        MInputMethod::LatinUpper, MInputMethod::NoIndicator, MInputMethod::LatinLocked,
        MInputMethod::LatinLower};
    // States 1 to 4 pick entries 0 to 3, so 1 shows LatinUpper and 4 LatinLower. Anything else,
    // such as 0 or 5, shows no indicator instead of reading outside the table.
    host->setInputModeIndicator(shiftState >= 1 && shiftState <= 4 ? kIndicators[shiftState - 1]
                                                                   : MInputMethod::NoIndicator);
}

int ZvOrilaEditor::GetContentType() {
    bool valid = false;
    const int type = host->contentType(valid);
    // The bound is the enum's last type, not the table's size, so a new content type needs an
    // entry in kFieldKinds as well. Type 3 gives 6; an unknown type gives 0.
    return valid && type >= 0 && type <= MInputMethod::CustomContentType ? kFieldKinds[type] : 0;
}

bool ZvOrilaEditor::IsTextHidden() {
    bool valid = false;
    const bool hidden = host->hiddenText(valid);
    return valid && hidden;
}

void ZvOrilaEditor::ClearCandidates() {
    if (appContext) {
        appContext->SetCandidateList(ZvCandidateItems(), 1);
    }
}

// --- what the host reports ---

void ZvOrilaEditor::HandlePreEditTap() {
    RefreshCache();
    if (!wordSuggestions) {
        if (editorContext) {
            const ZvFaceRef<IZvEditorContext> context = editorContext;
            context->OnEditorActivate();
        }
        return;
    }
    if (!preEdit) {
        return;
    }
    bool valid = false;
    // With a nonzero mode the tap picks the item under it for the engine, and -1 means that no
    // item is there. In mode 0, the code below selects or commits the whole preedit instead.
    if (PreEditMode() != 0) {
        const int position = host->preeditClickPos(valid);
        if (!valid) {
            if (appContext) {
                appContext->ShowWarnEffect();
            }
            return;
        }
        const int index = preEdit->ItemIndexAt(position);
        if (index != -1 && engine) {
            engine->GetChoiceContext()->SelectPreEditWord(index);
        }
        return;
    }
    if (state == S_DEFAULT) {
        return;
    }
    const ZvEditRange selection = preEdit->ToAbsolute(preEdit->GetSelectionRange());
    const int position = host->preeditClickPos(valid);
    if (valid) {
        // Moved before the commit below, which passes this cursor on, so the field's cursor lands
        // at the tap.
        preEdit->SetCursor(position);
    }
    if (selectOnPreEditTap) {
        SetSelection(selection);
    } else {
        CommitPreEdit(true);
        if (editorContext) {
            const ZvFaceRef<IZvEditorContext> context = editorContext;
            context->CommitInput();
        }
    }
}

void ZvOrilaEditor::Update() {
    storedSelection = kNoRange;
    if (editorContext) {
        predictionAllowed = ComputePredictionAllowed();
        host->setGlobalCorrectionEnabled(predictionAllowed);
    }
    cacheValid = false;
    RefreshCache();
    // Only a preedit the host set is news to the engine: the field's echo of the engine's own
    // preedit would make it finish the word it is composing.
    const bool hostPreEdit = hostPreEditPending;
    // Cleared before the engine is called, so one host preedit is reported once, and one that
    // arrives during the call keeps its own flag.
    hostPreEditPending = false;
    if (!hostPreEdit || state == S_DEFAULT || !preEdit) {
        return;
    }
    preEdit->SetStart(cursor);
    const ZvFaceRef<IZvEditorContext> context = editorContext;
    if (!context) {
        return;
    }
    context->OnEditorUpdate();
    // The engine may have ended the preedit while it re-read the field.
    const RefPtr<PreEditStateOrila> shown = preEdit;
    if (PreEditMode() != 0 || !shown) {
        return;
    }
    ZvEditRange range = kNoRange;
    context->GetSelection(range);
    if (range.state == ZvTextRange::kNone) {
        return;
    }
    int start = range.start;
    int length = range.length;
    Normalise(start, length);
    // The engine answers in field positions, the preedit keeps offsets. With the preedit at 10,
    // the range 15 with length -5 becomes 10 with length 5, then 0 with length 5. It is sent only
    // when it differs, so that repeated updates do not send the same preedit over and over.
    const ZvEditRange relative = shown->ToRelative({range.state, start, length});
    if (relative != shown->GetSelectionRange()) {
        shown->SetSelection(relative);
        SendPreEdit();
    }
}

void ZvOrilaEditor::Reset() {
    // Set before CommitInput, so that SendPreEdit refuses to show the old preedit again while the
    // engine finishes. The fields below are cleared after the call, which also discards what it
    // stored in them.
    state = S_DEFAULT;
    if (editorContext) {
        const ZvFaceRef<IZvEditorContext> context = editorContext;
        context->CommitInput();
    }
    preEdit.Release();
    cursor = -1;
    hostPreEditPending = false;
    surroundingText.clear();
    storedSelection = kNoRange;
    cachedSelection = kNoRange;
    cacheValid = false;
}
