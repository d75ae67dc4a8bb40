#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "runtime/Array.h"
#include "runtime/EngineHost.h"
#include "runtime/Geometry.h"
#include "runtime/MouseData.h"
#include "trace/BackEndLinks.h"

class ZVObjectFactory;
class WordArray;
class WordPool;
class ZVCIPAnalyzer;
class ZVCIPTable;
class ZVCSearchDB;
class ZVNavBarManager;
class Str;

// Stand-in for the input state machine until its subsystem lands: it owns the object factory,
// starts the factory's services as the engine does ("config.dat", then the settings store) and
// answers the engine's questions with the values set here. Start builds the trace analyzer and
// the navigation bar manager; its pen operations feed the analyzer, and its other operations
// have no effect but are reported to an observer. One at a time; it installs itself as the
// engine host for its lifetime, on the thread that constructs it (the UI thread).
class ZVStateMachine : public ZVEngineHost {
public:
    // Told of keyboard-layer changes and of every keyboard load.
    class LayerListener {
    public:
        virtual void OnLayerChanged(ZVStateMachine* machine) = 0;

    protected:
        virtual ~LayerListener() = default;
    };

    // Keyboard layers.
    static constexpr int kLetterLayer = 0;
    static constexpr int kNumberLayer = 1;
    static constexpr int kEditLayer = 2;
    // The recorded-sample events of a trace replay: pen down, move and up.
    static constexpr int kTestPenDownEvent = 112;
    static constexpr int kTestPenMoveEvent = 113;
    static constexpr int kTestPenUpEvent = 114;

    // On the given factory (owned from now on), else on the Qt build's factory.
    explicit ZVStateMachine(ZVObjectFactory* factory = nullptr);
    // Stops first; the services go while the state machine still answers for them.
    virtual ~ZVStateMachine();
    ZVStateMachine(const ZVStateMachine&) = delete;
    ZVStateMachine& operator=(const ZVStateMachine&) = delete;

    // The one state machine; null before it is constructed and after it is destroyed.
    static ZVStateMachine* GetInstance();
    ZVStateMachine* Self() { return this; }

    ZVObjectFactory* GetObjectFactory() const override { return factory.get(); }
    int GetActiveDisplay() const override { return activeDisplay; }
    int GetShiftDisplayState() const override { return shiftDisplayState.load(); }
    int GetAutoCapsState() const override { return autoCapsState.load(); }
    // With an analyzer of its own, whether its thread runs; else the value set here.
    bool IsAnalyzerRunning() const override;
    bool IsRecyclingMouseData() const override { return recyclingMouseData.load(); }
    MouseDataPool& GetMouseDataPool() override { return mouseDataPool; }
    void RecycleMouseData(Array<ZVCMouseData*>* samples) override;
    bool IsUiThread() const override { return std::this_thread::get_id() == uiThread; }

    // --- life ---

    // The engine's start: the back end (RestartSearch), the navigation bar manager when
    // "config.dat" boolean 21 asks for one, then ready.
    void Start();
    // Not ready; the navigation bar manager and the analyzer go. Nothing without a start.
    void Stop();
    // Tested by the timer entry: timers do nothing before the engine is ready.
    bool IsReady() const { return ready.load() != 0; }
    void SetReady(bool on) { ready.store(on ? 1 : 0); }
    // With argument 1 only posts engine event 135. Otherwise, with host services and the
    // back-end flag, builds the word search, the inflection-point table and the analyzer when
    // missing, in that order, and starts the analyzer's thread.
    void RestartSearch(int argument);
    ZVCIPAnalyzer* GetAnalyzer() const { return analyzer.get(); }
    ZVNavBarManager* GetNavBarManager() const { return navBarManager.get(); }

    // The dispatcher of engine events (id 101 to 179, a 32-bit value, a pointer whose handler
    // takes it over), on the UI thread. The stand-in records the test samples of a replay
    // (events 112 to 114), recycles handed-over samples (134) and frees search results (102,
    // 103), then hands every event to its observer (with a null pointer for those freed).
    void HandleEvent(int eventId, int value, void* pointer);
    using EventObserver = std::function<void(int eventId, int value, void* pointer)>;
    void SetEventObserver(EventObserver observer) { eventObserver = std::move(observer); }

    // --- pen input (screen units, pointer index, engine time in ms: 0 reads the clock) ---

