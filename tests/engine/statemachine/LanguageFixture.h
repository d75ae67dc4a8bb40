#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "dbm/Dbm.h"
#include "engine/dbm/DbmLanguageFixture.h"
#include "runtime/LanguageList.h"
#include "statemachine/ApplicationIntegration.h"
#include "statemachine/StateMachine.h"
#include "support/Utf8.h"
#include "support/fakes/FakeEngineServices.h"

namespace zorvo::test {

// A started engine over small language databases in the data folder, "languages.lst" naming
// them, the user database open and an editor integration that answers nothing; the operations
// the machine runs are recorded.
class LanguageTest : public DbmLanguageFixture {
protected:
    void TearDown() override { Stop(); }

    // Writes a database for every installed language but the missing ones, starts the engine and
    // loads the language (the one the user database chose when load is empty).
    ZVDbm& StartOn(const std::string& installed, const std::string& load = std::string(),
                   const std::vector<std::string>& missing = {}) {
        for (const std::string& name : Split(installed)) {
            if (std::find(missing.begin(), missing.end(), name) == missing.end()) {
                WriteLanguage(name);
            }
        }
        ZVDbm& dbm = Start(installed, {}, [](TestFactory& factory) {
            factory.dbmAtConstruction = true;
            factory.makeIntegration = [] { return new ZVApplicationIntegration(); };
        });
        if (!load.empty()) {
            EXPECT_NE(dbm.SetLanguage(Wide(load), false), ZVDbm::kLanguageFailed) << load;
        }
        GetApplicationIntegration();
        ZVStateMachine* machine = ZVStateMachine::GetInstance();
        machine->Start();
        EXPECT_TRUE(machine->IsStarted());
        machine->SetOperationObserver([this](const char* operation, const ZVPoint&, int) {
            operations.push_back(operation);
        });
        operations.clear();
        FakeBridge::ClearMessages();
        return dbm;
    }
    // Stops the engine and empties the user folder, for the next start to begin afresh.
    void Stop() {
        if (ZVStateMachine* machine = ZVStateMachine::GetInstance()) {
            machine->SetOperationObserver(nullptr);
        }
        DbmLanguageFixture::TearDown();
        std::error_code ignored;
        for (const auto& entry :
             std::filesystem::directory_iterator(FakeBridge::UserDir(), ignored)) {
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }

    static ZVStateMachine& Machine() { return *ZVStateMachine::GetInstance(); }
    static std::string Loaded() { return Utf8Of(GetDbm()->GetLanguageName()); }
    static Str Wide(const std::string& text) {
        return Str(std::wstring(text.begin(), text.end()).c_str());
    }
    int CountOf(const std::string& operation) const {
        return static_cast<int>(std::count(operations.begin(), operations.end(), operation));
    }
    std::string ReadInactiveList() const {
        return ReadFile(FakeBridge::UserDir() + "inactivelang.txt");
    }

    std::vector<std::string> operations;

private:
    static std::vector<std::string> Split(const std::string& list) {
        std::vector<std::string> items;
        std::istringstream in(list);
        for (std::string item; std::getline(in, item, ',');) {
            items.push_back(item);
        }
        return items;
    }
};

}  // namespace zorvo::test
