#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsStore.h"
#include "search/SearchDB.h"
#include "statemachine/StateMachine.h"
#include "support/GeneratedData.h"
#include "support/engine/TestEngine.h"
#include "support/fakes/FakeBridge.h"
#include "trace/IPTable.h"

namespace zorvo::test {

// An engine (the state machine with its word pool, the settings, "config.dat") and a word search
// built on it, with a table in its links when a test asks.
class SearchTest : public EngineTest {
protected:
    void TearDown() override {
        table.reset();
        search.reset();
        StopEngine();
    }

    // "settings.ini" in the user folder with the given lines, and "config.dat" with the entries;
    // then the engine.
    void Start(const std::string& settings = "",
               const std::vector<std::pair<int, ZVCSettingsManager::Entry>>& config = {}) {
        if (!settings.empty()) {
            WriteUserFile(kSettingsFileName, settings);
        }
        WriteConfig(config);
        StartEngine();
    }

    ZVCSearchDB& MakeSearch() {
        search = std::make_unique<ZVCSearchDB>(&links);
        links.searchDB = search.get();
        return *search;
    }
    void AddTable() {
        table = std::make_unique<ZVCIPTable>(&links);
        links.table = table.get();
    }

    static std::string GeneratedFile(const std::string& folder, const std::string& name) {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The generated American English keyboards and screen description in the data folder
    // (before the engine starts, which reads the screen description).
    void WriteEnglishFiles() const {
        WriteDataFile("ZorvoScreen.ini", GeneratedFile(GeneratedDataDir(), "ZorvoScreen.ini"));
        for (const char* base : {"EnglishUS", "Number", "Edit"}) {
            for (const char* orientation : {"-LS", "-PT"}) {
                const std::string name = std::string(base) + orientation + "-Latin1.qkb.le";
                WriteDataFile(name, GeneratedFile(GeneratedDataDir(), name));
            }
        }
    }

    // Those keyboards and the generated language database in the dictionary manager (call from
    // a test that skips without generated data).
    void LoadEnglish() {
        dbm = GetDbm();
        ASSERT_NE(dbm, nullptr);
        dbm->SetMainKeyboardNames(L"EnglishUS-PT", L"EnglishUS-LS");
        ASSERT_TRUE(dbm->LoadKeyboards()) << FakeBridge::LogText();
        const std::string bytes = GeneratedFile(GeneratedDataDir(), "EnglishUS.qdb.le");
        if (bytes.empty()) {
            GTEST_SKIP() << "this build generated no EnglishUS.qdb.le";
        }
        BindLanguage(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }

    void BindLanguage(std::vector<uint8_t> bytes) {
        languageImage = std::move(bytes);
        dbm->AttachLanguageImage(languageImage.data(), uint32_t(languageImage.size()));
        ASSERT_EQ(dbm->BindLanguageDatabase(), 1) << dbm->GetBindFailure();
        dbm->UpdateLanguageFeatures();
    }

    // A generated fixture keyboard as the current main keyboard.
    void LoadFixtureKeyboard(const std::string& name) {
        dbm = GetDbm();
        ASSERT_NE(dbm, nullptr);
        const std::string bytes = GeneratedFile(GeneratedKeyboardsDir(), name);
        ASSERT_FALSE(bytes.empty()) << name;
        keyboardImage.assign(bytes.begin(), bytes.end());
        ZVDbm::Keyboard& main = dbm->GetKeyboard(ZVDbm::kMainKeyboard);
        ASSERT_TRUE(main.LoadImage(keyboardImage.data(), keyboardImage.size()))
            << main.GetLoadError();
        dbm->SetCurrentKeyboard(ZVDbm::kMainKeyboard);
    }

    int Setting(int key) const { return GetSettingsStore()->Get(key); }
    WordPool& Pool() const { return *ZVStateMachine::GetInstance()->GetWordPool(); }

    ZVDbm* dbm = nullptr;
    ZVBackEndLinks links;
    std::unique_ptr<ZVCIPTable> table;
    std::unique_ptr<ZVCSearchDB> search;
    std::vector<uint8_t> languageImage;
    std::vector<uint8_t> keyboardImage;
};

}  // namespace zorvo::test
