/*
 * Checks how the sticky keys move between off, on and locked, and what each move tells the editor
 * and the listeners. The key states, the changed flag and the listener list are static and outlive
 * a test, so the fixture resets them. The tests drive ZVStickyKeys directly, then read the states
 * copied out by GetStates, the key events in the integration's call log and the names that
 * listeners appended to heard. A logged event gives the key code, the action (1 press, 2 release,
 * 3 both in one) and any modifier held.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "statemachine/StickyKeys.h"
#include "support/engine/StateMachineFixture.h"

namespace {

using zorvo::test::MachineTest;

// Records the order in which listeners are told.
class NamedListener : public ZVStickyKeys::KeyChangeListener {
public:
    NamedListener(std::vector<std::string>& heard, std::string name)
        : heard(heard), name(std::move(name)) {}
    void OnKeyStateChanged() override { heard.push_back(name); }

private:
    std::vector<std::string>& heard;
    std::string name;
};

class StickyKeysTest : public MachineTest {
protected:
    void SetUp() override {
        Build();
        ZVStickyKeys::ClearAll();
        ZVStickyKeys::ResetChanged();
        // Added after the clearing above, so that the reset itself is not recorded in heard.
        ZVStickyKeys::AddListener(&listener);
        Integration().calls.clear();
    }
    void TearDown() override {
        // Listeners go first: one that a test declared locally is already destroyed by now, and
        // the list still holds its pointer, so nothing may notify it.
        ZVStickyKeys::ClearListeners();
        ZVStickyKeys::ClearAll();
        StopEngine();
    }

    std::vector<std::string> Sends() const {
        std::vector<std::string> sends;
        for (const std::string& call : factory->integration->calls) {
            // rfind with position 0 can match only at the start, which makes this a prefix test.
            if (call.rfind("SendKeyEvent", 0) == 0) {
                sends.push_back(call);
            }
        }
        return sends;
    }
    // The key indexes the copied array directly, so it must be 0 to 12.
    static int State(int key) {
        uint8_t states[ZVStickyKeys::kKeyCount] = {};
        ZVStickyKeys::GetStates(states, ZVStickyKeys::kKeyCount);
        return states[key];
    }

    // Declared before listener, which keeps a reference to it: members are built in this order and
    // destroyed in reverse.
    std::vector<std::string> heard;
    NamedListener listener{heard, "listener"};
};

TEST_F(StickyKeysTest, PressingTwiceSendsOnePressAndNotifiesOnce) {
    ZVStickyKeys::Press(0, true);
    ZVStickyKeys::Press(0, true);
    // The press goes out with shift already held.
    EXPECT_EQ(Sends(), std::vector<std::string>{"SendKeyEvent 16 1 shift"});
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_TRUE(ZVStickyKeys::IsShiftActive());
    EXPECT_TRUE(ZVStickyKeys::IsChanged());

    ZVStickyKeys::Release(0, true);
    ZVStickyKeys::Release(0, true);
    // The release carries no shift, because the key's state is already off when the event goes
    // out.
    EXPECT_EQ(Sends(), (std::vector<std::string>{"SendKeyEvent 16 1 shift", "SendKeyEvent 16 2"}));
    EXPECT_EQ(heard.size(), 2u);
}

// The caps latch reaches the editor as a press and release both ways; the other keys carry the
// codes of the key-code table.
TEST_F(StickyKeysTest, KeysSendTheirCodesAndTheCapsLatchPressesAndReleases) {
    struct Case {
        int key;
        const char* press;
        const char* release;
    };
    const Case cases[] = {
        {9, "SendKeyEvent 20 3", "SendKeyEvent 20 3"},
        {1, "SendKeyEvent 17 1", "SendKeyEvent 17 2"},
        {3, "SendKeyEvent 91 1", "SendKeyEvent 91 2"},
        {4, "SendKeyEvent 18 1", "SendKeyEvent 18 2"},
        {8, "SendKeyEvent 145 1", "SendKeyEvent 145 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Integration().calls.clear();
        ZVStickyKeys::Press(c.key, true);
        // Releasing also leaves the key off for the next row; a modifier still held would be
        // appended to that row's events.
        ZVStickyKeys::Release(c.key, true);
        EXPECT_EQ(Sends(), (std::vector<std::string>{c.press, c.release}));
    }
    // A key without a code sends nothing.
    Integration().calls.clear();
    ZVStickyKeys::Press(2, true);
    EXPECT_TRUE(ZVStickyKeys::IsAltActive());
    EXPECT_TRUE(Sends().empty());
}

// Keys 0 and 1 lie inside the released range and 7 and 11 outside it, with one on and one locked
// on each side.
TEST_F(StickyKeysTest, ReleaseLatchedTurnsKeysZeroToSixOffAndSendsOnlyForLatchedOnes) {
    ZVStickyKeys::Lock(0);
    ZVStickyKeys::Press(1, false);
    ZVStickyKeys::Press(7, false);
    ZVStickyKeys::Lock(11);
    Integration().calls.clear();
    ZVStickyKeys::ReleaseLatched();
    EXPECT_EQ(State(0), ZVStickyKeys::kOff);
    EXPECT_EQ(State(1), ZVStickyKeys::kOff);
    EXPECT_EQ(State(7), ZVStickyKeys::kOn);
    EXPECT_EQ(State(11), ZVStickyKeys::kLocked);
    // The locked shift goes silently (after control, whose release it still modifies).
    EXPECT_EQ(Sends(), std::vector<std::string>{"SendKeyEvent 17 2 shift"});
}

TEST_F(StickyKeysTest, ToggleSwitchLockAndClearMoveBetweenTheStates) {
    // Toggle returns whether the key is active afterwards. On and locked both go to off, so a
    // locked key needs one toggle, not two.
    EXPECT_TRUE(ZVStickyKeys::Toggle(0));
    EXPECT_EQ(State(0), ZVStickyKeys::kOn);
    EXPECT_FALSE(ZVStickyKeys::Toggle(0));
    ZVStickyKeys::Lock(0);
    EXPECT_EQ(State(0), ZVStickyKeys::kLocked);
    EXPECT_FALSE(ZVStickyKeys::Toggle(0));
    EXPECT_EQ(State(0), ZVStickyKeys::kOff);
    EXPECT_TRUE(Sends().empty());  // toggling sends nothing

    // Switch flips the state and returns the result as Toggle does, but also sends the press or
    // release.
    EXPECT_TRUE(ZVStickyKeys::Switch(1));
    EXPECT_FALSE(ZVStickyKeys::Switch(1));
    EXPECT_EQ(Sends(), (std::vector<std::string>{"SendKeyEvent 17 1", "SendKeyEvent 17 2"}));

    ZVStickyKeys::Lock(12);
    ZVStickyKeys::Clear(12);
    EXPECT_FALSE(ZVStickyKeys::IsActive(12));
    // Indices outside the thirteen keys change nothing.
    heard.clear();
    // The moves above set the flag, so it is reset to let the last check see only the out-of-range
    // calls.
    ZVStickyKeys::ResetChanged();
    ZVStickyKeys::Press(13, true);
    ZVStickyKeys::Lock(-1);
    EXPECT_FALSE(ZVStickyKeys::Toggle(13));
    EXPECT_FALSE(ZVStickyKeys::IsActive(13));
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(ZVStickyKeys::IsChanged());
}

TEST_F(StickyKeysTest, SetStatesTakesThirteenBytesAndTellsNobody) {
    // Longer than the thirteen keys on purpose. The bytes of out from 13 to 19 start at 0 and must
    // stay 0, which shows that the copying stops at kKeyCount whatever length is passed.
    uint8_t in[20];
    for (uint8_t& b : in) {
        b = ZVStickyKeys::kLocked;
    }
    ZVStickyKeys::SetStates(in, 20);
    uint8_t out[20] = {};
    ZVStickyKeys::GetStates(out, 20);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(out[i], i < ZVStickyKeys::kKeyCount ? ZVStickyKeys::kLocked : 0) << i;
    }
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(ZVStickyKeys::IsChanged());
}

TEST_F(StickyKeysTest, ListenersAreToldNewestFirstAndHeldOnce) {
    ZVStickyKeys::ClearListeners();
    NamedListener a(heard, "A");
    NamedListener b(heard, "B");
    ZVStickyKeys::AddListener(&a);
    ZVStickyKeys::AddListener(&b);
    // The repeated add is ignored and A keeps its place. Moving it to the front would give A, B,
    // and holding it twice would give A, B, A.
    ZVStickyKeys::AddListener(&a);
    ZVStickyKeys::Press(0, false);
    EXPECT_EQ(heard, (std::vector<std::string>{"B", "A"}));
    ZVStickyKeys::RemoveListener(&b);
    heard.clear();
    ZVStickyKeys::Release(0, false);
    EXPECT_EQ(heard, std::vector<std::string>{"A"});
}

}  // namespace
