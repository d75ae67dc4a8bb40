#pragma once

#include "ui/context/AppContext.h"
#include "ui/panel/Control.h"
#include "ui/tracers/PathTracerManager.h"

namespace zorvo::test::platform {

// The application context for the platform layer's tests, without start-up: the platform's
// factories answer null, and the keyboard's z value, the layout context, the path tracer manager
// and the keyboard control are what the test sets. Held through a RefPtr; a manager set here
// holds the context back, so the test calls ReleaseTracerManager before it lets go.
class TestAppContext : public ZvAppContext {
public:
    TestAppContext();
    ~TestAppContext() override;

    ZVRect GetKeyboardScreenRect(int /*area*/) override { return keyboardScreenRect; }
    int GetKeyboardZValue(int /*layer*/) override { return keyboardZValue; }
    ZvOverlayRef CreateTraceSurface() override { return ZvOverlayRef(); }
    ZvLayoutContextRef CreateLayoutContext() override { return ZvLayoutContextRef(); }
    ZvLayoutContextRef GetLayoutContext() override { return layoutContext; }
    RefPtr<ZvPathTracerManager> GetPathTracerManager() override { return tracerManager; }
    // The control set by the test (not held: the control holds the context); create is ignored.
    RefPtr<ZvControl> GetKeyboardControl(bool /*create*/) override { return keyboardControl; }

    // Shuts the manager down (its tracers and it hold this context) and drops it.
    void ReleaseTracerManager();

    int keyboardZValue = 0;
    ZVRect keyboardScreenRect{};
    ZvLayoutContextRef layoutContext;
    RefPtr<ZvPathTracerManager> tracerManager;
    ZvControl* keyboardControl = nullptr;
};

}  // namespace zorvo::test::platform
