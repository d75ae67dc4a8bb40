#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include <functional>
#include <memory>

#include "platform/sdk/im/MAbstractInputMethod.h"
#include "platform/sdk/server/ServerTrace.h"
#include "platform/sdk/server/StandInHost.h"

namespace zorvo {
namespace {

using Face = MInputMethod::PreeditFace;
using Format = MInputMethod::PreeditTextFormat;

// The field's text, cursor and anchor in the host's frame.
struct FieldState {
    QString text;
    int cursor;
    int anchor;
};

FieldState StateOf(QWidget* field) {
    return {StandInHost::TextOf(field), field->inputMethodQuery(Qt::ImCursorPosition).toInt(),
            field->inputMethodQuery(Qt::ImAnchorPosition).toInt()};
}

void SetText(QWidget* field, const QString& text, int cursor) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        line->setText(text);
        line->setCursorPosition(cursor);
    } else {
        auto* edit = qobject_cast<QTextEdit*>(field);
        edit->setPlainText(text);
        QTextCursor c = edit->textCursor();
        c.setPosition(cursor);
        edit->setTextCursor(c);
    }
}

void Key(StandInHost& host, Qt::Key key) {
    host.sendKeyEvent(QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    host.sendKeyEvent(QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

// The host's calls on one field kind and the field afterwards, for both field kinds: the
// protocol differs between QLineEdit and QTextEdit in what it answers and when it applies an
// attribute.
TEST(StandInHostTest, CallsChangeTheFieldAsTheyPromise) {
    const struct {
        const char* name;
        QString text;
        int cursor;
        std::function<void(StandInHost&)> call;
        FieldState expected;
    } rows[] = {
        {"a commit goes in at the cursor",
         "ab",
         2,
         [](StandInHost& h) { h.sendCommitString("cd"); },
         {"abcd", 4, 4}},
        {"a commit replaces three characters at an absolute position",
         "hello world",
         2,
         [](StandInHost& h) { h.sendCommitString("abc", 6, 5, -1); },
         {"hello abc", 9, 9}},
        {"a commit's cursor counts from its start",
         "xy",
         2,
         [](StandInHost& h) { h.sendCommitString("hello", 0, 0, 2); },
         {"xyhello", 4, 4}},
        {"a replacement with a cursor inside it",
         "one two",
         7,
         [](StandInHost& h) { h.sendCommitString("2", 4, 3, 0); },
         {"one 2", 4, 4}},
        {"a selection then Delete removes it",
         "hello",
         5,
         [](StandInHost& h) {
             h.setSelection(1, 3);
             Key(h, Qt::Key_Delete);
         },
         {"ho", 1, 1}},
        {"a backward selection keeps its anchor",
         "hello",
         0,
         [](StandInHost& h) { h.setSelection(4, -3); },
         {"hello", 1, 4}},
        {"a key clears a shown preedit first",
         "ab",
         2,
         [](StandInHost& h) {
             h.sendPreeditString("cd", {Format(0, 2, MInputMethod::PreeditDefault)});
             Key(h, Qt::Key_Backspace);
         },
         {"a", 1, 1}},
        {"a commit replaces a shown preedit",
         "ab",
         2,
         [](StandInHost& h) {
             h.sendPreeditString("cd", {Format(0, 2, MInputMethod::PreeditDefault)});
             h.sendCommitString("cd ");
         },
         {"abcd ", 5, 5}},
        {"selections apply in call order",
         "hello",
         0,
         [](StandInHost& h) {
             h.setSelection(0, 5);
             h.setSelection(2, 0);
         },
         {"hello", 2, 2}},
    };
    for (const char* kind : {"QLineEdit", "QTextEdit"}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(kind) + ": " + row.name);
            std::unique_ptr<QWidget> field;
            if (kind == std::string("QLineEdit")) {
                field = std::make_unique<QLineEdit>();
            } else {
                field = std::make_unique<QTextEdit>();
            }
            SetText(field.get(), row.text, row.cursor);
            StandInHost host;
            host.SetField(field.get());
            row.call(host);
            const FieldState got = StateOf(field.get());
            EXPECT_EQ(got.text, row.expected.text);
            EXPECT_EQ(got.cursor, row.expected.cursor);
            EXPECT_EQ(got.anchor, row.expected.anchor);
            EXPECT_TRUE(host.Preedit().isEmpty());
            if (auto* edit = qobject_cast<QTextEdit*>(field.get())) {
                EXPECT_EQ(edit->textCursor().block().layout()->preeditAreaText(), QString());
            }
        }
    }
}

// A text field answers for the cursor's block; commits with positions stay in that frame.
TEST(StandInHostTest, ATextFieldAnswersForTheCursorsBlock) {
    QTextEdit field;
    SetText(&field, "first\nsecond", 9);
    StandInHost host;
    host.SetField(&field);
    QString text;
    int cursor = -1;
    ASSERT_TRUE(host.surroundingText(text, cursor));
    EXPECT_EQ(text, "second");
    EXPECT_EQ(cursor, 3);
    host.sendCommitString("2nd", 0, 6, -1);
    EXPECT_EQ(field.toPlainText(), "first\n2nd");
}

// Each face reaches the field as its own text format at its stretch of the preedit.
TEST(StandInHostTest, PreeditFacesBecomeFormatsOfTheirStretch) {
    QTextEdit field;
    SetText(&field, "ab", 2);
    StandInHost host;
    host.SetField(&field);
    host.sendPreeditString("vwxyz",
                           {Format(0, 1, MInputMethod::PreeditDefault),
                            Format(1, 1, MInputMethod::PreeditNoCandidates),
                            Format(2, 1, MInputMethod::PreeditKeyPress),
                            Format(3, 1, MInputMethod::PreeditUnconvertible),
                            Format(4, 1, MInputMethod::PreeditActive)},
                           0, 0, 3);
    EXPECT_EQ(host.Preedit(), "vwxyz");
    QTextLayout* layout = field.textCursor().block().layout();
    EXPECT_EQ(layout->preeditAreaText(), "vwxyz");
    EXPECT_EQ(layout->preeditAreaPosition(), 2);
    const QVector<QTextLayout::FormatRange> formats = layout->formats();
    ASSERT_EQ(formats.size(), 5);
    // The field puts the stretches after the text before the preedit.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(formats[i].start, 2 + i);
        EXPECT_EQ(formats[i].length, 1);
    }
    EXPECT_EQ(formats[0].format.underlineStyle(), QTextCharFormat::SingleUnderline);
    EXPECT_EQ(formats[1].format.underlineStyle(), QTextCharFormat::WaveUnderline);
    EXPECT_EQ(formats[2].format.fontWeight(), QFont::Bold);
    EXPECT_EQ(formats[3].format.foreground().color(), QColor(Qt::gray));
    EXPECT_NE(formats[4].format.background().style(), Qt::NoBrush);
    EXPECT_FALSE(formats[0].format.background().style() != Qt::NoBrush);
    EXPECT_EQ(field.toPlainText(), "ab");
}

