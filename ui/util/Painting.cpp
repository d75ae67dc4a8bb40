/*
 * Draws borders, frames and gradients with the caller's painter and builds recoloured copies of
 * images. The silhouette and colorized images are painted on a new premultiplied image of the
 * source's size, after which SetAlphaFrom cuts the result to the source's shape. The grey image is
 * instead computed pixel by pixel and also serves as the base of the colorized one.
 */
#include "ui/util/Painting.h"

#include <QPen>
#include <QRadialGradient>

#include <algorithm>

namespace {

QPen LinePen(const QColor& color, int width) {
    return QPen(QBrush(color), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// Gives every pixel of the premultiplied image the source's alpha, keeping its colour (a pixel
// with no alpha of its own has no colour left to keep).
void SetAlphaFrom(QImage& image, const QImage& source) {
    // Converting gives rows readable as QRgb whatever the source format; one without alpha yields
    // 255. Both images must have the same size, as the loops run by image's alone.
    const QImage alpha = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const QRgb* alphaLine = reinterpret_cast<const QRgb*>(alpha.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Premultiplied colour must be divided by its old alpha before the new one applies:
            // red 51 at alpha 51 is plain 255, and at a new alpha of 102 is stored as 102.
            const QRgb plain = qUnpremultiply(line[x]);
            line[x] =
                qPremultiply(qRgba(qRed(plain), qGreen(plain), qBlue(plain), qAlpha(alphaLine[x])));
        }
    }
}

bool IsRgb32Format(QImage::Format format) {
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

}  // namespace

// Successive strips do not overlap, so the sides drawn first own the corners. A left strip of 2 on
// a 100x50 rect at (0, 0) covers 2x50 and leaves 98x50 at (2, 0); a top strip is then only 98
// wide.
void FillEdgeStrip(QPainter* painter, QRectF& rect, int side, int thickness, const QColor& color) {
    QRectF strip = rect;
    switch (side) {
        case zorvo::kEdgeLeft:
            strip = QRectF(rect.x(), rect.y(), thickness, rect.height());
            rect.adjust(thickness, 0, 0, 0);
            break;
        case zorvo::kEdgeRight:
            strip = QRectF(rect.right() - thickness, rect.y(), thickness, rect.height());
            rect.adjust(0, 0, -thickness, 0);
            break;
        case zorvo::kEdgeTop:
            strip = QRectF(rect.x(), rect.y(), rect.width(), thickness);
            rect.adjust(0, thickness, 0, 0);
            break;
        case zorvo::kEdgeBottom:
            strip = QRectF(rect.x(), rect.bottom() - thickness, rect.width(), thickness);
            rect.adjust(0, 0, 0, -thickness);
            break;
        default:
            break;
    }
    painter->setPen(Qt::NoPen);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->fillRect(strip, color);
}

void FillRectOrLine(QPainter* painter, const QRectF& rect, const QColor& color) {
    if (rect.height() == 1 || rect.width() == 1) {
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(LinePen(color, 1));
        if (rect.height() == 1) {
            // The end point is the last pixel, hence the 1 taken off: x 10 and width 5 run from 10
            // to 14.
            painter->drawLine(QPointF(rect.x(), rect.y()),
                              QPointF(rect.x() + rect.width() - 1, rect.y()));
        } else {
            painter->drawLine(QPointF(rect.x(), rect.y()),
                              QPointF(rect.x(), rect.y() + rect.height() - 1));
        }
        return;
    }
    painter->setPen(Qt::NoPen);
    painter->fillRect(rect, color);
}

void DrawRoundedFrame(QPainter* painter, const QRectF& rect, const QColor& penColor,
                      const QColor& fillColor, int radius, int penWidth) {
    painter->setPen(LinePen(penColor, penWidth));
    painter->setBrush(fillColor);
    painter->setRenderHint(QPainter::Antialiasing, true);
    // A pen straddles its outline, so the outline moves in by half the width: a pen of 4 on a rect
    // 100 wide gives an inset of 2 and an outline 96 wide.
    const int h = penWidth / 2;
    painter->drawRoundedRect(
        QRectF(rect.x() + h, rect.y() + h, rect.width() - 2 * h, rect.height() - 2 * h), radius,
        radius, Qt::AbsoluteSize);
}

void FillRadialGradient(QPainter* painter, const QRectF& rect, const QColor& inner,
                        const QColor& outer) {
    // Cut to whole pixels; beyond this radius, as in the corners, the gradient goes on with outer.
    const int radius = static_cast<int>(std::max(rect.width(), rect.height()) / 2);
    QRadialGradient gradient(rect.center(), radius);
    gradient.setColorAt(0, inner);
    gradient.setColorAt(1, outer);
    painter->fillRect(rect, gradient);
}

QImage MakeSilhouetteImage(const QImage& source, const QColor& a, const QColor& b) {
    QImage image(source.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(b);
    {
        // The scope ends the painter before SetAlphaFrom writes to the pixels.
        QPainter painter(&image);
        painter.fillRect(image.rect(), a);
    }
    SetAlphaFrom(image, source);
    return image;
}

QImage MakeGrayImage(const QImage& source, int percent) {
    // Above 100 percent a grey could exceed its pixel's alpha, which premultiplied formats do not
    // allow.
    percent = std::clamp(percent, 0, 100);
    QImage image = IsRgb32Format(source.format())
                       ? source.copy()
                       : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            // The weights add up to 32, so white stays 255 at 100 percent and becomes 127 at 50.
            const int grey =
                (11 * qRed(pixel) + 16 * qGreen(pixel) + 5 * qBlue(pixel)) / 32 * percent / 100;
            line[x] = qRgba(grey, grey, grey, qAlpha(pixel));
        }
    }
    return image;
}

QImage MakeColorizedImage(const QImage& source, const QColor& color, int percent,
                          QPainter::CompositionMode mode) {
    QImage image(source.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.drawImage(0, 0, MakeGrayImage(source, percent));
        // Set only now, so that the mode governs the colour fill and not the drawing of the grey
        // image.
        painter.setCompositionMode(mode);
        painter.fillRect(image.rect(), color);
    }
    SetAlphaFrom(image, source);
    return image;
}
