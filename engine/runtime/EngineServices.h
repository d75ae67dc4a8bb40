#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/Array.h"
#include "runtime/Str.h"

// The host services and the engine assertions. ZVOS is the engine's host-services object; its
// operations reach the state machine, the dictionaries and the input window, so they are defined
// at the engine's top beside the composition root (engine/OS.cpp), which sees the whole engine.
// Assertions are defined by the host (tests link fakes of tests/support, tools the host of
// runtime/qt/host).
// What the engine asks of the state machine is in runtime/EngineHost.h.

class ZVCMouseData;
class ZVDbm;
struct SuggestionOptions;

// Engine assertions: they report and return 0, and execution always continues.
int ReportAssertion(const char* file, int line, const char* expression);
int ReportAssertionMessage(const char* file, int line, const char* expression, const char* message);

// --- object factory (runtime/ObjectFactory.h) ---

// The dictionary manager; null without a factory.
ZVDbm* GetDbm();

// --- host services ---

// Local date and time as ZVOS::GetLocalTime gives it.
struct ZVTimeRecord {
    uint16_t year;
    uint16_t month;  // 1-12
    uint16_t day;
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
    uint16_t milliseconds;
};

// Local date and time as ZVOS::GetLocalDateTime gives it.
struct ZVDateRecord {
    uint16_t year;
    uint16_t month;      // 1-12
    uint16_t dayOfWeek;  // left as it was
    uint16_t day;
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
    uint16_t milliseconds;  // always 0
};

// The engine's host services: screen size and scale ratios between the screen and the
// keyboard's design grid, orientation, colours, time and date, fonts, dialogs and messages; the
// engine timers' expiries into the state machine; the replay of recorded traces; context-help
// tips. One instance, made by the object factory. The scale and colour queries are also made on
// the analyzer thread; everything else runs on the UI thread unless it says otherwise.
class ZVOS {
public:
    static constexpr int kTimerCount = 12;
    // Engine timers that the host services arm or answer.
    static constexpr int kReplayTimer = 3;
    static constexpr int kFeedbackTimer = 4;
    static constexpr int kDeferredCommitTimer = 5;
    static constexpr int kBlinkTimer = 7;
    // The editor integration's catch-up with a host that applies edits later.
    static constexpr int kEditorCatchUpTimer = 11;
    // Commit reasons: a deferred commit, and the usual one.
    static constexpr int32_t kCommitReasonDeferred = 3;
    static constexpr int32_t kCommitReasonNormal = 7;
    // Orientation 1 is portrait; every other value landscape.
    static constexpr int kPortrait = 1;
    // Both screen sides at least this many pixels make a large screen.
    static constexpr int kLargeScreenSide = 400;
    // The entry of the replay list that a replay starts with, and how long after the recording
    // ends the replay starts.
    static constexpr int kReplayStartMs = 100;
    // A replay entry due further ahead than this is played at once.
    static constexpr int kReplayMaxWaitMs = 10000;

    ZVOS();
    virtual ~ZVOS();
    ZVOS(const ZVOS&) = delete;
    ZVOS& operator=(const ZVOS&) = delete;

    // --- virtual operations, in the order of the host-services table ---

