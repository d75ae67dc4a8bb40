#pragma once

#include <QColor>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QStringList>
#include <QVector>

#include "statemachine/Rect.h"
#include "ui/runtime/RefCounted.h"

class QImage;
class QPainter;
class Str;
class ZvBitmap;
class ZvFont;

// An integer point of the drawing context.
struct ZvPoint {
    int x = 0;
    int y = 0;
};

namespace zorvo {
// The UI alignment values, shared with the engine's bridge.
enum ZvAlignment {
    kAlignLeft = 1,
    kAlignRight = 2,
    kAlignHCenter = 4,
    kAlignVCenter = 8,  // centred by the font's (or the block's) height
    kAlignTop = 16,
    kAlignBottom = 32,
    kAlignAscent = 64,  // centred by the font's ascent
};
}  // namespace zorvo

// The surface every engine-drawn control paints through: one painter and the drawing operations
// in the system's own terms (ZVRect, engine colour values, engine texts, the UI alignment values,
// counted fonts and bitmaps). Made over a painter that somebody else owns (a paint event) or with
// an off-screen surface of its own (a back buffer, copied to the widget with DrawSurface).
// Whatever SetOrigin and SetClip changed on the painter is undone at destruction, so a borrowed
// painter is handed back as it came. Null bitmaps and fonts draw nothing. UI thread only.
class ZvDrawContext : public RefCounted {
public:
    // Over the painter; a size without a positive width and height is taken from the painter's
    // window. Switches text and shape antialiasing on.
    ZvDrawContext(QPainter* painter, unsigned int painterBorrowed, const QSize& size);
    // Over a surface of its own of the size (premultiplied ARGB, its pixels not cleared).
    explicit ZvDrawContext(const QSize& size);
    ~ZvDrawContext() override;
    ZvDrawContext(const ZvDrawContext&) = delete;
    ZvDrawContext& operator=(const ZvDrawContext&) = delete;

    QPainter* GetPainter() const { return painter; }
    // The size given or derived at construction.
    QSize GetSize() const { return QSize(width, height); }
    // The size of the painter's device.
    QSize GetDeviceSize() const;

    // Pictures draw from the pixmap when the bitmap has one, else from the image.

    // Unscaled, top-left at the point.
    void DrawBitmap(const ZvPoint& point, const RefPtr<ZvBitmap>& bitmap);
    // The source part of the picture scaled into the destination.
    void DrawBitmapPart(const ZVRect& destination, const RefPtr<ZvBitmap>& bitmap,
                        const ZVRect& source);
    // The whole picture scaled into the rectangle.
    void StretchBitmap(const ZVRect& rect, const RefPtr<ZvBitmap>& bitmap);
    // Unscaled and centred in the rectangle; only the part inside the context's size is drawn.
    void DrawBitmapCentered(const ZVRect& rect, const RefPtr<ZvBitmap>& bitmap);
    // Copies edge to edge over the rectangle, the picture's pixel at the offset (modulo its size)
    // on the rectangle's top-left corner.
    void DrawTiledBitmap(const RefPtr<ZvBitmap>& bitmap, const ZVRect& rect, const ZvPoint& offset);
    // The other context's own surface at the point; nothing when it has none.
    void DrawSurface(const ZvPoint& point, const RefPtr<ZvDrawContext>& other);

    // Filled with the colour, blended over what is there; nothing for a colour of alpha 0.
    void FillRect(const ZVRect& rect, unsigned int color);
    // The pixels become fully transparent; nothing while clearing is off.
    void ClearRect(const ZVRect& rect);
    // On after construction. A host that lends its painter switches it off, so that no clear
    // punches through what lies under its item.
    void SetClearing(bool on) { clearing = on; }
    bool IsClearing() const { return clearing; }
    // Every colour channel inverted.
    void InvertRect(const ZVRect& rect);

    void DrawLine(const ZvPoint& from, const ZvPoint& to, unsigned int color, int width);
    // An outline lying inside the rectangle, width pixels thick (at least 1) along each edge; not
    // drawn when the rectangle shrunk by twice half the width is empty. Drawn without
    // antialiasing, which is on afterwards.
    void DrawFrame(const ZVRect& rect, unsigned int color, int width);
    // The closed outline through the points, not filled.
    void DrawPolygon(const QVector<QPoint>& points, unsigned int color, int width);

