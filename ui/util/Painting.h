#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>

// Painting helpers. Each draws with an active painter and leaves its pen, brush and render hints
// as it set them (nothing is saved or restored).

namespace zorvo {
// Sides of FillEdgeStrip.
enum EdgeSide {
    kEdgeLeft = 0,
    kEdgeRight = 1,
    kEdgeTop = 2,
    kEdgeBottom = 3,
};
}  // namespace zorvo

// Fills a strip of the thickness along one side of rect and takes it off rect, so that repeated
// calls draw a border side by side while rect shrinks to the area inside it. Any other side fills
// the whole rect and leaves it as it is.
void FillEdgeStrip(QPainter* painter, QRectF& rect, int side, int thickness, const QColor& color);
// A rectangle one pixel high or wide is drawn as a line, any other one filled.
void FillRectOrLine(QPainter* painter, const QRectF& rect, const QColor& color);
// A rounded rectangle (radius in pixels) whose pen of the width lies inside rect, antialiased.
void DrawRoundedFrame(QPainter* painter, const QRectF& rect, const QColor& penColor,
                      const QColor& fillColor, int radius, int penWidth);
// Fills rect with a radial gradient from inner at its centre to outer at half its larger side.
void FillRadialGradient(QPainter* painter, const QRectF& rect, const QColor& inner,
                        const QColor& outer);

// New images; the source is not changed.

// The source's shape in colour a painted over colour b (premultiplied ARGB): every pixel's alpha is
// the source's, its colour the composed one.
QImage MakeSilhouetteImage(const QImage& source, const QColor& a, const QColor& b);
// Grey (11 r + 16 g + 5 b) / 32 at percent (0 to 100, clamped) of its brightness, alpha kept; the
// copy is premultiplied ARGB unless the source is already of a 32-bit RGB format.
QImage MakeGrayImage(const QImage& source, int percent);
// The grey image of MakeGrayImage with the colour painted over it in the composition mode, then the
// source's alpha channel (premultiplied ARGB).
QImage MakeColorizedImage(const QImage& source, const QColor& color, int percent,
                          QPainter::CompositionMode mode);
