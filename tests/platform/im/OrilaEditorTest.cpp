// The editor bridge on the stand-in server's host over a real QLineEdit and QTextEdit. Each row
// prints the host calls it made as JSON lines and the field afterwards: the preedit in brackets,
// the cursor as |, a selection in braces.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextEdit>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/im/OrilaEditor.h"
#include "platform/sdk/server/ServerTrace.h"
#include "platform/sdk/server/StandInHost.h"
#include "ui/config/Config.h"
#include "ui/context/Resource.h"

namespace {

using zorvo::ServerTrace;
using zorvo::StandInHost;
using Log = std::vector<std::string>;

// The engine faces the bridge calls, writing each call into a log; every other operation is an
// empty answer.
class FakeEngine : public IZvEngine,
                   public IZvEditorContext,
                   public IZvChoiceContext,
                   public RefCounted {
public:
    RefCounted* GetRefCounted() override { return this; }
    // The object frees itself with delete, so it has to be created with new and held by a counted
    // reference, as the fixture does.
    void DeleteThis() override { delete this; }

    // --- the editor context ---
    void RefreshInput() override { log.push_back("RefreshInput"); }
    void ResetInput() override { log.push_back("ResetInput"); }
    void CommitInput() override { log.push_back("CommitInput"); }
    void SetEditorFlag() override { log.push_back("SetEditorFlag"); }
    void SyncKeyboardTypeWithEditor() override { log.push_back("SyncKeyboardTypeWithEditor"); }
    void OnEditorUpdate() override { log.push_back("OnEditorUpdate"); }
    void OnEditorActivate() override { log.push_back("OnEditorActivate"); }
    // Answers with whatever range the test has put into selection, in the field's coordinates. A
    // flag of -1 in that range stands for no selection.
    void GetSelection(ZvTextRange& range) override {
        log.push_back("GetSelection");
        range = selection;
    }
    // --- the choice context ---
    void SelectChoiceItem(int id) override {
        log.push_back("SelectChoiceItem " + std::to_string(id));
    }
    // Leaves no entry in the log, as with the other operations with empty bodies, so a test that
    // expects an empty log says nothing about these calls.
    void LongPressChoiceItem(int) override {}
    void SelectPreEditWord(int index) override {
        log.push_back("SelectPreEditWord " + std::to_string(index));
    }
    void ReservedChoice(int) override {}

    // --- the engine ---
    int Start(const ZvEngineContextRef&) override { return kStarted; }
    void Stop() override {}
    bool IsStarted() override { return true; }
    void Hide() override {}
    void Show() override {}
    // Only kind 0 has an adjustable answer, the word suggestion setting; other kinds read as 0.
    int GetSetting(int kind) override { return kind == 0 ? wordSuggestions : 0; }
    void Reset() override {}
    ZvEngineContextRef GetContext() override { return {}; }
    ZvFaceRef<IZvProps> GetProps() override { return {}; }
    ZvFaceRef<IZvKeyboard> GetKeyboard() override { return {}; }
    ZvFaceRef<IZvKeyboard> GetKeyboard2() override { return {}; }
    ZvFaceRef<IZvUserDatabase> GetUserDatabase() override { return {}; }
    ZvFaceRef<IZvLang> GetLanguages() override { return {}; }
    ZvFaceRef<IZvResource> GetResource() override { return {}; }
    ZvFaceRef<IZvChoiceContext> GetChoiceContext() override { return this; }
    // A test can withhold this face to see how the bridge manages without it. The choice context
    // above stays available in either case.
    ZvFaceRef<IZvEditorContext> GetEditorContext() override {
        return withEditorContext ? this : nullptr;
    }
    ZvFaceRef<IZvTouchContext> GetTouchContext() override { return {}; }
    Str GetHelpLanguage() override { return Str(); }
    Str GetLanguageName() override { return Str(); }
    int GetLanguageCapabilities() override { return 0; }
    void SetLocaleName(const QString&) override {}
    void SetLocale(const QString&, const QString&) override {}
    QString GetDefaultLanguageName() override { return {}; }
    QString FindLanguageForLocale(const QString&, const QString&) override { return {}; }
    void NotifyKeyboardChanged() override {}
    void SetVisible(bool) override {}
    void NotifyKeyboardEvent(intptr_t) override {}

    // Shared with FakeAppContext, which writes its own calls here too, so one comparison covers
    // the order of engine and context calls together.
    Log log;
    int wordSuggestions = 1;
    bool withEditorContext = true;
    ZvTextRange selection;
};

// The application context's face for the bridge: the fake engine, a configuration in memory and
// the input mode the test sets; the choice bar, warning and choice-list calls go into the
// engine's log.
class FakeAppContext : public IZvEditorAppContext, public RefCounted {
public:
    // The configuration is never loaded from a file; tests put values in with SetValue, and other
    // keys are left at whatever the configuration gives for a missing entry.
    explicit FakeAppContext(RefPtr<FakeEngine> engine)
        : engine(std::move(engine)), config(new ZvConfig(QString())) {}
    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    ZvFaceRef<IZvEngine> GetEngine() override { return engine.Get(); }
    RefPtr<ZvConfig> GetConfig() override { return config; }
    int GetInputMode() override { return inputMode; }
    void SetCandidateList(const ZvCandidateItems& items, int flag) override {
        engine->log.push_back("SetCandidateList " + std::to_string(items.size()) + " " +
                              std::to_string(flag));
    }
    int ShowWarnEffect() override {
        engine->log.push_back("ShowWarnEffect");
        return 1;
    }
    void DestroyChoiceListControl() override { engine->log.push_back("DestroyChoiceListControl"); }

    RefPtr<FakeEngine> engine;
    RefPtr<ZvConfig> config;
    // Decides what a tap on the preedit does: with 1 the tapped word is chosen, with 0 the preedit
    // is committed.
    int inputMode = 0;
};

// Many tables run over both kinds, because the two widgets have their own handling of preedit,
// cursor and selection and must still end up with the same field.
enum class Kind { kLine, kText };

// The state a case starts in: no preedit, the engine's preedit or the host's.
enum Start { kDefault, kComposing, kHostPreEdit };

// Each text becomes a segment of its own. Several segments show up with a space between them: wo
// and rld give the preedit "wo rld".
ZvPreEditItems Items(std::initializer_list<QString> texts) {
    ZvPreEditItems items;
    for (const QString& text : texts) {
        items.append(RefPtr<ZvPreEditItem>(new ZvPreEditItem(text, 0)));
    }
    return items;
}

QKeyEvent Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                const QString& text = QString()) {
    return QKeyEvent(QEvent::KeyPress, key, modifiers, text);
}

