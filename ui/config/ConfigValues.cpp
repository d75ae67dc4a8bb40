/*
 * Turns configuration text into booleans, numbers, sizes, points, fonts, flag masks and
 * easing-curve types, and writes several of these back as text. The list parsers build on the
 * small ones: SplitTrimmed cuts the text, each part goes through ParseNameValue and ParseDims or
 * through ParsePoint, and the boolean results are gathered into one answer. Sizes and fonts are
 * stored as written and resolved later, against a reference size, a base font size or screen
 * metrics. That arithmetic runs in 64 bits or in double and is clamped to 32 bits only at the end.
 * The one piece of shared state is the easing-curve table, which does not change once built.
 */
#include "ui/config/ConfigValues.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "ui/util/Screen.h"

namespace zorvo {

bool ParseBool(const QString& text, bool& out) {
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        out = true;
        return true;
    }
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        out = false;
        return true;
    }
    // The words are tried first, then a number: "2" and "-1" give true, "0" gives false. "yes" and
    // "1.0" fail in ParseInt, and out keeps what the caller put there, so a default set beforehand
    // survives.
    int number = 0;
    if (!ParseInt(text, number)) {
        return false;
    }
    out = number != 0;
    return true;
}

bool ParseInt(const QString& text, int& out) {
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    // toInt yields 0 on failure, so storing it unconditionally would overwrite the caller's
    // default.
    if (ok) {
        out = number;
    }
    return ok;
}

bool ParseReal(const QString& text, double& out) {
    // QString reads numbers in the C locale, whatever the default QLocale or setlocale say.
    bool ok = false;
    const double number = text.toDouble(&ok);
    // "nan" and "inf" read as numbers, but no setting can use them: a caller that truncates one
    // to an integer gets garbage.
    ok = ok && std::isfinite(number);
    if (ok) {
        out = number;
    }
    return ok;
}

