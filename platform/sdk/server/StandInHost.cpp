/*
 * Plays the application's side for an input method: it answers queries from a Qt widget and turns
 * requests for text, keys and selections into Qt events sent to that widget. A query first looks
 * for an answer given through SetAnswer and otherwise derives one from the field. The send methods
 * trace the call, bring preedit_ up to date, deliver the event and end in Changed, which traces
 * the field and queues an update to the input method. The trace, the field, the view and the input
 * method may each be absent; the code checks before it uses them.
 */
#include "platform/sdk/server/StandInHost.h"

#include <QCoreApplication>
#include <QGraphicsView>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextCharFormat>
#include <QTextEdit>

#include "platform/sdk/im/MAbstractInputMethod.h"
#include "platform/sdk/server/ServerTrace.h"

namespace zorvo {

namespace {

// An empty region gives an empty array, not a rectangle of size zero.
QJsonArray RegionJson(const QRegion& region) {
    QJsonArray rects;
    for (const QRect& rect : region) {
        rects.append(ServerTrace::Rect(rect));
    }
    return rects;
}

// How the field draws each preedit face.
QTextCharFormat FaceFormat(MInputMethod::PreeditFace face) {
    QTextCharFormat format;
    switch (face) {
        case MInputMethod::PreeditNoCandidates:
            format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
            format.setUnderlineColor(Qt::red);
            break;
        case MInputMethod::PreeditKeyPress:
            format.setFontWeight(QFont::Bold);
            format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
            break;
        case MInputMethod::PreeditUnconvertible:
            format.setForeground(Qt::gray);
            format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
            break;
        case MInputMethod::PreeditActive:
            format.setBackground(QColor(0x30, 0x8c, 0xc6));
            format.setForeground(Qt::white);
            break;
        case MInputMethod::PreeditDefault:
        // A face value outside the known ones is drawn like the default one.
        default:
            format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
            break;
    }
    return format;
}

// The region's rectangles: none is a region outside the view, as an empty mask would show it
// whole.
const QRegion kNothing(-1, -1, 1, 1);

}  // namespace

StandInHost::StandInHost(ServerTrace* trace, QObject* parent)
    : MAbstractInputMethodHost(parent), trace_(trace) {}

StandInHost::~StandInHost() = default;

void StandInHost::SetField(QWidget* field) {
    // The preedit belongs to the field it was sent to, so a new field starts without one. Setting
    // the same field again keeps it.
    if (field_ != field) {
        preedit_.clear();
    }
    field_ = field;
}

void StandInHost::SetInputMethod(MAbstractInputMethod* inputMethod) {
    inputMethod_ = inputMethod;
}

void StandInHost::SetKeyboardView(QGraphicsView* view) {
    view_ = view;
    // The input method may have given its screen region before there was a view, so the stored
    // region is applied to the new one at once.
    ApplyMask();
}

void StandInHost::SetPluginDescriptions(const QList<MImPluginDescription>& descriptions) {
    plugins_ = descriptions;
}

// A later answer for the same name replaces the earlier one. With valid set to false, a caller can
// make a query report that it has no valid answer even while a field is there.
void StandInHost::SetAnswer(const QString& name, const QVariant& value, bool valid) {
    answers_.insert(name, {value, valid});
}

bool StandInHost::Answer(const char* name, QVariant& value, bool& valid) const {
    const auto found = answers_.constFind(QString::fromLatin1(name));
    // When no answer is set, value and valid stay untouched, and the calling query fills them from
    // the field.
    if (found == answers_.constEnd()) {
        return false;
    }
    value = found->first;
    valid = found->second;
    return true;
}

void StandInHost::Call(const QString& name, const QList<QPair<QString, QJsonValue>>& args) {
    if (!trace_) {
        return;
    }
    ServerTrace::Entry entry{{QStringLiteral("call"), name}};
    entry.append(args);
    trace_->Write(entry);
}

Qt::InputMethodHints StandInHost::Hints() const {
    if (!field_) {
        return Qt::ImhNone;
    }
    // Hints can come from the widget's property and from its answer to the query, so both sets are
    // joined.
    return Qt::InputMethodHints(field_->inputMethodQuery(Qt::ImHints).toInt()) |
           field_->inputMethodHints();
}

bool StandInHost::EchoHidden() const {
    const auto* line = qobject_cast<const QLineEdit*>(field_.data());
    // Any echo mode but Normal counts, so a field that shows nothing is treated like a password
    // field. A multi-line editor has no echo mode and gives false.
    return line && line->echoMode() != QLineEdit::Normal;
}

int StandInHost::Query(Qt::InputMethodQuery query) const {
    // Without a field the result is 0, the same as a cursor at the start, so callers that must
    // tell the two apart look at field_ themselves.
    return field_ ? field_->inputMethodQuery(query).toInt() : 0;
}

// Works for a null field too, as qobject_cast then gives null; that and any other kind of widget
// yield an empty text.
QString StandInHost::TextOf(const QWidget* field) {
    if (const auto* line = qobject_cast<const QLineEdit*>(field)) {
        return line->text();
    }
    if (const auto* text = qobject_cast<const QTextEdit*>(field)) {
        return text->toPlainText();
    }
    return {};
}

int StandInHost::contentType(bool& valid) {
    QVariant value;
    if (!Answer("contentType", value, valid)) {
        valid = field_ != nullptr;
        const Qt::InputMethodHints hints = Hints();
        // The first match wins: a field with both the digits and the e-mail hint reports a number.
        // Without a field the hints are empty, so the result is free text with valid false.
        value = hints & (Qt::ImhDigitsOnly | Qt::ImhFormattedNumbersOnly)
                    ? MInputMethod::NumberContentType
                : hints & Qt::ImhDialableCharactersOnly ? MInputMethod::PhoneNumberContentType
                : hints & Qt::ImhEmailCharactersOnly    ? MInputMethod::EmailContentType
                : hints & Qt::ImhUrlCharactersOnly      ? MInputMethod::UrlContentType
                                                        : MInputMethod::FreeTextContentType;
    }
    Call("contentType", {{"result", value.toInt()}, {"valid", valid}});
    return value.toInt();
}

bool StandInHost::correctionEnabled(bool& valid) {
    QVariant value;
    if (!Answer("correctionEnabled", value, valid)) {
        valid = field_ != nullptr;
        // Correction is off when the field asks for no prediction and also when its text is
        // hidden, so typed secrets are not offered for correction.
        value = !(Hints() & Qt::ImhNoPredictiveText) && !EchoHidden();
    }
    Call("correctionEnabled", {{"result", value.toBool()}, {"valid", valid}});
    return value.toBool();
}

bool StandInHost::predictionEnabled(bool& valid) {
    QVariant value;
    if (!Answer("predictionEnabled", value, valid)) {
        valid = field_ != nullptr;
        value = !(Hints() & Qt::ImhNoPredictiveText) && !EchoHidden();
    }
    Call("predictionEnabled", {{"result", value.toBool()}, {"valid", valid}});
    return value.toBool();
}

bool StandInHost::autoCapitalizationEnabled(bool& valid) {
    QVariant value;
    if (!Answer("autoCapitalizationEnabled", value, valid)) {
        valid = field_ != nullptr;
        value = !(Hints() & Qt::ImhNoAutoUppercase) && !EchoHidden();
    }
    Call("autoCapitalizationEnabled", {{"result", value.toBool()}, {"valid", valid}});
    return value.toBool();
}

bool StandInHost::surroundingText(QString& text, int& cursorPosition) {
    QVariant value;
    bool valid = false;
    if (Answer("surroundingText", value, valid)) {
        text = value.toString();
        QVariant cursor;
        bool cursorValid = false;
        // A set text without a set cursor position puts the cursor at its end.
        cursorPosition =
            Answer("cursorPosition", cursor, cursorValid) ? cursor.toInt() : text.size();
    } else {
        // Without a field this returns false and fills in neither the text nor the cursor
        // position.
        valid = field_ != nullptr;
        if (valid) {
            text = field_->inputMethodQuery(Qt::ImSurroundingText).toString();
            cursorPosition = Query(Qt::ImCursorPosition);
        }
    }
    Call("surroundingText", {{"text", text}, {"cursor", cursorPosition}, {"result", valid}});
    return valid;
}

bool StandInHost::hasSelection(bool& valid) {
    QVariant value;
    if (!Answer("hasSelection", value, valid)) {
        valid = field_ != nullptr;
        // The valid test comes first because field_ must not be used when there is none.
        value = valid && !field_->inputMethodQuery(Qt::ImCurrentSelection).toString().isEmpty();
    }
    Call("hasSelection", {{"result", value.toBool()}, {"valid", valid}});
    return value.toBool();
}

int StandInHost::anchorPosition(bool& valid) {
    QVariant value;
    if (!Answer("anchorPosition", value, valid)) {
        valid = field_ != nullptr;
        value = Query(Qt::ImAnchorPosition);
    }
    Call("anchorPosition", {{"result", value.toInt()}, {"valid", valid}});
    return value.toInt();
}

bool StandInHost::hiddenText(bool& valid) {
    QVariant value;
    if (!Answer("hiddenText", value, valid)) {
        valid = field_ != nullptr;
        value = bool(Hints() & Qt::ImhHiddenText) || EchoHidden();
    }
    Call("hiddenText", {{"result", value.toBool()}, {"valid", valid}});
    return value.toBool();
}

int StandInHost::inputMethodMode(bool& valid) {
    QVariant value;
    if (!Answer("inputMethodMode", value, valid)) {
        // Direct input: no proxy between the keyboard and the field.
        valid = true;
        value = 0;
    }
    Call("inputMethodMode", {{"result", value.toInt()}, {"valid", valid}});
    return value.toInt();
}

int StandInHost::preeditClickPos(bool& valid) const {
    QVariant value;
    if (!Answer("preeditClickPos", value, valid)) {
        // The fields do not report taps on their preedit.
        valid = false;
        value = -1;
    }
    // The interface makes this query const, while Call is not; the cast is there only to write the
    // trace.
    const_cast<StandInHost*>(this)->Call("preeditClickPos",
                                         {{"result", value.toInt()}, {"valid", valid}});
    return value.toInt();
}

void StandInHost::Send(QEvent& event) {
    if (field_) {
        // sendEvent delivers at once, so events built on the caller's stack are fine here, and the
        // field has handled the event by the time this returns. Without a field the event is
        // dropped.
        QCoreApplication::sendEvent(field_, &event);
    }
}

void StandInHost::sendPreeditString(const QString& string,
                                    const QList<MInputMethod::PreeditTextFormat>& preeditFormats,
                                    int replaceStart, int replaceLength, int cursorPos) {
    QJsonArray formats;
    QList<QInputMethodEvent::Attribute> attributes;
    for (const auto& format : preeditFormats) {
        formats.append(QJsonArray{format.start, format.length, int(format.preeditFace)});
        attributes.append({QInputMethodEvent::TextFormat, format.start, format.length,
                           FaceFormat(format.preeditFace)});
    }
    Call("sendPreeditString", {{"text", string},
                               {"formats", formats},
                               {"replaceStart", replaceStart},
                               {"replaceLength", replaceLength},
                               {"cursor", cursorPos}});
    // A negative position means the end, and one past the end is brought back to it: for "hello",
    // -1 and 9 both give 5, and 2 stays 2.
    const int cursor = cursorPos < 0 ? string.size() : qMin(cursorPos, int(string.size()));
    attributes.append({QInputMethodEvent::Cursor, cursor, 1, QVariant()});
    QInputMethodEvent event(string, attributes);
    if (replaceLength > 0) {
        // Qt counts the replaced range from the cursor, while replaceStart counts from the start
        // of the text. With the cursor at 8, a start of 3 and a length of 5 give -5, the five
        // characters before the cursor. The empty commit string removes them without putting
        // anything in.
        event.setCommitString(QString(), replaceStart - Query(Qt::ImCursorPosition), replaceLength);
    }
    // Set before sending, so code that runs while the field handles the event already reads the
    // new preedit.
    preedit_ = string;
    Send(event);
    Changed();
}

void StandInHost::sendCommitString(const QString& string, int replaceStart, int replaceLength,
                                   int cursorPos) {
    Call("sendCommitString", {{"text", string},
                              {"replaceStart", replaceStart},
                              {"replaceLength", replaceLength},
                              {"cursor", cursorPos}});
    // Read before the event is sent, because the commit moves the cursor and both the replaced
    // range and the final position are counted from the old one.
    const int cursor = Query(Qt::ImCursorPosition);
    // Where the committed text will start: the replaced range, else a selection it replaces,
    // else the cursor.
    int start = cursor;
    if (replaceLength > 0) {
        start = replaceStart;
    } else if (field_ && !field_->inputMethodQuery(Qt::ImCurrentSelection).toString().isEmpty()) {
        // A selection can be made in either direction, so its start is the smaller of the cursor
        // and the anchor.
        start = qMin(cursor, Query(Qt::ImAnchorPosition));
    }
    // The cursor is placed explicitly: a text field leaves it where it was when the commit
    // replaces text elsewhere.
    const int after = cursorPos < 0 ? int(string.size()) : qMin(cursorPos, int(string.size()));
    // A selection of length 0 just places the cursor. Committing "world " over 5 characters from
    // 3, with a cursorPos of -1, gives start 3 plus 6, so the cursor ends at 9.
    const QList<QInputMethodEvent::Attribute> attributes{
        {QInputMethodEvent::Selection, start + after, 0, QVariant()}};
    QInputMethodEvent event(QString(), attributes);
    event.setCommitString(string, replaceLength > 0 ? replaceStart - cursor : 0, replaceLength);
    preedit_.clear();
    Send(event);
    Changed();
}

void StandInHost::sendKeyEvent(const QKeyEvent& keyEvent,
                               MInputMethod::EventRequestType requestType) {
    Call("sendKeyEvent", {{"type", keyEvent.type() == QEvent::KeyPress ? "press" : "release"},
                          {"key", keyEvent.key()},
                          {"modifiers", int(keyEvent.modifiers())},
                          {"text", keyEvent.text()},
                          {"request", int(requestType)}});
    // A key acts on the text as the field shows it without the preedit.
    if (!preedit_.isEmpty()) {
        // An input method event with no text takes the preedit out of the field. It must go before
        // the key: a Backspace should act on the real text.
        QInputMethodEvent clear;
        preedit_.clear();
        Send(clear);
    }
    // The event comes in as const, but delivery needs one that the field can accept or ignore, so
    // a new one is built from its parts.
    QKeyEvent copy(keyEvent.type(), keyEvent.key(), keyEvent.modifiers(), keyEvent.text(),
                   keyEvent.isAutoRepeat(), ushort(keyEvent.count()));
    Send(copy);
    Changed();
}

void StandInHost::setSelection(int start, int length) {
    Call("setSelection", {{"start", start}, {"length", length}});
    QInputMethodEvent event(QString(), {{QInputMethodEvent::Selection, start, length, QVariant()}});
    // The event carries an empty preedit string, which ends the preedit in the field, so the
    // host's record is cleared with it.
    preedit_.clear();
    Send(event);
    Changed();
}

void StandInHost::copy() {
    Call("copy");
    if (field_) {
        // Called by name because QWidget itself has no copy(). The text stays as it was, so no
        // field trace or update follows, unlike in paste().
        QMetaObject::invokeMethod(field_, "copy");
    }
}

void StandInHost::paste() {
    Call("paste");
    if (field_) {
        preedit_.clear();
        QMetaObject::invokeMethod(field_, "paste");
        Changed();
    }
}

// Only traced, as are setInputModeIndicator, switchPlugin and setLanguage: the host changes
// nothing of its own for them.
void StandInHost::setGlobalCorrectionEnabled(bool enabled) {
    Call("setGlobalCorrectionEnabled", {{"enabled", enabled}});
}

void StandInHost::setInputModeIndicator(MInputMethod::InputModeIndicator mode) {
    Call("setInputModeIndicator", {{"mode", int(mode)}});
}

void StandInHost::notifyImInitiatedHiding() {
    Call("notifyImInitiatedHiding");
    emit ImInitiatedHiding();
}

void StandInHost::setScreenRegion(const QRegion& region) {
    screenRegion_ = region;
    // The mask is applied before the call is traced, so the entry shows the mask that results from
    // this region and not the one before it.
    ApplyMask();
    Call("setScreenRegion", {{"region", RegionJson(region)},
                             {"mask", view_ ? RegionJson(view_->mask()) : QJsonArray()}});
}

void StandInHost::setInputMethodArea(const QRegion& region) {
    inputMethodArea_ = region;
    Call("setInputMethodArea", {{"region", RegionJson(region)}});
}

void StandInHost::switchPlugin(MInputMethod::SwitchDirection direction) {
    Call("switchPlugin", {{"direction", int(direction)}});
}

QList<MImPluginDescription> StandInHost::pluginDescriptions(
    MInputMethod::HandlerState state) const {
    const_cast<StandInHost*>(this)->Call("pluginDescriptions", {{"state", int(state)}});
    // Plugins are listed for the on-screen state alone; other states get an empty list.
    return state == MInputMethod::OnScreen ? plugins_ : QList<MImPluginDescription>();
}

QPixmap StandInHost::background() const {
    return {};
}

void StandInHost::setLanguage(const QString& language) {
    Call("setLanguage", {{"language", language}});
}

void StandInHost::ApplyMask() {
    if (!view_) {
        return;
    }
    // Scene rectangles through the view's transform (turned with the view), then from the
    // viewport into the view.
    const QTransform toViewport = view_->viewportTransform();
    // A widget's mask is in its own coordinates, and the viewport may sit inside the view's frame,
    // so its offset is added below.
    const QPoint viewportAt = view_->viewport()->geometry().topLeft();
    QRegion mask;
    for (const QRect& rect : screenRegion_) {
        // toAlignedRect rounds outwards, so an edge that lands between pixels after scaling or
        // turning stays inside the mask.
        mask += toViewport.mapRect(QRectF(rect)).toAlignedRect().translated(viewportAt);
    }
    view_->setMask(mask.isEmpty() ? kNothing : mask);
}

void StandInHost::TraceField() {
    if (!trace_ || !field_) {
        return;
    }
    trace_->Write({{"field", field_->objectName()},
                   {"text", FieldText()},
                   {"cursor", Query(Qt::ImCursorPosition)},
                   {"anchor", Query(Qt::ImAnchorPosition)},
                   {"preedit", preedit_}});
}

void StandInHost::Changed() {
    TraceField();
    // Several changes before the event loop turns again share one update: a commit followed by a
    // new preedit gives two field traces but one update.
    if (updatePending_) {
        return;
    }
    updatePending_ = true;
    // Queued so that the input method is not called back from inside its own call to the host.
    // With this object as the context, the call is dropped if the host is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the update, so that changes the input method makes in answer to it
            // queue another one.
            updatePending_ = false;
            // Checked when the call runs, since the input method may have been taken away after
            // the update was queued.
            if (inputMethod_) {
                if (trace_) {
                    trace_->InputMethod(QStringLiteral("update"), {});
                }
                inputMethod_->update();
            }
        },
        Qt::QueuedConnection);
}

}  // namespace zorvo
