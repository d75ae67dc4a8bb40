/*
 * Shuts the path tracer manager down while the pointer still holds it, and only then releases it.
 */
#include "support/platform/TestAppContext.h"

namespace zorvo::test::platform {

TestAppContext::TestAppContext() = default;

TestAppContext::~TestAppContext() = default;

void TestAppContext::ReleaseTracerManager() {
    if (tracerManager) {
        tracerManager->Shutdown();
    }
    tracerManager.Release();
}

}  // namespace zorvo::test::platform
