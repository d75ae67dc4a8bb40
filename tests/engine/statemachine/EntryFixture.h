#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cpe/CpManager.h"
#include "dbm/Dbm.h"
#include "dbm/LanguageFormat.h"
#include "engine/search/SearchFixture.h"
#include "runtime/CharClass.h"
#include "runtime/qt/ApplicationIntegrationImpl.h"
#include "search/SearchDB.h"
#include "statemachine/CandidateFields.h"
#include "statemachine/ChoiceManager.h"
#include "statemachine/HelpTextStore.h"
#include "statemachine/StateMachine.h"
#include "statemachine/StickyKeys.h"
#include "support/WordListDatabase.h"
#include "support/engine/StateMachineAccess.h"
#include "support/engine/StateMachineFixture.h"

namespace zorvo::test {

// The Qt build's integration over the fake bridge's text model, which refuses the replacement
// near the cursor when a test asks it to.
class RefusingIntegration : public ApplicationIntegrationImpl {
public:
    int ReplaceNearCursor(int count, const Str& text) override {
        return refuse ? 0 : ApplicationIntegrationImpl::ReplaceNearCursor(count, text);
    }
    int OnKeyPressed(const KeyPressRecord& record) override {
        presses.push_back(record);
        return ApplicationIntegrationImpl::OnKeyPressed(record);
    }
    bool refuse = false;
    std::vector<KeyPressRecord> presses;  // every key report, oldest first
};

// Next-word predictions: the words a test gives, as dictionary words.
class PredictingCpManager : public ICpManager {
public:
    bool IsAvailable(int type) override { return type == 2; }
    bool PredictNextWords(WordArray& out, bool /*capitaliseFirst*/,
                          bool /*capitaliseAll*/) override {
        for (const std::wstring& text : words) {
            ZVWord* word = ZVStateMachine::GetInstance()->GetWordPool()->GetWord();
            word->text = Str(text.c_str());
            word->wordId = 1;
            word->kind = ZVWordBase::kKindDictionary;
            out.Append(word);
        }
        return !words.empty();
    }
    std::vector<std::wstring> words;
};

// A running engine (its analyzer thread started) on the tap keyboard with a small English word
// list, whose editor is the fake bridge's text model and whose choice list is a fake controller
// over a real choice manager. Entries are set up by hand, as the pen and key input would leave
// them, and what reaches the editor is read back from the text model.
class EntryTest : public SearchTest {
protected:
    static constexpr int kConfigDeviceSpeed = 51;

    void SetUp() override {
        ZORVO_SKIP_WITHOUT_GENERATED_KEYBOARDS();
        Begin({});
    }
    void TearDown() override {
        if (ZVStateMachine* machine = ZVStateMachine::GetInstance()) {
            StateMachineAccess::BindChoiceList(nullptr, nullptr);
            machine->SetCandidates(nullptr);
        }
        choices.reset();
        manager.reset();
        SearchTest::TearDown();
        ZVStickyKeys::ClearAll();
        ZVCSearchDB::ResetProcessWideValues();
        ZVStateMachine::ResetAddWordCounter();
    }

    // The engine with these "config.dat" entries besides a fixed device speed.
    void Begin(std::vector<std::pair<int, ZVCSettingsManager::Entry>> config) {
        if (ZVStateMachine::GetInstance() != nullptr) {
            StateMachineAccess::BindChoiceList(nullptr, nullptr);
            Machine().SetCandidates(nullptr);
        }
        StopEngine();
        ZVCSearchDB::ResetProcessWideValues();
        ZVStateMachine::ResetAddWordCounter();
        config.emplace_back(kConfigDeviceSpeed, Int(6));
        WriteConfig(config);
        WriteUserFile(kSettingsFileName,
                      "CPUSpeedTestTime = 6\nQ7OperationDefault = 500\nQ7Operation = 500\n");
        WriteEnglishFiles();
        for (const char* orientation : {"-LS", "-PT"}) {
            const std::string name = std::string("Tap") + orientation + "-Latin1.qkb.le";
            WriteDataFile(name, GeneratedFile(GeneratedKeyboardsDir(), name));
        }
        auto* factory = new TestFactory();
        if (makeOS) {
            factory->makeOS = makeOS;
        }
        if (makeHelpTextStore) {
            factory->makeHelpTextStore = makeHelpTextStore;
        }
        factory->makeIntegration = [this] {
            integration = new RefusingIntegration();
            return integration;
        };
        factory->makeCpManager = [this]() -> ICpManager* {
            cp = new PredictingCpManager();
            return cp;
        };
        StartEngine(factory);
        dbm = GetDbm();
        dbm->InitUserDatabase();
        UseWords();
        FakeBridge::SetAnalyzerRunning(true);
        ASSERT_NE(Machine().GetSearchDB(), nullptr);
        Machine().GetSearchDB()->RefreshParameters();
        GetApplicationIntegration();
        GetCpManager();
        StateMachineAccess::SetStarted(true);
        manager = std::make_unique<ChoiceManager>();
        choices = std::make_unique<FakeChoiceList>();
        StateMachineAccess::BindChoiceList(manager.get(), choices.get());
        Edit(L"");
    }