    // The pen-down's start marker, then its sample. Replay set: from the trace replay.
    int PenDown(int pointer, const ZVPoint& point, int time, int replay);
    int PenMove(int pointer, const ZVPoint& point, int time);
    // The end marker, then the last sample.
    int PenUp(int pointer, const ZVPoint& point, int time, int replay);
    // Posts a copy of the sample to a running analyzer, in keyboard design units unless
    // unscaled, after an end marker when asked; keep keeps a marker kind.
    void FeedAnalyzer(const ZVCMouseData& sample, bool unscaled, bool endMarker, bool keep);

    // --- what the host services call (no effect in the stand-in but the observer) ---

    void CommitOnTimeout();
    void OnLongTimer();
    // Commits the language and user database images.
    void CommitDatabasesNow();
    void PostTapTimeout();
    void PostPendingTap();
    void OnLongPressTimer();
    void CommitTentativeWord(int reason, int a, int b, int c, int d);
    void RefreshInputWindow();
    void ShowHelpText(const Str& text);

    // Every operation above reports its name, and the pen operations their point and time
    // (others (0, 0) and 0), on the calling thread.
    using OperationObserver =
        std::function<void(const char* operation, const ZVPoint& point, int time)>;
    void SetOperationObserver(OperationObserver observer) {
        operationObserver = std::move(observer);
    }

    // --- the trace search's results (analyzer thread) ---

    // Search results go out as engine events through the bridge.
    void PostSearchResult(int key, int keyCode, int layer, bool flag, bool editFlag,
                          WordArray* candidates, const uint32_t* tapRecord) override;
    void RecycleWords(WordArray* words) override;
    void SetTraceOverflow(int value) override { traceOverflow.store(value); }
    int GetTraceOverflow() const { return traceOverflow.load(); }
    void SetLastTapTime(uint32_t time) override { lastTapTime.store(time); }
    uint32_t GetLastTapTime() const override { return lastTapTime.load(); }
    WordPool& GetWordPool() { return *wordPool; }
    ZVCSearchDB* GetSearchDB() const { return searchDB.get(); }
    ZVCIPTable* GetIPTable() const { return table.get(); }

    // --- keyboard layers ---

    int GetKeyboardLayer() const override { return keyboardLayer.load(); }
    // The stand-in's layer switch: stores the layer and tells the listeners when it changes.
    void SetKeyboardLayer(int layer);
    // Each listener once; told last registered first.
    void AddLayerListener(LayerListener* listener);
    void RemoveLayerListener(LayerListener* listener);
    void NotifyLayerListeners();

    // The stand-in's answers, until the state machine's own state drives them.
    void SetShiftDisplayState(int state) { shiftDisplayState.store(state); }
    void SetAutoCapsState(int state) { autoCapsState.store(state); }
    void SetAnalyzerRunning(bool running) { analyzerRunning.store(running); }
    void SetRecyclingMouseData(bool recycling) { recyclingMouseData.store(recycling); }
    // The back-end flag: without it RestartSearch builds no analyzer (set at construction).
    void SetBackEndEnabled(bool on) { backEnd = on; }
    // What RestartSearch builds the analyzer with (tests; a ZVCIPAnalyzer by default).
    using AnalyzerMaker = std::function<ZVCIPAnalyzer*(ZVBackEndLinks* links)>;
    void SetAnalyzerMaker(AnalyzerMaker maker) { analyzerMaker = std::move(maker); }

private:
    void Report(const char* operation, const ZVPoint& point = ZVPoint(), int time = 0);
    // Events 112 to 114: the sample at a packed design point (x low, y high) with its time.
    void RecordTestSample(int eventId, int time, void* packedPoint);

    MouseDataPool mouseDataPool;
    std::unique_ptr<ZVObjectFactory> factory;
    std::thread::id uiThread;
    int activeDisplay = 0;
    std::atomic<int> shiftDisplayState{0};
    std::atomic<int> autoCapsState{0};
    std::atomic<bool> analyzerRunning{true};
    std::atomic<bool> recyclingMouseData{true};
    std::atomic<uint8_t> ready{0};
    bool started = false;
    bool backEnd = true;
    ZVBackEndLinks links;
    std::unique_ptr<WordPool> wordPool;
    std::atomic<int> traceOverflow{0};
    std::atomic<uint32_t> lastTapTime{0};
    std::unique_ptr<ZVCSearchDB> searchDB;
    std::unique_ptr<ZVCIPTable> table;
    std::unique_ptr<ZVCIPAnalyzer> analyzer;
    std::unique_ptr<ZVNavBarManager> navBarManager;
    std::atomic<int> keyboardLayer{kLetterLayer};
    Array<LayerListener*> layerListeners;
    bool penIsDown = false;
    EventObserver eventObserver;
    OperationObserver operationObserver;
    AnalyzerMaker analyzerMaker;
};