// Each case follows the same path: Open builds field and editor, an optional preedit sets the
// start state, Clear forgets the calls made so far, and one operation is run. The outcome is then
// compared on three sides: Sent for what the host was asked to do, engine->log for what the engine
// and the context heard, and Field for what the user would see. Calls made before the last Clear
// don't count in the first two.
class OrilaEditorTest : public testing::Test {
protected:
    void SetUp() override { trace.SetRecording(true); }

    // A new field of the kind with the text and the cursor (and the anchor, for a selection),
    // and a new editor on it with its context set.
    void Open(Kind kind, const QString& text, int cursor, int anchor = -1) {
        // The old editor goes first and the host lets go of the old field, since field.reset
        // further down destroys that widget. In another order the host would be left pointing at a
        // deleted one.
        editor.Release();
        host.SetField(nullptr);
        if (kind == Kind::kLine) {
            auto* line = new QLineEdit();
            line->setText(text);
            if (anchor >= 0) {
                // A negative length selects backwards and leaves the cursor at the lower end.
                // Anchor 5 and cursor 1 become setSelection(5, -4), with the cursor at 1.
                line->setSelection(anchor, cursor - anchor);
            } else {
                line->setCursorPosition(cursor);
            }
            field.reset(line);
        } else {
            auto* edit = new QTextEdit();
            edit->setPlainText(text);
            QTextCursor c = edit->textCursor();
            // A text cursor has no call for both ends at once: the first move brings both to the
            // anchor, the second takes only the cursor along and keeps the anchor. Without a
            // selection both moves go to the cursor position.
            c.setPosition(anchor >= 0 ? anchor : cursor);
            c.setPosition(cursor, anchor >= 0 ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
            edit->setTextCursor(c);
            field.reset(edit);
        }
        field->setObjectName(kind == Kind::kLine ? "line" : "text");
        host.SetField(field.get());
        editor = new ZvOrilaEditor(&host);
        // Left out when a test clears withContext, which gives an editor that has no application
        // context at all.
        if (withContext) {
            editor->SetAppContext(context.Get());
        }
        // Creating the editor and setting its context can already cause calls; dropping them lets
        // each case start from an empty record.
        Clear();
    }

    void Clear() {
        trace.ClearRecorded();
        engine->log.clear();
    }

    // The field: its text with the preedit in brackets at the cursor, the cursor as |, a
    // selection in braces.
    std::string Field() const {
        const QString text = StandInHost::TextOf(field.get());
        const int cursor = field->inputMethodQuery(Qt::ImCursorPosition).toInt();
        const int anchor = field->inputMethodQuery(Qt::ImAnchorPosition).toInt();
        // The preedit isn't part of the field's text, so it has to be asked of the host and put in
        // at the cursor.
        const QString preedit = host.Preedit();
        QString shown;
        if (!preedit.isEmpty()) {
            // The position inside the preedit comes from the last preedit call and is limited to
            // the preedit's length. With "hello ", a preedit of "wor" and position 1, the result
            // is "hello [w|or]".
            const int at = qBound(0, LastPreeditCursor(), int(preedit.size()));
            shown = text.left(cursor) + "[" + preedit.left(at) + "|" + preedit.mid(at) + "]" +
                    text.mid(cursor);
        } else if (anchor != cursor) {
            // The bar marks the end at which the cursor stands. In "hello world" with anchor 6 and
            // cursor 11 this gives "hello {world|}"; with the two exchanged it gives "hello
            // {|world}".
            const int from = qMin(anchor, cursor);
            const int to = qMax(anchor, cursor);
            const QString selected = text.mid(from, to - from);
            shown = text.left(from) + "{" + (cursor < anchor ? "|" + selected : selected + "|") +
                    "}" + text.mid(to);
        } else {
            shown = text.left(cursor) + "|" + text.mid(cursor);
        }
        return shown.toStdString();
    }

    // The calls that changed something, short: "commit 'abc' 0 0 -1", "preedit 'wor' 3",
    // "select 6 5", "key press 16777223 0 ''", "copy", "paste".
    Log Sent() const {
        // Queries and other calls are passed over, so the expected lists stay short and don't
        // depend on how often the editor asks the host for something. Print shows the full record
        // when that matters.
        Log sent;
        for (const QJsonObject& call : trace.Recorded()) {
            const QString name = call.value("call").toString();
            const auto text = [&] {
                return "'" + call.value("text").toString().toStdString() + "'";
            };
            const auto n = [&](const char* key) { return std::to_string(call.value(key).toInt()); };
            if (name == "sendCommitString") {
                // The numbers are the start and length of the replaced range, counted from the
                // start of the field, and then the cursor. A length of 0 replaces nothing in the
                // text, and a cursor of -1 leaves it behind the committed text.
                sent.push_back("commit " + text() + " " + n("replaceStart") + " " +
                               n("replaceLength") + " " + n("cursor"));
            } else if (name == "sendPreeditString") {
                sent.push_back("preedit " + text() + " " + n("cursor"));
            } else if (name == "setSelection") {
                sent.push_back("select " + n("start") + " " + n("length"));
            } else if (name == "sendKeyEvent") {
                // Key and modifiers are written as Qt's numeric values, so the tables hold numbers
                // such as 16777223 for Delete and 67108864 for Control.
                sent.push_back("key " + call.value("type").toString().toStdString() + " " +
                               n("key") + " " + n("modifiers") + " " + text());
            } else if (name == "copy" || name == "paste") {
                sent.push_back(name.toStdString());
            }
        }
        return sent;
    }

    // Every host call since the last Clear as JSON lines (without the time), then the field.
    void Print(const std::string& name) const {
        std::cout << "-- " << name << " (" << field->objectName().toStdString() << ")\n";
        for (QJsonObject call : trace.Recorded()) {
            // The time differs from run to run; without it the printed output of two runs can be
            // compared.
            call.remove("t");
            std::cout << "   " << QJsonDocument(call).toJson(QJsonDocument::Compact).toStdString()
                      << "\n";
        }
        std::cout << "   field: " << Field() << "  state "
                  << ZvOrilaEditor::StateName(editor->GetState()) << "\n";
    }

    // Goes through the whole record so that the last preedit call wins. After a Clear there may be
    // none, and then the position noted when the preedit was made is used.
    int LastPreeditCursor() const {
        int cursor = -1;
        for (const QJsonObject& call : trace.Recorded()) {
            if (call.value("call").toString() == "sendPreeditString") {
                cursor = call.value("cursor").toInt();
            }
        }
        return cursor < 0 ? lastPreeditCursor : cursor;
    }

    // Shows a preedit of the engine's ("wor" at the cursor) or of the host's.
    void Compose(const QString& text) {
        // Makes the preedit the way the engine does, as a single segment with a default selection
        // range. The cursor is noted as its end because a later Clear removes the call that
        // carried it.
        editor->SetPreEdit(Items({text}), ZvEditRange());
        lastPreeditCursor = text.size();
    }
    void HostCompose(const QString& text) {
        // The same text arriving from the host. From the default state this leads to S_PREEDIT,
        // while an engine preedit leads to S_ZORVO_COMPOSING_TEXT.
        editor->SetHostPreEdit(text, text.size());
        lastPreeditCursor = text.size();
    }
    // "hello |" in a field of the kind, with "wor" as the preedit of the start state, and the
    // trace cleared.
    void OpenIn(Kind kind, Start start) {
        // The six characters include the final space, so the preedit "wor" covers positions 6 to 9
        // in the field. The ranges in the tables count on this.
        Open(kind, "hello ", 6);
        if (start == kComposing) {
            Compose("wor");
        } else if (start == kHostPreEdit) {
            HostCompose("wor");
        }
        Clear();
    }

    // The order of these members matters. The host is built with the address of the trace, and the
    // context with the engine, so each must come after what it uses. Destruction runs the other
    // way, so the editor goes before the field and the host it works on.
    ServerTrace trace;
    StandInHost host{&trace};
    std::unique_ptr<QWidget> field;
    RefPtr<FakeEngine> engine = new FakeEngine();
    RefPtr<FakeAppContext> context = new FakeAppContext(engine);
    RefPtr<ZvOrilaEditor> editor;
    // Read by Open only, so a change takes effect with the next editor and not with the current
    // one.
    bool withContext = true;
    // What Field falls back on when the record holds no preedit call, usually because Clear has
    // just run.
    int lastPreeditCursor = 0;
};

constexpr Kind kKinds[] = {Kind::kLine, Kind::kText};

// Every transition of the state table with the field it leaves, from "hello |" (and "wor" as the
// preedit in the composing states).
TEST_F(OrilaEditorTest, TheStateTable) {
    // Each row names a start state, one event, the state it must lead to and the field it must
    // leave. The event is a function because the rows call different methods with different
    // arguments; each gets a freshly opened editor, so no row depends on the one before.
    const struct {
        const char* name;
        Start start;
        std::function<void(ZvOrilaEditor&)> event;
        int state;
        std::string field;
    } rows[] = {
        {"S_DEFAULT: SetPreEdit with segments", kDefault,
         [](ZvOrilaEditor& e) { e.SetPreEdit(Items({"wor"}), {}); },
         ZvOrilaEditor::S_ZORVO_COMPOSING_TEXT, "hello [wor|]"},
        {"S_DEFAULT: EditRangeAsPreEdit takes the word out of the text", kDefault,
         [](ZvOrilaEditor& e) {
             // A range is a flag, a start and a length. Positions 0 to 5 hold "hello", which
             // leaves the text and becomes the preedit, so only the space remains as plain text.
             e.EditRangeAsPreEdit({0, 0, 5});
         },
         ZvOrilaEditor::S_ZORVO_COMPOSING_TEXT, "[hello|] "},
        {"S_DEFAULT: EditRangeAsPreEdit of a backward range takes the same word", kDefault,
         [](ZvOrilaEditor& e) {
             // Start 5 with length -5 ends at 0 and so covers the same five characters as the row
             // above.
             e.EditRangeAsPreEdit({0, 5, -5});
         },
         ZvOrilaEditor::S_ZORVO_COMPOSING_TEXT, "[hello|] "},
        {"S_DEFAULT: a host preedit", kDefault, [](ZvOrilaEditor& e) { e.SetHostPreEdit("wo", 2); },
         ZvOrilaEditor::S_PREEDIT, "hello [wo|]"},
        {"S_ZORVO_COMPOSING_TEXT: SetPreEdit with segments", kComposing,
         [](ZvOrilaEditor& e) { e.SetPreEdit(Items({"world"}), {}); },
         ZvOrilaEditor::S_ZORVO_COMPOSING_TEXT, "hello [world|]"},
        {"S_ZORVO_COMPOSING_TEXT: SetPreEdit with an empty list clears the preedit", kComposing,
         [](ZvOrilaEditor& e) { e.SetPreEdit({}, {}); }, ZvOrilaEditor::S_ZORVO_COMPOSING_TEXT,
         "hello |"},
        {"S_ZORVO_COMPOSING_TEXT: EditRangeAsPreEdit commits and takes up the word", kComposing,
         [](ZvOrilaEditor& e) {
             // The current preedit is committed first, which makes the text "hello wor"; then
             // positions 0 to 5 are taken out of it. Taking the word without the commit would lose
             // "wor".
             e.EditRangeAsPreEdit({0, 0, 5});
         },
         ZvOrilaEditor::S_ZORVO_COMPOSING_TEXT, "[hello|] wor"},
        {"S_ZORVO_COMPOSING_TEXT: EditRangeAsPreEdit of the preedit itself", kComposing,
         [](ZvOrilaEditor& e) {
             // The preedit covers exactly 6 to 9, so the range names the word being composed and
             // the field has to look the same afterwards.
             e.EditRangeAsPreEdit({0, 6, 3});
         },
         ZvOrilaEditor::S_ZORVO_COMPOSING_TEXT, "hello [wor|]"},
        {"S_ZORVO_COMPOSING_TEXT: a host preedit keeps the state", kComposing,
         [](ZvOrilaEditor& e) { e.SetHostPreEdit("wo", 1); }, ZvOrilaEditor::S_ZORVO_COMPOSING_TEXT,
         "hello [w|o]"},
        {"S_PREEDIT: a host preedit", kHostPreEdit,
         [](ZvOrilaEditor& e) { e.SetHostPreEdit("work", 4); }, ZvOrilaEditor::S_PREEDIT,
         "hello [work|]"},
        {"S_PREEDIT: SetPreEdit with segments commits the old preedit first", kHostPreEdit,
         [](ZvOrilaEditor& e) { e.SetPreEdit(Items({"ld"}), {}); },
         ZvOrilaEditor::S_ZORVO_COMPOSING_TEXT, "hello wor[ld|]"},
        {"S_PREEDIT: SetPreEdit with an empty list commits it", kHostPreEdit,
         [](ZvOrilaEditor& e) { e.SetPreEdit({}, {}); }, ZvOrilaEditor::S_DEFAULT, "hello wor|"},
        {"S_PREEDIT: EditRangeAsPreEdit", kHostPreEdit,
         [](ZvOrilaEditor& e) {
             // The field looks as before, but the preedit now belongs to the engine, which only
             // the state shows.
             e.EditRangeAsPreEdit({0, 6, 3});
         },
         ZvOrilaEditor::S_ZORVO_COMPOSING_TEXT, "hello [wor|]"},
        {"S_ZORVO_COMPOSING_TEXT: CommitPreEdit", kComposing,
         [](ZvOrilaEditor& e) { e.CommitPreEdit(false); }, ZvOrilaEditor::S_DEFAULT, "hello wor|"},
        {"S_PREEDIT: CommitPreEdit keeping the cursor", kHostPreEdit,
         [](ZvOrilaEditor& e) { e.CommitPreEdit(true); }, ZvOrilaEditor::S_DEFAULT, "hello wor|"},
        {"S_ZORVO_COMPOSING_TEXT: InsertText replaces the preedit", kComposing,
         [](ZvOrilaEditor& e) { e.InsertText("world"); }, ZvOrilaEditor::S_DEFAULT, "hello world|"},
        {"S_PREEDIT: InsertText commits the preedit first", kHostPreEdit,
         [](ZvOrilaEditor& e) { e.InsertText("k"); }, ZvOrilaEditor::S_DEFAULT, "hello work|"},
        {"S_ZORVO_COMPOSING_TEXT: a key drops the preedit", kComposing,
         [](ZvOrilaEditor& e) { e.SendKeyEvent(Press(Qt::Key_Backspace)); },
         ZvOrilaEditor::S_DEFAULT, "hello|"},
        {"S_PREEDIT: a key commits the preedit first", kHostPreEdit,
         [](ZvOrilaEditor& e) { e.SendKeyEvent(Press(Qt::Key_Backspace)); },
         ZvOrilaEditor::S_DEFAULT, "hello wo|"},
        {"S_ZORVO_COMPOSING_TEXT: ReplaceRange inside the preedit", kComposing,
         [](ZvOrilaEditor& e) {
             // Position 7 is offset 1 in the preedit at 6. Replacing the two letters "or" by "ee"
             // gives "wee", which is committed with the cursor at the start of the replaced range.
             e.ReplaceRange({0, 7, 2}, "ee");
         },
         ZvOrilaEditor::S_DEFAULT, "hello w|ee"},
        {"S_PREEDIT: ReplaceRange outside the preedit commits it", kHostPreEdit,
         [](ZvOrilaEditor& e) {
             // The range ends at 5, before the preedit at 6, so "wor" is kept as text. The cursor
             // then stands after the new "Hi", not at the end of the committed word.
             e.ReplaceRange({0, 0, 5}, "Hi");
         },
         ZvOrilaEditor::S_DEFAULT, "Hi| wor"},
        {"S_ZORVO_COMPOSING_TEXT: a selection that leaves the preedit", kComposing,
         [](ZvOrilaEditor& e) {
             // Positions 0 to 5 lie before the preedit, so a selection there can't be shown while
             // composing; the preedit is committed and the selection is then made in plain text.
             e.SetSelection({0, 0, 5});
         },
         ZvOrilaEditor::S_DEFAULT, "{hello|} wor"},
        {"S_ZORVO_COMPOSING_TEXT: Paste replaces the preedit", kComposing,
         [](ZvOrilaEditor& e) { e.Paste(); }, ZvOrilaEditor::S_DEFAULT, "hello XY|"},
        {"S_PREEDIT: Paste", kHostPreEdit, [](ZvOrilaEditor& e) { e.Paste(); },
         ZvOrilaEditor::S_DEFAULT, "hello XY|"},
        {"S_ZORVO_COMPOSING_TEXT: Reset forgets the preedit the host clears", kComposing,
         [](ZvOrilaEditor& e) { e.Reset(); }, ZvOrilaEditor::S_DEFAULT, "hello [wor|]"},
    };
    // The two Paste rows take their "XY" from the clipboard; whatever it held before would
    // otherwise end up in the field.
    QApplication::clipboard()->setText("XY");
    for (Kind kind : kKinds) {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            OpenIn(kind, row.start);
            row.event(*editor);
            Print(row.name);
            EXPECT_EQ(editor->GetState(), row.state);
            EXPECT_EQ(editor->GetPreEdit().Get() != nullptr, row.state != ZvOrilaEditor::S_DEFAULT)
                << "a preedit exists exactly in the two preedit states";
            // In the Reset row the field still shows the preedit although the editor has dropped
            // it, because clearing it is left to the host. Field then uses the position noted by
            // Compose, 3, as no new preedit call was recorded.
            EXPECT_EQ(Field(), row.field);
        }
    }
}