TEST(StandInHostTest, HintsComeFromTheFieldsHintsAndEchoMode) {
    const struct {
        const char* name;
        Qt::InputMethodHints hints;
        QLineEdit::EchoMode echo;
        int contentType;
        bool prediction;
        bool autoCapitalization;
        bool hidden;
    } rows[] = {
        {"plain", Qt::ImhNone, QLineEdit::Normal, 0, true, true, false},
        {"digits", Qt::ImhDigitsOnly, QLineEdit::Normal, 1, true, true, false},
        {"phone", Qt::ImhDialableCharactersOnly, QLineEdit::Normal, 2, true, true, false},
        {"e-mail", Qt::ImhEmailCharactersOnly, QLineEdit::Normal, 3, true, true, false},
        {"url", Qt::ImhUrlCharactersOnly, QLineEdit::Normal, 4, true, true, false},
        {"no prediction", Qt::ImhNoPredictiveText, QLineEdit::Normal, 0, false, true, false},
        {"no capitals", Qt::ImhNoAutoUppercase, QLineEdit::Normal, 0, true, false, false},
        {"password", Qt::ImhNone, QLineEdit::Password, 0, false, false, true},
        {"password while typing", Qt::ImhNone, QLineEdit::PasswordEchoOnEdit, 0, false, false,
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QLineEdit field;
        field.setInputMethodHints(row.hints);
        field.setEchoMode(row.echo);
        StandInHost host;
        host.SetField(&field);
        bool valid = false;
        EXPECT_EQ(host.contentType(valid), row.contentType);
        EXPECT_TRUE(valid);
        EXPECT_EQ(host.predictionEnabled(valid), row.prediction);
        EXPECT_EQ(host.correctionEnabled(valid), row.prediction);
        EXPECT_EQ(host.autoCapitalizationEnabled(valid), row.autoCapitalization);
        EXPECT_EQ(host.hiddenText(valid), row.hidden);
        EXPECT_TRUE(valid);
    }
}

TEST(StandInHostTest, WithoutAFieldEveryQueryIsInvalid) {
    StandInHost host;
    bool valid = true;
    host.contentType(valid);
    EXPECT_FALSE(valid);
    valid = true;
    host.hasSelection(valid);
    EXPECT_FALSE(valid);
    QString text;
    int cursor = 0;
    EXPECT_FALSE(host.surroundingText(text, cursor));
    // Sending to no field changes nothing and does not crash.
    host.sendCommitString("x");
    host.sendKeyEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
}

TEST(StandInHostTest, SetAnswersOverrideTheFieldAndAreRecorded) {
    QLineEdit field;
    SetText(&field, "abc", 1);
    ServerTrace trace;
    trace.SetRecording(true);
    StandInHost host(&trace);
    host.SetField(&field);
    host.SetAnswer("contentType", 4, true);
    host.SetAnswer("predictionEnabled", false, false);
    host.SetAnswer("surroundingText", "given text", true);
    host.SetAnswer("cursorPosition", 5, true);
    host.SetAnswer("preeditClickPos", 2, true);
    bool valid = false;
    EXPECT_EQ(host.contentType(valid), 4);
    EXPECT_TRUE(valid);
    host.predictionEnabled(valid);
    EXPECT_FALSE(valid);
    QString text;
    int cursor = 0;
    EXPECT_TRUE(host.surroundingText(text, cursor));
    EXPECT_EQ(text, "given text");
    EXPECT_EQ(cursor, 5);
    EXPECT_EQ(host.preeditClickPos(valid), 2);
    EXPECT_TRUE(valid);
    host.ClearAnswers();
    EXPECT_EQ(host.contentType(valid), 0);

    const QList<QJsonObject> calls = trace.Recorded();
    ASSERT_EQ(calls.size(), 5);
    EXPECT_EQ(calls[0]["call"].toString(), "contentType");
    EXPECT_EQ(calls[0]["result"].toInt(), 4);
    EXPECT_EQ(calls[2]["call"].toString(), "surroundingText");
    EXPECT_EQ(calls[2]["text"].toString(), "given text");
}

// Counts the updates the host asks for.
class CountingInputMethod : public MAbstractInputMethod {
public:
    using MAbstractInputMethod::MAbstractInputMethod;
    void update() override {
        ++updates;
        if (onUpdate) {
            auto once = std::move(onUpdate);
            onUpdate = nullptr;
            once();
        }
    }
    int updates = 0;
    std::function<void()> onUpdate;
};

TEST(StandInHostTest, ChangesInOneTurnGiveOneUpdateOnTheNext) {
    QLineEdit field;
    StandInHost host;
    host.SetField(&field);
    CountingInputMethod inputMethod(&host, nullptr);
    host.SetInputMethod(&inputMethod);

    host.sendPreeditString("h", {});
    host.sendCommitString("h ");
    host.setSelection(0, 0);
    EXPECT_EQ(inputMethod.updates, 0) << "never inside the host call";
    QCoreApplication::processEvents();
    EXPECT_EQ(inputMethod.updates, 1);

    // The plugin's own commit inside update is a change too: one more update, a turn later.
    inputMethod.onUpdate = [&] { host.sendCommitString("x"); };
    host.sendCommitString("y");
    QCoreApplication::processEvents();
    EXPECT_EQ(inputMethod.updates, 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(inputMethod.updates, 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(inputMethod.updates, 3);
    EXPECT_EQ(field.text(), "yxh ");

    // Queries change nothing.
    bool valid = false;
    host.hasSelection(valid);
    QCoreApplication::processEvents();
    EXPECT_EQ(inputMethod.updates, 3);
}

}  // namespace
}  // namespace zorvo
