/*
 * Table-driven checks of the text forms that configuration values take: sizes, points, lists,
 * fonts, flag sets, easing curve names and plain numbers. A typical test walks an array of rows,
 * names the row with SCOPED_TRACE, parses its text into a fresh record and compares both the
 * returned verdict and the stored fields. Verdict and fields are judged apart because a parser may
 * report malformed text and still store the parts it could read. Several records are filled with
 * marker values first, which shows whether a failed parse wrote to them or left them alone. Where
 * a ToText exists, its output is also parsed again.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QMetaEnum>

#include <algorithm>
#include <limits>

#include "ui/config/ConfigValues.h"
#include "ui/util/Screen.h"

namespace {

using testing::ElementsAre;

// Both limits serve as reference lengths and as the expected results of clamping, so a value that
// wrapped around would show up as a wrong sign or size.
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();

// Expected state of a ZvDims as a plain aggregate, so that a table row can spell it in braces:
// {60, 40, true, true} stands for 60% by 40%.
struct Dims {
    int32_t width;
    int32_t height;
    bool widthIsPercent;
    bool heightIsPercent;
};

// Uses EXPECT rather than ASSERT, so one wrong field does not hide the other three. The caller's
// SCOPED_TRACE tells which row failed.
void ExpectDims(const ZvDims& dims, const Dims& expected) {
    EXPECT_EQ(dims.width, expected.width);
    EXPECT_EQ(dims.height, expected.height);
    EXPECT_EQ(dims.widthIsPercent, expected.widthIsPercent);
    EXPECT_EQ(dims.heightIsPercent, expected.heightIsPercent);
}

// The verdict covers the whole text while the axes are read one by one: "ax7" is malformed, yet it
// stores 0 and 7. The record stays as it was only when the text does not split into exactly two
// parts at a lower-case x.
TEST(ConfigValuesTest, ParseDimsReadsTwoAxesAtALowerCaseX) {
    const struct {
        const char* name;
        const char* text;
        bool wellFormed;
        Dims dims;
    } rows[] = {
        {"pixels", "300x400", true, {300, 400, false, false}},
        {"percentages", "60%x40%", true, {60, 40, true, true}},
        {"mixed", "0x15%", true, {0, 15, false, true}},
        {"negative percentage becomes 0, negative pixels stay",
         "-5%x-5",
         false,
         {0, -5, true, false}},
        {"an axis that is no number is 0", "ax7", false, {0, 7, false, false}},
        {"an empty axis is 0", "x7%", false, {0, 7, false, true}},
        // Untouched: the record keeps what it held.
        {"upper-case X does not separate", "300X400", false, {11, 22, true, false}},
        {"three parts", "1x2x3", false, {11, 22, true, false}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ZvDims dims;
        // Marker values that no parsed row expects. heightIsPercent is left at its default, which
        // is why the untouched rows expect {11, 22, true, false}.
        dims.width = 11;
        dims.height = 22;
        dims.widthIsPercent = true;
        EXPECT_EQ(ParseDims(row.text, dims), row.wellFormed);
        ExpectDims(dims, row.dims);
    }
}

// A percentage is multiplied out wide enough not to overflow, cut toward zero and then clamped.
// 60% of 480 is 288; 33% of -10 is -3.3 and becomes -3, where rounding down would give -4. 100000%
// of kIntMax is a thousand times too large and ends at kIntMax.
TEST(ConfigValuesTest, ResolveTakesPercentagesOfTheReferenceAndClampsAbsurdOnes) {
    const struct {
        const char* name;
        const char* text;
        int referenceWidth;
        int referenceHeight;
        QSize size;
    } rows[] = {
        {"per cent of 480 by 800", "60%x60%", 480, 800, QSize(288, 480)},
        {"pixels ignore the reference", "30x40", 480, 800, QSize(30, 40)},
        {"truncated toward zero", "33%x33%", 10, -10, QSize(3, -3)},
        {"far beyond 32 bits clamps", "100000%x100000%", kIntMax, kIntMin, QSize(kIntMax, kIntMin)},
        {"exactly the largest int", "100%x100%", kIntMax, kIntMin, QSize(kIntMax, kIntMin)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ZvDims dims;
        ParseDims(row.text, dims);
        EXPECT_EQ(dims.Resolve(row.referenceWidth, row.referenceHeight), row.size);
    }
    ZvDims dims;
    ParseDims("50%x25%", dims);
    // The rectangle gives the reference lengths as differences: 110 - 10 = 100 and 420 - 20 = 400,
    // so 50% and 25% make 50 and 100.
    EXPECT_EQ(dims.ResolveForRect(ZVRect{10, 20, 110, 420}), QSize(50, 100));
    // A rectangle wider than int: its width is taken in 64 bits too.
    ParseDims("100%x1", dims);
    // The width is 4294967295, which 32 bits would wrap to -1; in 64 bits it clamps to kIntMax.
    // The height is given in pixels, so the empty vertical extent of the rectangle does not
    // matter.
    EXPECT_EQ(dims.ResolveForRect(ZVRect{kIntMin, 0, kIntMax, 0}), QSize(kIntMax, 1));
}

// The texts are already in the form ToText writes, so input and output can be compared directly.
// "-5x7" is well formed: a negative number is accepted for pixels, unlike for a percentage.
TEST(ConfigValuesTest, DimsToTextReadsBackAsTheSameRecord) {
    for (const char* text : {"60%x60%", "0x15%", "-5x7", "320x200"}) {
        SCOPED_TRACE(text);
        ZvDims dims;
        ASSERT_TRUE(ParseDims(text, dims));
        EXPECT_EQ(dims.ToText(), text);
    }
}

// Of the entries, "junk" has no equals sign, "=1x1" has no name and "a=b=c" has two equals signs,
// so none of them is stored. The two ls entries share one place, which leaves pt and ls. Names are
// matched without regard to case both when stored and when looked up.
TEST(ConfigValuesTest, OrientationDimsLowerCaseTheirNamesAndIgnoreBrokenEntries) {
    bool wellFormed = false;
    const auto table =
        ParseOrientationDims(" PT = 300x400 ;;ls=320x200;junk;=1x1;a=b=c;ls=1x2", &wellFormed);
    EXPECT_FALSE(wellFormed);
    EXPECT_EQ(table.size(), 2);
    // An absent name yields a null pointer, so this has to be an ASSERT: the next line
    // dereferences the result of the same lookup.
    ASSERT_NE(FindOrientationDims(table, "Pt"), nullptr);
    ExpectDims(*FindOrientationDims(table, "pt"), {300, 400, false, false});
    ExpectDims(*FindOrientationDims(table, "ls"), {1, 2, false, false});  // the later entry
    EXPECT_EQ(FindOrientationDims(table, "*"), nullptr);

    // The flag still holds false from the call before, so this shows that a good text sets it to
    // true and does not merely leave it alone.
    ParseOrientationDims("pt=300x400;ls=60%x60%", &wellFormed);
    EXPECT_TRUE(wellFormed);
    // A malformed size still makes an entry, of 0x0 pixels.
    const auto broken = ParseOrientationDims("*=wide", &wellFormed);
    EXPECT_FALSE(wellFormed);
    ASSERT_NE(FindOrientationDims(broken, "*"), nullptr);
    ExpectDims(*FindOrientationDims(broken, "*"), {0, 0, false, false});
}

// The order of the two steps decides the result. The text splits into " a ", "", " b", "  " and
// ""; the two empty parts go first, and the blank one survives to be trimmed to "".
TEST(ConfigValuesTest, SplitTrimmedDropsEmptyPartsBeforeTrimming) {
    EXPECT_THAT(SplitTrimmed(" a ;; b;  ;"), ElementsAre("a", "b", ""));
    EXPECT_TRUE(SplitTrimmed("").isEmpty());
}

// The coordinates are overwritten even on failure: a text without exactly two numbers gives 0, 0,
// and "(a,2)" keeps the readable 2. A caller that wants to hold on to old values has to check the
// verdict first. Parentheses may be absent, but an opening one needs its closing one.
TEST(ConfigValuesTest, ParsePoint) {
    const struct {
        const char* name;
        const char* text;
        bool wellFormed;
        int x;
        int y;
    } rows[] = {
        {"parenthesised", "(150,20)", true, 150, 20},
        {"blanks inside and around", "  ( 3 , -4 ) ", true, 3, -4},
        {"without parentheses", "5,6", true, 5, 6},
        {"unclosed", "(1,2", false, 0, 0},
        {"one number", "(7)", false, 0, 0},
        {"three numbers", "1,2,3", false, 0, 0},
        {"empty parts dropped", "(,1,,2,)", true, 1, 2},
        {"a part that is no number", "(a,2)", false, 0, 2},
        {"blank", "", false, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // 99 appears in no row, so a coordinate that was left unwritten would fail the comparison.
        int x = 99;
        int y = 99;
        EXPECT_EQ(ParsePoint(row.text, x, y), row.wellFormed);
        EXPECT_EQ(x, row.x);
        EXPECT_EQ(y, row.y);
    }
}

TEST(ConfigValuesTest, PointListsAndTheirText) {
    bool wellFormed = false;
    EXPECT_THAT(ParsePointList("(150,20);(150,25)", &wellFormed),
                ElementsAre(QPoint(150, 20), QPoint(150, 25)));
    EXPECT_TRUE(wellFormed);
    // A broken point keeps its place in the list as (0,0), so later points do not move up. The
    // blank last part also counts as a point, which makes three.
    EXPECT_THAT(ParsePointList("(1,2;(3,4); ", &wellFormed),
                ElementsAre(QPoint(0, 0), QPoint(3, 4), QPoint(0, 0)));
    EXPECT_FALSE(wellFormed);
    EXPECT_EQ(FormatPointList({QPoint(0, 6), QPoint(-1, 2)}), "(0,6);(-1,2)");
    // The value is written as it is, without escaping the equals sign in it.
    EXPECT_EQ(FormatKeyValue("a", "b=c"), "a=b=c");
}

// The text is family;size with an optional third part for style letters. A size without a unit
// means pixels, and this replaces the kPoints set beforehand. The family is not trimmed, while
// blanks around the size and its unit are accepted.
TEST(ConfigValuesTest, FontSpecParse) {
    const struct {
        const char* name;
        const char* text;
        bool wellFormed;
        const char* family;
        float size;
        uint32_t styles;
        int32_t unit;
    } rows[] = {
        {"millimetres", "Sans;3mm", true, "Sans", 3, 0, ZvFontSpec::kMillimetres},
        {"bold in capitals", "*;20;B", true, "*", 20, ZvFontSpec::kBold, ZvFontSpec::kPixels},
        {"every style", "*;20;uib", true, "*", 20, 7, ZvFontSpec::kPixels},
        {"points, unit in capitals", "Serif; 12 PT ", true, "Serif", 12, 0, ZvFontSpec::kPoints},
        {"explicit pixels", "*;16px", true, "*", 16, 0, ZvFontSpec::kPixels},
        {"scale factor", "*;1.5x", true, "*", 1.5f, 0, ZvFontSpec::kScale},
        {"family kept as written", " Deja Vu ;8", true, " Deja Vu ", 8, 0, ZvFontSpec::kPixels},
        {"four parts drop the styles", "Sans;10;b;i", false, "Sans", 10, 0, ZvFontSpec::kPixels},
        {"unknown style letters ignored", "Sans;10;bz", false, "Sans", 10, 1, ZvFontSpec::kPixels},
        {"size that is no number", "Sans;big", false, "Sans", 0, 0, ZvFontSpec::kPixels},
        {"empty size", "Sans;", false, "Sans", 0, 0, ZvFontSpec::kPixels},
        // Nothing is set: the spec keeps what it held.
        {"no separator", "Sans 10", false, "old", 9, 0, ZvFontSpec::kPoints},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ZvFontSpec spec;
        // These differ from the results of the other rows, so the "no separator" row can prove
        // that nothing was written. styles keeps its default, because Parse adds to it.
        spec.family = "old";
        spec.size = 9;
        spec.unit = ZvFontSpec::kPoints;
        EXPECT_EQ(spec.Parse(row.text), row.wellFormed);
        EXPECT_EQ(spec.family, row.family);
        EXPECT_FLOAT_EQ(spec.size, row.size);
        EXPECT_EQ(spec.styles, row.styles);
        EXPECT_EQ(spec.unit, row.unit);
    }
    ZvFontSpec styled;
    styled.styles = ZvFontSpec::kItalic;
    styled.Parse("*;10;b");
    // Parse sets bits and clears none, so reusing a spec carries its old styles along. Start from
    // a fresh ZvFontSpec when the text alone should decide.
    EXPECT_EQ(styled.styles, ZvFontSpec::kBold | ZvFontSpec::kItalic);  // added, not replaced
}

TEST(ConfigValuesTest, FontSpecPointSize) {
    // 254 dots per inch: exactly 10 pixels per millimetre.
    const ZvScreenMetrics metrics(254, 254);
    const struct {
        const char* name;
        const char* text;
        float base;
        int points;
    } rows[] = {
        {"16 pixels", "*;16", 0, 12},
        {"20 pixels, bold", "*;20;b", 0, 15},
        {"fractional pixels truncated first", "*;16.9", 0, 12},
        {"14 pixels lie just under 10.5 points", "*;14px", 0, 10},
        {"points truncated", "*;10.7pt", 0, 10},
        {"millimetres at 10 pixels each", "*;2.5mm", 0, 25},
        {"scale of the base", "*;1.5x", 20, 30},
        {"scale truncated", "*;0.33x", 10, 3},
        {"absurd points clamp", "*;1e30pt", 0, kIntMax},
        {"absurd negative scale clamps", "*;1e30x", -1, kIntMin},
        {"absurd pixels clamp", "*;1e30px", 0, 1610612687},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ZvFontSpec spec;
        spec.Parse(row.text);
        // The base matters only to the scale unit, 1.5 times 20 being 30. Millimetres use the
        // metrics, and 2.5 times 10 is returned as 25 without the pixel-to-point factor.
        EXPECT_EQ(spec.GetPointSize(row.base, metrics), row.points);
    }
    ZvFontSpec infinite;
    infinite.size = std::numeric_limits<float>::infinity();
    infinite.unit = ZvFontSpec::kScale;
    EXPECT_EQ(infinite.GetPointSize(0, metrics), 0);  // 0 times infinity is no number
}

// ToText writes one normal form: the pixel unit is spelled out, style letters are lower case, each
// appears once and b comes before u. The written text may therefore differ from the input, but
// parsing it again has to give the same text.
TEST(ConfigValuesTest, FontSpecToTextReadsBack) {
    const struct {
        const char* text;
        const char* written;
    } rows[] = {
        {"Sans;3mm", "Sans;3mm"},
        {"*;20;B", "*;20px;b"},
        {"*;1.5x;ub", "*;1.5x;bu"},
        {"Serif;12pt;iii", "Serif;12pt;i"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        ZvFontSpec spec;
        spec.Parse(row.text);
        EXPECT_EQ(spec.ToText(), row.written);
        ZvFontSpec again;
        again.Parse(spec.ToText());
        EXPECT_EQ(again.ToText(), row.written);
    }
}

// Names match in either case, and their bits are joined: 1 | 4 is 5. Parts are not trimmed, so "A
// | B" holds the unknown names "A " and " B" and yields 0.
TEST(ConfigValuesTest, FlagSetParse) {
    const struct {
        const char* name;
        const char* text;
        bool wellFormed;
        uint32_t mask;
    } rows[] = {
        {"two names", "A|B", true, 5},
        {"lower case", "a|b", true, 5},
        {"blanks around the separator are not names", "A | B", false, 0},
        {"empty parts dropped", "|A||", true, 1},
        {"unknown names ignored", "A|C", false, 1},
        {"empty", "", true, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ZvFlagSet set({{"A", 1}, {"b", 4}});
        // Old bits that must be gone afterwards: unlike the font styles, the mask is replaced,
        // even by an empty text.
        set.mask = 0xFF;
        EXPECT_EQ(set.Parse(row.text), row.wellFormed);
        EXPECT_EQ(set.mask, row.mask);
    }
}

// A name is listed when the mask holds all of its bits, in ascending order of value and not of
// declaration. Mask 10 is 8 + 2, so ZV_INFO (2), ZV_TS (8) and ZV_BOTH (10) appear; mask 2 lacks
// the 8 and drops ZV_BOTH. ZV_NONE has no bit to test and is left out even for mask 0.
TEST(ConfigValuesTest, FlagSetToTextListsNamesWhoseBitsAreAllSetByValue) {
    ZvFlagSet set({{"ZV_TS", 8}, {"ZV_INFO", 2}, {"ZV_BOTH", 10}, {"ZV_NONE", 0}, {"ZV_ERR", 1}});
    set.mask = 10;
    EXPECT_EQ(set.ToText(), "ZV_INFO|ZV_TS|ZV_BOTH");
    set.mask = 2;
    EXPECT_EQ(set.ToText(), "ZV_INFO");
    set.mask = 0;
    EXPECT_EQ(set.ToText(), "");
    set.Parse(set.ToText());
    EXPECT_EQ(set.mask, 0u);
}

// Qt's own enum metadata serves as the reference, so the table is compared with the Qt it is built
// against. The loop relies on the named curves having the consecutive values 0 to kCount - 1.
TEST(ConfigValuesTest, EasingCurveNamesAreQtsNamedCurves) {
    const ZvEasingCurveNames& names = ZvEasingCurveNames::Instance();
    EXPECT_EQ(&names, &ZvEasingCurveNames::Instance());
    const QMetaEnum types = QMetaEnum::fromType<QEasingCurve::Type>();
    // Qt lists further types beyond the table, such as the splines checked below; without this
    // margin the loop could ask for a key that does not exist.
    ASSERT_GT(types.keyCount(), ZvEasingCurveNames::kCount);
    for (int type = 0; type < ZvEasingCurveNames::kCount; ++type) {
        const QString name = QString::fromLatin1(types.valueToKey(type));
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(names.NameOf(type), name.toLower());
        EXPECT_EQ(names.TypeOf(name), type);
        EXPECT_EQ(names.TypeOf(name.toUpper()), type);
    }
    EXPECT_EQ(names.GetNames().size(), ZvEasingCurveNames::kCount);
    EXPECT_TRUE(std::is_sorted(names.GetNames().begin(), names.GetNames().end()));
    for (const char* outside : {"BezierSpline", "TCBSpline", "Custom", "NCurveTypes", ""}) {
        SCOPED_TRACE(outside);
        EXPECT_FALSE(names.Contains(outside));
        // An unknown name falls back to Linear, which is also a valid answer, so only Contains can
        // tell the two apart.
        EXPECT_EQ(LookupEasingCurve(outside), QEasingCurve::Linear);
    }
    EXPECT_EQ(LookupEasingCurve("outcubic"), QEasingCurve::OutCubic);
    EXPECT_EQ(EasingCurveName(QEasingCurve::OutQuint), "outquint");
    EXPECT_EQ(EasingCurveName(QEasingCurve::BezierSpline), "");
    EXPECT_EQ(EasingCurveName(-1), "");
}

// ParseInt and ParseReal leave their output alone on failure: 2147483648 is one above the largest
// int, and number stays 7. 1e400 is beyond the range of a double and is refused like the
// spelled-out infinities. TruncateToInt cannot report failure, so it maps not-a-number to 0 and
// clamps the rest.
TEST(ConfigValuesTest, PlainValueParsers) {
    bool flag = false;
    EXPECT_TRUE(zorvo::ParseBool("TrUe", flag));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(zorvo::ParseBool("yes", flag));
    int number = 7;
    EXPECT_FALSE(zorvo::ParseInt("2147483648", number));
    EXPECT_EQ(number, 7);
    EXPECT_TRUE(zorvo::ParseInt("-2147483648", number));
    EXPECT_EQ(number, kIntMin);
    double real = 1;
    for (const char* notFinite : {"1e400", "nan", "NaN", "inf", "-inf", "infinity"}) {
        SCOPED_TRACE(notFinite);
        EXPECT_FALSE(zorvo::ParseReal(notFinite, real));
        EXPECT_EQ(real, 1);
    }
    EXPECT_EQ(zorvo::TruncateToInt(-2.9), -2);
    EXPECT_EQ(zorvo::TruncateToInt(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(zorvo::TruncateToInt(-1e300), kIntMin);
}

}  // namespace