TEST_F(OrilaEditorTest, AnEmptyPreeditInEachState) {
    // The same call has three meanings: nothing to do without a preedit, clearing the engine's own
    // preedit on the host, and committing a preedit that came from the host. After that commit the
    // cursor is put at 6 + 3 = 9, behind the word.
    const struct {
        const char* name;
        Start start;
        Log sent;
        std::string field;
    } rows[] = {
        {"S_DEFAULT sends nothing", kDefault, {}, "hello |"},
        {"S_ZORVO_COMPOSING_TEXT sends an empty preedit", kComposing, {"preedit '' 0"}, "hello |"},
        {"S_PREEDIT commits", kHostPreEdit, {"commit 'wor' 0 0 -1", "select 9 0"}, "hello wor|"},
    };
    for (Kind kind : kKinds) {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            OpenIn(kind, row.start);
            // The result is true in all three states, even where nothing is sent.
            EXPECT_TRUE(editor->SetPreEdit({}, {}));
            Print(std::string("an empty preedit in ") + row.name);
            EXPECT_EQ(Sent(), row.sent);
            EXPECT_EQ(Field(), row.field);
        }
    }
}

// The three forms in the field's text, and inside the preedit.
TEST_F(OrilaEditorTest, Replacements) {
    // The form depends on the new text. An empty one selects the range and presses Delete, two
    // characters select and commit, three or more commit together with the range, and an empty
    // range needs no range at all. Inside the preedit the new word is worked out first and
    // committed whole, with a cursor counted from the preedit's start: replacing 7 to 11 of
    // "world" at 6 by "e" commits "we" with cursor 7 - 6 = 1.
    const struct {
        const char* name;
        bool composing;  // "hello " and the preedit "world" at 6
        // A negative length is turned round before anything is sent: start 11 with length -5 goes
        // out as start 6 with length 5.
        ZvEditRange range;
        QString text;
        Log sent;
        std::string field;
    } rows[] = {
        {"an empty text: select and Delete",
         false,
         {0, 6, 5},
         "",
         {"select 6 5", "key press 16777223 0 ''"},
         "hello |"},
        {"two characters: select and commit",
         false,
         {0, 6, 5},
         "ab",
         {"select 6 5", "commit 'ab' 0 0 -1"},
         "hello ab|"},
        {"three characters: a commit with the range",
         false,
         {0, 6, 5},
         "abc",
         {"commit 'abc' 6 5 -1"},
         "hello abc|"},
        {"three characters over nothing: a plain commit",
         false,
         {0, 11, 0},
         "abc",
         {"commit 'abc' 0 0 -1"},
         "hello worldabc|"},
        {"a negative length runs backwards",
         false,
         {0, 11, -5},
         "",
         {"select 6 5", "key press 16777223 0 ''"},
         "hello |"},
        {"a negative length with three characters",
         false,
         {0, 5, -5},
         "howdy",
         {"commit 'howdy' 0 5 -1"},
         "howdy| world"},
        {"inside the preedit, a one-character result: cursor at the end",
         true,
         {0, 6, 5},
         "w",
         {"commit 'w' 0 0 -1"},
         "hello w|"},
        {"inside the preedit, a two-character result: cursor at the range",
         true,
         {0, 7, 4},
         "e",
         {"commit 'we' 0 0 1"},
         "hello w|e"},
        {"inside the preedit, both ends included",
         true,
         {0, 11, 0},
         "s",
         {"commit 'worlds' 0 0 5"},
         "hello world|s"},
        {"inside the preedit, a backward range",
         true,
         {0, 11, -4},
         "ay",
         {"commit 'way' 0 0 1"},
         "hello w|ay"},
        {"outside the preedit: committed, then replaced",
         true,
         {0, 0, 5},
         "howdy",
         {"commit 'world' 0 0 5", "commit 'howdy' 0 5 -1"},
         "howdy| world"},
    };
    for (Kind kind : kKinds) {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            // Both ways the word "world" occupies positions 6 to 11, once as preedit and once as
            // text, so the same ranges can be used for either.
            if (row.composing) {
                Open(kind, "hello ", 6);
                Compose("world");
            } else {
                Open(kind, "hello world", 11);
            }
            Clear();
            EXPECT_TRUE(editor->ReplaceRange(row.range, row.text));
            Print(std::string("replace: ") + row.name);
            EXPECT_EQ(Sent(), row.sent);
            EXPECT_EQ(Field(), row.field);
            // Replacing ends the composition in each row, whether or not the range touched the
            // preedit.
            EXPECT_EQ(editor->GetState(), ZvOrilaEditor::S_DEFAULT);
        }
    }
}

