/*
 * Draws the controls' pictures, shapes and texts through one QPainter, which is either borrowed or
 * opened on an image the context owns. The drawing methods translate ZVRect, engine colours and
 * alignment values into Qt's types with the free functions at the end, which also hold the
 * rectangle geometry. Pen, brush, font, window and clip live in the shared painter, so each text
 * or outline method sets what it depends on before it draws. SetOrigin and SetClip leave their
 * change in force until it is replaced or undone, at the latest by the destructor.
 */
#include "ui/graphics/DrawContext.h"

#include <QBrush>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QPolygon>

#include <algorithm>

#include "runtime/Colors.h"
#include "runtime/Str.h"
#include "ui/graphics/Bitmap.h"
#include "ui/graphics/Font.h"
#include "ui/util/Strings.h"

namespace {

// The alignment values that have a Qt flag are the single bits up to 32.
constexpr int kAlignmentTableSize = 32;

QColor ColorOf(unsigned int value) {
    QColor color;
    SetQColorFromEngineColor(color, value);
    return color;
}

// The square cap lengthens a line by half its width at both ends: a line from x 10 to 20 with
// width 4 covers 8 to 22.
QPen LinePen(unsigned int color, int width) {
    return QPen(QBrush(ColorOf(color)), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// Right and bottom are exclusive here, so left 10 and right 30 make a width of 20.
int RectWidth(const ZVRect& rect) {
    return rect.right - rect.left;
}

int RectHeight(const ZVRect& rect) {
    return rect.bottom - rect.top;
}

// The picture to draw: the pixmap when there is one, else the image made one (null when the
// bitmap holds neither).
QPixmap PixmapOf(const ZvBitmap& bitmap) {
    return bitmap.HasPixmap() ? bitmap.GetPixmap() : QPixmap::fromImage(bitmap.GetImage());
}

}  // namespace

ZvDrawContext::ZvDrawContext(QPainter* painter, unsigned int painterBorrowed, const QSize& size)
    : painter(painter),
      painterBorrowed(painterBorrowed),
      width(size.width()),
      height(size.height()) {
    // A null painter is kept as it is. Only the destructor tests for it, so such a context must
    // not be drawn through.
    if (painter == nullptr) {
        return;
    }
    if (width < 1 || height < 1) {
        const QRect window = painter->window();
        // QRect's right and bottom are the last pixels inside it, hence the 1: a window from 0 to
        // 99 is 100 wide.
        width = window.right() - window.left() + 1;
        height = window.bottom() - window.top() + 1;
    }
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    painter->setRenderHint(QPainter::Antialiasing, true);
}

ZvDrawContext::ZvDrawContext(const QSize& size)
    : surface(new QImage(size, QImage::Format_ARGB32_Premultiplied)),
      width(size.width()),
      height(size.height()) {
    // painterBorrowed keeps its default of 0 here, which makes the destructor delete this painter.
    painter = new QPainter(surface);
}

ZvDrawContext::~ZvDrawContext() {
    if (painter != nullptr) {
        // The window and clip are undone first, while the painter still exists, since a borrowed
        // one goes on being used by its owner. An owned painter must then go before the surface,
        // because a QPainter may not outlive the device it paints on.
        RestoreWindow();
        ResetClip();
        if (painterBorrowed == 0) {
            delete painter;
        }
    }
    delete surface;
}

QSize ZvDrawContext::GetDeviceSize() const {
    // A painter that is not active has no device; the result is then an invalid size.
    const QPaintDevice* device = painter->device();
    return device != nullptr ? QSize(device->width(), device->height()) : QSize();
}

void ZvDrawContext::DrawBitmap(const ZvPoint& point, const RefPtr<ZvBitmap>& bitmap) {
    if (!bitmap) {
        return;
    }
    if (bitmap->HasPixmap()) {
        painter->drawPixmap(QPoint(point.x, point.y), bitmap->GetPixmap());
        return;
    }
    const QImage image = bitmap->GetImage();
    if (!image.isNull()) {
        painter->drawImage(QPoint(point.x, point.y), image);
    }
}

void ZvDrawContext::DrawBitmapPart(const ZVRect& destination, const RefPtr<ZvBitmap>& bitmap,
                                   const ZVRect& source) {
    if (!bitmap) {
        return;
    }
    if (bitmap->HasPixmap()) {
        painter->drawPixmap(ToQRectF(destination), bitmap->GetPixmap(), ToQRectF(source));
        return;
    }
    const QImage image = bitmap->GetImage();
    if (!image.isNull()) {
        painter->drawImage(ToQRectF(destination), image, ToQRectF(source));
    }
}

void ZvDrawContext::StretchBitmap(const ZVRect& rect, const RefPtr<ZvBitmap>& bitmap) {
    if (!bitmap) {
        return;
    }
    if (bitmap->HasPixmap()) {
        const QPixmap pixmap = bitmap->GetPixmap();
        painter->drawPixmap(ToQRectF(rect), pixmap, QRectF(pixmap.rect()));
        return;
    }
    const QImage image = bitmap->GetImage();
    if (!image.isNull()) {
        painter->drawImage(ToQRectF(rect), image, QRectF(image.rect()));
    }
}

void ZvDrawContext::DrawBitmapCentered(const ZVRect& rect, const RefPtr<ZvBitmap>& bitmap) {
    if (!bitmap) {
        return;
    }
    // The position comes from the full picture, then the part outside the context is cut off. With
    // a context and rectangle 100 wide and a picture 140 wide, x is -20, left is 0 and sourceWidth
    // is min(100, 120) - 0 = 100, so the source starts at column 20 and both sides lose 20 pixels.
    const QSize size = bitmap->GetSize();
    const int x = rect.left + (RectWidth(rect) - size.width()) / 2;
    const int y = rect.top + (RectHeight(rect) - size.height()) / 2;
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int sourceWidth = std::min(width, x + size.width()) - left;
    const int sourceHeight = std::min(height, y + size.height()) - top;
    // Ends here for a picture wholly outside the context, and also for a bitmap that holds
    // nothing, whose size is 0 x 0.
    if (sourceWidth < 1 || sourceHeight < 1) {
        return;
    }
    const QRect source(left - x, top - y, sourceWidth, sourceHeight);
    if (bitmap->HasPixmap()) {
        painter->drawPixmap(QPoint(left, top), bitmap->GetPixmap(), source);
    } else {
        painter->drawImage(QPoint(left, top), bitmap->GetImage(), source);
    }
}

void ZvDrawContext::DrawTiledBitmap(const RefPtr<ZvBitmap>& bitmap, const ZVRect& rect,
                                    const ZvPoint& offset) {
    if (!bitmap) {
        return;
    }
    // QPainter tiles only pixmaps, so a bitmap that holds just an image is converted anew on each
    // call. Calling ConvertToPixmap on it beforehand avoids that.
    const QPixmap pixmap = PixmapOf(*bitmap);
    if (!pixmap.isNull()) {
        painter->drawTiledPixmap(ToQRectF(rect), pixmap, QPointF(offset.x, offset.y));
    }
}

void ZvDrawContext::DrawSurface(const ZvPoint& point, const RefPtr<ZvDrawContext>& other) {
    // Only a context made with its own surface has pixels to copy; one over a borrowed painter
    // leaves this null.
    if (other && other->surface != nullptr) {
        painter->drawImage(QPoint(point.x, point.y), *other->surface);
    }
}

void ZvDrawContext::FillRect(const ZVRect& rect, unsigned int color) {
    const QColor fill = ColorOf(color);
    if (fill.alpha() == 0) {
        return;
    }
    painter->fillRect(ToQRectF(rect), QBrush(fill));
}

void ZvDrawContext::ClearRect(const ZVRect& rect) {
    if (!clearing) {
        return;
    }
    const QPainter::CompositionMode mode = painter->compositionMode();
    // DestinationIn multiplies what is there by the alpha of the source, so a source of alpha 0
    // leaves nothing. Under the usual blending the same fill would change no pixel. The mode is
    // put back because later drawing shares the painter.
    painter->setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter->fillRect(ToQRectF(rect), QColor(0, 0, 0, 0));
    painter->setCompositionMode(mode);
}

void ZvDrawContext::InvertRect(const ZVRect& rect) {
    const QPainter::CompositionMode mode = painter->compositionMode();
    // The difference to white is 255 minus the channel, so 200 becomes 55. On opaque pixels a
    // second call over the same rectangle brings the old picture back.
    painter->setCompositionMode(QPainter::CompositionMode_Difference);
    painter->fillRect(ToQRectF(rect), QBrush(Qt::white));
    painter->setCompositionMode(mode);
}

void ZvDrawContext::DrawLine(const ZvPoint& from, const ZvPoint& to, unsigned int color,
                             int width) {
    painter->setPen(LinePen(color, width));
    painter->drawLine(QPointF(from.x, from.y), QPointF(to.x, to.y));
}

void ZvDrawContext::DrawFrame(const ZVRect& rect, unsigned int color, int width) {
    // Without antialiasing the band's edges stay sharp instead of being blended with neighbouring
    // pixels.
    painter->setRenderHint(QPainter::Antialiasing, false);
    const int half = width / 2;
    const int w = RectWidth(rect);
    const int h = RectHeight(rect);
    // The test uses half the width while the band uses all of it, so a small rectangle can pass
    // here and have no room for a hole. At 5 x 5 with width 3, 5 - 2 is positive but 5 is not
    // above 6: the rectangle is filled whole.
    if (w - 2 * half > 0 && h - 2 * half > 0) {
        // The band between the rectangle and the rectangle shrunk by the width on every side,
        // filled: a pen centred on a path reaches a pixel out of the rectangle at odd widths.
        const int band = std::max(width, 1);
        QPainterPath outline;
        // Under the odd-even rule the inner rectangle counts as a hole. For 20 x 10 and width 3
        // the hole is 14 x 4, starting 3 pixels in from the left and top.
        outline.setFillRule(Qt::OddEvenFill);
        outline.addRect(QRectF(rect.left, rect.top, w, h));
        if (w > 2 * band && h > 2 * band) {
            outline.addRect(QRectF(rect.left + band, rect.top + band, w - 2 * band, h - 2 * band));
        }
        painter->fillPath(outline, QBrush(ColorOf(color)));
    }
    painter->setRenderHint(QPainter::Antialiasing, true);
}

void ZvDrawContext::DrawPolygon(const QVector<QPoint>& points, unsigned int color, int width) {
    painter->setPen(LinePen(color, width));
    // DrawText with a background can leave a brush set on the painter, which would fill the
    // polygon.
    painter->setBrush(Qt::NoBrush);
    painter->drawPolygon(QPolygon(points), Qt::OddEvenFill);
}

void ZvDrawContext::DrawText(const Str& text, const RefPtr<ZvFont>& font, const ZVRect& rect,
                             unsigned int color, int hAlign, int vAlign) {
    painter->setBrush(Qt::NoBrush);
    if (font) {
        DrawTextLine(text, *font, rect, ColorOf(color), hAlign, vAlign);
    }
}

void ZvDrawContext::DrawText(const Str& text, const RefPtr<ZvFont>& font, const ZVRect& rect,
                             unsigned int color, unsigned int background, int hAlign, int vAlign) {
    if ((color >> 24) != 0) {
        painter->setBrush(QBrush(ColorOf(background)));
    } else {
        painter->setBrush(Qt::NoBrush);
    }
    if (font) {
        DrawTextLine(text, *font, rect, ColorOf(color), hAlign, vAlign);
    }
}

// Computes the position itself instead of using Qt's alignment, because centring by the ascent has
// no Qt flag. Text wider than the rectangle makes spareWidth negative: centred text then sticks
// out on both sides, right-aligned text on the left.
void ZvDrawContext::DrawTextLine(const Str& text, const ZvFont& font, const ZVRect& rect,
                                 const QColor& color, int hAlign, int vAlign) {
    const int textWidth = font.GetTextWidth(text.GetBufferPointer(), -1);
    const int spareWidth = RectWidth(rect) - textWidth;
    int x = spareWidth / 2;
    if (hAlign == zorvo::kAlignLeft) {
        x = 0;
    } else if (hAlign == zorvo::kAlignRight) {
        x = spareWidth;
    }
    const int ascent = font.GetAscent();
    const int fontHeight = font.GetHeight();
    // For a rectangle 30 high, a font height of 16 and an ascent of 12, y is 14 at the bottom, 9
    // centred by ascent and 7 centred by height.
    int y = 0;
    if (vAlign == zorvo::kAlignBottom) {
        y = RectHeight(rect) - fontHeight;
    } else if (vAlign == zorvo::kAlignAscent) {
        y = (RectHeight(rect) - ascent) / 2;
    } else if (vAlign == zorvo::kAlignVCenter) {
        y = (RectHeight(rect) - fontHeight) / 2;
    }
    painter->setPen(QPen(color));
    painter->setFont(font.GetQFont());
    // drawText takes the baseline at a point, not the top of the text, so the ascent is added to
    // y.
    painter->drawText(QPointF(rect.left + x, rect.top + y + ascent), zorvo::FromStr(text));
}

void ZvDrawContext::DrawTextInRect(const QString& text, const RefPtr<ZvFont>& font,
                                   const ZVRect& rect, unsigned int color, int hAlign, int vAlign) {
    painter->setBrush(Qt::NoBrush);
    if (!font) {
        return;
    }
    painter->setPen(QPen(ColorOf(color)));
    painter->setFont(font->GetQFont());
    // A value without a Qt flag adds nothing, and Qt then places the text at the left or the top.
    // This includes kAlignAscent, which DrawTextLine does honour.
    painter->drawText(ToQRectF(rect), int(ToQtAlignment(hAlign) | ToQtAlignment(vAlign)), text);
}

void ZvDrawContext::DrawTextLines(const QStringList& lines, const RefPtr<ZvFont>& font,
                                  const ZVRect& rect, unsigned int color, int hAlign, int vAlign) {
    if (!font) {
        return;
    }
    const int lineHeight = font->GetHeight();
    // Three lines of height 16 in a rectangle 60 high leave 12: the block starts 12 down at the
    // bottom and 6 down when centred, with lines at 6, 22 and 38. When the lines need more than
    // the height, spare is negative and these two alignments start above the rectangle.
    const int spare = RectHeight(rect) - lines.size() * lineHeight;
    int offset = 0;
    if (vAlign == zorvo::kAlignBottom) {
        offset = spare;
    } else if (vAlign == zorvo::kAlignVCenter || vAlign == zorvo::kAlignAscent) {
        offset = spare / 2;
    }
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty()) {
            continue;
        }
        const int top = rect.top + offset + i * lineHeight;
        // The line's rectangle is exactly one font height high and already carries the vertical
        // placement, so the text goes to its top.
        DrawTextInRect(lines[i], font, ZVRect{rect.left, top, rect.right, top + lineHeight}, color,
                       hAlign, zorvo::kAlignTop);
    }
}

