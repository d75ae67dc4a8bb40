#include "statemachine/StateMachine.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "dbm/Dbm.h"
#include "runtime/Bridge.h"
#include "runtime/EngineServices.h"
#include "runtime/KeyCodes.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"
#include "runtime/Word.h"
#include "search/SearchDB.h"
#include "statemachine/NavBarManager.h"
#include "trace/IPAnalyzer.h"
#include "trace/IPTable.h"

namespace {

std::atomic<ZVStateMachine*> instance{nullptr};

constexpr int kRestartSearchEvent = 135;
constexpr int kSearchKeyEvent = 101;
constexpr int kSearchCandidatesEvent = 102;
constexpr int kSearchTapTimingEvent = 103;
// Event 101's value for a trace on the edit keyboard.
constexpr int kEditTraceValue = 2989;
constexpr int kFlaggedKeyOffset = 256;
constexpr int kTapTimingValues = 3;
// The analyzer thread's priority at engine start.
constexpr int kAnalyzerPriority = 0;

}  // namespace

ZVStateMachine::ZVStateMachine(ZVObjectFactory* factory)
    : factory(factory != nullptr ? factory : new ObjectFactoryImplQt()),
      uiThread(std::this_thread::get_id()),
      wordPool(std::make_unique<WordPool>()),
      layerListeners(Array<LayerListener*>::kDefaultCapacity) {
    instance.store(this);
    SetEngineHost(this);
    activeDisplay = StartFactoryServices(*this->factory);
}

ZVStateMachine::~ZVStateMachine() {
    Stop();
    // The services reach the factory from their destructors, so it stays reachable while it goes.
    delete factory.get();
    factory.release();
    SetEngineHost(nullptr);
    instance.store(nullptr);
}

ZVStateMachine* ZVStateMachine::GetInstance() {
    return instance.load();
}

bool ZVStateMachine::IsAnalyzerRunning() const {
    return analyzer ? analyzer->IsRunning() : analyzerRunning.load();
}

void ZVStateMachine::RecycleMouseData(Array<ZVCMouseData*>* samples) {
    mouseDataPool.TakeHandOff(samples, IsRecyclingMouseData());
}

// --- life ---

void ZVStateMachine::Start() {
    if (started) {
        return;
    }
    started = true;
    RestartSearch(0);
    ZVCSettingsManager* settings = GetSettingsManager();
    if (settings != nullptr && settings->GetBool(kConfigNavBarManager, false)) {
        navBarManager = std::make_unique<ZVNavBarManager>();
    }
    SetReady(true);
}

void ZVStateMachine::Stop() {
    if (!started) {
        return;
    }
    started = false;
    SetReady(false);
    navBarManager.reset();
    if (analyzer) {
        analyzer->Stop();
        analyzer.reset();
        links.analyzer = nullptr;
    }
    table.reset();
    links.table = nullptr;
    searchDB.reset();
    links.searchDB = nullptr;
}

void ZVStateMachine::RestartSearch(int argument) {
    if (argument == 1) {
        DeliverSMUIEvent(kRestartSearchEvent, 0, nullptr);
        return;
    }
    if (GetOS() == nullptr || !backEnd) {
        return;
    }
    links.stateMachine = this;
    if (!searchDB) {
        searchDB = std::make_unique<ZVCSearchDB>(&links);
        links.searchDB = searchDB.get();
    }
    if (!table) {
        table = std::make_unique<ZVCIPTable>(&links);
        links.table = table.get();
    }
    if (!analyzer) {
        analyzer.reset(analyzerMaker ? analyzerMaker(&links) : new ZVCIPAnalyzer(&links));
        links.analyzer = analyzer.get();
    }
    if (!analyzer->IsRunning()) {
        analyzer->Start(kAnalyzerPriority);
    }
}

// --- events ---