TEST_F(OrilaEditorTest, Selections) {
    // All rows start from "hello [wor|]", with the preedit at 6 to 9. A range is refused if its
    // flag, its start or its end is negative; start 2 with length -3 ends at -1. A position inside
    // the preedit is sent as an offset into it, so 7 becomes cursor 1, and start 8 with length -2
    // ends at 6 and becomes cursor 0. Both ends count as inside: 9 is where the cursor already
    // stands, so nothing is sent.
    const struct {
        const char* name;
        ZvEditRange range;
        bool accepted;
        Log sent;
        std::string field;
        int state;
    } rows[] = {
        {"a negative flag is refused",
         {-1, 2, 0},
         false,
         {},
         "hello [wor|]",
         ZvOrilaEditor::S_ZORVO_COMPOSING_TEXT},
        {"a negative start is refused",
         {0, -1, 3},
         false,
         {},
         "hello [wor|]",
         ZvOrilaEditor::S_ZORVO_COMPOSING_TEXT},
        {"a negative end is refused",
         {0, 2, -3},
         false,
         {},
         "hello [wor|]",
         ZvOrilaEditor::S_ZORVO_COMPOSING_TEXT},
        {"a collapsed move inside the preedit moves its cursor",
         {0, 7, 0},
         true,
         {"preedit 'wor' 1"},
         "hello [w|or]",
         ZvOrilaEditor::S_ZORVO_COMPOSING_TEXT},
        {"a backward collapsed move to the preedit's start",
         {0, 8, -2},
         true,
         {"preedit 'wor' 0"},
         "hello [|wor]",
         ZvOrilaEditor::S_ZORVO_COMPOSING_TEXT},
        {"a move to where the cursor is sends nothing",
         {0, 9, 0},
         true,
         {},
         "hello [wor|]",
         ZvOrilaEditor::S_ZORVO_COMPOSING_TEXT},
        {"a move outside the preedit commits it",
         {0, 2, 0},
         true,
         {"commit 'wor' 0 0 -1", "select 2 0"},
         "he|llo wor",
         ZvOrilaEditor::S_DEFAULT},
        {"a range commits it and selects",
         {0, 6, 3},
         true,
         {"commit 'wor' 0 0 -1", "select 6 3"},
         "hello {wor|}",
         ZvOrilaEditor::S_DEFAULT},
    };
    for (Kind kind : kKinds) {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            OpenIn(kind, kComposing);
            EXPECT_EQ(editor->SetSelection(row.range), row.accepted);
            Print(std::string("select: ") + row.name);
            EXPECT_EQ(Sent(), row.sent);
            EXPECT_EQ(Field(), row.field);
            EXPECT_EQ(editor->GetState(), row.state);
            // The sevens stand for a range that nobody filled in; with accepted rows they must be
            // gone.
            ZvEditRange stored{7, 7, 7};
            editor->GetSelection(stored);
            if (row.accepted) {
                // The range comes back just as it was given, sign included: start 8 with length -2
                // isn't turned into start 6.
                EXPECT_EQ(stored, row.range) << "the selection asked for is kept";
            }
        }
    }
}