void ZvDrawContext::DrawSplitText(const Str& text, const RefPtr<ZvFont>& font, const ZVRect& rect,
                                  unsigned int color, int hAlign, int vAlign, wchar_t separator) {
    QStringList lines;
    SplitStrToList(text, separator, lines);
    DrawTextLines(lines, font, rect, color, hAlign, vAlign);
}

void ZvDrawContext::SetOrigin(const ZvPoint& origin) {
    // Going back first makes savedWindow hold the painter's own window, not that of an earlier
    // origin. Without it, RestoreWindow would return to the previous origin only.
    RestoreWindow();
    savedWindow = painter->window();
    // The window is the logical area that the viewport shows. For an origin of (30, 10) it starts
    // at (-30, -10), so logical (0, 0) lies 30 right and 10 down. Its size is the context's; a
    // size other than the viewport's would scale the drawing.
    painter->setWindow(-origin.x, -origin.y, width, height);
}

void ZvDrawContext::RestoreWindow() {
    // A null savedWindow means that no origin is in force, which makes repeated calls harmless.
    if (savedWindow.isNull()) {
        return;
    }
    painter->setWindow(savedWindow);
    savedWindow = QRect();
}

void ZvDrawContext::SetClip(const ZVRect& rect) {
    // Remembered so that ResetClip can tell whether a clip of this context is in force.
    clip = rect;
    if (rect.IsEmpty()) {
        painter->setClipping(false);
        return;
    }
    // Replaces the earlier clip instead of intersecting with it, so a new rectangle may also be
    // larger. Qt takes it in logical coordinates, which an origin set before has shifted.
    painter->setClipRect(ToQRect(rect), Qt::ReplaceClip);
    painter->setClipping(true);
}

