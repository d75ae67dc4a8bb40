#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/statemachine/PenFixture.h"
#include "runtime/EngineHost.h"
#include "statemachine/InputWindowController.h"
#include "support/SyntheticTrace.h"
#include "support/WordListDatabase.h"

namespace zorvo::test {
namespace {

// The real analyzer on its thread, recording every sample it analyses.
class WatchedAnalyzer : public ZVCIPAnalyzer {
public:
    explicit WatchedAnalyzer(ZVBackEndLinks* links) : ZVCIPAnalyzer(links) {}

    std::vector<Posted> WaitFor(size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return seen.size() >= count; });
        return seen;
    }

protected:
    void AnalyzeSample(ZVCMouseData* sample) override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            seen.push_back({sample->x, sample->y, sample->kindOrTime});
        }
        changed.notify_all();
        ZVCIPAnalyzer::AnalyzeSample(sample);
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Posted> seen;
};

// The machine started on the English keyboards with a small language, its back end the real
// search, table and (watched) analyzer; engine events reach it, from the analyzer thread on the
// next pump.
class TraceBackEndThreadsTest : public MachineTest {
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
        languageImage =
            WordListDatabase::Build({{"as"}, {"sad"}, {"dad"}, {"add"}}, {"s"}).fixture.Build();
        dbm->AttachLanguageImage(languageImage.data(), uint32_t(languageImage.size()));
        ASSERT_EQ(dbm->BindLanguageDatabase(), 1) << dbm->GetBindFailure();
        analyzer = new WatchedAnalyzer(&StateMachineAccess::Links());
        StateMachineAccess::Links().analyzer = analyzer;
        FakeBridge::SetEventDelivery(true);
        Machine().Start();
        ASSERT_TRUE(Machine().IsAnalyzerRunning());
        ASSERT_NE(Machine().GetSearchDB(), nullptr);
    }
    void TearDown() override {
        if (ZVStateMachine* machine = ZVStateMachine::GetInstance()) {
            machine->Stop();
        }
        ResetKeyboardBounds();
    }

    ZVPoint Centre(char letter) const {
        const ZVDbm::Keyboard& keyboard = dbm->GetKeyboard(ZVDbm::kMainKeyboard);
        ZVPoint topLeft;
        ZVPoint bottomRight;
        keyboard.GetKeyRect(keyboard.GetKeyForChar(static_cast<uint8_t>(letter)), topLeft,
                            bottomRight, false, false);
        const ZVOS* os = GetOS();
        return ZVPoint(os->ScaleX((topLeft.x + bottomRight.x) / 2, false),
                       os->ScaleY((topLeft.y + bottomRight.y) / 2, false));
    }
    // Pumps the events the analyzer thread posted until the machine holds a candidate list.
    bool WaitForCandidates() {
        for (int i = 0; i < 2000; ++i) {
            FakeBridge::PumpEvents();
            if (Machine().GetCandidateList() != nullptr) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    Posted Design(const ZVPoint& screen, int time) const {
        return {dbm->ScaleKeyboardX(screen.x), dbm->ScaleKeyboardY(screen.y), time};
    }

    ZVDbm* dbm = nullptr;
    std::vector<uint8_t> languageImage;
    WatchedAnalyzer* analyzer = nullptr;  // owned by the machine's links
};

TEST_F(TraceBackEndThreadsTest, AStrokeReachesTheAnalyzerAndItsResultsComeBackOnTheUiThread) {
    ZVStateMachine& machine = Machine();
    const ZVPoint a = Centre('a');
    const ZVPoint s = Centre('h');
    const ZVPoint d = Centre('l');
    FakeBridge::SetTimeOfDayMs(1000);
    ASSERT_EQ(machine.PenDown(0, a, 1000, 0), 1);
    machine.PenMove(0, s, 1040);
    machine.PenMove(0, d, 1080);
    ASSERT_EQ(machine.PenUp(0, d, 1120, 0), 1);
    // The stroke waits for a continuation; the wait runs out on the test clock.
    ASSERT_NE(machine.GetJoinKind(), 0);
    FakeBridge::AdvanceTimeMs(300);
    EXPECT_EQ(machine.GetJoinKind(), 0);

    EXPECT_EQ(analyzer->WaitFor(6), (std::vector<Posted>{{0, 0, ZVCMouseData::kPenDownMarker},
                                                          Design(a, 1000),
                                                          Design(s, 1040),
                                                          Design(d, 1080),
                                                          {1, 1, ZVCMouseData::kPenUpMarker},
                                                          Design(d, 1120)}));
    ASSERT_TRUE(WaitForCandidates());
    EXPECT_TRUE(machine.IsUiThread());
    EXPECT_EQ(machine.GetCandidateCount(), 0);  // the trace search finds nothing yet
    bool fromAnalyzer = false;
    for (const FakeBridge::Event& event : FakeBridge::Events()) {
        fromAnalyzer = fromAnalyzer || (event.id == kEventCandidates && event.offThread);
    }
    EXPECT_TRUE(fromAnalyzer);
    FakeBridge::ClearEvents();
}

TEST_F(TraceBackEndThreadsTest, StoppingWhileATraceIsAnalysedLeavesNoBackEnd) {
    ZVStateMachine& machine = Machine();
    const ZVPoint a = Centre('a');
    const ZVPoint p = Centre('p');
    machine.PenDown(0, a, 1000, 0);
    for (int i = 1; i <= 40; ++i) {
        machine.PenMove(0, ZVPoint(a.x + (p.x - a.x) * i / 40, a.y), 1000 + 10 * i);
    }
    machine.PenUp(0, p, 1500, 1);  // a replayed pen-up ends the stroke at once
    machine.StopTraceAnalysis(0);
    EXPECT_FALSE(machine.IsAnalyzerRunning());
    EXPECT_EQ(StateMachineAccess::Links().analyzer, nullptr);
    EXPECT_EQ(StateMachineAccess::Links().table, nullptr);
    EXPECT_EQ(StateMachineAccess::Links().searchDB, nullptr);
    FakeBridge::PumpEvents();
    // Started again, the back end is new and takes strokes.
    machine.RestartSearch(0);
    EXPECT_TRUE(machine.IsAnalyzerRunning());
    EXPECT_EQ(machine.PenDown(0, a, 2000, 0), 1);
    machine.PenUp(0, a, 2050, 0);
    FakeBridge::PumpEvents();
}

TEST_F(TraceBackEndThreadsTest, AReplayedTraceReachesTheAnalyzer) {
    ZVStateMachine& machine = Machine();
    GetObjectFactory()->GetInputWindowController()->SetReplayFlag(1);
    const ZVDbm::Keyboard& keyboard = dbm->GetKeyboard(ZVDbm::kMainKeyboard);
    auto designCentre = [&keyboard](char letter) {
        ZVPoint topLeft;
        ZVPoint bottomRight;
        keyboard.GetKeyRect(keyboard.GetKeyForChar(static_cast<uint8_t>(letter)), topLeft,
                            bottomRight, false, true);
        return ZVPoint((topLeft.x + bottomRight.x) / 2, (topLeft.y + bottomRight.y) / 2);
    };
    auto record = [&machine](int eventId, int time, const ZVPoint& at) {
        const uintptr_t packed =
            static_cast<uint16_t>(at.x) | static_cast<uintptr_t>(static_cast<uint16_t>(at.y)) << 16;
        machine.HandleEvent(eventId, time, reinterpret_cast<void*>(packed));
    };
    const ZVPoint a = designCentre('a');
    const ZVPoint d = designCentre('d');
    record(ZVStateMachine::kTestPenDownEvent, 0, a);
    record(ZVStateMachine::kTestPenMoveEvent, 20000, designCentre('s'));
    record(ZVStateMachine::kTestPenUpEvent, 20001, d);
    FakeBridge::SetTickMs(300);
    EXPECT_TRUE(GetOS()->OnTimer(ZVOS::kReplayTimer));
    // A replayed pen-up ends the stroke at once: the end marker, then the last sample.
    const std::vector<Posted> seen = analyzer->WaitFor(5);
    ASSERT_EQ(seen.size(), 5u);
    const int kinds[] = {ZVCMouseData::kPenDownMarker, 300, 20298, ZVCMouseData::kPenUpMarker,
                         20299};
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].kind, kinds[i]) << i;
    }
    EXPECT_NEAR(seen[1].x, a.x, 1);
    EXPECT_NEAR(seen[1].y, a.y, 1);
    EXPECT_NEAR(seen[4].x, d.x, 1);
    EXPECT_NEAR(seen[4].y, d.y, 1);
    FakeBridge::PumpEvents();
}

