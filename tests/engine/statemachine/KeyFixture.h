#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/statemachine/EntryFixture.h"
#include "dbm/Keyboard.h"
#include "runtime/KeyCodes.h"

namespace zorvo::test {

// The entry engine on the generated English keyboards: keys are found by their characters and
// special codes, holds rest a pen on a key without a stroke, and the timer expiries are called
// as the host's timer table would.
class KeyTest : public EntryTest {
protected:
    static constexpr int kGuardTimer = 8;
    static constexpr int kRepeatTimer = 9;

    void SetUp() override {
        ZORVO_SKIP_WITHOUT_GENERATED_DATA();
        EntryTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        UseEnglishKeyboard();
    }
    void UseEnglishKeyboard() {
        for (const char* orientation : {"-LS", "-PT"}) {
            const std::string name = std::string("EnglishUS") + orientation + "-Latin1.qkb.le";
            WriteDataFile(name, GeneratedFile(GeneratedDataDir(), name));
        }
        dbm->SetMainKeyboardNames(L"EnglishUS-PT", L"EnglishUS-LS");
        ASSERT_TRUE(dbm->LoadKeyboards()) << FakeBridge::LogText();
        dbm->SetCurrentKeyboard(ZVDbm::kMainKeyboard);
        Machine().GetSearchDB()->RefreshParameters();
        ZVStickyKeys::ClearAll();
        FakeBridge::ClearCalls();
    }

    int LetterKey(char letter) const {
        return dbm->GetKeyboard(ZVDbm::kMainKeyboard).GetKeyForChar(static_cast<uint8_t>(letter));
    }
    // The key of a special key's table position, 255 when the keyboard has none.
    int SpecialKey(int position) const {
        return dbm->FindKeyForChar(GetSpecialKeyCode(position), false);
    }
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
        return Machine().HandleCharacter(kNoKey, 0, GetSpecialKeyCode(position),
                                         0);
    }
    static int KeyEventsWithCode(int code) {
        int count = 0;
        for (const EditorModel::KeyEvent& key : Model().KeyEvents()) {
            count += key.code == code ? 1 : 0;
        }
        return count;
    }
};

}  // namespace zorvo::test
