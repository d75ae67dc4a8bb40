#pragma once

#include <QGraphicsItem>
#include <QString>
#include <QStringList>
#include <vector>

#include "support/ui/FakePanelContext.h"
#include "support/ui/TestBridgeContext.h"
#include "ui/bubbles/BubbleManager.h"
#include "ui/engine/Engine.h"

namespace zorvo::test {

// The panel context of a keyboard control over the real engine of a bridged test: the bridge
// context's configuration and font loader, the engine facade, and the images of the data folder
// ("folder.name.image", extension "images.fileext"); key bubbles as the application makes them
// (key tap bubbles with the data folder's glow, kept by a bubble manager limited by
// "bubble.key.max.count", snapped to whole tens and placed over their key in the keyboard item's
// coordinates); the recording text bubbles, feedback and desktop layout context of
// FakePanelContext. A key font family given (the generated DejaVu Sans of
// TestFonts.h) goes into the key text fonts, so that no picture leans on the host's default font.
class EnginePanelContext : public FakePanelContext {
public:
    EnginePanelContext(const RefPtr<TestBridgeContext>& bridge, const ZvFaceRef<IZvEngine>& engine,
                       const QString& keyFontFamily = QString());

    RefPtr<ZvConfig> GetConfig() override;
    ZvFaceRef<IZvEngine> GetEngine() override { return engine; }
    ZvFaceRef<IZvFontLoader> GetFontLoader() override;
    // Scaled as the application does (0 and 3 stretch, 1 fits, 2 expands); null when missing.
    RefPtr<ZvBitmap> GetBitmap(const QString& name, const QSize& size, int scaleMode, int flags,
                               const QString& extension) override;

    // The data folder's image of the name, scaled as GetBitmap does; null when missing.
    QImage LoadImage(const QString& name, const QSize& size, int scaleMode,
                     const QString& extension) override;
    // Null when the glow cannot be loaded; an existing bubble of the name comes back unchanged.
    ZvBubbleRef ShowKeyBubble(const ZVRect& rect, int key, int touchId) override;
    ZvBubbleRef FindKeyBubble(int key, int touchId) override;
    void HideKeyBubbles() override;
    void HideKeyBubblesOf(int touchId) override;
    // Null before the first key bubble.
    const RefPtr<ZvBubbleManager>& KeyBubbles() const { return keyBubbleManager; }
    // Drops the key bubbles; before the keyboard item goes.
    void ClearKeyBubbles();

    // The names of the images loaded, in order.
    QStringList loaded;
    // The parent item of the key bubbles (the keyboard control's); none: no parent.
    QGraphicsItem* keyboardItem = nullptr;

private:
    RefPtr<TestBridgeContext> bridge;
    ZvFaceRef<IZvEngine> engine;
    RefPtr<ZvBubbleManager> keyBubbleManager;
    // Every key bubble name made, for the hides of one finger.
    std::vector<QString> keyBubbleNames;
};

}  // namespace zorvo::test
