#pragma once

#include <QString>
#include <QStringList>

#include "support/ui/FakePanelContext.h"
#include "support/ui/TestBridgeContext.h"
#include "ui/engine/Engine.h"

namespace zorvo::test {

// The panel context of a keyboard control over the real engine of a bridged test: the bridge
// context's configuration and font loader, the engine facade, and the images of the data folder
// ("folder.name.image", extension "images.fileext"); the recording bubbles, feedback and desktop
// layout context of FakePanelContext. A key font family given (the generated DejaVu Sans of
// TestFonts.h) goes into the key text fonts, so that no picture leans on the host's default font.
class EnginePanelContext : public FakePanelContext {
public:
    EnginePanelContext(const RefPtr<TestBridgeContext>& bridge, const ZvFaceRef<IZvEngine>& engine,
                       const QString& keyFontFamily = QString());

    RefPtr<ZvConfig> GetConfig() override;
    ZvFaceRef<IZvEngine> GetEngine() override { return engine; }
    RefPtr<IZvFontLoader, PointeeTraits<IRefCounted>> GetFontLoader() override;
    // Scaled as the application does (0 and 3 stretch, 1 fits, 2 expands); null when missing.
    RefPtr<ZvBitmap> GetBitmap(const QString& name, const QSize& size, int scaleMode, int flags,
                               const QString& extension) override;

    // The names of the images loaded, in order.
    QStringList loaded;

private:
    RefPtr<TestBridgeContext> bridge;
    ZvFaceRef<IZvEngine> engine;
};

}  // namespace zorvo::test
