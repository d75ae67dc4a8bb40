// The application context's pictures: the image folder's files by short name, SVG drawings before
// raster files, scaled to the asked size and kept in a bounded cache.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "ui/config/Config.h"
#include "ui/context/AppContext.h"
#include "ui/graphics/Bitmap.h"
#include "ui/graphics/ImageCache.h"
#include "ui/util/Geometry.h"
#include "ui/util/Paths.h"

namespace {

// Capacity used when the configuration names none: 1572864 bytes is 1.5 MiB.
constexpr int kDefaultCacheBytes = 1572864;

bool HasArea(const QSize& size) {
    return size.width() > 0 && size.height() > 0;
}

// The extension asked for joins the name, so that "glow" as "png" and "glow" drawn from its SVG
// are kept apart; the scale mode stays out of the key.
QString CacheName(const QString& name, const QString& extension) {
    return extension.isEmpty() ? name : AppendExtension(name, extension);
}

}  // namespace

// Mode 0 and any unknown mode stretch the picture to exactly the asked size. A 100x50 picture
// asked for at 40x40 comes out as 40x20 in mode 1, as 80x40 in mode 2 and as 40x40 otherwise, so
// callers must not take the asked size for the result's size.
Qt::AspectRatioMode ZvAppContext::ScaleModeToAspectRatio(int mode) {
    switch (mode) {
        case 1:
            return Qt::KeepAspectRatio;
        case 2:
            return Qt::KeepAspectRatioByExpanding;
        default:
            return Qt::IgnoreAspectRatio;
    }
}

RefPtr<ZvBitmap> ZvAppContext::GetBitmap(const QString& name, const QSize& size, int scaleMode,
                                         int flags, const QString& extension) {
    if (RefPtr<ZvBitmap> cached = FindCachedBitmap(name, size, extension)) {
        return cached;
    }
    return LoadBitmap(name, size, scaleMode, flags, extension);
}

RefPtr<ZvBitmap> ZvAppContext::GetBitmapUnscaled(const QString& name, int flags,
                                                 const QString& extension) {
    // A default QSize is -1 by -1, which HasArea refuses, so the picture keeps its own size and
    // the scale mode 0 has no effect. The same invalid size is also the cache key for unscaled
    // pictures.
    return GetBitmap(name, QSize(), 0, flags, extension);
}

RefPtr<ZvImageCache> ZvAppContext::GetImageCache() {
    if (imageCache) {
        return imageCache;
    }
    // The cache is off unless the configuration turns it on. While it is off nothing is stored
    // here, so the setting is read again at the next load; once a cache exists it is returned
    // without asking the configuration.
    if (!config || !config->GetBool(QStringLiteral("cache.loaded.images.enabled"), false)) {
        return nullptr;
    }
    const int capacity =
        config->GetInt(QStringLiteral("cache.loaded.images.bytes"), kDefaultCacheBytes);
    // A negative capacity counts as 0.
    imageCache = new ZvImageCache(capacity < 0 ? 0 : capacity);
    return imageCache;
}

RefPtr<ZvBitmap> ZvAppContext::FindCachedBitmap(const QString& name, const QSize& size,
                                                const QString& extension) {
    // Only an existing cache is asked: a lookup makes none.
    if (!imageCache) {
        return nullptr;
    }
    return imageCache->Find(CacheName(name, extension), size);
}

RefPtr<ZvBitmap> ZvAppContext::LoadBitmap(const QString& name, const QSize& size, int scaleMode,
                                          int flags, const QString& extension) {
    RefPtr<ZvBitmap> bitmap;
    // Bit 1 of the flags picks the holder: a QPixmap, which needs a running GUI application, or
    // else a QImage.
    if ((flags & 1) != 0) {
        const QPixmap pixmap = LoadPixmap(name, size, scaleMode, extension);
        if (!pixmap.isNull()) {
            bitmap = new ZvBitmap(pixmap);
        }
    } else {
        const QImage image = LoadImage(name, size, scaleMode, extension);
        if (!image.isNull()) {
            bitmap = new ZvBitmap(image);
        }
    }
    // Bit 2 keeps the bitmap out of the cache, but GetBitmap still looks there first. Failures are
    // not stored, so a missing file is searched for again at each request. The key is the asked
    // size, not the resulting one: a bitmap of 40x20 made for 40x40 is found again under 40x40.
    if (bitmap && (flags & 2) == 0) {
        if (const RefPtr<ZvImageCache> cache = GetImageCache()) {
            cache->Insert(CacheName(name, extension), size, bitmap);
        }
    }
    return bitmap;
}