TEST_F(OrilaEditorTest, TheSelectionReadFromTheField) {
    // The range starts at the anchor and its length is cursor minus anchor, so the sign tells the
    // direction: cursor 1 and anchor 5 give start 5 with length -4. With a preedit the cursor
    // counts its letters as well, 6 + 3 = 9.
    const struct {
        const char* name;
        int cursor;
        int anchor;
        bool compose;
        ZvEditRange expected;
    } rows[] = {
        {"no selection: the cursor", 3, -1, false, {0, 3, 0}},
        {"a selection forwards", 5, 1, false, {0, 1, 4}},
        {"a selection backwards", 1, 5, false, {0, 5, -4}},
        {"with a preedit: its cursor, the flag kept", 6, -1, true, {9, 9, 0}},
    };
    for (Kind kind : kKinds) {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            Open(kind, "hello ", row.cursor, row.anchor);
            if (row.compose) {
                Compose("wor");
                editor->Update();  // forgets the selection it asked for
            }
            // Filled with nines so that parts left alone can be recognised. In the preedit row the
            // flag is still 9 afterwards, while start and length have been written.
            ZvEditRange range{9, 9, 9};
            editor->GetSelection(range);
            EXPECT_EQ(range, row.expected);
            EXPECT_EQ(editor->HasSelection(), row.anchor >= 0);
        }
    }
    // An anchor the host cannot tell is not applied: the range read before stays.
    Open(Kind::kLine, "hello ", 5, 1);
    // The answer 3 is marked as invalid. If it were used all the same, the range below would
    // become start 3 with length 2.
    host.SetAnswer("anchorPosition", 3, false);
    editor->Update();
    ZvEditRange range;
    editor->GetSelection(range);
    EXPECT_EQ(range, (ZvEditRange{0, 1, 4}));
    host.ClearAnswers();
}