void ZvDrawContext::ResetClip() {
    if (clip.IsEmpty()) {
        return;
    }
    clip = ZVRect();
    painter->setClipping(false);
}

Qt::Alignment ToQtAlignment(int alignment) {
    // clang-format off
    static const Qt::Alignment table[kAlignmentTableSize] = {
        Qt::AlignLeft,                                               // 1
        Qt::AlignRight,                                              // 2
        {},                                                          // 3
        Qt::AlignHCenter,                                            // 4
        {}, {}, {},                                                  // 5 to 7
        Qt::AlignVCenter,                                            // 8
        {}, {}, {}, {}, {}, {}, {},                                  // 9 to 15
        Qt::AlignTop,                                                // 16
        {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},  // 17 to 31
        Qt::AlignBottom,                                             // 32
    };
    // clang-format on
    if (alignment < 1 || alignment > kAlignmentTableSize) {
        // Keeps the index below inside the table: 0 would give -1, and 64 or a combination such as
        // 36 would run past the end.
        return {};
    }
    // Entry n - 1 belongs to value n, so 8 reads entry 7. Combinations up to 32, such as 12, meet
    // an empty entry.
    return table[alignment - 1];
}

// The width is measured before an edge moves, and the right edge is rebuilt from it. A rectangle
// from 10 to 30, centred in a container from 0 to 100, goes to left 0 + (100 - 20) / 2 = 40 and
// right 60.
void AlignRectHorizontally(ZVRect& rect, const ZVRect& container, int hAlign) {
    const int width = RectWidth(rect);
    switch (hAlign) {
        case zorvo::kAlignLeft:
            rect.left = container.left;
            break;
        case zorvo::kAlignRight:
            rect.left = container.right - width;
            break;
        case zorvo::kAlignHCenter:
            rect.left = container.left + (RectWidth(container) - width) / 2;
            break;
        default:
            return;
    }
    rect.right = rect.left + width;
}

