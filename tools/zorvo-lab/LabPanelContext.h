#pragma once

#include <QString>

#include "ui/config/Config.h"
#include "ui/panel/LayoutContext.h"
#include "ui/panel/PanelContext.h"

namespace zorvo {

// The application context of the lab's drawing commands as far as they agree: a configuration at
// the path, the layout context the command sets (none by default), no engine, deferred calls run
// at once, no keyboard rectangle, and keyboard resets ignored. A command overrides what it shows.
class LabPanelContext : public IZvPanelContext, public RefCounted {
public:
    explicit LabPanelContext(const QString& configPath) : config(new ZvConfig(configPath)) {}

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }
    RefPtr<ZvConfig> GetConfig() override { return config; }
    ZvFaceRef<IZvEngine> GetEngine() override { return {}; }
    ZvLayoutContextRef GetLayoutContext() override { return layout; }
    void PostDeferred(const RefPtr<DispatchArg0<void>>& call) override { call->Invoke(); }
    ZVRect GetKeyboardScreenRect(int /*area*/) override { return {}; }
    void ResetKeyboardUi() override {}

    // A desktop layout context on a screen of the given size and density.
    static ZvLayoutContextRef DesktopLayout(int width, int height, int dpi) {
        ZvScreenSpec screen;
        screen.rect = {0, 0, width, height};
        screen.dpiX = dpi;
        screen.dpiY = dpi;
        return new ZvLayoutContextDesktop(screen);
    }

protected:
    RefPtr<ZvConfig> config;
    ZvLayoutContextRef layout;
};

}  // namespace zorvo