    // One line of text placed by the alignment values from the width of its bounding rectangle
    // (up to the first NUL) and the font's height and ascent; an unknown horizontal value centres,
    // an unknown vertical one puts it at the top. Not clipped. The brush is switched off first.
    void DrawText(const Str& text, const RefPtr<ZvFont>& font, const ZVRect& rect,
                  unsigned int color, int hAlign, int vAlign);
    // The same text, with the painter's brush set to the background when the text colour's top
    // byte (as given) is not 0 and switched off otherwise; the text draws with the pen alone, so
    // no background shows, and the brush stays set.
    void DrawText(const Str& text, const RefPtr<ZvFont>& font, const ZVRect& rect,
                  unsigned int color, unsigned int background, int hAlign, int vAlign);
    // Qt's text drawing into the rectangle with both alignments (ToQtAlignment).
    void DrawTextInRect(const QString& text, const RefPtr<ZvFont>& font, const ZVRect& rect,
                        unsigned int color, int hAlign, int vAlign);
    // One line per entry, each a font height high, the block placed by vAlign (bottom, centred
    // for 8 and 64, else top) and each line by hAlign as DrawTextInRect places it (unknown: left).
    // An empty entry keeps its height; a block taller than the rectangle extends past it.
    void DrawTextLines(const QStringList& lines, const RefPtr<ZvFont>& font, const ZVRect& rect,
                       unsigned int color, int hAlign, int vAlign);
    // The text cut at the separator (SplitStrToList), drawn as lines.
    void DrawSplitText(const Str& text, const RefPtr<ZvFont>& font, const ZVRect& rect,
                       unsigned int color, int hAlign, int vAlign, wchar_t separator);

    // Drawing at (0, 0) afterwards lands at the point. Origins do not accumulate.
    void SetOrigin(const ZvPoint& origin);
    // Undoes SetOrigin.
    void RestoreWindow();
    // An empty rectangle switches clipping off.
    void SetClip(const ZVRect& rect);
    void ResetClip();

private:
    void DrawTextLine(const Str& text, const ZvFont& font, const ZVRect& rect, const QColor& color,
                      int hAlign, int vAlign);

    QPainter* painter = nullptr;
    QImage* surface = nullptr;
    QRect savedWindow;
    ZVRect clip;
    unsigned int painterBorrowed = 0;
    int width = 0;
    int height = 0;
    bool clearing = true;
};

// The Qt flag of a single alignment value; no flag for any other value (0, 64 and combinations
// included).
Qt::Alignment ToQtAlignment(int alignment);
// Moves the rectangle inside the container, keeping its size: horizontally 1 to the left edge,
// 2 to the right, 4 centred; vertically 16 to the top, 32 to the bottom, 8 centred. Any other
// value leaves that axis.
void AlignRectHorizontally(ZVRect& rect, const ZVRect& container, int hAlign);
void AlignRectVertically(ZVRect& rect, const ZVRect& container, int vAlign);
void AlignRect(ZVRect& rect, const ZVRect& container, int hAlign, int vAlign);

// Corners 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right; any other value top-left.
QPointF GetRectCorner(const QRectF& rect, int corner);
// Moves the rectangle (size kept) so that its corner lies at the anchor moved by the offset:
// corner 0 adds the offset, 1 and 2 subtract the mirrored component, 3 adds both. Any other
// corner leaves it.
void PlaceRectAtCorner(QRectF& rect, int corner, const QPointF& anchor, const QPointF& offset);
// The top-left of the same-sized rectangle beside it: edges 0 left, 1 right, 2 above, 3 below;
// any other value its own top-left.
QPointF GetAdjacentRectPos(const QRectF& rect, int edge);
// Moves the rectangle inside the bounds; one larger than the bounds ends at their left and top.
void ConstrainRect(QRectF& rect, const QRectF& bounds);

// The colour of an engine colour value (EngineColorToArgb).
void SetQColorFromEngineColor(QColor& color, unsigned int value);
// 0xAARRGGBB.
unsigned int PackQColor(const QColor& color);

// ZVRect as Qt's real rectangle, and as its integer one with inclusive corners.
QRectF ToQRectF(const ZVRect& rect);
QRect ToQRect(const ZVRect& rect);
