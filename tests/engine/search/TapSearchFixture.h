#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cpe/CpManager.h"
#include "dbm/LanguageFormat.h"
#include "runtime/ConfigDatFormat.h"
#include "engine/search/SearchFixture.h"
#include "runtime/qt/ApplicationIntegrationImpl.h"
#include "statemachine/StickyKeys.h"
#include "support/WordListDatabase.h"
#include "support/engine/RecordingHost.h"

namespace zorvo::test {

// The running machine's answers, with the choice list's first page and activity as a test sets
// them.
class TapHost final : public RecordingHost {
public:
    using RecordingHost::RecordingHost;
    int GetChoiceListFirstPageCount(int /*entries*/) const override { return firstPage; }
    bool IsChoiceListActive(int /*argument*/) const override { return listActive; }

    int firstPage = 4;
    bool listActive = false;
};

// A prediction manager that rescores tap candidates by leaving them as they are, and keeps the
// path-match values it was handed.
class RescoringRecorder : public ICpManager {
public:
    // With reverse, the context turns the order round (the worst tap score first).
    RescoringRecorder(std::vector<std::vector<uint16_t>>* calls, bool reverse)
        : calls(calls), reverse(reverse) {}
    bool IsAvailable(int type) override { return type == 1; }
    int RescoreCandidates(WordArray& candidates, int /*mode*/,
                          const uint16_t* pathMatches) override {
        calls->emplace_back(pathMatches, pathMatches + candidates.GetCount());
        if (reverse) {
            std::reverse(candidates.GetData(), candidates.GetData() + candidates.GetCount());
        }
        return candidates.GetCount();
    }

private:
    std::vector<std::vector<uint16_t>>* calls;
    bool reverse;
};

// A word search on the tap keyboard (the English letters, punctuation, and digits as letter
// keys) with a word list of the test's as the language database, on a running machine whose
// editor field is the fake bridge's.
class TapSearchTest : public SearchTest {
protected:
    static constexpr int kConfigDeviceSpeed = 51;
    static constexpr uint8_t kNoKey = ZVCSearchDB::kNoKey;

    void SetUp() override {
        ZORVO_SKIP_WITHOUT_GENERATED_KEYBOARDS();
        Begin({});
    }
    void TearDown() override {
        if (ZVEngineHost* machine = GetEngineHost()) {
            machine->RecycleWords(&list);
        }
        search.reset();
        host.reset();
        SearchTest::TearDown();
        ZVStickyKeys::ClearAll();
        ZVCSearchDB::ResetProcessWideValues();
    }

    // The engine with these "config.dat" entries besides a fixed device speed (a test that
    // needs others begins again).
    void Begin(std::vector<std::pair<int, ZVCSettingsManager::Entry>> config) {
        if (ZVEngineHost* machine = GetEngineHost()) {
            machine->RecycleWords(&list);
        }
        search.reset();
        host.reset();
        StopEngine();
        ZVCSearchDB::ResetProcessWideValues();
        config.emplace_back(kConfigDeviceSpeed, Int(6));
        if (asShipped) {
            WriteDataFile(zorvo::cfg::kFileName,
                          GeneratedFile(GeneratedDataDir(), zorvo::cfg::kFileName));
            WriteUserFile(kSettingsFileName, "CPUSpeedTestTime = 6\n");
        } else {
            WriteConfig(config);
            WriteUserFile(kSettingsFileName,
                          "CPUSpeedTestTime = 6\nQ7OperationDefault = 500\nQ7Operation = 500\n");
        }
        WriteEnglishFiles();
        for (const char* orientation : {"-LS", "-PT"}) {
            const std::string name = std::string("Tap") + orientation + "-Latin1.qkb.le";
            WriteDataFile(name, GeneratedFile(GeneratedKeyboardsDir(), name));
        }
        auto* factory = new TestFactory();
        factory->makeIntegration = [] { return new ApplicationIntegrationImpl(); };
        factory->makeCpManager = [this]() -> ICpManager* {
            return rescoring ? new RescoringRecorder(&rescorings, rescoringReverses) : nullptr;
        };
        StartEngine(factory);
        FakeBridge::SetAnalyzerRunning(true);
        host = std::make_unique<TapHost>(*ZVStateMachine::GetInstance());
        dbm = GetDbm();
    }

    // The engine as it ships: the generated "config.dat" and no speed/accuracy setting of the
    // user's, on a device of the fixed speed; the generated English database and a search at the
    // value the calibration takes from the configuration.
    void UseEnglishAsShipped() {
        if (GeneratedFile(GeneratedDataDir(), zorvo::cfg::kFileName).empty()) {
            GTEST_SKIP() << "this build generated no " << zorvo::cfg::kFileName;
        }
        asShipped = true;
        Begin({});
        UseEnglish(-1);
    }

