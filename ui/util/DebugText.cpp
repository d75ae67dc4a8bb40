/*
 * Formats values as readable wide strings for debug output. Each ToDebugText overload builds a
 * QString, through RectText or RealRectText for rectangles, and ends in ToWideText, which adds the
 * closing 0. Integer rectangles and selections are widened to 64 bits before any arithmetic, so
 * extreme coordinates cannot overflow. The result is a vector that owns its characters, so a
 * pointer from constData() is valid only as long as that vector lives.
 */
#include "ui/util/DebugText.h"

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QSize>
#include <QSizeF>
#include <QTextStream>

#include <climits>
#include <cstdint>

#include "runtime/Str.h"

namespace {

// Six significant digits: 0.5 stays "0.5", while 1234567 becomes "1.23457e+06".
QString Real(qreal value) {
    return QString::number(value, 'g', 6);
}

QString RectText(qint64 left, qint64 top, qint64 right, qint64 bottom, qint64 width,
                 qint64 height) {
    return QStringLiteral("(%1,%2),(%3,%4)[%5x%6]")
        .arg(left)
        .arg(top)
        .arg(right)
        .arg(bottom)
        .arg(width)
        .arg(height);
}

QString RealRectText(qreal left, qreal top, qreal right, qreal bottom, qreal width, qreal height) {
    return QStringLiteral("(%1,%2),(%3,%4)[%5x%6]")
        .arg(Real(left), Real(top), Real(right), Real(bottom), Real(width), Real(height));
}

}  // namespace

namespace zorvo {

QVector<wchar_t> ToWideText(const QString& text) {
    // UTF-32 never needs more cells than UTF-16 has units.
    QVector<wchar_t> wide(text.size() + 1);
    // toWCharArray returns the number of cells written and adds no terminator, hence the extra
    // cell. Where wchar_t has 32 bits, a character made of two UTF-16 units fills one cell, so the
    // vector shrinks to 2 with its 0. An empty text gives a single 0.
    const int count = text.toWCharArray(wide.data());
    wide.resize(count + 1);
    wide[count] = 0;
    return wide;
}

}  // namespace zorvo

using zorvo::ToWideText;

// The names are string literals, so callers may keep the pointer and must not free it. Taking an
// int lets values outside the enum reach the default.
const wchar_t* GetDirectionName(int direction) {
    switch (direction) {
        case zorvo::kGestureLeft:
            return L"Left";
        case zorvo::kGestureRight:
            return L"Right";
        case zorvo::kGestureUp:
            return L"Up";
        case zorvo::kGestureDown:
            return L"Down";
        case zorvo::kGestureNoDirection:
            return L"NoDirection";
        default:
            return L"???";
    }
}

QString DirectionToString(int direction) {
    return QString::fromWCharArray(GetDirectionName(direction));
}

QVector<wchar_t> ToDebugText(zorvo::GestureDirection direction) {
    return ToWideText(DirectionToString(direction));
}

QVector<wchar_t> ToDebugText(const Str& text) {
    QString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        const uint code = static_cast<uint32_t>(text[i]);
        if (i > 0) {
            out += QLatin1Char(' ');
        }
        // fromUcs4 also handles characters beyond 16 bits, which need two UTF-16 units. The code
        // is written in lower-case hex without padding, so "é" gives "é [0xe9]".
        out +=
            QStringLiteral("%1 [0x%2]").arg(QString::fromUcs4(&code, 1), QString::number(code, 16));
    }
    return ToWideText(out);
}

QVector<wchar_t> ToDebugText(const QPoint& point) {
    return ToWideText(QStringLiteral("%1,%2").arg(point.x()).arg(point.y()));
}

QVector<wchar_t> ToDebugText(const QSize& size) {
    return ToWideText(QStringLiteral("%1,%2").arg(size.width()).arg(size.height()));
}

QVector<wchar_t> ToDebugText(const QPointF& point) {
    return ToWideText(QStringLiteral("%1,%2").arg(Real(point.x()), Real(point.y())));
}

QVector<wchar_t> ToDebugText(const QSizeF& size) {
    return ToWideText(QStringLiteral("%1,%2").arg(Real(size.width()), Real(size.height())));
}

QVector<wchar_t> ToDebugText(const QRectF& rect) {
    return ToWideText(RealRectText(rect.x(), rect.y(), rect.x() + rect.width(),
                                   rect.y() + rect.height(), rect.width(), rect.height()));
}

QVector<wchar_t> ToDebugText(const QRect& rect) {
    const qint64 left = rect.left();
    const qint64 top = rect.top();
    const qint64 right = rect.right();
    const qint64 bottom = rect.bottom();
    // QRect(10, 20, 5, 4) has its inclusive corner at 14,23, so adding 1 restores the size:
    // "(10,20),(14,23)[5x4]".
    return ToWideText(RectText(left, top, right, bottom, right - left + 1, bottom - top + 1));
}

QVector<wchar_t> ToDebugText(const ZVRect& rect) {
    const qint64 left = rect.left;
    const qint64 top = rect.top;
    const qint64 right = rect.right;
    const qint64 bottom = rect.bottom;
    // No 1 is added here, as the right and bottom edges lie outside the area: edges 10 and 14 give
    // a width of 4.
    return ToWideText(RectText(left, top, right, bottom, right - left, bottom - top));
}

// An empty region has a default QRect as its bounds and reads "(0,0),(-1,-1)[0x0]".
QVector<wchar_t> ToDebugText(const QRegion& region) {
    return ToDebugText(region.boundingRect());
}

QVector<wchar_t> ToDebugText(const QObject* object) {
    QString out;
    QTextStream stream(&out);
    stream << "QObject [" << static_cast<const void*>(object) << "]: class: ";
    if (object) {
        // metaObject() is virtual, so this names the object's actual class, or its nearest base
        // with Q_OBJECT if the class itself lacks the macro.
        stream << object->metaObject()->className();
    }
    stream.flush();
    return ToWideText(out);
}

QVector<wchar_t> ToDebugText(const zorvo::TextSelection& selection) {
    const qint64 start = selection.start;
    const qint64 length = selection.length;
    if (length == 0 || selection.length == INT_MIN) {
        return ToWideText(QStringLiteral("(sel) pos: %1").arg(start));
    }
    // For a backward selection the end lies before the start, so the bracket is sorted: start 10
    // and length -4 give "(sel) beg: 10; len: -4 [6,10]".
    const qint64 end = start + length;
    return ToWideText(QStringLiteral("(sel) beg: %1; len: %2 [%3,%4]")
                          .arg(start)
                          .arg(length)
                          .arg(qMin(start, end))
                          .arg(qMax(start, end)));
}
