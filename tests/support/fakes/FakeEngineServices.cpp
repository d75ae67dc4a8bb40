// Fakes of the engine services that are not built yet: the host-services object and a default
// object factory over it, the real state machine built on it, the engine assertions, and the help
// texts of the flat engine interface. Controlled through FakeBridge.h.

#include <atomic>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "dbm/Dbm.h"
#include "runtime/EngineServices.h"
#include "runtime/MouseData.h"
#include "runtime/ObjectFactory.h"
#include "runtime/qt/OSImpl.h"
#include "search/SearchDB.h"
#include "statemachine/EngineInterface.h"
#include "statemachine/StateMachine.h"
#include "statemachine/StickyKeys.h"
#include "support/FakeResets.h"
#include "support/engine/StateMachineAccess.h"
#include "support/fakes/FakeEngineServices.h"

namespace {

// Null while no state machine is started; the functions below that need one test this pointer
// first. No lock guards it, so start and stop the machine while no other thread uses these
// functions.
std::unique_ptr<ZVStateMachine> stateMachine;

// Made anew whenever it becomes present, so that no test sees another's languages.
std::unique_ptr<ZVDbm> dbm;
std::atomic<bool> dbmPresent{false};

constexpr int kNoThreadIndex = -2;
// No two fields are equal, so code that mixes up two of them gives a visibly different result.
constexpr ZVTimeRecord kDefaultLocalTime = {2026, 1, 2, 3, 4, 5, 6};
constexpr const wchar_t* kDefaultBuildText = L"Jan  1 2026 00:00:00";

thread_local int threadIndex = kNoThreadIndex;
std::mutex messageMutex;
std::vector<std::string> messages;

// What the state machine's dispatcher and the timer entry received.
std::mutex receivedMutex;
std::vector<FakeBridge::Event> handledEvents;
std::vector<int> timerExpiries;
std::function<void(const FakeBridge::Event&)> eventHandler;

// Every fake host-services object answers these.
std::atomic<int> fakeOrientation{0};
std::atomic<int> screenWidth{0};
std::atomic<int> screenHeight{0};

// The Qt build's host services with the answers set here.
class FakeOS : public OSImplQt {
public:
    int GetThreadIndex() override { return threadIndex; }
    // The lock pairs with the one in SetLocalTime, so a reader on another thread gets one whole
    // record and not a mix of old and new fields.
    void GetLocalTime(ZVTimeRecord& time) override {
        std::lock_guard<std::mutex> lock(mutex);
        time = localTime;
    }
    const Str& GetBuildText() const override { return buildText; }
    int GetOrientation() override { return fakeOrientation.load(); }
    int GetScreenWidth() override { return screenWidth.load(); }
    int GetScreenHeight() override { return screenHeight.load(); }
    void ShowMessage(const Str& text) override {
        // The converted text is a heap buffer that this function must free. A null result is
        // recorded as an empty message, so the number of messages still matches the number of
        // calls.
        char* utf8 = text.ToUtf8(nullptr, -1);
        std::lock_guard<std::mutex> lock(messageMutex);
        messages.emplace_back(utf8 != nullptr ? utf8 : "");
        std::free(utf8);
    }
    bool OnTimer(int id) override {
        std::lock_guard<std::mutex> lock(receivedMutex);
        timerExpiries.push_back(id);
        return true;
    }

    std::mutex mutex;
    ZVTimeRecord localTime = kDefaultLocalTime;
    Str buildText{kDefaultBuildText};
};

// Made on first use, once every fake it calls is ready.
FakeOS& TheOS() {
    static FakeOS os;
    return os;
}
std::atomic<bool> osPresent{false};

// The default factory: the host services and the dictionary manager above, when present.
class FakeServicesFactory : public ObjectFactoryImpl {
public:
    ZVOS* GetOS() override { return osPresent.load() ? &TheOS() : nullptr; }
    // Presence is looked up on each call, so SetDbmPresent also affects a factory that already
    // exists. The flag is read before the pointer, which is why SetDbmPresent lowers it before
    // replacing the object.
    ZVDbm* GetDbm() override { return dbmPresent.load() ? ::dbm.get() : nullptr; }
};

// The help-text store's sections by code.
std::mutex helpTextMutex;
std::map<std::wstring, std::wstring> helpTexts;
constexpr int kMaxHelpCodeChars = 2;

std::mutex assertionMutex;
std::vector<FakeBridge::Assertion> assertions;

// Both assertion entry points end here. Null texts become empty strings, because a std::string
// must not be built from a null pointer; ReportAssertion passes no message, so its records have an
// empty one.
int RecordAssertion(const char* file, int line, const char* expression, const char* message) {
    std::lock_guard<std::mutex> lock(assertionMutex);
    assertions.push_back({file != nullptr ? file : "", line,
                          expression != nullptr ? expression : "",
                          message != nullptr ? message : ""});
    return 0;
}

}  // namespace

