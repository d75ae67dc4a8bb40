#pragma once

#include <QString>
#include <QVector>

#include "statemachine/Rect.h"

class QObject;
class QPoint;
class QPointF;
class QRect;
class QRectF;
class QRegion;
class QSize;
class QSizeF;
class Str;

// Debug texts of values, as wide text followed by one 0, ready for the wide "%ls" of printf-style
// formatting: ToDebugText(rect).constData(). Real numbers are written as QString::number writes
// them in format 'g' with precision 6.

namespace zorvo {

// The direction state of the hold gesture.
enum GestureDirection {
    kGestureLeft = 0,
    kGestureRight = 1,
    kGestureUp = 2,
    kGestureDown = 3,
    kGestureNoDirection = 4,
};

// A text selection: a start and a signed length (negative when it was made backwards).
struct TextSelection {
    int start = 0;
    int length = 0;
};

}  // namespace zorvo

// "Left", "Right", "Up", "Down", "NoDirection"; "???" for any other value.
const wchar_t* GetDirectionName(int direction);
QString DirectionToString(int direction);

QVector<wchar_t> ToDebugText(zorvo::GestureDirection direction);
// Every character as "c [0xhex]", separated by one blank: "a [0x61] b [0x62]".
QVector<wchar_t> ToDebugText(const Str& text);
// "x,y" and "width,height".
QVector<wchar_t> ToDebugText(const QPoint& point);
QVector<wchar_t> ToDebugText(const QSize& size);
QVector<wchar_t> ToDebugText(const QPointF& point);
QVector<wchar_t> ToDebugText(const QSizeF& size);
// "(left,top),(right,bottom)[widthxheight]": a QRectF's right and bottom are x + width and
// y + height, a QRect's are its inclusive corner (width right - left + 1), a ZVRect's its edges.
QVector<wchar_t> ToDebugText(const QRectF& rect);
QVector<wchar_t> ToDebugText(const QRect& rect);
QVector<wchar_t> ToDebugText(const ZVRect& rect);
// The QRect text of the region's bounding rectangle.
QVector<wchar_t> ToDebugText(const QRegion& region);
// "QObject [address]: class: name"; the name is empty for a null pointer.
QVector<wchar_t> ToDebugText(const QObject* object);
// "(sel) beg: start; len: length [low,high]", or "(sel) pos: start" for a length of 0 or the most
// negative int (no selection).
QVector<wchar_t> ToDebugText(const zorvo::TextSelection& selection);

namespace zorvo {
// The wide form of a text, followed by one 0.
QVector<wchar_t> ToWideText(const QString& text);
}  // namespace zorvo
