#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DriveScript.h"
#include "runtime/ObjectFactory.h"
#include "runtime/Str.h"
#include "runtime/qt/OSImpl.h"
#include "statemachine/ChoiceManager.h"
#include "statemachine/EngineInterface.h"
#include "statemachine/StateMachine.h"
#include "support/GeneratedData.h"
#include "support/fakes/FakeBridge.h"

namespace zorvo::test {

// The engine's own host services, whose Sleep costs no time at all.
class NoSleepOS : public OSImplQt {
public:
    void Sleep(int /*ms*/) override {}
};

class EndToEndFactory : public ObjectFactoryImplQt {
public:
    ZVOS* CreateOS() override { return new NoSleepOS(); }
};

// The fake bridge's clock and event queue under the driver.
class FakeDriveClock : public DriveClock {
public:
    void Advance(int ms) override { FakeBridge::AdvanceTimeMs(ms); }
    int PumpEvents() override { return FakeBridge::PumpEvents(); }
};

// The flat engine interface on a copy of the generated data folder, driven by script lines as
// "zorvo-lab drive" drives it; the text field is the fake bridge's text model.
class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZORVO_SKIP_WITHOUT_GENERATED_DATA();
        std::filesystem::copy(GeneratedDataDir(), FakeBridge::DataDir(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        FakeBridge::SetEventDelivery(true);
        FakeBridge::SetTimeOfDayMs(9 * 60 * 60 * 1000);
        ZVStateMachine::SetFactoryMaker(
            [bools = configBools] { return new ConfigBoolsFactory<EndToEndFactory>(bools); });
        session = std::make_unique<DriveSession>(clock, stdout);
        std::string why;
        ASSERT_TRUE(session->Begin(why)) << why;
    }
    void TearDown() override {
        session.reset();
        DestroyEngineInstance();
        ZVStateMachine::SetFactoryMaker(nullptr);
    }
    void Run(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            std::string why;
            ASSERT_TRUE(session->Run(line, why)) << why;
        }
    }
    std::string End() { return session->End(); }
    // The entries the engine put into its choice manager, lower case: the fake bridge answers
    // that no list window shows, so the driver's own view of the list stays empty.
    std::vector<std::string> Listed() const {
        std::vector<std::string> listed;
        ZVObjectFactory* factory = GetObjectFactory();
        const ChoiceManager* manager = factory != nullptr ? factory->GetChoiceManager() : nullptr;
        for (int i = 0; manager != nullptr && i < manager->GetCount(); ++i) {
            const Str* text = manager->GetChoice(static_cast<unsigned>(i));
            listed.push_back(text != nullptr ? Lower(*text) : std::string());
        }
        return listed;
    }
    static std::string Lower(const Str& text) {
        std::string lower;
        for (int i = 0; i < text.GetLength(); ++i) {
            const wchar_t c = text.GetAt(i);
            lower += c < 0x80 ? static_cast<char>(std::tolower(static_cast<int>(c))) : '?';
        }
        return lower;
    }
    static std::string Lower(std::string text) {
        for (char& c : text) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return text;
    }

    // config.dat booleans changed for the engine, set before SetUp.
    ConfigBools configBools;
    FakeBridgeScope bridge;
    FakeDriveClock clock;
    std::unique_ptr<DriveSession> session;
};

}  // namespace zorvo::test
