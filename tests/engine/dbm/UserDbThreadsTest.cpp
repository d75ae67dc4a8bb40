/*
 * Runs two threads against one user database, one recording speeds and one toggling a help flag,
 * committing and reading the mean, then checks the final file for valid lanes and a history that
 * adds up.
 */
#include <gtest/gtest.h>

#include <thread>

#include "dbm/HelpFlags.h"
#include "dbm/SpeedHistory.h"
#include "engine/dbm/UserDbFixture.h"

namespace {

using UserDbThreadsTest = UserDbFixture;

// The analyzer thread records speeds while the UI thread writes help flags and commits: the
// shared checksum lanes and the image stay consistent.
TEST_F(UserDbThreadsTest, SpeedHistoryAndUiWritesShareTheImageSafely) {
    ASSERT_EQ(Open(), zorvo::UdbOpenResult::kCreated);
    ZVSpeedHistory history(udb);
    ZVCshFlags csh(udb, nullptr);
    constexpr int kSamples = 3000;

    std::thread analyzer([&] {
        for (int i = 0; i < kSamples; ++i) {
            uint16_t mean = 0, deviation = 0, minimum = 0, maximum = 0;
            // The speeds run from 5 to 200 and repeat every 196 samples.
            history.UpdateSpeedHistory(static_cast<uint8_t>(5 + i % 196), mean, deviation, minimum,
                                       maximum);
        }
    });
    for (int i = 0; i < kSamples; ++i) {
        csh.SetCshPending(1, i % 2 == 0);
        if (i % 500 == 0) {
            udb.Commit();
        }
        history.GetSpeedMean();
    }
    analyzer.join();
    csh.SetCshPending(1, true);
    ASSERT_TRUE(udb.Commit());

    std::string bytes = ReadUdb();
    EXPECT_TRUE(LanesValid(bytes));
    EXPECT_EQ(static_cast<uint8_t>(bytes[325]), 100);
    unsigned sum = 0;
    for (int p = 0; p < 100; ++p) {
        sum += static_cast<uint8_t>(bytes[24 + p]);
    }
    // The stored sum must equal the 100 stored samples, which a lost or half-made update would
    // break.
    EXPECT_EQ(U16At(bytes, 20), sum);
    // Bit 1 joins the initial bits 2 and 5: 0x0024 + 0x0002.
    EXPECT_EQ(U16At(bytes, 66008), 0x0026u);
}

}  // namespace