    // The words as the language database of the language, on the tap keyboard; a search on it
    // at the speed/accuracy value.
    void UseWords(std::vector<ListWord> words, const wchar_t* language = L"EnglishUS",
                  int value = 1000) {
        WordListDatabase built = WordListDatabase::Build(std::move(words), {"s"});
        built.fixture.name = "Tap-XX";
        std::vector<uint8_t> image = built.fixture.Build();
        // An identity of its own: the user's copy of the database before would hide it.
        ++databases;
        for (uint32_t i = 0; i < zorvo::qdb::kIdentitySize; ++i) {
            image[zorvo::qdb::kIdentityOffset + i] = uint8_t(databases + i);
        }
        uint8_t lanes[4];
        ComputeLanes(image, lanes);
        std::copy(lanes, lanes + 4, image.begin());
        WriteDataFile(Utf8Of(language) + ".qdb.le", std::string(image.begin(), image.end()));
        ASSERT_EQ(dbm->SetLanguage(language, false), ZVDbm::kLanguageSwitched)
            << FakeBridge::LogText();
        ASSERT_TRUE(dbm->LoadKeyboards()) << FakeBridge::LogText();
        dbm->SetCurrentKeyboard(ZVDbm::kMainKeyboard);
        NewSearch(value);
    }
    // The generated American English database instead.
    void UseEnglish(int value = 1000) {
        WriteDataFile("EnglishUS-LS-Latin1.qkb.le",
                      GeneratedFile(GeneratedDataDir(), "EnglishUS-LS-Latin1.qkb.le"));
        const std::string bytes = GeneratedFile(GeneratedDataDir(), "EnglishUS.qdb.le");
        if (bytes.empty()) {
            GTEST_SKIP() << "this build generated no EnglishUS.qdb.le";
        }
        WriteDataFile("EnglishUS.qdb.le", bytes);
        ASSERT_EQ(dbm->SetLanguage(L"EnglishUS", false), ZVDbm::kLanguageSwitched);
        ASSERT_TRUE(dbm->LoadKeyboards());
        dbm->SetCurrentKeyboard(ZVDbm::kMainKeyboard);
        NewSearch(value);
    }
    // A value below 0 keeps the one the calibration set.
    void NewSearch(int value) {
        MakeSearch();
        S().RefreshParameters();
        if (value >= 0) {
            S().SetSpeedAccuracy(value);
        }
    }

    ZVCSearchDB& S() { return *search; }
    static std::string Utf8Of(const wchar_t* text) {
        std::string out;
        for (const wchar_t* c = text; *c != 0; ++c) {
            out += char(*c);
        }
        return out;
    }

    // One tap on the key of the character (or with a key code).
    int Tap(uint8_t character, uint8_t keyCode = 0, int key = kNoKey) {
        return S().SearchTap(list, key, character, keyCode, 0, 0);
    }
    // The characters one tap each; the last tap's result.
    int Type(const std::string& typed) {
        int result = 0;
        for (char c : typed) {
            result = Tap(uint8_t(c));
        }
        return result;
    }
    int KeyOf(uint8_t character) const { return dbm->GetKeyKind(character); }
    int KeyWithCode(int code) const { return dbm->FindKeyForChar(code, true); }

    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (int i = 0; i < list.GetCount(); ++i) {
            out.push_back(Utf8(list[i]->text));
        }
        return out;
    }
    static std::string Utf8(const Str& text) {
        std::string out;
        for (int i = 0; i < text.GetLength(); ++i) {
            out += char(text.GetAt(i));
        }
        return out;
    }
    std::string Typed() const {
        return std::string(reinterpret_cast<const char*>(search->tapTypedLetters.GetData()),
                           size_t(search->tapTypedLetters.GetLength()));
    }
    int Commits() const { return int(host->CallsTo("CommitTentativeWord").size()); }
    // The texts of the store's records that pass the filter.
    std::vector<std::string> Stored(uint8_t flags = 0) {
        std::vector<std::string> out;
        for (uint16_t i = ZVCSearchDB::TapCandidates::kFirstFreeIndex; i < S().tapCandidates.count;
             ++i) {
            const ZVCSearchDB::TapCandidate* record = S().tapCandidates.At(i);
            if ((record->flags & flags) == flags && i != S().tapSpareIndex) {
                out.emplace_back(reinterpret_cast<const char*>(record->text), record->length);
            }
        }
        return out;
    }

    WordArray list;
    bool asShipped = false;  // Begin writes the generated configuration
    std::unique_ptr<TapHost> host;
    bool rescoring = false;
    bool rescoringReverses = false;
    int databases = 0;
    std::vector<std::vector<uint16_t>> rescorings;
};

}  // namespace zorvo::test
