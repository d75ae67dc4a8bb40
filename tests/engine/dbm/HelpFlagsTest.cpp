/*
 * Tests the help flags that ZVCshFlags keeps in the user database: a pending and a done bit for
 * each id, a queue read from the pending bits, and listeners told of changes. The fixture starts
 * from a newly created database and registers one listener that logs itself in calls. Tests then
 * drive csh and check the queries, that log or the committed bytes. Id 1 is the master switch:
 * while it is not pending, most other ids cannot be set pending, so tests set it first.
 */
#include "dbm/HelpFlags.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/dbm/UserDbFixture.h"

namespace {

// Listeners of one test share a single log, so the order of its entries is the order in which they
// were told. The log is held by reference and has to outlive them.
class RecordingListener : public ZVCshListener {
public:
    RecordingListener(std::vector<const RecordingListener*>& calls) : calls(calls) {}
    void OnCshChanged(ZVDbm* dbm) override {
        calls.push_back(this);
        seen = dbm;
    }
    std::vector<const RecordingListener*>& calls;
    ZVDbm* seen = nullptr;
};

class HelpFlagsTest : public UserDbFixture {
protected:
    void SetUp() override {
        UserDbFixture::SetUp();
        // Only a newly created file has the starting flags the tests count on.
        ASSERT_EQ(Open(), zorvo::UdbOpenResult::kCreated);
        csh.AddCshListener(&listener);
    }

    // Stands for the ZVDbm that listeners are told about.
    ZVDbm* const dbm = reinterpret_cast<ZVDbm*>(0x1000);
    ZVCshFlags csh{udb, dbm};
    std::vector<const RecordingListener*> calls;
    // Members are initialised in the order of declaration, so calls has to stand above the
    // listener that refers to it.
    RecordingListener listener{calls};
};

TEST_F(HelpFlagsTest, NewDatabaseHasTipsTwoAndFivePendingAndAnEmptyQueue) {
    for (int id = 0; id < ZVCshFlags::kIdCount; ++id) {
        EXPECT_EQ(csh.IsCshPending(static_cast<uint8_t>(id)), id == 2 || id == 5) << id;
        EXPECT_FALSE(csh.IsCshDone(static_cast<uint8_t>(id))) << id;
    }
    // Ids 2 and 5 are pending, yet the queue is empty because it serves only ids from 32 on.
    EXPECT_FALSE(csh.HasPendingCsh());
    EXPECT_EQ(csh.PopPendingCsh(true), 0);
    EXPECT_EQ(GetKeyHelpCshId(), 5);
}

TEST_F(HelpFlagsTest, MasterSwitchGatesSettingButNotClearing) {
    csh.SetCshPending(40, true);
    EXPECT_FALSE(csh.IsCshPending(40));
    EXPECT_TRUE(calls.empty()) << "a refused set tells nobody";

    csh.SetCshPending(40, false);
    EXPECT_EQ(calls.size(), 1u) << "a clear is written and told even when nothing changes";
    EXPECT_EQ(listener.seen, dbm);

    csh.SetCshPending(1, true);
    csh.SetCshPending(40, true);
    EXPECT_TRUE(csh.IsCshPending(40));
    EXPECT_TRUE(csh.HasPendingCsh());
    // Drops the entries of the two sets above, so that the check below is about the pop alone.
    calls.clear();

    EXPECT_EQ(csh.PopPendingCsh(true), 40);
    EXPECT_FALSE(csh.IsCshPending(40));
    EXPECT_TRUE(calls.empty()) << "popping tells nobody";
}

TEST_F(HelpFlagsTest, SomeIdsAreAllowedWithoutTheMasterSwitch) {
    // A new database has 2 and 5 pending; cleared here, they can only be pending in the loop
    // because the set was accepted.
    csh.SetCshPending(2, false);
    csh.SetCshPending(5, false);
    for (int id = 0; id < ZVCshFlags::kIdCount; ++id) {
        csh.SetCshPending(static_cast<uint8_t>(id), true);
        bool allowed = id == 1 || id == 2 || id == 5 || id == 66;
        EXPECT_EQ(csh.IsCshPending(static_cast<uint8_t>(id)), allowed) << id;
        // Matters most for id 1: left pending, it would let the later ids through.
        csh.SetCshPending(static_cast<uint8_t>(id), false);
    }
}

TEST_F(HelpFlagsTest, QueueServesTheLowestPendingIdFromThirtyTwoOn) {
    csh.SetCshPending(1, true);
    for (uint8_t id : {70, 33, 127, 31}) {
        csh.SetCshPending(id, true);
    }
    EXPECT_EQ(csh.PopPendingCsh(false), 33);
    EXPECT_EQ(csh.PopPendingCsh(false), 33) << "peeking keeps it";
    EXPECT_EQ(csh.PopPendingCsh(true), 33);
    EXPECT_EQ(csh.PopPendingCsh(true), 70);
    EXPECT_EQ(csh.PopPendingCsh(true), 127);
    EXPECT_EQ(csh.PopPendingCsh(true), 0);
    EXPECT_FALSE(csh.HasPendingCsh());
    EXPECT_TRUE(csh.IsCshPending(31)) << "ids below 32 are flags, not queued";
}

TEST_F(HelpFlagsTest, DoneBlocksPendingForGoodExceptForSixtyFive) {
    csh.MarkCshDone(5);
    EXPECT_TRUE(csh.IsCshDone(5));
    EXPECT_FALSE(csh.IsCshPending(5));
    EXPECT_EQ(calls.size(), 1u);
    // Id 5 needs no master switch, so only its done bit can refuse this.
    csh.SetCshPending(5, true);
    EXPECT_FALSE(csh.IsCshPending(5));

    csh.SetCshPending(1, true);
    csh.SetCshPending(65, true);
    csh.MarkCshDone(65);
    EXPECT_FALSE(csh.IsCshDone(65));
    EXPECT_TRUE(csh.IsCshPending(65));
}

TEST_F(HelpFlagsTest, ListenersAreToldLastRegisteredFirstAndHeldOnce) {
    RecordingListener a{calls};
    RecordingListener b{calls};
    csh.RemoveCshListener(&listener);
    csh.AddCshListener(&a);
    csh.AddCshListener(&b);
    // The second registration neither adds a nor moves it: a moved entry would be told first, but
    // b still is.
    csh.AddCshListener(&a);
    csh.NotifyCshListeners();
    EXPECT_THAT(calls, testing::ElementsAre(&b, &a));

    calls.clear();
    csh.AddCshListener(&listener);
    csh.RemoveCshListener(&a);
    csh.RemoveCshListener(&a);
    csh.NotifyCshListeners();
    EXPECT_THAT(calls, testing::ElementsAre(&listener, &b));
}

TEST_F(HelpFlagsTest, ListenerMayRemoveItselfWhileBeingTold) {
    struct Leaving : ZVCshListener {
        ZVCshFlags* flags = nullptr;
        int told = 0;
        void OnCshChanged(ZVDbm*) override {
            ++told;
            flags->RemoveCshListener(this);
        }
    } leaving;
    leaving.flags = &csh;
    csh.AddCshListener(&leaving);
    csh.NotifyCshListeners();
    csh.NotifyCshListeners();
    EXPECT_EQ(leaving.told, 1);
    // The fixture's listener, registered earlier and so told after the leaving one, is still
    // reached in both rounds.
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(HelpFlagsTest, IdsFromOneHundredTwentyEightOnChangeNothing) {
    // With the switch on, a refusal below can only come from the range of the id.
    csh.SetCshPending(1, true);
    std::string before = std::string(reinterpret_cast<const char*>(udb.GetImage()), kSize);
    calls.clear();
    for (int id : {128, 200, 255}) {
        csh.SetCshPending(static_cast<uint8_t>(id), true);
        csh.MarkCshDone(static_cast<uint8_t>(id));
        EXPECT_FALSE(csh.IsCshPending(static_cast<uint8_t>(id)));
        EXPECT_FALSE(csh.IsCshDone(static_cast<uint8_t>(id)));
    }
    EXPECT_TRUE(calls.empty());
    // Compared inside EXPECT_TRUE so that a failure does not print two whole images.
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(udb.GetImage()), kSize) == before);
    std::vector<FakeBridge::Assertion> reported = FakeBridge::Assertions();
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported[0].expression, "static_cast<unsigned>(id) < 8 * 16");
}