// --- the engine's declarations ---

int ReportAssertion(const char* file, int line, const char* expression) {
    return RecordAssertion(file, line, expression, nullptr);
}

int ReportAssertionMessage(const char* file, int line, const char* expression,
                           const char* message) {
    return RecordAssertion(file, line, expression, message);
}

Str GetHelpText(const Str& code) {
    // The length is checked before the lookup, so a text stored under a three-character code is
    // never found.
    if (!stateMachine || code.GetLength() < 1 || code.GetLength() > kMaxHelpCodeChars) {
        return Str();
    }
    std::lock_guard<std::mutex> lock(helpTextMutex);
    const auto found = helpTexts.find(std::wstring(code.GetBufferPointer(), code.GetLength()));
    return found == helpTexts.end() ? Str() : Str(found->second.c_str());
}

// --- control ---

namespace FakeBridge {

std::vector<std::string> Messages() {
    std::lock_guard<std::mutex> lock(messageMutex);
    return messages;
}

// Replaces the text a code already has. Neither pointer may be null, since both are turned into
// std::wstring.
void SetHelpText(const wchar_t* code, const wchar_t* text) {
    std::lock_guard<std::mutex> lock(helpTextMutex);
    helpTexts[code] = text;
}

void ClearMessages() {
    std::lock_guard<std::mutex> lock(messageMutex);
    messages.clear();
}

std::vector<int> TimerExpiries() {
    std::lock_guard<std::mutex> lock(receivedMutex);
    return timerExpiries;
}

std::vector<Event> HandledEvents() {
    std::lock_guard<std::mutex> lock(receivedMutex);
    return handledEvents;
}

void SetEventHandler(std::function<void(const Event&)> handler) {
    eventHandler = std::move(handler);
}

std::vector<Assertion> Assertions() {
    std::lock_guard<std::mutex> lock(assertionMutex);
    return assertions;
}

void StartStateMachine(ZVObjectFactory* factory) {
    // The old machine is destroyed before the new one is built; the assignment below alone would
    // build the new one while the old one still exists.
    StopStateMachine();
    ZVObjectFactory* made = factory != nullptr ? factory : new FakeServicesFactory();
    // The maker returns the same factory each time it is called, so it is installed just for the
    // constructor and removed afterwards. Left in place, it would hand this machine's factory to a
    // second machine.
    ZVStateMachine::SetFactoryMaker([made] { return made; });
    stateMachine = std::make_unique<ZVStateMachine>();
    ZVStateMachine::SetFactoryMaker(nullptr);
    using zorvo::test::StateMachineAccess;
    // Spent samples are pooled as they are while input is enabled.
    StateMachineAccess::SetInputEnabled(true);
    // Installed after construction, so events handled inside the constructor are not recorded.
    StateMachineAccess::SetEventObserver([](int eventId, int value, void* pointer) {
        const FakeBridge::Event event{eventId, value, pointer};
        {
            std::lock_guard<std::mutex> lock(receivedMutex);
            handledEvents.push_back(event);
        }
        // Called after the inner block has released receivedMutex: a handler may call
        // HandledEvents, which takes the same non-recursive mutex and would otherwise deadlock.
        // The event is already in that list by then.
        if (eventHandler) {
            eventHandler(event);
        }
    });
}

void StopStateMachine() {
    stateMachine.reset();
}

// Each call makes a separate object. It shares orientation, screen size, messages and timer
// expiries with the others, but has its own local time and build text, which start at the
// defaults.
ZVOS* NewFakeOS() {
    return new FakeOS();
}

// Without a machine the call has no effect, and StartStateMachine turns recycling on again, so
// call this after each start.
void SetRecyclingMouseData(bool recycling) {
    if (stateMachine) {
        zorvo::test::StateMachineAccess::SetInputEnabled(recycling);
    }
}

void SetAnalyzerRunning(bool running) {
    if (!stateMachine) {
        return;
    }
    if (running) {
        zorvo::test::StateMachineAccess::StartBackEnd();
    } else {
        zorvo::test::StateMachineAccess::StopBackEnd();
    }
}

// The sticky keys and the override that give each state on the letter layer; other values
// stand in the override, where they read as no shift.
void SetShiftDisplayState(int state) {
    // Without a machine even the sticky keys stay as they are.
    if (!stateMachine) {
        return;
    }
    constexpr int kShift = 0;
    constexpr int kAltLayer = 2;
    // Clears what an earlier call left in the sticky keys, so the result depends on the state
    // passed now and not on the order of calls.
    ZVStickyKeys::ClearAll();
    uint8_t states[ZVStickyKeys::kKeyCount] = {};
    int shiftOverride = state;
    // States 3 and 4 come from the sticky keys, the others from the override. State 4 turns on
    // keys 2 and 0 with override 0; state 3 turns on key 2 alone; state 2 turns on no key and sets
    // the override to 2.
    if (state == 3 || state == 4) {
        states[kAltLayer] = ZVStickyKeys::kOn;
        states[kShift] = state == 4 ? ZVStickyKeys::kOn : ZVStickyKeys::kOff;
        shiftOverride = 0;
    }
    ZVStickyKeys::SetStates(states, ZVStickyKeys::kKeyCount);
    zorvo::test::StateMachineAccess::SetShiftDisplayOverride(shiftOverride);
}

void SetAutoCapsState(int state) {
    if (stateMachine) {
        zorvo::test::StateMachineAccess::SetAutoCapsEngaged(state != 0);
    }
}

void SetOrientation(int value) {
    fakeOrientation.store(value);
}

void SetScreenSize(int width, int height) {
    screenWidth.store(width);
    screenHeight.store(height);
}

// The flag goes down first and up last, so a GetDbm call that starts during the exchange answers
// null and not a half-replaced object. Passing true again also makes a new manager, so a pointer
// obtained earlier is invalid after any call.
void SetDbmPresent(bool present) {
    dbmPresent.store(false);
    dbm.reset(present ? new ZVDbm() : nullptr);
    dbmPresent.store(present);
}
void SetOSPresent(bool present) {
    osPresent.store(present);
}
void SetThreadIndex(int index) {
    threadIndex = index;
}

// Changes the default factory's shared object; objects from NewFakeOS keep the default time.
void SetLocalTime(const ZVTimeRecord& time) {
    FakeOS& os = TheOS();
    std::lock_guard<std::mutex> lock(os.mutex);
    os.localTime = time;
}

// GetBuildText returns a reference to this same Str, so a caller that kept the reference sees the
// new text. Set it while no other thread reads it.
void SetBuildText(const wchar_t* text) {
    TheOS().buildText = text;
}

namespace {

// The machine goes first, since its factory answers from the dictionary manager and flags reset
// below. The records are emptied after that, so whatever the machine reports while it is being
// destroyed does not reach the next test.
void ResetEngineServices() {
    StopStateMachine();
    ZVStateMachine::SetFactoryMaker(nullptr);
    ZVStickyKeys::ClearAll();
    ZVCSearchDB::ResetProcessWideValues();
    ZVStateMachine::ResetAddWordCounter();
    SetDbmPresent(false);
    osPresent.store(false);
    threadIndex = kNoThreadIndex;
    SetLocalTime(kDefaultLocalTime);
    SetBuildText(kDefaultBuildText);
    SetOrientation(0);
    SetScreenSize(0, 0);
    ClearMessages();
    {
        // The block releases this mutex before the next one is taken, so the reset never holds two
        // of the record locks at once.
        std::lock_guard<std::mutex> lock(helpTextMutex);
        helpTexts.clear();
    }
    {
        std::lock_guard<std::mutex> lock(receivedMutex);
        handledEvents.clear();
        timerExpiries.clear();
    }
    // Dropped after the machine is gone, and with it whatever the handler captured, which may
    // belong to the finished test.
    eventHandler = nullptr;
    std::lock_guard<std::mutex> lock(assertionMutex);
    assertions.clear();
}

[[maybe_unused]] const bool resetRegistered =
    (zorvo::test::AddFakeReset(zorvo::test::ResetOrder::kServices, ResetEngineServices), true);

}  // namespace

}  // namespace FakeBridge
