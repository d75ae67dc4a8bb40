/*
 * Starts the engine twice with different settings and checks the display prefix that ZVUtility
 * builds from them. The configuration is written before each start, and the engine is stopped
 * before the next round.
 */
#include "runtime/Utility.h"

#include <gtest/gtest.h>

#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"
#include "support/engine/TestEngine.h"

namespace {

class UtilityTest : public EngineTest {
protected:
    // Also stops the engine when a failed ASSERT leaves the test early; after a full run the loop
    // has already stopped it.
    void TearDown() override { StopEngine(); }
};

TEST_F(UtilityTest, DisplayPrefixFollowsTheConfigurationAndTheActiveDisplay) {
    struct Case {
        bool prefixed;
        const wchar_t* prefix;
        const wchar_t* name;
    };
    for (const Case& c :
         {Case{true, L"display2_", L"display2_English"}, Case{false, L"", L"English"}}) {
        SCOPED_TRACE(c.prefixed);
        // With the active display set to 2 the prefix is "display2_"; switched off, it is empty
        // and the name passes through unchanged.
        WriteConfig({{kConfigDisplayPrefix, Bool(c.prefixed)},
                     {kConfigApplyActiveDisplay, Bool(true)},
                     {kConfigActiveDisplay, Int(2)}});
        StartEngine();
        ZVUtility* utility = GetUtility();
        ASSERT_NE(utility, nullptr);
        EXPECT_EQ(utility->GetDisplayPrefix(), Str(c.prefix));
        Str name;
        utility->AddDisplayPrefix(L"English", name);
        EXPECT_EQ(name, Str(c.name));
        StopEngine();
    }
}

}  // namespace
