/*
 * Holds a picture as an image, a pixmap or both, and keeps the two forms showing the same thing
 * when one is converted or scaled.
 */
#include "ui/graphics/Bitmap.h"

ZvBitmap::ZvBitmap(const QImage& image) : image(image) {}

ZvBitmap::ZvBitmap(const QPixmap& pixmap) : pixmap(pixmap) {}

ZvBitmap::ZvBitmap(const QImage& image, const QSize& size) : image(image) {
    ScaleImage(size);
}

void ZvBitmap::ConvertToPixmap(bool dropImage) {
    if (pixmap.isNull()) {
        pixmap = QPixmap::fromImage(image);
    }
    if (dropImage && !image.isNull()) {
        image = QImage();
    }
}

int ZvBitmap::GetByteCount() const {
    const int imageBytes = image.isNull() ? 0 : static_cast<int>(image.sizeInBytes());
    // The depth is in bits: 100 x 50 pixels at depth 32 count as 20000 bytes.
    const int pixmapBytes =
        pixmap.isNull() ? 0 : pixmap.width() * pixmap.height() * pixmap.depth() / 8;
    return imageBytes + pixmapBytes;
}

void ZvBitmap::ScaleImage(const QSize& size) {
    if (image.isNull()) {
        return;
    }
    // The pixmap still shows the old size; ConvertToPixmap would keep it if it stayed.
    pixmap = QPixmap();
    image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QSize ZvBitmap::GetSize() const {
    return image.isNull() ? pixmap.size() : image.size();
}
