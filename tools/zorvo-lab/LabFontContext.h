#pragma once

#include <QFont>

#include "ui/config/Config.h"
#include "ui/files/PathResolver.h"
#include "ui/graphics/FontLoader.h"
#include "ui/util/Screen.h"

namespace zorvo {

// What the font loader asks of the application context in the lab's drawing commands: the loaded
// configuration, its path resolver and the UI font, which a command sets once its font has loaded.
class LabFontContext : public IZvFontContext {
public:
    LabFontContext(const RefPtr<ZvConfig>& config, const RefPtr<ZvPathResolver>& resolver,
                   const QFont& font = QFont())
        : config(config), resolver(resolver), font(font) {}

    RefPtr<ZvConfig> GetConfig() override { return config; }
    RefPtr<ZvPathResolver> GetPathResolver() override { return resolver; }
    QFont GetFont() override { return font; }
    int PixelsToPoints(int pixels) override {
        const int dpi = GetPhysicalDpi(true);
        return dpi < 1 ? 0 : pixels * 72 / dpi;
    }

    void SetFont(const QFont& value) { font = value; }

private:
    RefPtr<ZvConfig> config;
    RefPtr<ZvPathResolver> resolver;
    QFont font;
};

}  // namespace zorvo
