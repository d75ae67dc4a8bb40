/*
 * Draws a glow picture centred in the item, while the base class animates the level that fades it.
 * Construction and configuration changes run the same ApplyConfig, which makes the toggle effect
 * once and afterwards only sets it up again. SetGlowImage chooses the picture: it looks for a
 * bitmap by colour key and size, and on a miss takes the full-size image from MakeGlowImage,
 * scales it and caches the result. paint relies on the bitmap left there and does nothing without
 * one.
 */
#include "ui/bubbles/KeyTapBubbleWidget.h"

#include <QPainter>
#include <algorithm>

#include "ui/config/Config.h"
#include "ui/util/Painting.h"

namespace {

constexpr int kTintPercent = 60;

// A negative time becomes 0 and 25000 becomes 20000.
int ClampTransition(int ms) {
    return std::clamp(ms, 0, ZvKeyTapBubbleWidget::kMaxTransitionMs);
}

}  // namespace

ZvKeyTapBubbleWidget::ZvKeyTapBubbleWidget(const ZvPanelContextRef& context, QGraphicsItem* parent)
    : ZvBubbleWidget(context, parent),
      imageCache(context ? context->GetImageCache() : RefPtr<ZvImageCache>()) {
    // The toggle effect is still null here, so this call also creates it; Hide and IsShown of the
    // base do nothing useful before that.
    ApplyConfig();
}

ZvKeyTapBubbleWidget::~ZvKeyTapBubbleWidget() {
    imageCache.Release();
    glowImage.Release();
}

void ZvKeyTapBubbleWidget::OnConfigChanged(bool /*unchanged*/) {
    ApplyConfig();
}

void ZvKeyTapBubbleWidget::ApplyConfig() {
    // Without a configuration the times stay 0, the curves linear, and rotationEffect keeps the
    // value it had.
    const RefPtr<ZvConfig> config = context ? context->GetConfig() : RefPtr<ZvConfig>();
    int showMs = 0;
    int hideMs = 0;
    int showCurve = QEasingCurve::Linear;
    int hideCurve = QEasingCurve::Linear;
    if (config) {
        rotationEffect =
            config->GetBool(QStringLiteral("bubble.key.effect.rotation.enable"), false);
        showMs = config->GetInt(QStringLiteral("bubble.key.ms.show"), 0);
        hideMs = config->GetInt(QStringLiteral("bubble.key.ms.hide"), 0);
        showCurve =
            config->GetEasingCurve(QStringLiteral("bubble.key.curve.show"), QEasingCurve::Linear);
        hideCurve =
            config->GetEasingCurve(QStringLiteral("bubble.key.curve.hide"), QEasingCurve::Linear);
    }
    if (!toggleEffect) {
        toggleEffect = new ZvToggleEffect(this, "level");
        toggleEffect->SetValues(QVariant(0.0f), QVariant(1.0f));
        // Queued, so that the handler runs from the event loop after the effect's emit has
        // returned: a completed hide may drop the last reference to this bubble, and the effect
        // goes with it.
        connect(toggleEffect.Get(), &ZvToggleEffect::OnToggleTransitionComplete, this,
                &ZvBubbleWidget::HandleToggleTransitionComplete, Qt::QueuedConnection);
    }
    toggleEffect->SetEasingCurves(showCurve, hideCurve);
    toggleEffect->SetDurations(ClampTransition(showMs), ClampTransition(hideMs));
    toggleEffect->SetSecondAutoToggle(kAutoHideMs);
    toggleEffect->SetFirst();
}

QString ZvKeyTapBubbleWidget::GlowImageKey(const QString& name, const QColor& color) {
    if (!color.isValid()) {
        return name;
    }
    QString key = name + QLatin1Char('-') + color.name();
    // QColor::name() leaves the alpha out, so without this suffix two colours that differ only in
    // alpha would share one picture.
    if (color.alpha() != 255) {
        key += QString::number(color.alpha());
    }
    return key;
}

QColor ZvKeyTapBubbleWidget::TintColor(const QColor& color) {
    QColor tint = color;
    const int alpha = color.alpha();
    // In whole numbers: alpha 100 gives 100 + 60 = 160, and 192 gives 192 + 115 = 307, cut to 255.
    // From 160 upwards the tint is opaque.
    tint.setAlpha(std::clamp(alpha + alpha * kTintPercent / 100, 0, 255));
    return tint;
}

bool ZvKeyTapBubbleWidget::SetGlowImage(const QString& imageName, const QSize& size,
                                        const QColor& requested) {
    QColor color = requested;
    const RefPtr<ZvConfig> config = context ? context->GetConfig() : RefPtr<ZvConfig>();
    if (!config || !config->GetBool(QStringLiteral("image.glow.colorize.enable"), false)) {
        // Dropped before the key is made, so that with colorizing off all requested colours share
        // the untinted entries.
        color = QColor();
    }
    const QString key = GlowImageKey(imageName, color);
    // Per-size pixmaps are always keyed "key:w,h": the bare key is the tinted image's, which a
    // request without a size must not replace by a pixmap.
    const QSizeF sizeKey(size);
    if (imageCache) {
        glowImage = imageCache->Find(key, sizeKey);
        if (glowImage) {
            glowImage->ConvertToPixmap(true);
            return true;
        }
    }
    QImage image = MakeGlowImage(imageName, color);
    if (image.isNull()) {
        return false;
    }
    // A 100 x 50 image for a 40 x 40 key is squeezed to 40 x 40; for 40 x 0 it stays 100 x 50.
    if (size.width() > 0 && size.height() > 0 && size != image.size()) {
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    glowImage = new ZvBitmap(image);
    glowImage->ConvertToPixmap(true);
    if (imageCache) {
        // Stored under the requested size, not the resulting one, so that the same request finds
        // it next time.
        imageCache->Insert(key, sizeKey, glowImage);
    }
    return true;
}

QImage ZvKeyTapBubbleWidget::MakeGlowImage(const QString& imageName, const QColor& color) {
    const QString key = GlowImageKey(imageName, color);
    if (imageCache) {
        const RefPtr<ZvBitmap> cached = imageCache->Find(key);
        // An entry that holds no image does not count as a hit: the picture is loaded again and
        // inserted under the same key.
        if (cached && !cached->GetImage().isNull()) {
            return cached->GetImage().copy();
        }
    }
    QImage image = context ? context->LoadImage(imageName, QSize(), 0, QString()) : QImage();
    if (image.isNull()) {
        return image;
    }
    if (color.isValid()) {
        // The key carries the requested colour, the silhouette the stronger one from TintColor. A
        // failed load or tint is not cached, so the next request tries again.
        image = MakeSilhouetteImage(image, TintColor(color), Qt::transparent);
        if (image.isNull()) {
            return image;
        }
    }
    if (imageCache) {
        imageCache->Insert(key, RefPtr<ZvBitmap>(new ZvBitmap(image)));
    }
    return image;
}

void ZvKeyTapBubbleWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem* /*option*/,
                                 QWidget* /*widget*/) {
    if (!glowImage || level == 0.0f) {
        return;
    }
    const QRectF bounds = boundingRect();
    const QSize glowSize = glowImage->GetSize();
    // A 40 px glow in bounds 101 px wide from 0 starts at int(30.5) = 30.
    const QPoint at(int(bounds.left() + (bounds.width() - glowSize.width()) * 0.5),
                    int(bounds.top() + (bounds.height() - glowSize.height()) * 0.5));
    if (glowImage->HasPixmap()) {
        painter->drawPixmap(at, glowImage->GetPixmap());
    } else {
        painter->drawImage(at, glowImage->GetImage());
    }
}