int32_t TruncateToInt(double value) {
    // NaN has to be caught first: both range tests below are false for it, and it would reach the
    // cast.
    if (std::isnan(value)) {
        return 0;
    }
    // Casting a double outside the integer's range is undefined, so the limits are handled before
    // the cast; a double holds both of them exactly. 3e9 gives 2147483647 and -7.9 gives -7.
    if (value >= double(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= double(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

}  // namespace zorvo

namespace {

constexpr int kPercent = 100;

int32_t ClampToInt(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// In 64 bits: a percentage of a large reference overflows 32.
int32_t ResolveAxis(int32_t value, bool percent, int64_t reference) {
    // Multiplying before dividing keeps the precision: 50 percent of 33 is 1650 / 100 = 16, while
    // 33 / 100 first would give 0. The product fits 64 bits even for a reference that is the
    // difference of two 32-bit edges.
    return percent ? ClampToInt(reference * value / kPercent) : value;
}

// The easing curves by name, in the order and numbering of QEasingCurve::Type.
constexpr const char* kEasingCurveNames[ZvEasingCurveNames::kCount] = {
    "Linear",     "InQuad",       "OutQuad",      "InOutQuad",   "OutInQuad",   "InCubic",
    "OutCubic",   "InOutCubic",   "OutInCubic",   "InQuart",     "OutQuart",    "InOutQuart",
    "OutInQuart", "InQuint",      "OutQuint",     "InOutQuint",  "OutInQuint",  "InSine",
    "OutSine",    "InOutSine",    "OutInSine",    "InExpo",      "OutExpo",     "InOutExpo",
    "OutInExpo",  "InCirc",       "OutCirc",      "InOutCirc",   "OutInCirc",   "InElastic",
    "OutElastic", "InOutElastic", "OutInElastic", "InBack",      "OutBack",     "InOutBack",
    "OutInBack",  "InBounce",     "OutBounce",    "InOutBounce", "OutInBounce", "InCurve",
    "OutCurve",   "SineCurve",    "CosineCurve",
};
// The array index serves as the curve type, so the count must end exactly at CosineCurve (44 + 1 =
// 45).
static_assert(ZvEasingCurveNames::kCount == QEasingCurve::CosineCurve + 1,
              "the named curves end before the spline and custom curves");
// An initializer with too few names still compiles and leaves null pointers at the end; testing
// the last element catches that. It does not check the order of the names.
static_assert(kEasingCurveNames[ZvEasingCurveNames::kCount - 1] != nullptr, "every curve is named");

// The reverse of the suffix table in ZvFontSpec::ParseSize; a unit outside the enumeration is
// written as pixels. A unit added there needs a case here, or its text would read back as pixels.
const char* UnitSuffix(int32_t unit) {
    switch (unit) {
        case ZvFontSpec::kMillimetres:
            return "mm";
        case ZvFontSpec::kScale:
            return "x";
        case ZvFontSpec::kPoints:
            return "pt";
        default:
            return "px";
    }
}

}  // namespace

QSize ZvDims::Resolve(int referenceWidth, int referenceHeight) const {
    // "60%x40" against 500 by 300 gives 500 * 60 / 100 = 300 wide and 40 high; the pixel axis
    // ignores its reference.
    return QSize(ResolveAxis(width, widthIsPercent, referenceWidth),
                 ResolveAxis(height, heightIsPercent, referenceHeight));
}

QSize ZvDims::ResolveForRect(const ZVRect& rect) const {
    // The first edge is widened before the subtraction, since the distance between two extreme
    // 32-bit coordinates can overflow 32 bits.
    return QSize(ResolveAxis(width, widthIsPercent, int64_t(rect.right) - rect.left),
                 ResolveAxis(height, heightIsPercent, int64_t(rect.bottom) - rect.top));
}

QString ZvDims::ToText() const {
    const QString percent = QStringLiteral("%");
    // The four texts are put in by one arg call, so an inserted percent sign cannot be taken for
    // the start of another place marker.
    return QString("%1%2x%3%4")
        .arg(QString::number(width), widthIsPercent ? percent : QString(), QString::number(height),
             heightIsPercent ? percent : QString());
}

bool ParseDimsAxis(const QString& text, int32_t& value, bool& percent) {
    percent = text.endsWith(QLatin1Char('%'));
    const QString number = percent ? text.left(text.size() - 1) : text;
    bool ok = false;
    value = number.toInt(&ok, 10);
    if (!ok) {
        value = 0;
    }
    // Only percentages are barred from being negative: "-5%" becomes 0 percent and false, while
    // "-5" stays -5 pixels and counts as well formed. A lone "%" has already failed as a number
    // and gives 0 percent.
    if (percent && value < 0) {
        value = 0;
        return false;
    }
    return ok;
}

bool ParseDims(const QString& text, ZvDims& out) {
    const QStringList parts = text.split(QLatin1Char('x'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() != 2) {
        return false;
    }
    // Both axes are read before the results are combined, so a bad width does not stop the height:
    // "abx40" gives 0 by 40 and false.
    const bool widthOk = ParseDimsAxis(parts[0], out.width, out.widthIsPercent);
    const bool heightOk = ParseDimsAxis(parts[1], out.height, out.heightIsPercent);
    return widthOk && heightOk;
}

QHash<QString, ZvDims> ParseOrientationDims(const QString& text, bool* wellFormed) {
    QHash<QString, ZvDims> table;
    bool allRead = true;
    for (const QString& part : SplitTrimmed(text)) {
        QString name;
        QString size;
        // A blank part fails here too and clears allRead. The test for an empty name catches texts
        // such as "= =5x5", where two pieces remain but the first is only a blank.
        if (!ParseNameValue(part, name, size) || name.isEmpty()) {
            allRead = false;
            continue;
        }
        // Starting from a fresh record makes a size that does not split come out as 0x0 pixels. It
        // is still inserted, so in "a=10x20;a=bad" the second entry replaces the good first one.
        ZvDims dims;
        if (!ParseDims(size, dims)) {
            allRead = false;
        }
        table.insert(name.toLower(), dims);
    }
    if (wellFormed != nullptr) {
        *wellFormed = allRead;
    }
    return table;
}

bool ParseNameValue(const QString& text, QString& name, QString& value) {
    // Dropping empty pieces before counting makes "a==b" read like "a=b", whereas "a=" and "a=b=c"
    // fail. A value of blanks alone does pass, as an empty text.
    const QStringList pieces = text.split(QLatin1Char('='), Qt::SkipEmptyParts);
    if (pieces.size() != 2) {
        return false;
    }
    name = pieces[0].trimmed();
    value = pieces[1].trimmed();
    return true;
}

QStringList SplitTrimmed(const QString& text) {
    QStringList parts = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& part : parts) {
        part = part.trimmed();
    }
    return parts;
}

// Expects lower-cased keys, as ParseOrientationDims makes them. The pointer leads into the table
// itself, so it must not be used after the table is changed or destroyed.
const ZvDims* FindOrientationDims(const QHash<QString, ZvDims>& table, const QString& name) {
    const auto found = table.constFind(name.toLower());
    return found == table.constEnd() ? nullptr : &found.value();
}

bool ParsePoint(const QString& text, int& x, int& y) {
    // Cleared up front so that each early return leaves 0,0; ParseInt and ParseDims instead leave
    // their output alone when they reject the text outright.
    x = 0;
    y = 0;
    QString point = text.trimmed();
    if (point.startsWith(QLatin1Char('('))) {
        if (!point.endsWith(QLatin1Char(')'))) {
            return false;
        }
        // Both parentheses are known to be present here, so the text has at least two characters.
        // A ")" without "(" is not stripped: "1,2)" gives 1,0 and false.
        point = point.mid(1, point.size() - 2);
    }
    // Empty parts are dropped before the count, so "1,,2" is accepted as the point 1,2.
    const QStringList parts = point.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.size() != 2) {
        return false;
    }
    bool xOk = false;
    bool yOk = false;
    const int xRead = parts[0].trimmed().toInt(&xOk, 10);
    const int yRead = parts[1].trimmed().toInt(&yOk, 10);
    x = xOk ? xRead : 0;
    y = yOk ? yRead : 0;
    return xOk && yOk;
}

QList<QPoint> ParsePointList(const QString& text, bool* wellFormed) {
    QList<QPoint> points;
    bool allRead = true;
    for (const QString& part : SplitTrimmed(text)) {
        int x = 0;
        int y = 0;
        // ParsePoint must stay on the left of &&: the other way round, the first malformed part
        // would stop the later ones from being read, and they would be appended as 0,0.
        allRead = ParsePoint(part, x, y) && allRead;
        points.append(QPoint(x, y));
    }
    if (wellFormed != nullptr) {
        *wellFormed = allRead;
    }
    return points;
}

QString FormatPoint(int x, int y) {
    return QString("(%1,%2)").arg(x).arg(y);
}

QString FormatPointList(const QList<QPoint>& points) {
    QStringList parts;
    for (const QPoint& point : points) {
        parts.append(FormatPoint(point.x(), point.y()));
    }
    return parts.join(QLatin1Char(';'));
}

QString FormatKeyValue(const QString& key, const QString& value) {
    return key + QLatin1Char('=') + value;
}

bool ZvFontSpec::Parse(const QString& text) {
    // Empty parts are kept so that an empty family holds its place: ";12pt" is the default family
    // at 12 points.
    const QStringList parts = text.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    if (parts.size() < 2) {
        return false;
    }
    family = parts[0];
    bool wellFormed = ParseSize(parts[1]);
    if (parts.size() == 3) {
        for (const QChar c : parts[2].toLower()) {
            if (c == QLatin1Char('b')) {
                styles |= kBold;
            } else if (c == QLatin1Char('i')) {
                styles |= kItalic;
            } else if (c == QLatin1Char('u')) {
                styles |= kUnderline;
            } else {
                // An unknown character spoils only the result, not the letters around it:
                // "Sans;12pt;bz" sets bold and returns false. A blank counts as unknown.
                wellFormed = false;
            }
        }
    }
    return wellFormed && parts.size() <= 3;
}

bool ZvFontSpec::ParseSize(const QString& text) {
    // "px" must come before "x", because the first matching ending wins: "12px" would otherwise
    // match "x" as a scale and leave "12p", which is not a number.
    static const struct {
        const char* suffix;
        Unit unit;
    } kSuffixes[] = {{"mm", kMillimetres}, {"pt", kPoints}, {"px", kPixels}, {"x", kScale}};
    QString number = text.toLower().trimmed();
    unit = kPixels;
    for (const auto& suffix : kSuffixes) {
        if (number.endsWith(QLatin1String(suffix.suffix))) {
            unit = suffix.unit;
            number.chop(int(qstrlen(suffix.suffix)));
            break;
        }
    }
    bool ok = false;
    // Trimmed again after the suffix is cut off, so "12 pt" reads as 12.
    size = number.trimmed().toFloat(&ok);
    if (!ok) {
        size = 0;
    }
    // A negative, infinite or NaN number that did read stays in size although the answer is false;
    // only unreadable text is reset to 0.
    return ok && std::isfinite(size) && size > 0;
}

int ZvFontSpec::GetPointSize(float base) const {
    return GetPointSize(base, ZvScreenMetrics());
}

int ZvFontSpec::GetPointSize(float base, const ZvScreenMetrics& metrics) const {
    switch (unit) {
        case kPoints:
            return zorvo::TruncateToInt(size);
        case kMillimetres:
            return zorvo::TruncateToInt(double(metrics.wholePixelsPerMm) * double(size));
        case kScale:
            return zorvo::TruncateToInt(double(base) * double(size));
        default: {
            // Truncating before the division can change the result: at 1.5 pixels per point, 20.7
            // pixels become 20, and 20 / 1.5 = 13.3 rounds to 13, where 20.7 / 1.5 = 13.8 would
            // round to 14.
            const int32_t pixels = zorvo::TruncateToInt(size);
            return zorvo::TruncateToInt(
                std::round(double(pixels) / double(metrics.pixelsPerPoint)));
        }
    }
}

QString ZvFontSpec::ToText() const {
    // One arg call fills both markers, so a family name that contains "%2" is kept literally. The
    // size is written with six significant digits.
    QString text = QString("%1;%2").arg(family, QString::number(size, 'g', 6));
    text += QLatin1String(UnitSuffix(unit));
    // The letters come out in a fixed order whatever the input had: "Sans;12PT;UB" is written back
    // as "Sans;12pt;bu".
    if (styles & (kBold | kItalic | kUnderline)) {
        text += QLatin1Char(';');
        if (styles & kBold) {
            text += QLatin1Char('b');
        }
        if (styles & kItalic) {
            text += QLatin1Char('i');
        }
        if (styles & kUnderline) {
            text += QLatin1Char('u');
        }
    }
    return text;
}

// The table's names must differ by more than letter case: names that become equal in upper case
// share one entry, and the hash's iteration order decides which value stays.
ZvFlagSet::ZvFlagSet(const QHash<QString, uint32_t>& table) {
    for (auto entry = table.constBegin(); entry != table.constEnd(); ++entry) {
        names.insert(entry.key().toUpper(), entry.value());
    }
}

bool ZvFlagSet::Parse(const QString& text) {
    // Reset on each call, so no bits carry over from an earlier text. With A = 1 and B = 4,
    // "a|b|zz" gives 5 and false; an empty text gives 0 and true.
    mask = 0;
    bool allNames = true;
    for (const QString& part : text.split(separator, Qt::SkipEmptyParts)) {
        const auto found = names.constFind(part.toUpper());
        if (found == names.constEnd()) {
            allNames = false;
        } else {
            mask |= found.value();
        }
    }
    return allNames;
}

QString ZvFlagSet::ToText() const {
    QList<std::pair<uint32_t, QString>> listed;
    for (auto entry = names.constBegin(); entry != names.constEnd(); ++entry) {
        // A name of several bits needs all of them: with A = 1, B = 2 and C = 3, mask 3 lists
        // "A|B|C" and mask 1 only "A". Value 0 would match whatever the mask is, hence its
        // exclusion.
        if (entry.value() != 0 && (mask & entry.value()) == entry.value()) {
            listed.append({entry.value(), entry.key()});
        }
    }
    // A hash has no dependable order; sorting the pairs makes the same mask give the same text
    // each time.
    std::sort(listed.begin(), listed.end());
    QStringList parts;
    for (const auto& name : listed) {
        parts.append(name.second);
    }
    return parts.join(separator);
}

const ZvEasingCurveNames& ZvEasingCurveNames::Instance() {
    static const ZvEasingCurveNames table;
    return table;
}

ZvEasingCurveNames::ZvEasingCurveNames() {
    for (int type = 0; type < kCount; ++type) {
        Insert(QLatin1String(kEasingCurveNames[type]), type);
    }
    sortedNames = types.keys();
    sortedNames.sort();
}

void ZvEasingCurveNames::Insert(const QString& name, int type) {
    types.insert(name.toLower(), type);
}

int ZvEasingCurveNames::TypeOf(const QString& name) const {
    // An unknown name and "linear" both give 0; a caller that must tell them apart asks Contains.
    return types.value(name.toLower(), QEasingCurve::Linear);
}

bool ZvEasingCurveNames::Contains(const QString& name) const {
    return types.contains(name.toLower());
}

QString ZvEasingCurveNames::NameOf(int type) const {
    // A walk through the hash, since it is keyed by name. Each type was inserted under a single
    // name, so the iteration order does not affect the answer; a type outside 0 to 44 ends in the
    // empty text.
    for (auto entry = types.constBegin(); entry != types.constEnd(); ++entry) {
        if (entry.value() == type) {
            return entry.key();
        }
    }
    return QString();
}

int LookupEasingCurve(const QString& name) {
    return ZvEasingCurveNames::Instance().TypeOf(name);
}

QString EasingCurveName(int type) {
    return ZvEasingCurveNames::Instance().NameOf(type);
}