void ZVStateMachine::HandleEvent(int eventId, int value, void* pointer) {
    switch (eventId) {
        case kTestPenDownEvent:
        case kTestPenMoveEvent:
        case kTestPenUpEvent:
            if (IsReady()) {
                RecordTestSample(eventId, value, pointer);
            }
            break;
        case MouseDataPool::kRecycleMouseDataEvent:
            RecycleMouseData(static_cast<Array<ZVCMouseData*>*>(pointer));
            break;
        case kSearchCandidatesEvent:
            // The stand-in shows no candidates: they go back to the pool.
            RecycleWords(static_cast<WordArray*>(pointer));
            delete static_cast<WordArray*>(pointer);
            pointer = nullptr;
            break;
        case kSearchTapTimingEvent:
            delete[] static_cast<uint32_t*>(pointer);
            pointer = nullptr;
            break;
        default:
            break;
    }
    if (eventObserver) {
        eventObserver(eventId, value, pointer);
    }
}

void ZVStateMachine::RecordTestSample(int eventId, int time, void* packedPoint) {
    ZVOS* os = GetOS();
    if (os == nullptr) {
        return;
    }
    const auto packed = reinterpret_cast<uintptr_t>(packedPoint);
    const auto x = static_cast<int16_t>(packed & 0xFFFF);
    const auto y = static_cast<int16_t>((packed >> 16) & 0xFFFF);
    const ZVPoint screen(os->ScaleX(x, false), os->ScaleY(y, false));
    Array<ZVCMouseData*>& list = os->GetReplayList();
    auto appendMarker = [&list](int32_t kind, const ZVPoint& at) {
        ZVCMouseData* marker = NewMouseData(kind, at, MouseDataPool::kUiPool, true);
        marker->flag = 1;
        list.Append(marker);
    };
    if (eventId == kTestPenDownEvent) {
        appendMarker(ZVCMouseData::kPenDownMarker, ZVPoint(0, 0));
    } else if (eventId == kTestPenUpEvent) {
        appendMarker(ZVCMouseData::kPenUpMarker, ZVPoint(1, 1));
    }
    // A recorded time below 2 would read as a marker: it becomes the first time.
    list.Append(NewMouseData(time, screen, MouseDataPool::kUiPool, false));
    if (eventId == kTestPenUpEvent && list.GetCount() > 1) {
        os->SetReplayIndex(0);
        os->SetReplayClockOffset(
            static_cast<int32_t>(GetEngineTickMs() - list[1]->kindOrTime + ZVOS::kReplayStartMs));
        StartEngineTimer(ZVOS::kReplayTimer, ZVOS::kReplayStartMs);
    }
}

// --- pen input ---

int ZVStateMachine::PenDown(int pointer, const ZVPoint& point, int time, int /*replay*/) {
    Report("PenDown", point, time);
    if (pointer != 0 || GetOS() == nullptr || !analyzer || !analyzer->IsRunning()) {
        return 0;
    }
    if (time == 0) {
        time = GetEngineTimeOfDayMs();
    }
    penIsDown = true;
    const ZVCMouseData marker(ZVPoint(0, 0), ZVCMouseData::kPenDownMarker, MouseDataPool::kUiPool);
    FeedAnalyzer(marker, true, false, true);
    FeedAnalyzer(ZVCMouseData(point, time, MouseDataPool::kUiPool), false, false, false);
    return 1;
}

int ZVStateMachine::PenMove(int pointer, const ZVPoint& point, int time) {
    Report("PenMove", point, time);
    if (pointer != 0 || !penIsDown) {
        return 1;
    }
    if (time == 0) {
        time = GetEngineTimeOfDayMs();
    }
    FeedAnalyzer(ZVCMouseData(point, time, MouseDataPool::kUiPool), false, false, false);
    return 1;
}

int ZVStateMachine::PenUp(int pointer, const ZVPoint& point, int time, int /*replay*/) {
    Report("PenUp", point, time);
    if (pointer != 0 || !penIsDown) {
        return 0;
    }
    penIsDown = false;
    if (time == 0) {
        time = GetEngineTimeOfDayMs();
    }
    FeedAnalyzer(ZVCMouseData(point, time, MouseDataPool::kUiPool), false, true, false);
    return 1;
}

