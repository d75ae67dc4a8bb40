#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include "ui/bubbles/BubbleWidget.h"
#include "ui/graphics/Bitmap.h"
#include "ui/graphics/ImageCache.h"

// The glow that lights up a key while a finger is on it: a glow image, tinted with the trace's
// colour when colorizing is on, scaled to the key and drawn centred, fading in and out by the
// "bubble.key.*" settings. Tinted images are cached twice, the tinted picture by its colour key
// and the scaled pixmap per size, so that a key of a known size costs one lookup. UI thread only.
class ZvKeyTapBubbleWidget : public ZvBubbleWidget {
    Q_OBJECT

public:
    // The longest show or hide transition.
    static constexpr int kMaxTransitionMs = 20000;
    // The automatic return of the shown state; the base replaces it by the dwell time on show.
    static constexpr int kAutoHideMs = 10;

    explicit ZvKeyTapBubbleWidget(const ZvPanelContextRef& context,
                                  QGraphicsItem* parent = nullptr);
    ~ZvKeyTapBubbleWidget() override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget = nullptr) override;
    // A configuration change reads the settings again and jumps to hidden.
    void OnConfigChanged(bool unchanged) override;

    // Times, curves and rotation from the configuration; makes the toggle effect on first use;
    // then jumps to hidden.
    void ApplyConfig();
    // The glow of the named image for a key of the size in the colour (invalid: untinted); a
    // size below 1 px in either axis keeps the image's own. False when the image cannot be
    // loaded: without an image cache the previous glow stays, with one there is none.
    bool SetGlowImage(const QString& name, const QSize& size, const QColor& color);
    // The tinted image at its own size: from the cache, else loaded, tinted and cached. Null when
    // the file cannot be loaded.
    QImage MakeGlowImage(const QString& name, const QColor& color);
    const RefPtr<ZvBitmap>& GetGlowImage() const { return glowImage; }

    // The name; with a valid colour "-" and its #rrggbb name, then its alpha unless 255:
    // glow-#55e0ff192.
    static QString GlowImageKey(const QString& name, const QColor& color);
    // The colour's alpha raised by 60 %, at most 255: a glow is stronger than its trace.
    static QColor TintColor(const QColor& color);

private:
    RefPtr<ZvBitmap> glowImage;
    RefPtr<ZvImageCache> imageCache;
};