TEST_F(OrilaEditorTest, TheSurroundingTextHoldsThePreedit) {
    // The editor adds its own preedit to the host's text at the position where the preedit starts.
    // It mustn't do so when the host's text already has the word there, or while a host preedit
    // still waits for the next update.
    const struct {
        const char* name;
        QString hostText;  // empty: the field's own
        bool hostPreEdit;
        QString expected;
    } rows[] = {
        {"the preedit inserted at its start", "", false, "hello wor"},
        {"not twice when the host's text has it there", "hello world", false, "hello world"},
        {"not while the host's preedit is pending", "", true, "hello "},
        {"an object replacement character reads as a bracket", QString("hi \uFFFC "), false,
         "hi )wor "},
    };
    for (Kind kind : kKinds) {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            // The answers stay with the host from row to row, so those of the row before have to
            // go before a new editor is opened.
            host.ClearAnswers();
            if (!row.hostText.isEmpty()) {
                host.SetAnswer("surroundingText", row.hostText, true);
                // The cursor has to match the text given: 6 for the eleven characters of "hello
                // world", 4 for the five of the other row. There "wor" goes in before the last
                // space, and with the replacement character read as a bracket the text becomes "hi
                // )wor ".
                host.SetAnswer("cursorPosition", row.hostText.size() == 11 ? 6 : 4, true);
            }
            Open(kind, "hello ", 6);
            if (row.hostPreEdit) {
                HostCompose("wor");
            } else {
                Compose("wor");
                if (!row.hostText.isEmpty()) {
                    editor->Update();  // the preedit stands at the host's cursor
                }
            }
            QString text;
            // Starts with a value other than the expected one, so the check below shows that the
            // call really wrote 0.
            int cursor = 5;
            editor->GetSurroundingText(text, cursor);
            EXPECT_EQ(text, row.expected);
            EXPECT_EQ(cursor, 0);
        }
    }
    host.ClearAnswers();
}

TEST_F(OrilaEditorTest, TheFieldsHints) {
    // The host's content types map to kinds of the engine's: 1 and 2 both to 3, 3 to 6, 4 to 5 and
    // 5 to 1. A type that isn't known, or an answer marked invalid, counts as free text. Types 1
    // to 4 turn prediction off.
    const struct {
        const char* name;
        QVariant contentType;
        bool valid;
        int kind;
        bool predictionAllowed;
    } types[] = {
        {"free text", 0, true, 0, true},      {"number", 1, true, 3, false},
        {"phone number", 2, true, 3, false},  {"e-mail", 3, true, 6, false},
        {"URL", 4, true, 5, false},           {"custom", 5, true, 1, true},
        {"unknown type 6", 6, true, 0, true}, {"invalid answer", 1, false, 0, true},
    };
    for (const auto& row : types) {
        SCOPED_TRACE(row.name);
        host.ClearAnswers();
        // Set before Open, so the new editor finds the answer when it first asks the host.
        host.SetAnswer("contentType", row.contentType, row.valid);
        Open(Kind::kLine, "", 0);
        EXPECT_EQ(editor->GetContentType(), row.kind);
        EXPECT_EQ(editor->IsPredictionAllowed(), row.predictionAllowed);
    }
    // Prediction needs both flags, so turning off either one is enough to forbid it. An answer
    // marked invalid doesn't count as off: the flag then has its default, on.
    const struct {
        const char* name;
        const char* answer;
        bool value;
        bool valid;
        bool predictionAllowed;
    } flags[] = {
        {"correction off", "correctionEnabled", false, true, false},
        {"prediction off", "predictionEnabled", false, true, false},
        {"correction off but invalid", "correctionEnabled", false, false, true},
        {"prediction off but invalid", "predictionEnabled", false, false, true},
    };
    for (const auto& row : flags) {
        SCOPED_TRACE(row.name);
        host.ClearAnswers();
        host.SetAnswer(row.answer, row.value, row.valid);
        Open(Kind::kLine, "", 0);
        EXPECT_EQ(editor->IsPredictionAllowed(), row.predictionAllowed);
        // The host hears of it on every focus in.
        Clear();
        editor->SetActive(true);
        ASSERT_FALSE(trace.Recorded().isEmpty());
        // The call is looked for among all the recorded ones, since activation may make others.
        // The variable catches the case in which it doesn't occur, where the comparison in the
        // loop would never run.
        bool told = false;
        for (const QJsonObject& call : trace.Recorded()) {
            if (call.value("call") == "setGlobalCorrectionEnabled") {
                told = true;
                EXPECT_EQ(call.value("enabled").toBool(), row.predictionAllowed);
            }
        }
        EXPECT_TRUE(told);
        EXPECT_EQ(engine->log, Log{"RefreshInput"});
    }
    // Mode 2 stands for capitalization on and 4 for off. An invalid answer gives the same as on,
    // although the value that came with it was false.
    const struct {
        const char* name;
        bool value;
        bool valid;
        int mode;
    } capitals[] = {{"on", true, true, 2}, {"off", false, true, 4}, {"invalid", false, false, 2}};
    for (const auto& row : capitals) {
        SCOPED_TRACE(row.name);
        host.ClearAnswers();
        host.SetAnswer("autoCapitalizationEnabled", row.value, row.valid);
        Open(Kind::kLine, "", 0);
        EXPECT_EQ(editor->GetCapitalizationMode(), row.mode);
    }
    host.ClearAnswers();
    const struct {
        const char* name;
        QVariant value;
        bool valid;
        bool hidden;
    } hidden[] = {{"hidden", true, true, true},
                  {"shown", false, true, false},
                  {"invalid", true, false, false}};
    for (const auto& row : hidden) {
        SCOPED_TRACE(row.name);
        // No new editor is opened here, so each new answer has to show on the one that exists:
        // IsTextHidden can't rely on a value read when the editor was made.
        host.SetAnswer("hiddenText", row.value, row.valid);
        EXPECT_EQ(editor->IsTextHidden(), row.hidden);
    }
    host.ClearAnswers();
    auto* line = new QLineEdit();
    // With the prepared answers cleared, the host has to find out about hidden text from the field
    // itself, here from its echo mode.
    line->setEchoMode(QLineEdit::Password);
    field.reset(line);
    host.SetField(line);
    EXPECT_TRUE(editor->IsTextHidden()) << "a password field";
}

TEST_F(OrilaEditorTest, TheShiftIndicator) {
    Open(Kind::kLine, "", 0);
    // The numbering differs on the two sides: 1 becomes 2, 2 becomes 0, 3 stays 3 and 4 becomes 1.
    // Other values, negative ones included, give indicator 0.
    const struct {
        int shiftState;
        int indicator;
    } rows[] = {{1, 2}, {2, 0}, {3, 3}, {4, 1}, {0, 0}, {5, 0}, {-1, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shiftState);
        Clear();
        editor->SetInputModeIndicator(row.shiftState);
        // One host call for each change, sent even when the indicator is 0. It is an assertion
        // because the next line reads the first entry.
        ASSERT_EQ(trace.Recorded().size(), 1);
        EXPECT_EQ(trace.Recorded()[0].value("mode").toInt(), row.indicator);
    }
}