// Works like the horizontal version on top and bottom. An odd remainder is cut by the integer
// division: 25 spare rows put 12 above and 13 below.
void AlignRectVertically(ZVRect& rect, const ZVRect& container, int vAlign) {
    const int height = RectHeight(rect);
    switch (vAlign) {
        case zorvo::kAlignTop:
            rect.top = container.top;
            break;
        case zorvo::kAlignBottom:
            rect.top = container.bottom - height;
            break;
        case zorvo::kAlignVCenter:
            rect.top = container.top + (RectHeight(container) - height) / 2;
            break;
        default:
            return;
    }
    rect.bottom = rect.top + height;
}

// The axes are independent, so a value that one of them does not know still lets the other move.
void AlignRect(ZVRect& rect, const ZVRect& container, int hAlign, int vAlign) {
    AlignRectHorizontally(rect, container, hAlign);
    AlignRectVertically(rect, container, vAlign);
}

QPointF GetRectCorner(const QRectF& rect, int corner) {
    switch (corner) {
        case 1:
            return QPointF(rect.x() + rect.width(), rect.y());
        case 2:
            return QPointF(rect.x(), rect.y() + rect.height());
        case 3:
            return QPointF(rect.x() + rect.width(), rect.y() + rect.height());
        default:
            return QPointF(rect.x(), rect.y());
    }
}

