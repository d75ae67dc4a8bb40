#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dbm/Keyboard.h"
#include "engine/statemachine/EntryFixture.h"
#include "runtime/Bridge.h"
#include "runtime/KeyCodes.h"
#include "runtime/SettingsManager.h"
#include "runtime/qt/OSImpl.h"

namespace zorvo::test {

// The entry engine on the generated English keyboards: keys are found by their characters and
// special codes, a held key is the pen-down's state with its hold guard and no move, and time
// passes on the fake's timer table, whose expiries the engine's own host services run and whose
// posted events reach the machine at once.
class KeyTest : public EntryTest {
protected:
    // The fake choice list that counts its hides.
    class HidingChoiceList : public FakeChoiceList {
    public:
        void HideList() override { ++hides; }
        int hides = 0;
    };

    static constexpr int kGuardTimer = 8;
    static constexpr int kRepeatTimer = 9;

    void SetUp() override {
        ZORVO_SKIP_WITHOUT_GENERATED_DATA();
        makeOS = [] { return new OSImplQt(); };
        EntryTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        UseEnglishKeyboard();
    }
    void UseEnglishKeyboard() { UseKeyboard(GeneratedDataDir(), "EnglishUS"); }
    // The fixture keyboard with the two menu keys.
    void UseMenuKeyboard() { UseKeyboard(GeneratedKeyboardsDir(), "Menu"); }
    void UseKeyboard(const std::string& folder, const std::string& base) {
        for (const char* orientation : {"-LS", "-PT"}) {
            const std::string name = base + orientation + "-Latin1.qkb.le";
            WriteDataFile(name, GeneratedFile(folder, name));
        }
        const std::wstring wide(base.begin(), base.end());
        dbm->SetMainKeyboardNames(Str((wide + L"-PT").c_str()), Str((wide + L"-LS").c_str()));
        ASSERT_TRUE(dbm->LoadKeyboards()) << FakeBridge::LogText();
        dbm->SetCurrentKeyboard(ZVDbm::kMainKeyboard);
        Machine().GetSearchDB()->RefreshParameters();
        // Word suggestion on, as the shipped settings have it: taps go to the tap search.
        SuggestionOptions options = GetSettingsManager()->GetFlags();
        options.suggestion = 1;
        GetSettingsManager()->SetSuggestionOptions(options);
        ZVStickyKeys::ClearAll();
        auto hiding = std::make_unique<HidingChoiceList>();
        hidingList = hiding.get();
        choices = std::move(hiding);
        StateMachineAccess::BindChoiceList(manager.get(), choices.get());
        FakeBridge::SetEventDelivery(true);
        FakeBridge::ClearCalls();
        Model().ClearRecords();
    }

    int LetterKey(char letter) const {
        return dbm->GetKeyboard(ZVDbm::kMainKeyboard).GetKeyForChar(static_cast<uint8_t>(letter));
    }
    // The key of a special key's table position, 255 when the keyboard has none.
    int SpecialKey(int position) const {
        return dbm->FindKeyForChar(GetSpecialKeyCode(position), false);
    }
    // A pen comes down on the key and rests there.
    void Hold(int key) {
        StateMachineAccess::RestPenOn(key);
        StartEngineTimer(kGuardTimer, Machine().GetGuardTime());
        FakeBridge::ClearCalls();
    }
    static void Wait(int ms) { FakeBridge::AdvanceTimeMs(ms); }
    static std::vector<long long> Starts(int timer) {
        std::vector<long long> found;
        for (const FakeBridge::BridgeCall& call : FakeBridge::CallsTo("StartEngineTimer")) {
            if (call.ints.size() == 2 && call.ints[0] == timer) {
                found.push_back(call.ints[1]);
            }
        }
        return found;
    }
    static int Kills(int timer) {
        int count = 0;
        for (const FakeBridge::BridgeCall& call : FakeBridge::CallsTo("KillEngineTimer")) {
            count += call.ints.size() == 1 && call.ints[0] == timer ? 1 : 0;
        }
        return count;
    }
    // A tap of the key as the analyzer reports it.
    int Tap(int key) {
        return Machine().HandleKey(key, 0, dbm->GetCurrentKeyboardIndex(), 1, 0, 0, 0);
    }
    int Special(int position) {
        return Machine().HandleCharacter(kNoKey, 0, GetSpecialKeyCode(position), 0);
    }
    static int KeyEventsWithCode(int code) {
        int count = 0;
        for (const EditorModel::KeyEvent& key : Model().KeyEvents()) {
            count += key.code == code ? 1 : 0;
        }
        return count;
    }
    // The UI actions the editor was asked for, as {action, value}.
    static std::vector<std::pair<int, unsigned>> UiActions() {
        std::vector<std::pair<int, unsigned>> actions;
        for (const EditorModel::UiAction& action : Model().UiActions()) {
            actions.emplace_back(action.action, action.value);
        }
        return actions;
    }
    static int UiActionCount(int action, unsigned value) {
        int count = 0;
        for (const auto& asked : UiActions()) {
            count += asked.first == action && asked.second == value ? 1 : 0;
        }
        return count;
    }

    HidingChoiceList* hidingList = nullptr;  // the fixture's choice list
};

}  // namespace zorvo::test