    virtual int GetScreenHeight() = 0;
    virtual int GetScreenWidth() = 0;
    // 1 in portrait, any other value in landscape: the value given to SetOrientation.
    virtual int GetOrientation() { return orientation.load(std::memory_order_relaxed); }
    // Commits the tentative word and takes the new ratios; needs the dictionary manager.
    virtual void OnScreenSizeChanged(int width, int height);
    virtual void SetActiveFlag() = 0;
    virtual bool GetOptionalFlag() { return false; }
    // "month/day/year hour:minute:second", numbers without leading zeros.
    virtual void GetDateTimeText(Str& out) = 0;
    virtual void GetLocalDateTime(ZVDateRecord& date) = 0;
    virtual bool LoadFont(const Str& family) = 0;
    virtual bool UnloadFont(const Str& family) = 0;
    virtual void ReportStatistics(const Str& report, const Str& detail) = 0;
    // A non-null owner stops engine timers 0 to 10.
    virtual void SetTimerOwner(void* owner);
    // The engine's timer entry: engine timer id (0 to 10) expired, on the UI thread. False, doing
    // nothing, while there is no state machine or it is not started.
    virtual bool OnTimer(int id);
    virtual void OnIdle() {}
    // A dialog whose answer reaches the state machine later (engine event 159); 2.
    virtual int ShowDialog(const Str& text, const Str& title, int cookie) = 0;
    virtual void HandleUiRequest(const Str& /*text*/, int /*kind*/) {}
    virtual void PlayFeedback(int /*kind*/, int /*value*/) {}
    virtual void ShowProperties() = 0;
    virtual void HostNotifyA() = 0;
    // The key code of a control character: 8, 9, 13, 27 and 32 as themselves, 127 the delete key
    // (46); every other character 0.
    virtual int MapControlChar(int character) = 0;
    virtual bool FileExists(const Str& name) = 0;
    virtual void ResetHelpPages() = 0;
    virtual void HostNotifyB() = 0;
    virtual int HostQueryA() = 0;
    virtual int HostQueryB() { return 0; }
    virtual void ClearActiveFlag() = 0;
    // Any thread.
    virtual void Sleep(int ms) = 0;
    // The trace-log ring of the calling thread, 0 to 4; any other value selects the shared ring.
    virtual int GetThreadIndex() = 0;
    virtual void HostNotifyC() = 0;
    virtual void GetLocalTime(ZVTimeRecord& time) = 0;
    // The ARGB value of a colour id 0 to 24; an id above 24 (an ARGB value already) unchanged.
    // Any thread.
    // The one table of runtime/Colors.h (EngineColorToArgb): colour 14 is read from the
    // configuration ("config.dat" integer 52) once it is loaded, and kept for the process.
    virtual uint32_t GetColor(int id);
    // Lets the input window take a setting, then recomputes the configuration's suggestion
    // options; 0 without a configuration.
    virtual int UpdateSuggestionOptions(int a, int b);
    // Posts engine event 116 while there is a state machine.
    virtual void PostRedraw();
    virtual void HostNotifyD() = 0;
    virtual void ReportCandidate(int positionFlags, int index, int count, const Str& text,
                                 int value) = 0;
    virtual void HostNotifyE() = 0;
    // A message for the user (e.g. a language that failed to open).
    virtual void ShowMessage(const Str& text) = 0;
    // A notice of four numbers for the host (the keyboard window's commands send them); the Qt
    // host takes none.
    virtual void NotifyHost(int /*a*/, int /*b*/, int /*c*/, int /*d*/) {}

    // The engine's build date and time, "Mmm dd yyyy hh:mm:ss".
    virtual const Str& GetBuildText() const { return buildText; }

    // --- scaling between the design grid and the screen (any thread) ---

    // A design length scaled to the screen; a length of 1 stays 1 with keepOne.
    int16_t ScaleX(int value, bool keepOne) const;
    int16_t ScaleY(int value, bool keepOne) const;
    // A screen length in design units.
    int16_t UnscaleX(int value) const;
    int16_t UnscaleY(int value) const;
    // The smaller of both scalings.
    int16_t ScaleLength(int value) const;
    // ScaleY with keepOne, reduced to nine tenths in landscape on a small screen.
    int16_t ScaleYCompact(int value) const;
    // Per axis: no scaling when the sizes are equal or either is below 1, else the whole
    // multiple or the plain ratio; then the dictionary's ratios and the input window. A screen
    // size outside 0 .. zorvo::kMaxScreenSize leaves its axis unscaled.
    void SetScreenRatios(int screenWidth, int screenHeight, int designWidth, int designHeight);
    // Stores the orientation and reloads the keyboards.
    void SetOrientation(int value);
    bool IsLargeScreen() const { return largeScreen.load(std::memory_order_relaxed); }
    void SetLargeScreen(bool large) { largeScreen.store(large); }

