#pragma once

// The base of the tests that start the real engine on the generated data through the UI's
// bridge: a user folder in a temporary directory, the bridge context installed over it, and an
// engine context over its configuration; the fakes are reset around each test.

#include <gtest/gtest.h>

#include "support/FakeResets.h"
#include "support/GeneratedData.h"
#include "support/TempDir.h"
#include "support/ui/TestBridgeContext.h"
#include "support/ui/TestEngineContext.h"
#include "ui/config/Config.h"

namespace zorvo::test {

class BridgedEngineTest : public testing::Test {
protected:
    // Call after ZORVO_SKIP_WITHOUT_GENERATED_DATA(), which must skip in the test's own SetUp.
    void InstallBridge() {
        bridge = new TestBridgeContext(GeneratedDataDir(), temp.File("user"));
        bridge->Install();
        bridge->GetConfig()->SetFileWaitInterval(0);
        context = new TestEngineContext(bridge->GetConfig());
    }
    // Call once the engine has stopped.
    void TearDownBridge() {
        if (bridge) {
            bridge->TearDown();
        }
    }

    FakeBridgeScope fakes;  // first, so that it outlives the bridge
    TempDir temp;
    RefPtr<TestBridgeContext> bridge;
    RefPtr<TestEngineContext> context;
};

}  // namespace zorvo::test