// What the analysis writes of the press state and reads of the machine, while the UI thread
// runs strokes over the same members (the thread build checks the accesses).
TEST_F(TraceBackEndThreadsTest, ThePressStateTheAnalysisSharesRacesTheStrokesCleanly) {
    ZVStateMachine& machine = Machine();
    ZVEngineHost* host = GetEngineHost();
    ASSERT_EQ(host, static_cast<ZVEngineHost*>(&machine));
    std::atomic<bool> done{false};
    std::thread analysisSide([host, &done] {
        for (uint32_t i = 0; !done.load(); ++i) {
            const int on = static_cast<int>(i & 1);
            host->SetFirstPress(on);
            host->SetKeyRepeat(on);
            host->SetKeyAlternate(on);
            host->SetTraceOverflow(on);
            host->SetLastTapTime(i);
            if (host->GetKeyUnderTrace() > 255 || host->GetAutoCapsState() < 0) {
                return;
            }
        }
    });
    const ZVPoint a = Centre('a');
    for (int i = 0; i < 20; ++i) {
        const int time = 1000 + 200 * i;
        machine.PenDown(0, a, time, 0);
        machine.PostPendingTap();  // reads the press state
        machine.PenUp(0, a, time + 50, 0);
        static_cast<void>(machine.GetTraceOverflow());
        static_cast<void>(machine.GetLastTapTime());
        FakeBridge::PumpEvents();
    }
    done.store(true);
    analysisSide.join();
    // A pen-down on a key marks a fresh press whatever the analysis wrote last.
    host->SetFirstPress(0);
    machine.PenDown(0, a, 6000, 0);
    EXPECT_TRUE(machine.GetFirstPress());
    machine.PenUp(0, a, 6050, 0);
    FakeBridge::PumpEvents();
}