    // --- commits and tips ---

    // Asks for a commit 250 ms from now (timer 5) after telling the integration, with the
    // editor's feedback unless quiet. Any thread: off the UI thread the input window is redrawn
    // when the timer fires, not at once.
    void RequestDeferredCommit(int value);
    void RequestDeferredCommitQuiet(int value);
    int32_t GetCommitReason() const { return commitReason.load(); }
    void SetCommitReason(int32_t reason) { commitReason.store(reason); }
    // A context-help request: mode, help id character and an argument.
    void HandleCommandKey(int mode, int id, const Str& argument);
    // The warning of a refused input: the integration's own, else the host's UI action 1 unless
    // quiet; the keyboard window frames itself in colour 3 until timer 5 expires (250 ms).
    void ShowWarningFlash(int kind);
    static constexpr int kWarningFrameColorId = 3;

    // --- the trace replay ---

    // The recorded trace (state machine's test-sample events): a pen-down marker (kind 0), the
    // first sample, the moves, a pen-up marker (kind 1) and the last sample; samples carry their
    // recorded time as kind. The list owns its samples.
    Array<ZVCMouseData*>& GetReplayList() { return replayList; }
    int32_t GetReplayIndex() const { return replayIndex; }
    void SetReplayIndex(int32_t index) { replayIndex = index; }
    int32_t GetReplayClockOffset() const { return replayClockOffset; }
    void SetReplayClockOffset(int32_t offset) { replayClockOffset = offset; }
    // Returns every replay sample to the sample pool and rewinds the replay.
    void ClearReplay();
    // Samples the replay has handed to the state machine's pen operations since the host
    // services were made, one per sample: the operations the machine runs of its own accord
    // inside them (a move from off the keyboard turned into a pen-down) are not counted.
    int64_t GetReplayedSampleCount() const { return replayedSamples; }

    // --- option flags mirrored from the engine settings by the state machine (any thread) ---

    bool IsQuietMode() const { return quietMode.load(); }
    void SetQuietMode(bool on) { quietMode.store(on); }
    bool IsHapticFeedback() const { return hapticFeedback.load(); }
    void SetHapticFeedback(bool on) { hapticFeedback.store(on); }
    // Read by the trace analysis for a tap row.
    bool IsRubbing() const { return rubbing.load(); }
    void SetRubbing(bool on) { rubbing.store(on); }
    bool IsTipIndicator() const { return tipIndicator.load(); }
    void SetTipIndicator(bool on) { tipIndicator.store(on); }
    // Set while tips may be shown.
    bool GetTipFlag() const { return tipFlag.load(); }
    void SetTipFlag(bool on) { tipFlag.store(on); }
    bool GetFurtherOption() const { return furtherOption.load(); }
    void SetFurtherOption(bool on) { furtherOption.store(on); }

    // Non-zero: taps are aligned with an allowance of 5 instead of 4 and list 5 first.
    int32_t GetAllowance() const { return allowance.load(); }
    void SetAllowance(int32_t value) { allowance.store(value); }
    // While set, the trace search offers the pen-down key's character as a candidate.
    bool GetSingleKeyCandidateFlag() const { return singleKeyCandidate.load() != 0; }
    void SetSingleKeyCandidateFlag(bool on) { singleKeyCandidate.store(on ? 1 : 0); }

    // The colour id the keyboard window frames itself in; kNoFrameColorId draws no frame.
    static constexpr int kNoFrameColorId = 7;
    int GetFrameColorId() const { return frameColorId.load(); }
    void SetFrameColorId(int id) { frameColorId.store(id); }

    // The choice mode of the engine interface's SetChoiceMode, read by the input window.
    int8_t GetChoiceMode() const { return choiceMode; }
    void SetChoiceMode(int8_t mode) { choiceMode = mode; }

    void* GetTimerOwner() const { return timerOwner; }

    // --- state the input handling reads and writes (UI thread) ---

