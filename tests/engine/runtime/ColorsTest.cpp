/*
 * Checks how a colour value becomes ARGB: small values are ids looked up in a table, larger ones
 * pass through as packed colours, and one id takes its colour from the configuration. That colour
 * is kept for the process once it is read and outlives the engine, so the fixture clears it before
 * and after each test.
 */
#include <gtest/gtest.h>

#include "runtime/Colors.h"
#include "support/engine/TestEngine.h"

namespace {

constexpr unsigned int kConfigured = 0x80112233u;
constexpr int kConfiguredColorEntry = 52;

class ColorsTest : public EngineTest {
protected:
    ColorsTest() { ResetEngineColors(); }
    ~ColorsTest() override {
        StopEngine();
        ResetEngineColors();
    }

    // The configuration stores ints, so a colour with its top bit set, such as 0x80112233, goes in
    // as a negative number and must come back bit for bit.
    void StartWithColor(unsigned int color) {
        WriteConfig({{kConfiguredColorEntry, Int(static_cast<int>(color))}});
        StartEngine();
    }
};

TEST_F(ColorsTest, IdsGoThroughTheTableAndOtherValuesPassThrough) {
    const struct {
        const char* name;
        unsigned int value;
        unsigned int argb;
    } rows[] = {
        {"white", 0, 0xFFFFFFFF},
        {"black", 7, 0xFF000000},
        {"transparent", 20, 0x00000000},
        {"last id", 24, 0xFFFFA200},
        {"first value past the table", 25, 25},
        {"packed colour", 0xFF123456, 0xFF123456},
        {"configured id without an engine", 14, kConfiguredColorDefault},
    };
    // The edge lies between 24, the last id, and 25, which comes back as plain 25.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(EngineColorToArgb(row.value), row.argb);
    }
}

TEST_F(ColorsTest, TheConfiguredColorIsReadOnceAndKept) {
    StartWithColor(kConfigured);
    EXPECT_EQ(EngineColorToArgb(kConfiguredColorId), kConfigured);

    // Kept for the rest of the process, whatever the configuration says later.
    StopEngine();
    EXPECT_EQ(EngineColorToArgb(kConfiguredColorId), kConfigured);
    StartWithColor(0xFF445566u);
    EXPECT_EQ(EngineColorToArgb(kConfiguredColorId), kConfigured);

    // Once the kept colour is dropped, the next request reads the configuration of the engine now
    // running.
    ResetEngineColors();
    EXPECT_EQ(EngineColorToArgb(kConfiguredColorId), 0xFF445566u);
}

TEST_F(ColorsTest, TheDefaultIsNotKeptBeforeTheConfigurationIsThere) {
    // Asked before the engine started: the default, and the configuration is read later.
    EXPECT_EQ(EngineColorToArgb(kConfiguredColorId), kConfiguredColorDefault);
    StartWithColor(kConfigured);
    EXPECT_EQ(EngineColorToArgb(kConfiguredColorId), kConfigured);
}

TEST_F(ColorsTest, AConfigurationWithoutTheEntryGivesTheDefault) {
    WriteConfig({});
    StartEngine();
    EXPECT_EQ(EngineColorToArgb(kConfiguredColorId), kConfiguredColorDefault);
}

}  // namespace
