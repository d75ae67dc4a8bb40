// The real engine on the generated English data reaches a text field through the UI's bridge:
// the facade takes the touches, the bridge hands the preedit and candidates to the input method's
// face and the committed text to the editor.

#include <gtest/gtest.h>

#include <QString>
#include <iostream>
#include <string>
#include <vector>

#include "dbm/UdbLanguageCodes.h"
#include "runtime/Bridge.h"
#include "runtime/LanguageTable.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"
#include "statemachine/ChoiceManager.h"
#include "statemachine/EngineInterface.h"
#include "statemachine/StateMachine.h"
#include "support/GeneratedData.h"
#include "support/SyntheticTrace.h"
#include "support/ui/BridgedEngineTest.h"
#include "support/ui/EventLoop.h"
#include "support/ui/RecordingIme.h"
#include "support/ui/StringEditor.h"
#include "ui/config/Config.h"
#include "ui/engine/Engine.h"
#include "ui/engine/TouchInfo.h"
#include "ui/util/Strings.h"

namespace {

using zorvo::SpinPastPostedEvents;
using zorvo::SpinUntil;
using zorvo::test::BridgedEngineTest;
using zorvo::test::RecordingIme;
using zorvo::test::StringEditor;
using zorvo::test::SyntheticTrace;

constexpr int kPenDown = 0;
constexpr int kPenMove = 1;
constexpr int kPenUp = 2;
// The engine setting that turns the tap search on (EnableWordSuggestion).
constexpr int kTapSearchProperty = 15;
// How long a tap takes to reach the engine's word: the join wait, then the analyzer.
constexpr int kTapSettleMs = 400;

class BridgeEditorEngineTest : public BridgedEngineTest {
protected:
    void SetUp() override {
        ZORVO_SKIP_WITHOUT_GENERATED_DATA();
        InstallBridge();
        engine = new ZvEngine();
        editor = new StringEditor();
        editor->capitalization = 2;
        editor->log = &log;
        ime = new RecordingIme();
        context->editor = editor.Get();
        bridge->editor = editor.Get();
        bridge->ime = ime.Get();
        bridge->engine = engine.Get();
        ASSERT_EQ(engine->Start(context.Get()), IZvEngine::kStarted);
    }
    void TearDown() override {
        if (engine) {
            engine->Stop();
        }
        TearDownBridge();
    }

    void Touch(int type, int x, int y, int time) {
        ZvTouchInfo sample;
        sample.x = x;
        sample.y = y;
        sample.time = time;
        engine->Touch(0, type, sample);
        SpinPastPostedEvents();
    }

    ZVPoint KeyCentre(wchar_t character) {
        const ZVRect rect = engine->GetKeyRect(FindKeyForCharacter(character));
        return ZVPoint{static_cast<int16_t>((rect.left + rect.right) / 2),
                       static_cast<int16_t>((rect.top + rect.bottom) / 2)};
    }

    // Traces "hello" over the keyboard's key centres: straight strokes, a short rest on the
    // doubled letter and on the last key. Answers when the engine has written into the editor.
    bool TraceHello() {
        SyntheticTrace trace(KeyCentre(L'h'), 2.0);
        trace.LineTo(KeyCentre(L'e')).LineTo(KeyCentre(L'l')).Pause(20).LineTo(KeyCentre(L'o'));
        trace.Pause(30);
        const std::vector<zorvo::test::TraceSample> samples = trace.Samples();
        Touch(kPenDown, samples.front().x, samples.front().y, samples.front().time);
        for (size_t i = 1; i + 1 < samples.size(); ++i) {
            Touch(kPenMove, samples[i].x, samples[i].y, samples[i].time);
        }
        Touch(kPenUp, samples.back().x, samples.back().y, samples.back().time);
        return SpinUntil([&] { return !editor->text.isEmpty(); });
    }