    static constexpr int kCommandValueCount = 8;
    static constexpr int kReservedCommandValue = 3;
    static constexpr int kKeyFilterKeys = 256;

    bool GetBlueKeyFlag() const { return blueKey; }
    void SetBlueKeyFlag(bool on) { blueKey = on; }
    // While set, keys ask the host for no UI action of their class.
    bool IsKeyActionSuppressed() const { return keyActionSuppressed; }
    void SetKeyActionSuppressed(bool on) { keyActionSuppressed = on; }
    // While set, keys that ask for it request the second UI action too.
    bool GetSecondActionFlag() const { return secondAction; }
    void SetSecondActionFlag(bool on) { secondAction = on; }
    // The key filter: a key is claimed when its bit is set and its character is in the filter's
    // characters, or there are none. Keys outside 0 .. 255 are never claimed.
    void AddFilteredKey(int key);
    void AddFilteredChar(wchar_t character);
    void ClearKeyFilter();
    bool IsFilteredKey(int key) const;
    bool IsKeyClaimed(int key, wchar_t character) const;
    const Str& GetFilteredChars() const { return filteredChars; }
    // Values by command index; index 3 is reserved and, like an index out of range, reads 0 and
    // takes nothing.
    int32_t GetCommandValue(int index) const;
    void SetCommandValue(int index, int32_t value);
    const Str& GetCommandText() const { return commandText; }
    void SetCommandText(const Str& text) { commandText = text; }

protected:
    // The replay step of timer 3.
    void PlayReplay();
    void DeferCommit(int value, bool feedback);

private:
    // A scale ratio packed as numerator << 32 | denominator, so that a reader on another thread
    // never sees half of a new ratio.
    static int64_t PackRatio(int32_t numerator, int32_t denominator);
    static int16_t Scale(int value, bool keepOne, int64_t ratio);
    static int16_t Unscale(int value, int64_t ratio);
    static int64_t RatioOf(int screen, int design);

    Str buildText{__DATE__ " " __TIME__};
    std::atomic<int32_t> commitReason{kCommitReasonNormal};
    std::atomic<bool> largeScreen{false};
    std::atomic<bool> quietMode{false};
    std::atomic<bool> hapticFeedback{true};
    std::atomic<bool> rubbing{false};
    std::atomic<bool> tipIndicator{true};
    std::atomic<bool> furtherOption{true};
    std::atomic<bool> tipFlag{false};
    Array<ZVCMouseData*> replayList{Array<ZVCMouseData*>::kDefaultCapacity};
    int32_t replayClockOffset = 0;
    int32_t replayIndex = 0;
    void* timerOwner = nullptr;
    std::atomic<int32_t> orientation{0};
    std::atomic<int64_t> ratioX{0};
    std::atomic<int64_t> ratioY{0};
    // Tick-clock milliseconds (GetEngineTickMs) of the replayed trace's pen-down, and the
    // recorded time of its first sample.
    int64_t replayTimeBase = 0;
    int64_t replayFirstSampleTime = 0;
    int64_t replayedSamples = 0;
    int8_t choiceMode = 0;
    std::atomic<int32_t> frameColorId{kNoFrameColorId};
    std::atomic<int32_t> allowance{0};
    std::atomic<uint8_t> singleKeyCandidate{0};
    bool blueKey = false;
    bool keyActionSuppressed = false;
    bool secondAction = false;
    uint8_t filteredKeys[kKeyFilterKeys / 8] = {};
    Str filteredChars;
    int32_t commandValues[kCommandValueCount] = {};
    Str commandText;
};

// The host-services object; null without a factory (runtime/ObjectFactory.h).
ZVOS* GetOS();

// Fills the suggestion options from the settings and the current language: the dictionary flag
// tells whether the language database has a second section; Chinese and Japanese suggest nothing.
// Leaves them as they are without the dictionary manager or the settings store.
void ComputeSuggestionOptions(SuggestionOptions& options);
void ClearSuggestionOptions(SuggestionOptions& options);
