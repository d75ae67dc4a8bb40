/*
 * Compares the font wrapper with Qt itself: expected metrics and widths come from a QFontMetrics
 * on the same QFont, or from the wrapper's own width of a simpler text, so no pixel numbers are
 * fixed here. The fixture makes a new font for each test. The request test instead starts from an
 * empty ZvFont, fills it through SetFromRequest and reads the QFont back.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>

#include "support/ui/TestFonts.h"
#include "ui/graphics/Font.h"

namespace {

using zorvo::test::MakeTestFont;
using zorvo::test::TestFontFamily;

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZORVO_SKIP_WITHOUT_GENERATED_DATA();
        font = MakeTestFont(16);
    }

    RefPtr<ZvFont> font;
};

TEST_F(FontTest, MetricsAreThoseOfTheWrappedFont) {
    const QFontMetrics metrics(font->GetQFont());
    // Starting at -1 makes a slot that GetMetrics leaves unwritten fail, also for the first two,
    // which must become 0.
    int record[ZvFont::kMetricsCount] = {-1, -1, -1, -1, -1, -1};
    EXPECT_TRUE(font->GetMetrics(record));
    EXPECT_EQ(record[0], 0);
    EXPECT_EQ(record[1], 0);
    EXPECT_EQ(record[2], metrics.ascent());
    EXPECT_EQ(record[3], metrics.descent());
    EXPECT_EQ(record[4], metrics.averageCharWidth());
    EXPECT_EQ(record[5], metrics.height());
    EXPECT_EQ(font->GetAscent(), metrics.ascent());
    EXPECT_EQ(font->GetHeight(), metrics.height());
    // Equality alone would also hold for a font whose metrics are all zero.
    EXPECT_GT(font->GetAscent(), 0);
}

TEST_F(FontTest, TextWidthIsTheBoundingWidthAndWideTextStopsAtNul) {
    // This is the width of the bounding rectangle, which can differ from the advance width by the
    // bearings of the outer letters.
    EXPECT_EQ(font->GetTextWidth(QStringLiteral("Wide")),
              QFontMetrics(font->GetQFont()).boundingRect(QStringLiteral("Wide")).width());
    EXPECT_EQ(font->GetTextWidth(QString()), 0);

    // The nul at index 2 ends the text only when the length is -1, giving "Wi". An explicit length
    // of 5 reads past it and takes in "de", so the result is wider.
    const wchar_t text[] = {L'W', L'i', 0, L'd', L'e', 0};
    EXPECT_EQ(font->GetTextWidth(text, -1), font->GetTextWidth(QStringLiteral("Wi")));
    EXPECT_EQ(font->GetTextWidth(text, 1), font->GetTextWidth(QStringLiteral("W")));
    EXPECT_GT(font->GetTextWidth(text, 5), font->GetTextWidth(text, -1));
    EXPECT_EQ(font->GetTextWidth(nullptr, -1), 0);
}

TEST_F(FontTest, TheWidestLineCanCountWithItsWidestWord) {
    // With true, a line counts only as wide as its widest word, so "a  considerable" measures as
    // "considerable"; with false, the leading letter and both spaces count too.
    const QStringList lines = {QStringLiteral("a  considerable"), QStringLiteral("mid word")};
    const int longWord = font->GetTextWidth(QStringLiteral("considerable"));
    EXPECT_EQ(font->GetMaxLineWidth(lines, true), longWord);
    EXPECT_EQ(font->GetMaxLineWidth(lines, false),
              font->GetTextWidth(QStringLiteral("a  considerable")));
    EXPECT_GT(font->GetMaxLineWidth(lines, false), longWord);
    // No lines and a single empty line both give 0.
    EXPECT_EQ(font->GetMaxLineWidth({}, true), 0);
    EXPECT_EQ(font->GetMaxLineWidth({QString()}, true), 0);
}

TEST_F(FontTest, ARequestSetsFamilySizeWeightAndStrategy) {
    // PreferQuality is set in both rows; antialias only decides between PreferAntialias and
    // PreferDefault beside it. The casts are needed because combining the enum values gives an
    // int.
    const struct {
        const char* name;
        bool bold;
        bool italic;
        bool antialias;
        int weight;
        QFont::StyleStrategy strategy;
    } rows[] = {
        {"plain", false, false, false, QFont::Normal,
         QFont::StyleStrategy(QFont::PreferDefault | QFont::PreferQuality)},
        {"bold italic antialiased", true, true, true, QFont::Bold,
         QFont::StyleStrategy(QFont::PreferAntialias | QFont::PreferQuality)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ZvFontRequest request;
        request.family = TestFontFamily();
        request.pointSize = 21;
        request.bold = row.bold;
        request.italic = row.italic;
        request.antialias = row.antialias;
        ZvFont made;
        made.SetFromRequest(request);
        EXPECT_EQ(made.GetQFont().family(), TestFontFamily());
        EXPECT_EQ(made.GetQFont().pointSize(), 21);
        EXPECT_EQ(made.GetQFont().weight(), row.weight);
        EXPECT_EQ(made.GetQFont().italic(), row.italic);
        EXPECT_EQ(made.GetQFont().styleStrategy(), row.strategy);
    }
}

}  // namespace
