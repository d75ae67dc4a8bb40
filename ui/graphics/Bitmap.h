#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>

#include "ui/runtime/RefCounted.h"

// The UI's one picture type: a counted holder of an image, a pixmap, or both showing the same
// picture. Whoever draws prefers the pixmap, whoever measures the image. A null source gives a
// bitmap that holds nothing: null size, byte count 0, and drawing it draws nothing. UI thread only.
class ZvBitmap : public RefCounted {
public:
    explicit ZvBitmap(const QImage& image);
    explicit ZvBitmap(const QPixmap& pixmap);
    // The image scaled to the size (ScaleImage).
    ZvBitmap(const QImage& image, const QSize& size);

    // Copies, shared implicitly; null when not held.
    QImage GetImage() const { return image; }
    QPixmap GetPixmap() const { return pixmap; }
    bool HasPixmap() const { return !pixmap.isNull(); }

    // Makes the pixmap from the image when there is none; with dropImage the image goes, so that
    // only the form that draws fastest stays in memory.
    void ConvertToPixmap(bool dropImage);
    // The memory of both forms: the image's bytes plus width x height x depth / 8 of the pixmap.
    int GetByteCount() const;
    // Replaces the image by one scaled to the size, ignoring the aspect ratio, smoothly, and drops
    // the pixmap; nothing without an image.
    void ScaleImage(const QSize& size);
    // The image's size, else the pixmap's (null when it holds neither).
    QSize GetSize() const;

private:
    QImage image;
    QPixmap pixmap;
};