// For corners 0 to 2 a positive offset pushes the rectangle away from the anchor into its own
// side. At corner 1 with anchor x 100, offset 5 and width 30, x becomes 65 and the right edge 95.
void PlaceRectAtCorner(QRectF& rect, int corner, const QPointF& anchor, const QPointF& offset) {
    switch (corner) {
        case 0:
            rect.moveTo(anchor.x() + offset.x(), anchor.y() + offset.y());
            break;
        case 1:
            rect.moveTo(anchor.x() - offset.x() - rect.width(), anchor.y() + offset.y());
            break;
        case 2:
            rect.moveTo(anchor.x() + offset.x(), anchor.y() - offset.y() - rect.height());
            break;
        case 3:
            // Both offset components are added, unlike corners 1 and 2; callers place with it
            // as it is.
            rect.moveTo(anchor.x() + offset.x() - rect.width(),
                        anchor.y() + offset.y() - rect.height());
            break;
        default:
            break;
    }
}

QPointF GetAdjacentRectPos(const QRectF& rect, int edge) {
    switch (edge) {
        case 0:
            return QPointF(rect.x() - rect.width(), rect.y());
        case 1:
            return QPointF(rect.x() + rect.width(), rect.y());
        case 2:
            return QPointF(rect.x(), rect.y() - rect.height());
        case 3:
            return QPointF(rect.x(), rect.y() + rect.height());
        default:
            return QPointF(rect.x(), rect.y());
    }
}