    // The engine's own choice list (the generated data keep the host's choice bar off).
    static std::string EngineChoices() {
        std::string joined;
        const ChoiceManager* manager = GetChoiceManager();
        for (int i = 0; manager != nullptr && i < manager->GetCount(); ++i) {
            const Str* text = manager->GetChoice(static_cast<unsigned>(i));
            joined += (joined.empty() ? "" : ", ") +
                      (text != nullptr ? zorvo::FromStr(*text).toStdString() : std::string());
        }
        return joined;
    }

    void TapKey(wchar_t character, int time) {
        const ZVRect rect = engine->GetKeyRect(FindKeyForCharacter(character));
        const int x = (rect.left + rect.right) / 2;
        const int y = (rect.top + rect.bottom) / 2;
        Touch(kPenDown, x, y, time);
        Touch(kPenUp, x, y, time + 60);
    }

    RefPtr<ZvEngine> engine;
    RefPtr<StringEditor> editor;
    RefPtr<RecordingIme> ime;
    std::vector<std::string> log;
};

TEST_F(BridgeEditorEngineTest, ATracedWordAndASpaceReachTheEditor) {
    ASSERT_TRUE(TraceHello()) << "nothing written";
    // The generated data keep the host's choice bar off and find one word: the engine writes it at
    // once and hands the input method only cleared lists.
    std::cout << "candidates: \"" << ime->CandidateTexts() << "\" in " << ime->candidateCalls
              << " lists, engine's list: \"" << EngineChoices() << "\"\n";
    std::cout << "preedit: \"" << ime->PreEditText() << "\" in " << ime->preEditCalls
              << " calls\n";
    std::cout << "editor after the trace: \"" << editor->text.toStdString() << "\"\n";
    EXPECT_EQ(editor->text.toStdString(), "Hello");
    EXPECT_GT(ime->candidateCalls, 0) << "the choice bar is cleared through the bridge";
    TapKey(L' ', 5000);
    ASSERT_TRUE(SpinUntil([&] { return editor->text.endsWith(' '); })) << editor->text.toStdString();
    std::cout << "editor: \"" << editor->text.toStdString() << "\" cursor " << editor->cursor
              << "\n";
    EXPECT_EQ(editor->text.toStdString(), "Hello ");
    EXPECT_EQ(editor->cursor, 6);
}

TEST_F(BridgeEditorEngineTest, BracketsAreMirroredInRightToLeftLanguagesOnly) {
    const QString mark(QChar(0x202B));
    const struct {
        const wchar_t* language;
        wchar_t typed;
        QString committed;
    } rows[] = {
        {L"Hebrew", L'(', mark + ")"},
        {L"Hebrew", L')', mark + "("},
        {L"Hebrew", L'[', mark + "]"},
        {L"Hebrew", L'<', mark + ">"},
        {L"Hebrew", L'}', mark + "{"},
        {L"Hebrew", L'{', "}"},
        {L"Hebrew", 0x00AB, mark + QChar(0x00BB)},
        {L"Arabic", 0x00BB, mark + QChar(0x00AB)},
        {L"Arabic", L'a', "a"},
        {L"Hebrew", L'.', "."},
        {L"English", L'[', "["},
        {L"English", L'{', "{"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(QString::fromWCharArray(row.language).toStdString() + " " +
                     QString(QChar(row.typed)).toStdString());
        SwitchUdbLanguage(Str(row.language), kLanguageColumnEnglish);
        editor->text.clear();
        editor->cursor = 0;
        EXPECT_EQ(CommitEditorCharacter(row.typed, 1), 1);
        EXPECT_EQ(editor->text, row.committed);
    }
}

TEST_F(BridgeEditorEngineTest, TheLanguageListOpensOnlyWithInstalledLanguages) {
    PerformUiAction(0, 0);
    const auto calls = bridge->Dialogs().Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].function, "ShowLanguageListDialog");
    EXPECT_EQ(calls[0].deferred, 0);
}