void ZVStateMachine::FeedAnalyzer(const ZVCMouseData& sample, bool unscaled, bool endMarker,
                                  bool keep) {
    ZVOS* os = GetOS();
    if (os == nullptr || !analyzer || !analyzer->IsRunning()) {
        return;
    }
    if (endMarker) {
        analyzer->PostPoint(
            NewMouseData(ZVCMouseData::kPenUpMarker, ZVPoint(1, 1), MouseDataPool::kUiPool, true));
    }
    const ZVPoint point =
        unscaled ? ZVPoint(sample) : ZVPoint(os->UnscaleX(sample.x), os->UnscaleY(sample.y));
    analyzer->PostPoint(NewMouseData(sample.kindOrTime, point, MouseDataPool::kUiPool, keep));
}

// --- the host services' calls ---

void ZVStateMachine::Report(const char* operation, const ZVPoint& point, int time) {
    if (operationObserver) {
        operationObserver(operation, point, time);
    }
}

void ZVStateMachine::CommitOnTimeout() {
    Report("CommitOnTimeout");
}

void ZVStateMachine::OnLongTimer() {
    Report("OnLongTimer");
}

void ZVStateMachine::CommitDatabasesNow() {
    Report("CommitDatabasesNow");
    ZVDbm* dbm = GetDbm();
    if (dbm != nullptr) {
        dbm->CommitDatabases();
    }
}

void ZVStateMachine::PostTapTimeout() {
    Report("PostTapTimeout");
}

void ZVStateMachine::PostPendingTap() {
    Report("PostPendingTap");
}

void ZVStateMachine::OnLongPressTimer() {
    Report("OnLongPressTimer");
}

void ZVStateMachine::CommitTentativeWord(int /*reason*/, int /*a*/, int /*b*/, int /*c*/,
                                         int /*d*/) {
    Report("CommitTentativeWord");
}

void ZVStateMachine::RefreshInputWindow() {
    Report("RefreshInputWindow");
}

void ZVStateMachine::ShowHelpText(const Str& /*text*/) {
    Report("ShowHelpText");
}

// --- the trace search's results ---

void ZVStateMachine::PostSearchResult(int key, int keyCode, int layer, bool flag, bool editFlag,
                                      WordArray* candidates, const uint32_t* tapRecord) {
    if (candidates != nullptr) {
        // A replaced key code makes the candidates moot: their words go back to the pool and the
        // list goes out empty, so that no one reads a recycled word.
        if (keyCode != GetSpecialKeyCode(0)) {
            RecycleWords(candidates);
        }
        DeliverSMUIEvent(kSearchCandidatesEvent, 0, candidates);
    }
    if (tapRecord != nullptr) {
        auto* copy = new uint32_t[kTapTimingValues];
        std::copy(tapRecord, tapRecord + kTapTimingValues, copy);
        DeliverSMUIEvent(kSearchTapTimingEvent, 0, copy);
    }
    const int value = editFlag ? kEditTraceValue : flag ? key + kFlaggedKeyOffset : key;
    const auto packed = static_cast<uintptr_t>(static_cast<uint32_t>(keyCode | layer << 8));
    DeliverSMUIEvent(kSearchKeyEvent, value, reinterpret_cast<void*>(packed));
}

void ZVStateMachine::RecycleWords(WordArray* words) {
    if (words != nullptr) {
        wordPool->ReturnWords(*words);
    }
}

// --- keyboard layers ---

void ZVStateMachine::SetKeyboardLayer(int layer) {
    if (layer == keyboardLayer.load()) {
        return;
    }
    keyboardLayer.store(layer);
    NotifyLayerListeners();
}

void ZVStateMachine::AddLayerListener(LayerListener* listener) {
    if (listener != nullptr && layerListeners.Find(listener) < 0) {
        layerListeners.Append(listener);
    }
}

void ZVStateMachine::RemoveLayerListener(LayerListener* listener) {
    const int found = layerListeners.Find(listener);
    if (found >= 0) {
        layerListeners.RemoveAt(found);
    }
}

void ZVStateMachine::NotifyLayerListeners() {
    // A listener may go while it is told.
    std::vector<LayerListener*> listeners;
    for (int i = layerListeners.GetCount() - 1; i >= 0; --i) {
        listeners.push_back(layerListeners[i]);
    }
    for (LayerListener* listener : listeners) {
        if (layerListeners.Find(listener) >= 0) {
            listener->OnLayerChanged(this);
        }
    }
}
