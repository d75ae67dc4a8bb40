/*
 * Measures text in the wrapped font and rebuilds that font from a request. A metric call reads the
 * font as it is at that moment, so a font replaced through SetQFont or SetFromRequest shows in the
 * next result. The width methods build on one another: wide characters and line lists end in the
 * QString form of GetTextWidth.
 */
#include "ui/graphics/Font.h"

#include <QFontMetrics>
#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr int kBoldWeight = QFont::Bold;      // 75
constexpr int kNormalWeight = QFont::Normal;  // 50

}  // namespace

int ZvFont::GetAscent() const {
    return QFontMetrics(font).ascent();
}

int ZvFont::GetDescent() const {
    return QFontMetrics(font).descent();
}

int ZvFont::GetHeight() const {
    return QFontMetrics(font).height();
}

int ZvFont::GetAverageCharWidth() const {
    return QFontMetrics(font).averageCharWidth();
}

bool ZvFont::GetMetrics(int (&metrics)[kMetricsCount]) const {
    const QFontMetrics measure(font);
    metrics[0] = 0;
    metrics[1] = 0;
    metrics[2] = measure.ascent();
    metrics[3] = measure.descent();
    metrics[4] = measure.averageCharWidth();
    metrics[5] = measure.height();
    return true;
}

int ZvFont::GetTextWidth(const QString& text) const {
    return QFontMetrics(font).boundingRect(text).width();
}

int ZvFont::GetTextWidth(const wchar_t* text, int length) const {
    if (text == nullptr) {
        // Null must not reach fromWCharArray, which reads through the pointer when the length is
        // -1.
        return GetTextWidth(QString());
    }
    return GetTextWidth(QString::fromWCharArray(text, length));
}

int ZvFont::GetMaxLineWidth(const QStringList& lines, bool splitWords) const {
    static const QRegularExpression whitespace(QStringLiteral("\\s"));
    int widest = 0;
    for (const QString& line : lines) {
        if (!splitWords) {
            widest = std::max(widest, GetTextWidth(line));
            continue;
        }
        // SkipEmptyParts drops the empty pieces between neighbouring blanks: "a  bc" gives "a" and
        // "bc".
        const QStringList words = line.split(whitespace, Qt::SkipEmptyParts);
        for (const QString& word : words) {
            widest = std::max(widest, GetTextWidth(word));
        }
    }
    return widest;
}

void ZvFont::SetFromRequest(const ZvFontRequest& request) {
    font = QFont(request.family, request.pointSize, -1, request.italic);
    font.setWeight(request.bold ? kBoldWeight : kNormalWeight);
    // Joining two enumerators with | yields an int, so the result is cast back to the enum that
    // the setter takes.
    font.setStyleStrategy(request.antialias
                              ? QFont::StyleStrategy(QFont::PreferAntialias | QFont::PreferQuality)
                              : QFont::StyleStrategy(QFont::PreferDefault | QFont::PreferQuality));
}
