#include <gtest/gtest.h>

#include "support/EngineFileCases.h"
#include "support/ui/TestBridgeContext.h"
#include "ui/config/Config.h"
#include "ui/engine/BridgeContextRef.h"

namespace {

using zorvo::test::TestBridgeContext;

// The engine-file table on the UI's bridge, its folders taken from the context's configuration.
class BridgeFilesTest : public zorvo::test::EngineFileCases {
protected:
    void UseFolders(const std::string& data, const std::string& user) override {
        if (context) {
            context->TearDown();
        }
        context = new TestBridgeContext(data, user);
        context->Install();
    }
    void TearDown() override {
        if (context) {
            context->TearDown();
        }
    }

    RefPtr<TestBridgeContext> context;
};

ZORVO_ENGINE_FILE_TESTS(BridgeFilesTest)

}  // namespace