TEST_F(HelpFlagsTest, FlagsPersistAtTheBitsOfTheirIds) {
    csh.SetCshPending(1, true);
    csh.SetCshPending(33, true);
    csh.MarkCshDone(2);
    ASSERT_TRUE(udb.Commit());
    std::string bytes = ReadUdb();
    // An id lies in 16-bit word id / 16 at bit id % 16. Ids 1 and 5 give 0x02 + 0x20 = 0x22, with
    // 2 gone because it was marked done; 33 is bit 1 of word 2, four bytes on.
    EXPECT_EQ(U16At(bytes, 66008), 0x0022u);      // 1 and 5 pending
    EXPECT_EQ(U16At(bytes, 66008 + 4), 0x0002u);  // 33
    EXPECT_EQ(U16At(bytes, 65992), 0x0004u);      // 2 done
    EXPECT_TRUE(LanesValid(bytes));
}

TEST_F(HelpFlagsTest, WithoutAUserDatabaseTestsAnswerFalseAndWritesDoNothing) {
    udb.Close();
    csh.SetCshPending(2, true);
    csh.MarkCshDone(2);
    // Id 2 is pending in a new database, so false here shows that the closed one is no longer
    // read.
    EXPECT_FALSE(csh.IsCshPending(2));
    EXPECT_FALSE(csh.IsCshDone(5));
    EXPECT_FALSE(csh.HasPendingCsh());
    EXPECT_EQ(csh.PopPendingCsh(true), 0);
    EXPECT_TRUE(calls.empty());
}

}  // namespace