TEST_F(OrilaEditorTest, Keys) {
    // SendKeyEvent filters: Space goes out as key 0 with its text and modifiers kept, and presses
    // of Shift, Caps Lock and Alt are dropped. SendRawKeyEvent passes the same keys on with their
    // own codes.
    const struct {
        const char* name;
        bool raw;
        QKeyEvent event;
        Log sent;
    } rows[] = {
        {"Space becomes key 0 with a space",
         false,
         Press(Qt::Key_Space, Qt::NoModifier, " "),
         {"key press 0 0 ' '"}},
        {"a released Space too, with its modifiers",
         false,
         QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::ShiftModifier, " "),
         {"key release 0 33554432 ' '"}},
        {"Space as it is through the raw call",
         true,
         Press(Qt::Key_Space, Qt::NoModifier, " "),
         {"key press 32 0 ' '"}},
        {"Shift is dropped", false, Press(Qt::Key_Shift), {}},
        {"Caps Lock is dropped", false, Press(Qt::Key_CapsLock), {}},
        {"Alt is dropped", false, Press(Qt::Key_Alt), {}},
        {"Shift through the raw call",
         true,
         Press(Qt::Key_Shift),
         {"key press 16777248 33554432 ''"}},
        {"Caps Lock through the raw call",
         true,
         Press(Qt::Key_CapsLock),
         {"key press 16777252 0 ''"}},
        {"a letter", false, Press(Qt::Key_A, Qt::NoModifier, "a"), {"key press 65 0 'a'"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Open(Kind::kLine, "ab", 2);
        if (row.raw) {
            // The raw Shift row expects the Shift modifier, 33554432, although the event was made
            // without one. QKeyEvent::modifiers() reverses the Shift bit for the Shift key itself,
            // to give the state after the press; Caps Lock has no such rule and stays at 0.
            editor->SendRawKeyEvent(row.event);
        } else {
            editor->SendKeyEvent(row.event);
        }
        EXPECT_EQ(Sent(), row.sent);
    }
    Open(Kind::kLine, "ab", 2);
    // Both commands go out as key presses with Control: A is 65 and X is 88. The empty field at
    // the end shows that the widget acted on them.
    editor->SelectAll();
    editor->Cut();
    EXPECT_EQ(Sent(), (Log{"key press 65 67108864 ''", "key press 88 67108864 ''"}));
    EXPECT_EQ(Field(), "|");
}

TEST_F(OrilaEditorTest, ATapOnThePreedit) {
    // Word suggestions are decisive first: when they are off, the engine only hears of the
    // activation. Otherwise the input mode chooses between picking the tapped word and committing
    // the preedit. In "wo rld" the second word starts at 3, so a tap at 4 picks word 1, and a tap
    // at 40 hits no word and does nothing.
    const struct {
        const char* name;
        int inputMode;
        bool selectOnTap;
        int wordSuggestions;
        QVariant clickPos;  // invalid QVariant: the host cannot tell
        Log engineCalls;
        std::string field;
    } rows[] = {
        {"word suggestions off: the engine is told of the activation",
         0,
         true,
         0,
         1,
         {"OnEditorActivate"},
         "hello [wo rld|]"},
        {"input mode 1: the tapped word is chosen",
         1,
         true,
         1,
         4,
         {"SelectPreEditWord 1"},
         "hello [wo rld|]"},
        {"input mode 1, no position: the warning",
         1,
         true,
         1,
         QVariant(),
         {"ShowWarnEffect"},
         "hello [wo rld|]"},
        {"input mode 1, a position outside the words", 1, true, 1, 40, {}, "hello [wo rld|]"},
        {"input mode 0, select on tap: committed and selected",
         0,
         true,
         1,
         1,
         {},
         "hello {wo rld|}"},
        {"input mode 0, no select: committed at the tap, the engine commits",
         0,
         false,
         1,
         1,
         {"CommitInput"},
         "hello w|o rld"},
    };
    for (Kind kind : kKinds) {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            host.ClearAnswers();
            // An invalid QVariant in the row is replaced by -1 and marked as no valid answer,
            // which is how the host says that it doesn't know the position.
            host.SetAnswer("preeditClickPos", row.clickPos.isValid() ? row.clickPos : -1,
                           row.clickPos.isValid());
            engine->wordSuggestions = row.wordSuggestions;
            context->inputMode = row.inputMode;
            // With "true" the whole preedit is committed and selected; with "false" it is
            // committed with the cursor at the tap, 6 + 1 = 7, and the engine is told to commit as
            // well.
            context->config->SetValue("editor.select.on.preedit.tap",
                                      row.selectOnTap ? "true" : "false");
            Open(kind, "hello ", 6);
            editor->SetPreEdit(Items({"wo", "rld"}), {});
            // Set by hand, because Compose makes one segment only and isn't used here: two
            // letters, a space and three letters make 6.
            lastPreeditCursor = 6;
            Clear();
            editor->HandlePreEditTap();
            Print(std::string("preedit tap: ") + row.name);
            EXPECT_EQ(engine->log, row.engineCalls);
            EXPECT_EQ(Field(), row.field);
        }
    }
    host.ClearAnswers();
}

// A host preedit stays out of the surrounding text until the next update, which also moves the
// engine's selection into the preedit.
TEST_F(OrilaEditorTest, AHostPreeditAndTheNextUpdate) {
    for (Kind kind : kKinds) {
        SCOPED_TRACE(kind == Kind::kLine ? "line" : "text");
        // Word suggestions are off for the whole loop; the engine must be told of the host's
        // preedit all the same.
        engine->wordSuggestions = 0;
        Open(kind, "hello ", 6);
        editor->SetHostPreEdit("wor", 3);
        // A preedit from the host ends whatever the engine was composing, so the engine commits
        // and the list of choices is closed before the new preedit counts.
        EXPECT_EQ(engine->log, (Log{"CommitInput", "DestroyChoiceListControl"}));
        QString text;
        int cursor = 0;
        editor->GetSurroundingText(text, cursor);
        EXPECT_EQ(text, "hello ") << "pending";
        // Given in the field's coordinates. The preedit starts at 6, so start 7 becomes start 1
        // inside it, with the length 2 unchanged.
        engine->selection = {0, 7, 2};
        Clear();
        editor->Update();
        Print("a host preedit, then an update with the engine's selection");
        EXPECT_EQ(engine->log, (Log{"OnEditorUpdate", "GetSelection"}));
        EXPECT_EQ(editor->GetPreEdit()->GetSelectionRange(), (ZvEditRange{0, 1, 2}));
        EXPECT_EQ(Sent(), Log{"preedit 'wor' 3"}) << "sent again with the selection's formats";
        editor->GetSurroundingText(text, cursor);
        EXPECT_EQ(text, "hello wor") << "no longer pending";
        // The flag -1 says that the engine has no selection. It is still asked, but the preedit
        // keeps its range and nothing is sent to the host a second time.
        engine->selection = {-1, 0, 0};
        HostCompose("word");
        const ZvEditRange before = editor->GetPreEdit()->GetSelectionRange();
        Clear();
        editor->Update();
        EXPECT_EQ(engine->log, (Log{"OnEditorUpdate", "GetSelection"}));
        EXPECT_EQ(editor->GetPreEdit()->GetSelectionRange(), before) << "the engine reports none";
        EXPECT_EQ(Sent(), Log{});
    }
}

