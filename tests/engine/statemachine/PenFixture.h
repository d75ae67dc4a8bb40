#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/MouseData.h"
#include "statemachine/StateMachine.h"
#include "support/GeneratedData.h"
#include "support/engine/StateMachineAccess.h"
#include "support/engine/StateMachineFixture.h"
#include "trace/IPAnalyzer.h"
#include "trace/SearchHandOff.h"

namespace zorvo::test {

// A file of the generated data folder.
inline std::string GeneratedFile(const std::string& name) {
    std::ifstream in(GeneratedDataDir() + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One sample as the analyzer received it.
struct Posted {
    int x;
    int y;
    int kind;  // the time, or a marker kind
    bool operator==(const Posted& other) const {
        return x == other.x && y == other.y && kind == other.kind;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Posted& posted) {
    return out << "(" << posted.x << ", " << posted.y << " @" << posted.kind << ")";
}

// An analyzer that runs without its thread: it records what it is posted and frees it.
class PostRecordingAnalyzer : public ZVCIPAnalyzer {
public:
    explicit PostRecordingAnalyzer(ZVBackEndLinks* links) : ZVCIPAnalyzer(links) {}
    void Start(int /*priority*/) override {
        ++starts;
        SetRunningFlag(true);
    }
    void Stop() override { SetRunningFlag(false); }
    void PostPoint(ZVCMouseData* sample) override {
        if (sample != nullptr) {
            posts.push_back({sample->x, sample->y, sample->kindOrTime});
            FreeMouseData(sample);
        }
    }
    std::vector<Posted> posts;
    int starts = 0;
};

// A word search that finds nothing.
class IdleSearch : public ZVSearchHandOff {
public:
    int16_t SearchTrace(int& /*keyCode*/, WordArray& /*candidates*/) override { return 0; }
};

// A started machine on the generated English keyboards, whose back end is a recording analyzer
// and an idle search. Window units equal screen units.
class PenTest : public MachineTest {
protected:
    void SetUp() override {
        ZORVO_SKIP_WITHOUT_GENERATED_DATA();
        // The engine's own host services: their OnTimer dispatches the expiries.
        Build([](MachineFactory& made) { made.makeOS = [] { return new OSImplQt(); }; });
        WriteDataFile("ZorvoScreen.ini", GeneratedFile("ZorvoScreen.ini"));
        for (const char* base : {"EnglishUS", "Number", "Edit"}) {
            for (const char* orientation : {"-LS", "-PT"}) {
                const std::string name = std::string(base) + orientation + "-Latin1.qkb.le";
                WriteDataFile(name, GeneratedFile(name));
            }
        }
        dbm = GetDbm();
        ASSERT_NE(dbm, nullptr);
        // The dictionary manager was there before the screen description.
        dbm->ReadScreenIni(-1);
        dbm->SetMainKeyboardNames(L"EnglishUS-PT", L"EnglishUS-LS");
        ASSERT_TRUE(dbm->LoadKeyboards());
        analyzer = new PostRecordingAnalyzer(&StateMachineAccess::Links());
        StateMachineAccess::Links().analyzer = analyzer;
        StateMachineAccess::Links().searchDB = new IdleSearch();
        Machine().Start();
        ASSERT_TRUE(Machine().IsAnalyzerRunning());
        width = dbm->GetKeyboardWidth();
        FakeBridge::ClearCalls();
    }
    void TearDown() override { ResetKeyboardBounds(); }

    // A screen point of a window point.
    ZVPoint Screen(int x, int y) const {
        const ZVOS* os = GetOS();
        return ZVPoint(os->ScaleX(x, false), os->ScaleY(y, false));
    }
    ZVPoint KeyCentre(char letter) const {
        const ZVDbm::Keyboard& keyboard = dbm->GetKeyboard(ZVDbm::kMainKeyboard);
        ZVPoint topLeft;
        ZVPoint bottomRight;
        keyboard.GetKeyRect(keyboard.GetKeyForChar(static_cast<uint8_t>(letter)), topLeft,
                            bottomRight, false, false);
        return ZVPoint((topLeft.x + bottomRight.x) / 2, (topLeft.y + bottomRight.y) / 2);
    }
    // The durations of the starts of one timer since the last ClearCalls.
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
    std::vector<Posted>& Posts() { return analyzer->posts; }

    ZVDbm* dbm = nullptr;
    PostRecordingAnalyzer* analyzer = nullptr;  // owned by the machine's links
    int width = 0;
};

}  // namespace zorvo::test
