#pragma once

#include <QChar>
#include <QEasingCurve>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "statemachine/Rect.h"

struct ZvScreenMetrics;

// The text syntaxes of configuration values and the records they fill. Nothing here reports an
// error: a value that does not parse falls back silently, as each call says. The parsers also
// answer whether the text was well formed, that is read as written without any fallback, so that a
// checker can name the values the getters would quietly replace.

namespace zorvo {
// "true" or "false" in any letter case, else a base-10 integer (not 0 = true). False, out
// untouched, for anything else, the empty text included.
bool ParseBool(const QString& text, bool& out);
// A base-10 integer within 32 bits; false (out untouched) for fractions, "0x" forms, trailing text.
bool ParseInt(const QString& text, int& out);
// A finite floating-point number in the C locale whatever the host's (".30" is 0.3); false, out
// untouched, when the text is not one, does not fit a double, or is "nan" or "inf".
bool ParseReal(const QString& text, double& out);
// Truncated toward zero and clamped to int; NaN gives 0.
int32_t TruncateToInt(double value);
}  // namespace zorvo

// A configured size: pixels, or per axis a percentage of a reference size.
struct ZvDims {
    int32_t width = 0;
    int32_t height = 0;
    bool widthIsPercent = false;
    bool heightIsPercent = false;

    // A percentage axis is reference * value / 100, truncated toward zero and clamped to int; a
    // pixel axis keeps its value.
    QSize Resolve(int referenceWidth, int referenceHeight) const;
    // Resolve against the rectangle's width and height.
    QSize ResolveForRect(const ZVRect& rect) const;
    // "60%x40", as ParseDims reads it.
    QString ToText() const;
};

// One axis: a trailing "%" makes it a percentage; the rest is a base-10 integer, 0 when it is not
// one; a negative percentage becomes 0. True when the number read and was not so changed.
bool ParseDimsAxis(const QString& text, int32_t& value, bool& percent);
// A width, a lower-case "x" and a height (an upper-case "X" does not separate). Unless the text
// splits into exactly two parts out is untouched; otherwise each part goes through ParseDimsAxis.
// True when both axes were well formed.
bool ParseDims(const QString& text, ZvDims& out);
// Entries name=WxH joined by ";", by lower-cased name. An entry that is not a name, "=" and a size
// is ignored; a malformed size gives 0x0 pixels; a later entry of a name replaces an earlier one.
// wellFormed, when given, tells whether every entry read as written.
QHash<QString, ZvDims> ParseOrientationDims(const QString& text, bool* wellFormed = nullptr);
// The trimmed name and value of "name=value", split at "=" with empty pieces dropped; false (both
// untouched) unless there are exactly two pieces.
bool ParseNameValue(const QString& text, QString& name, QString& value);
// The parts between ";": empty parts dropped first, then every part trimmed (so a part of blanks
// stays as an empty part).
QStringList SplitTrimmed(const QString& text);
// The entry of the lower-cased name; null when there is none.
const ZvDims* FindOrientationDims(const QHash<QString, ZvDims>& table, const QString& name);

// One point "(x,y)" or "x,y" (trimmed). A "(" without the closing ")", or anything but two
// comma-separated parts, gives 0,0; a part that is not an integer gives 0. True when well formed.
bool ParsePoint(const QString& text, int& x, int& y);
// Every part of SplitTrimmed becomes a point, a malformed or blank one 0,0.
QList<QPoint> ParsePointList(const QString& text, bool* wellFormed = nullptr);
QString FormatPoint(int x, int y);
QString FormatPointList(const QList<QPoint>& points);
QString FormatKeyValue(const QString& key, const QString& value);

// The record of two points that ZvConfig::GetMargins fills: left and right are the points' x,
// top and bottom their y; mode is what the caller passed, for the reader to interpret.
struct ZvMargins {
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;
    int32_t mode = 0;
};

// A configured font: "family;size[unit][;styles]".
struct ZvFontSpec {
    enum Style : uint32_t { kBold = 1, kItalic = 2, kUnderline = 4 };
    enum Unit : int32_t { kPixels = 0, kPoints = 1, kMillimetres = 2, kScale = 3 };

    QString family;  // as written; empty or "*" is the default family
    float size = 0;
    uint32_t styles = 0;
    int32_t unit = kPixels;

    // Split at ";" keeping empty parts. Fewer than two parts set nothing; otherwise the family is
    // the first part as written and the size the second; with exactly three parts the letters b,
    // i and u of the third add bold, italic and underline (styles are only added, never cleared);
    // with four or more the third is ignored. True for two or three parts with a well-formed size
    // and no other style letters.
    bool Parse(const QString& text);
    // A number with an optional unit "mm", "pt", "px" or "x" (any case; none is pixels); the
    // number is 0 when it does not read as a float. True for a positive finite number.
    bool ParseSize(const QString& text);
    // The size in whole points on the primary screen: points truncated; pixels truncated, then
    // divided by the pixels per point and rounded (halves away from zero); millimetres as the
    // screen's whole pixels per millimetre times the size, truncated; a scale factor as base times
    // the size, truncated. Results are clamped to int.
    int GetPointSize(float base) const;
    int GetPointSize(float base, const ZvScreenMetrics& metrics) const;
    // "family;size" with the unit suffix, then ";" and the style letters when any style is set.
    QString ToText() const;
};

// Flag names joined by "|", read against a table of names and bits.
struct ZvFlagSet {
    // The names are kept upper-cased.
    explicit ZvFlagSet(const QHash<QString, uint32_t>& names);

    // The mask becomes the OR of the bits of the table's names among the parts (split at the
    // separator, empty parts dropped, not trimmed, upper-cased); other parts are ignored. True when
    // every part was a name of the table.
    bool Parse(const QString& text);
    // The names whose bits are all set in the mask (a name of value 0 never), in ascending order
    // of value, then of name, joined with the separator.
    QString ToText() const;

    QChar separator = QLatin1Char('|');
    uint32_t mask = 0;
    QHash<QString, uint32_t> names;
};

// The process-wide table of easing-curve names: the 45 curves Linear (0) to CosineCurve (44) of
// QEasingCurve::Type, stored lower-cased so that lookups ignore case. The spline and custom curves
// are not among them. Built once, on first use, safely when threads race for it.
class ZvEasingCurveNames {
public:
    static constexpr int kCount = 45;

    static const ZvEasingCurveNames& Instance();

    // 0 (Linear) for a name that is not in the table.
    int TypeOf(const QString& name) const;
    bool Contains(const QString& name) const;
    // The lower-case name of the type; empty when none.
    QString NameOf(int type) const;
    // Every name, sorted ascending.
    const QStringList& GetNames() const { return sortedNames; }

private:
    ZvEasingCurveNames();
    void Insert(const QString& name, int type);

    QHash<QString, int> types;
    QStringList sortedNames;
};

// TypeOf and NameOf of the one table.
int LookupEasingCurve(const QString& name);
QString EasingCurveName(int type);
