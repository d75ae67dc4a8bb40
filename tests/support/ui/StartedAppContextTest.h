#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/ui/TestAppContext.h"

namespace zorvo::test {

// A test application context whose engine starts at once; TearDown shuts down what is left up.
class StartedAppContextTest : public testing::Test {
protected:
    // A new context on the given factory settings, not yet brought up.
    void Prepare(const std::string& factory) {
        context = new TestAppContext();
        context->WriteFactoryCopy(factory);
        context->engineFactory = [this] {
            return ZvFaceRef<IZvEngine>(new ScriptedEngine(IZvEngine::kStarted, &context->log));
        };
    }
    // A new context brought up without UI, fifty choices at the most unless the settings say.
    void Start(const std::string& settings = std::string()) {
        Prepare("choice.max.items=50\n" + settings);
        ASSERT_EQ(context->Init(false), 0);
    }
    void TearDown() override {
        if (context) {
            context->Shutdown();
        }
    }

    RefPtr<TestAppContext> context;
};

}  // namespace zorvo::test