// An automatic capital the analysis engages tells the layer listeners on the UI thread only.
TEST_F(TraceBackEndThreadsTest, AnAutomaticCapitalFromTheAnalysisIsToldOnTheUiThread) {
    ZVStateMachine& machine = Machine();
    ASSERT_TRUE(dbm->GetKeyboardCaseFlag());
    struct Listener : ZVStateMachine::LayerListener {
        void OnLayerChanged(ZVStateMachine*) override {
            threads.push_back(std::this_thread::get_id());
        }
        std::vector<std::thread::id> threads;
    } listener;
    machine.SetAutoCapsState(0);
    FakeBridge::PumpEvents();
    machine.AddLayerListener(&listener);
    std::thread analysisSide([] { GetEngineHost()->SetAutoCapsState(1); });
    analysisSide.join();
    EXPECT_EQ(machine.GetAutoCapsState(), 1);
    EXPECT_TRUE(listener.threads.empty()) << "nothing is told on the analyzer's thread";
    FakeBridge::PumpEvents();
    EXPECT_EQ(listener.threads, std::vector<std::thread::id>{std::this_thread::get_id()});
    // Set again to the same state: no change, no notice.
    std::thread again([] { GetEngineHost()->SetAutoCapsState(1); });
    again.join();
    FakeBridge::PumpEvents();
    EXPECT_EQ(listener.threads.size(), 1u);
    machine.RemoveLayerListener(&listener);
}

}  // namespace
}  // namespace zorvo::test