QString ZvAppContext::GetImagePath(const QString& name, const QString& extension) const {
    QString ext = extension;
    // An empty extension means the configured one, "png" by default; without a configuration it
    // stays empty.
    if (ext.isEmpty() && config) {
        ext = config->GetString(QStringLiteral("images.fileext"), QStringLiteral("png"));
    }
    return QDir(imageFolder).absoluteFilePath(AppendExtension(name, ext));
}

QImage ZvAppContext::LoadRasterImage(const QString& name, const QString& extension) const {
    QImage image;
    const QByteArray format = extension.toLatin1();
    // With no extension asked for, the null format lets Qt work out the file type itself; a given
    // extension is passed on as the format's name.
    if (!image.load(GetImagePath(name, extension), format.isEmpty() ? nullptr : format.constData())) {
        return QImage();
    }
    return image;
}

QImage ZvAppContext::LoadSvgImage(const QString& name, const QSize& size, int scaleMode) const {
    // Most pictures have no drawing: a missing file is not worth the renderer's warning.
    const QString path = GetImagePath(name, QStringLiteral("svg"));
    if (!QFileInfo::exists(path)) {
        return QImage();
    }
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) {
        return QImage();
    }
    const QSize own = renderer.defaultSize();
    ZVRect target{0, 0, own.width(), own.height()};
    // An empty size asks for the drawing's own.
    if (HasArea(size)) {
        // The target goes in as the drawing's own rectangle and is fitted to the asked box; the
        // pixel size is then read back from it.
        FitSizeToAspect(scaleMode, ZVRect{0, 0, size.width(), size.height()}, target);
    }
    const QSize pixels(target.right - target.left, target.bottom - target.top);
    // A null image makes the callers go on to the raster file, so a drawing without a usable size
    // is no error.
    if (!HasArea(pixels)) {
        return QImage();
    }
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return QImage();
    }
    // QImage leaves new pixels uninitialised; zero makes them transparent, so what the drawing
    // does not cover shows no garbage.
    image.fill(0);
    QPainter painter(&image);
    // The renderer fills the whole image, so the drawing is rasterised at its final size and needs
    // no scaling afterwards.
    renderer.render(&painter);
    return image;
}

QImage ZvAppContext::LoadImage(const QString& name, const QSize& size, int scaleMode,
                               const QString& extension) {
    // Naming an extension skips the SVG drawing: only an open request prefers it to the raster
    // file.
    if (extension.isEmpty()) {
        QImage drawn = LoadSvgImage(name, size, scaleMode);
        if (!drawn.isNull()) {
            return drawn;
        }
    }
    QImage image = LoadRasterImage(name, extension);
    // Scaling is skipped when the size already fits. The fast transformation does not smooth.
    if (!image.isNull() && HasArea(size) && image.size() != size) {
        image = image.scaled(size, ScaleModeToAspectRatio(scaleMode), Qt::FastTransformation);
    }
    return image;
}

QPixmap ZvAppContext::LoadPixmap(const QString& name, const QSize& size, int scaleMode,
                                 const QString& extension) {
    // Without a size to fit, the file is read straight into a pixmap; the SVG drawing is tried
    // only further down.
    if (!HasArea(size)) {
        QString ext = extension;
        if (ext.isEmpty() && config) {
            ext = config->GetString(QStringLiteral("images.fileext"), QStringLiteral("png"));
        }
        // Here the configured extension, too, is passed as the format, where LoadRasterImage
        // passes only one that was asked for.
        const QByteArray format = ext.toLatin1();
        QPixmap pixmap;
        if (!pixmap.load(GetImagePath(name, extension),
                         format.isEmpty() ? nullptr : format.constData())) {
            return QPixmap();
        }
        return pixmap;
    }
    QPixmap pixmap;
    if (extension.isEmpty()) {
        const QImage drawn = LoadSvgImage(name, size, scaleMode);
        if (!drawn.isNull()) {
            pixmap = QPixmap::fromImage(drawn);
        }
    }
    // Reached with an empty pixmap when an extension was named or no drawing could be rendered. A
    // rendered drawing was already fitted by LoadSvgImage and is not scaled again.
    if (pixmap.isNull()) {
        const QImage image = LoadRasterImage(name, extension);
        if (!image.isNull()) {
            pixmap = QPixmap::fromImage(image);
            if (pixmap.size() != size) {
                pixmap = pixmap.scaled(size, ScaleModeToAspectRatio(scaleMode),
                                       Qt::FastTransformation);
            }
        }
    }
    return pixmap;
}