// With the tap search on and the host's word list off (the generated data), the tapped word waits
// in the engine's own drawn list, as with any tap word of the search, and the field shows nothing
// until a space commits it. At the field's start the list offers the capital.
TEST_F(BridgeEditorEngineTest, ATappedWordWaitsInTheEnginesListUntilASpace) {
    int record[kEnginePropertiesCount] = {};
    int size = kEnginePropertiesCount;
    ASSERT_NE(GetEngineProperties(record, size), 0);
    record[kTapSearchProperty] = 1;
    ApplyEngineProperties(record, kEnginePropertiesKind);
    int time = 10000;
    for (wchar_t c : std::wstring(L"hello")) {
        TapKey(c, time);
        time += 300;
        SpinUntil([] { return false; }, kTapSettleMs);
    }
    ASSERT_TRUE(SpinUntil([] { return EngineChoices().rfind("Hello, ", 0) == 0; }))
        << EngineChoices();
    EXPECT_EQ(editor->text.toStdString(), "");
    EXPECT_EQ(ime->preEditCalls, 0) << "no preedit without the host's list";
    TapKey(L' ', time);
    ASSERT_TRUE(SpinUntil([&] { return editor->text.endsWith(' '); }))
        << editor->text.toStdString();
    EXPECT_EQ(editor->text.toStdString(), "Hello ");
}

// The generated data's configuration with the host's own word list on (config.dat boolean 41),
// as the drive tool's --config-bool 41=1 gives it: a tapped word is then the field's preedit.
class HostListFactory : public ObjectFactoryImplQt {
public:
    ZVCSettingsManager* GetSettingsManager() override {
        ZVCSettingsManager* settings = ObjectFactoryImplQt::GetSettingsManager();
        if (settings != nullptr && settings->HasEntries()) {
            settings->SetBool(kHostWordLists, true);
        }
        return settings;
    }
    static constexpr int kHostWordLists = 41;
};

class BridgeEditorEngineHostListTest : public BridgeEditorEngineTest {
protected:
    void SetUp() override {
        ZVStateMachine::SetFactoryMaker([] { return new HostListFactory(); });
        BridgeEditorEngineTest::SetUp();
        ZVStateMachine::SetFactoryMaker(nullptr);
    }
    void TearDown() override {
        BridgeEditorEngineTest::TearDown();
        ZVStateMachine::SetFactoryMaker(nullptr);
    }
};

// Letters tapped after "The " compose "hello" in the field: the engine's composing range is the
// word after the cursor it started at.
TEST_F(BridgeEditorEngineHostListTest, ATappedWordIsTheComposingRange) {
    ASSERT_EQ(engine->GetSetting(0), 1) << "the host's word list is on";
    int record[kEnginePropertiesCount] = {};
    int size = kEnginePropertiesCount;
    ASSERT_NE(GetEngineProperties(record, size), 0);
    EXPECT_EQ(record[kTapSearchProperty], 1) << "the tap search is on with the host's list";
    editor->text = "The ";
    editor->cursor = 4;
    engine->GetEditorContext()->OnEditorUpdate();
    int time = 10000;
    for (wchar_t c : std::wstring(L"hello")) {
        TapKey(c, time);
        time += 300;
        SpinUntil([] { return false; }, kTapSettleMs);
    }
    ASSERT_TRUE(SpinUntil([&] { return ime->PreEditText() == "hello"; }))
        << "preedit \"" << ime->PreEditText() << "\", editor \"" << editor->text.toStdString()
        << "\"";
    std::cout << "after \"The \" and the taps: preedit \"" << ime->PreEditText()
              << "\", candidates \"" << ime->CandidateTexts() << "\"\n";
    EXPECT_EQ(editor->text.toStdString(), "The ") << "the word is not committed yet";
    ZvTextRange range;
    engine->GetEditorContext()->GetSelection(range);
    EXPECT_EQ(range, (ZvTextRange{0, 4, 5}));
}

}  // namespace