// The right and bottom limits come first and the left and top ones last, so the latter win. In
// bounds from 0 to 100, a width of 30 at x 90 moves by -20 to 70. A width of 130 at x 10 first
// moves to -30 and is then brought back to 0.
void ConstrainRect(QRectF& rect, const QRectF& bounds) {
    qreal x = rect.x();
    qreal y = rect.y();
    x += std::min<qreal>(0, (bounds.x() + bounds.width()) - (x + rect.width()));
    y += std::min<qreal>(0, (bounds.y() + bounds.height()) - (y + rect.height()));
    x += std::max<qreal>(0, bounds.x() - x);
    y += std::max<qreal>(0, bounds.y() - y);
    rect.moveTo(x, y);
}

void SetQColorFromEngineColor(QColor& color, unsigned int value) {
    const unsigned int argb = EngineColorToArgb(value);
    // The alpha is passed explicitly because setRgb would otherwise make the colour opaque. A
    // converted value of 0x80FF0000 gives red 255 and alpha 128.
    color.setRgb(int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF),
                 int(argb >> 24));
}

// Returns Qt's packing as it is, with no conversion back to an engine colour value.
unsigned int PackQColor(const QColor& color) {
    return color.rgba();
}

QRectF ToQRectF(const ZVRect& rect) {
    return QRectF(rect.left, rect.top, RectWidth(rect), RectHeight(rect));
}

QRect ToQRect(const ZVRect& rect) {
    // QRect includes its corners, so the exclusive edges go down by one: left 10 and right 30
    // become columns 10 to 29, still 20 wide.
    return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
}