// The field's answer to the engine's own preedit is no news: told to the engine, it would finish
// the word being composed.
TEST_F(OrilaEditorTest, AnUpdateWithoutAHostPreeditLeavesTheEngineAlone) {
    for (Kind kind : kKinds) {
        SCOPED_TRACE(kind == Kind::kLine ? "line" : "text");
        Open(kind, "hello ", 6);
        Compose("wor");
        // A selection is waiting here on purpose: if the update asked the engine for it, the log
        // or a new preedit call would show it.
        engine->selection = {0, 7, 2};
        Clear();
        editor->Update();
        EXPECT_EQ(engine->log, Log{});
        EXPECT_EQ(Sent(), Log{});
        EXPECT_EQ(editor->GetState(), ZvOrilaEditor::S_ZORVO_COMPOSING_TEXT);
        EXPECT_EQ(editor->GetPreEdit()->GetText(), "wor");
        HostCompose("word");
        // This first update uses up the waiting host preedit. The record is cleared after it, so
        // only the second update is judged.
        editor->Update();
        Clear();
        editor->Update();
        EXPECT_EQ(engine->log, Log{}) << "only the update right after the host's preedit";
    }
}

TEST_F(OrilaEditorTest, ResetForgetsTheField) {
    Open(Kind::kLine, "hello ", 6);
    Compose("wor");
    // Leaves a stored selection at 7, inside the preedit, that Reset has to forget along with the
    // preedit.
    editor->SetSelection({0, 7, 0});
    Clear();
    editor->Reset();
    EXPECT_EQ(engine->log, Log{"CommitInput"});
    EXPECT_EQ(editor->GetState(), ZvOrilaEditor::S_DEFAULT);
    EXPECT_EQ(editor->GetPreEdit().Get(), nullptr);
    EXPECT_EQ(Sent(), Log{}) << "the host reset the field itself";
    ZvEditRange range;
    editor->GetSelection(range);
    // 6 is the field's own cursor. A selection that had been kept would give 7, and a preedit that
    // had been kept would add its letters and give 9.
    EXPECT_EQ(range, (ZvEditRange{0, 6, 0})) << "read again from the field";
}

// Calls on the engine's editor context are skipped when the engine gave none.
TEST_F(OrilaEditorTest, WithoutAnEditorContext) {
    // The empty log below also covers the app context's calls, so the choice list isn't closed
    // either when a host preedit arrives in this condition.
    engine->withEditorContext = false;
    Open(Kind::kLine, "hello ", 6);
    editor->SetActive(true);
    editor->SetHostPreEdit("wor", 3);
    editor->Update();
    editor->Reset();
    EXPECT_EQ(engine->log, Log{});
    // Goes a step further: the next editor has no application context, so neither engine nor
    // configuration can be reached. Inserting text needs only the host and must still work.
    withContext = false;
    Open(Kind::kLine, "hello ", 6);
    editor->ClearCandidates();
    editor->HandlePreEditTap();
    editor->InsertText("x");
    EXPECT_EQ(Field(), "hello x|");
}

TEST_F(OrilaEditorTest, TheEditorIdIsFixedAndNonzero) {
    Open(Kind::kLine, "", 0);
    const int id = editor->GetEditorId();
    EXPECT_NE(id, 0);
    EXPECT_EQ(editor->GetEditorId(), id);
    EXPECT_EQ(editor->ConfirmSelectionQuery(), id);
    // Made on the same host, so the id belongs to the editor and not to the host it works on.
    RefPtr<ZvOrilaEditor> other = new ZvOrilaEditor(&host);
    EXPECT_NE(other->GetEditorId(), id);
    editor->ClearCandidates();
    // Clearing is done by handing over an empty list with flag 1; there is no separate call for
    // it.
    EXPECT_EQ(engine->log, Log{"SetCandidateList 0 1"});
}

// The cache is read again before InsertText decides on a selection: a selection that a key
// removed since is not deleted with the user's text.
TEST_F(OrilaEditorTest, ASelectionAKeyRemovedIsNotDeleted) {
    for (Kind kind : kKinds) {
        SCOPED_TRACE(kind == Kind::kLine ? "line" : "text");
        Open(kind, "hello world", 11, 6);
        ZvEditRange range;
        // Reading the range puts it into the editor's cache, the condition this case depends on.
        // The cached selection is then out of date once the key has moved the cursor.
        editor->GetSelection(range);
        ASSERT_EQ(range, (ZvEditRange{0, 6, 5})) << "read while the user had it";
        editor->SendKeyEvent(Press(Qt::Key_End));
        ASSERT_EQ(Field(), "hello world|");
        Clear();
        editor->InsertText("!");
        Print("the mend: InsertText after a key removed the selection");
        EXPECT_EQ(Field(), "hello world!|");
        // A plain commit with no range. Had the old range 6 to 11 still been used, "world" would
        // have been replaced and the field would read "hello !".
        EXPECT_EQ(Sent(), Log{"commit '!' 0 0 -1"});
        // A selection the user still has is replaced.
        Open(kind, "hello world", 11, 6);
        // The counterpart: with the selection still in the field, the same call has to replace
        // "world" and not add to it.
        editor->InsertText("there");
        EXPECT_EQ(Field(), "hello there|");
    }
}

// A preedit made right after a commit stands where the commit left the cursor.
TEST_F(OrilaEditorTest, APreeditAfterACommitStandsAtTheNewCursor) {
    for (Kind kind : kKinds) {
        SCOPED_TRACE(kind == Kind::kLine ? "line" : "text");
        Open(kind, "", 0);
        // Moves the cursor from 0 to 5. A position remembered from before the commit would put the
        // preedit in front of "Hello".
        editor->InsertText("Hello");
        editor->SetPreEdit(Items({" wor"}), {});
        EXPECT_EQ(editor->GetPreEdit()->GetStart(), 5);
        // The cursor counts the preedit as well: it starts at 5 and " wor" has four characters,
        // which makes 9.
        EXPECT_EQ(editor->GetCursorPosition(), 9);
        QString text;
        int cursor = 0;
        editor->GetSurroundingText(text, cursor);
        EXPECT_EQ(text, "Hello wor");
    }
}

}  // namespace