    // The word list as the language database of "EnglishUS", on the tap keyboard: "i" and
    // "e.g." are protected words.
    void UseWords() {
        std::vector<ListWord> words = {{"hello", 5}, {"help", 4}, {"world", 5},
                                       {"the", 7},   {"done", 3}, {"i ", 7, 0, 0x20},
                                       {"one", 6},   {"two", 6},  {"e.g.", 3, 0, 0x20}};
        WordListDatabase built = WordListDatabase::Build(std::move(words), {"s"});
        built.fixture.name = "Tap-XX";
        std::vector<uint8_t> image = built.fixture.Build();
        uint8_t lanes[4];
        ComputeLanes(image, lanes);
        std::copy(lanes, lanes + 4, image.begin());
        WriteDataFile("EnglishUS.qdb.le", std::string(image.begin(), image.end()));
        ASSERT_EQ(dbm->SetLanguage(L"EnglishUS", false), ZVDbm::kLanguageSwitched)
            << FakeBridge::LogText();
        ASSERT_TRUE(dbm->LoadKeyboards()) << FakeBridge::LogText();
        dbm->SetCurrentKeyboard(ZVDbm::kMainKeyboard);
    }

    static ZVStateMachine& Machine() { return *ZVStateMachine::GetInstance(); }
    static EditorModel& Model() { return FakeBridge::Editor(); }
    static std::string Narrow(const Str& text) {
        std::string out;
        for (int i = 0; i < text.GetLength(); ++i) {
            const wchar_t c = text.GetAt(i);
            if (c < 0x80) {
                out += char(c);
            } else {
                out += "\\u" + std::to_string(int(c));
            }
        }
        return out;
    }
    static std::string Text() { return Narrow(Model().GetText()); }

    // The editor's text with the cursor at its end, as the editor reports it after a refresh.
    void Edit(const wchar_t* text) {
        Model().SetText(Str(text));
        integration->InvalidateTextCache();
        int start = -1;
        int end = -1;
        integration->QueryCursor(start, end, false);
        Machine().OnEditorRefreshed();
    }

    struct Candidate {
        const wchar_t* text;
        int kind = ZVWordBase::kKindDictionary;
        int flags = 0;       // spacing flags
        int choiceType = 0;  // 0: a plain candidate
        int distance = 0;
        int second = 1;
        int completion = 0;  // letters a completion added
    };
    // A candidate list from the machine's pool; dictionary words carry their ids.
    WordArray* Candidates(const std::vector<Candidate>& candidates) {
        auto* list = new WordArray();
        for (const Candidate& c : candidates) {
            ZVWord* word = Machine().GetWordPool()->GetWord();
            word->text = Str(c.text);
            word->letters.Clear();
            for (const wchar_t* p = c.text; *p != 0; ++p) {
                word->letters.AppendChar(static_cast<unsigned char>(*p));
            }
            word->kind = c.kind;
            int32_t id = 0;
            word->wordId = c.kind == kKindTypedLetters ||
                                   dbm->FindWordText(word->text, &id) == ZVDbm::kWordNotFound
                               ? ZVWordBase::kWordIdKnownTyped
                               : id;
            SetSpacingFlags(*word, c.flags);
            word->choiceFlags[kCompletionLetterSlot] = static_cast<uint8_t>(c.completion);
            word->displayHint = c.choiceType;
            word->keyDistance = static_cast<uint16_t>(c.distance);
            word->secondDistance = static_cast<uint16_t>(c.second);
            word->markBit = 0;
            list->Append(word);
        }
        return list;
    }
    // An entry of the type with these candidates, the first selected.
    void Open(int type, const std::vector<Candidate>& candidates) {
        Machine().SetCandidates(Candidates(candidates));
        StateMachineAccess::SetTentativeEntryType(type);
        Machine().SetSelectedIndex(0);
    }
    // A traced word committed as its entry's first candidate.
    void Trace(const wchar_t* text, int flags = 0) {
        Open(ZVStateMachine::ET_TRACE, {{text, ZVWordBase::kKindDictionary, flags}});
        Machine().CommitTentativeWord(1, 0, 1, 1, 0);
    }
    // Typed text as the key input leaves it: each character output in turn as one text entry.
    void Type(const wchar_t* text) {
        StateMachineAccess::SetTentativeEntryType(ZVStateMachine::ET_TEXT);
        for (const wchar_t* p = text; *p != 0; ++p) {
            Str typed = Machine().GetLastOutputText();
            typed += *p;
            Machine().OutputText(typed, 0, 0, true);
        }
        StateMachineAccess::SetTextStr(Machine().GetLastOutputText());
    }
    std::vector<std::string> Choices() const {
        std::vector<std::string> out;
        for (int i = 0; i < manager->GetCount(); ++i) {
            out.push_back(Narrow(*manager->GetChoice(i)));
        }
        return out;
    }
    // How many backspaces the editor received.
    static int Backspaces() {
        int count = 0;
        for (const EditorModel::KeyEvent& key : Model().KeyEvents()) {
            count += key.code == 8 ? 1 : 0;
        }
        return count;
    }

    // The host services of the engine Begin starts; the fake's by default.
    std::function<ZVOS*()> makeOS;
    // The help texts; none by default.
    std::function<HelpTextStore*()> makeHelpTextStore;
    RefusingIntegration* integration = nullptr;
    PredictingCpManager* cp = nullptr;
    std::unique_ptr<ChoiceManager> manager;
    std::unique_ptr<FakeChoiceList> choices;
};

}  // namespace zorvo::test
