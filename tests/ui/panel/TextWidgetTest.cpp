/*
 * Exercises the text layout and painting of ZvTextWidget: shortening with an ellipsis, wrapping,
 * alignment, margins, and which setters cause a new layout. Setters mark the layout as dirty and
 * ContentSize brings it up to date, so the tests call ContentSize before they read the shown text,
 * the alignment or the resolved margins. Expected widths are measured with the metrics of the same
 * test font that the widget uses. The static shortening functions are tested without a widget, and
 * the last tests paint into an image and read its pixels.
 */
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <functional>

#include "support/GeneratedData.h"
#include "support/ui/TestFonts.h"
#include "ui/panel/TextWidget.h"

namespace {

using zorvo::test::TestFontFamily;

// One character, U+2026, and not three dots. Tests that look for a shortened text depend on this.
const QString kEllipsis(QChar(0x2026));
const QString kLong = "The quick brown fox jumps over the lazy dog";

QFont TestFont() {
    QFont font(TestFontFamily());
    // A size in pixels keeps the measurements independent of the screen's resolution, which a size
    // in points would not.
    font.setPixelSize(14);
    return font;
}

// A text widget that counts its geometry updates and its layouts.
class ProbeText : public ZvTextWidget {
public:
    using ZvTextWidget::ZvTextWidget;
    void UpdateLayout() override {
        // Adds 1 only when a layout is really due. It has to come before the base call, after
        // which the layout is no longer dirty.
        layouts += IsLayoutDirty();
        ZvTextWidget::UpdateLayout();
    }
    void updateGeometry() override {
        ++geometryUpdates;
        ZvTextWidget::updateGeometry();
    }
    int geometryUpdates = 0;
    int layouts = 0;
};

// The order is left, right, top, bottom, unlike Qt's left, top, right, bottom. Percent is 0 for
// margins in pixels and 1 for percentages.
ZvMargins Margins(int left, int right, int top, int bottom, int percent) {
    ZvMargins margins;
    margins.left = left;
    margins.right = right;
    margins.top = top;
    margins.bottom = bottom;
    margins.mode = percent;
    return margins;
}

class TextWidgetTest : public testing::Test {
protected:
    // The macro may skip the test, in which case its body does not run.
    void SetUp() override { ZORVO_SKIP_WITHOUT_GENERATED_DATA(); }
    QFontMetricsF Metrics() const { return QFontMetricsF(TestFont()); }
};

TEST_F(TextWidgetTest, AMaximumWidthLessTheMarginsShortensTheText) {
    const struct {
        const char* name;
        int maximum;
        bool shortened;
        qreal widest;
    } rows[] = {
        {"maximum 100 less 10 and 10", 100, true, 80},
        {"no maximum", -1, false, 1e9},
    };
    // The text may use 100 - 10 - 10 = 80 pixels. A maximum of -1 means no limit, and 1e9 is
    // merely a bound that such a text cannot reach.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ZvTextWidget widget(kLong);
        widget.SetFont(TestFont());
        widget.SetMargins(Margins(10, 10, 0, 0, 0));
        widget.SetMaxWidth(row.maximum);
        // Asked for first, because this runs the layout that the shown text below comes from.
        const QSizeF content = widget.ContentSize();
        EXPECT_EQ(widget.GetShownText().endsWith(kEllipsis), row.shortened);
        EXPECT_EQ(widget.GetShownText() == kLong, !row.shortened);
        EXPECT_LE(content.width(), row.widest);
        EXPECT_LE(Metrics().horizontalAdvance(widget.GetShownText()), row.widest);
        EXPECT_GT(content.width(), 40) << "shortened, not emptied";
    }
}

TEST_F(TextWidgetTest, AWrappedTextIsAsWideAsItsWidestLine) {
    // U+2028 starts a new line inside the same paragraph, so the text has three lines and the
    // middle one decides the width.
    const QString lines =
        QString("short") + QChar(0x2028) + "a much longer middle line" + QChar(0x2028) + "mid";
    ZvTextWidget widget(lines);
    widget.SetFont(TestFont());
    widget.SetWrapMode(ZvTextWidget::kWordWrap);
    // The content width is in whole pixels and rounded up, so that the widest line is not cut by a
    // fraction.
    EXPECT_EQ(widget.ContentSize().width(),
              std::ceil(Metrics().horizontalAdvance("a much longer middle line")));
}

TEST_F(TextWidgetTest, AMaximumOfZeroFollowsTheWidgetsWidth) {
    ZvTextWidget widget(kLong);
    widget.SetFont(TestFont());
    // 0 ties the limit to the widget's current width, whereas -1 would switch it off.
    widget.SetMaxWidth(0);
    widget.resize(120, 30);
    EXPECT_LE(widget.ContentSize().width(), 120);
    EXPECT_GT(widget.ContentSize().width(), 60);
    EXPECT_FALSE(widget.IsLayoutDirty());
    widget.resize(60, 30);
    EXPECT_TRUE(widget.IsLayoutDirty()) << "a resize relayouts";
    EXPECT_LE(widget.ContentSize().width(), 60);
}

TEST_F(TextWidgetTest, AQuotedNameIsShortenedInsideItsQuotesWhenItIsWideEnough) {
    const QFontMetricsF metrics = Metrics();
    const struct {
        const char* name;
        QString before;
        QString passage;
        QString after;
        QChar open;
        QChar close;
        bool inside;
    } rows[] = {
        {"straight quotes", "Delete ", "Supercalifragilisticexpialidocious", " for good?", '"', '"',
         true},
        {"curly quotes", "Delete ", "Supercalifragilisticexpialidocious", " for good?",
         QChar(0x201C), QChar(0x201D), true},
        {"a name too short for the excess", "Remove the word ", "ab",
         " from the list of user words", '"', '"', false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString text = row.before + row.open + row.passage + row.close + row.after;
        // The text has to lose about 60 pixels and also make room for the ellipsis. The long name
        // can give up that much, but \"ab\" is narrower than the excess, so that row is cut at the
        // end of the whole text instead.
        const int width = int(metrics.horizontalAdvance(text)) - 60;
        const ElidedText shown = ZvTextWidget::ElideLine(text, metrics, width);
        EXPECT_LE(shown.width, width);
        // The reported width is the measured one with its fraction dropped, so it can be compared
        // with the whole-pixel limit.
        EXPECT_EQ(shown.width, int(metrics.horizontalAdvance(shown.text)));
        if (row.inside) {
            EXPECT_TRUE(shown.text.startsWith(row.before + row.open)) << shown.text.toStdString();
            // The ellipsis stands directly before the closing quote, and the words after the quote
            // survive in full.
            EXPECT_TRUE(shown.text.endsWith(kEllipsis + row.close + row.after))
                << shown.text.toStdString();
        } else {
            EXPECT_TRUE(shown.text.endsWith(kEllipsis)) << shown.text.toStdString();
        }
    }
    EXPECT_EQ(ZvTextWidget::ElideLine("fits", metrics, 1000).text, "fits");
    // A negative width means no limit, so even a long text comes back unchanged.
    EXPECT_EQ(ZvTextWidget::ElideLine(kLong, metrics, -1).text, kLong);
}

TEST_F(TextWidgetTest, ShortenedByWordsEachWordIsShortenedOnItsOwn) {
    const QFontMetricsF metrics = Metrics();
    // The limit applies to each word on its own. The two-letter words fit within the width of six
    // letters, and only the long one is shortened.
    const int width = int(metrics.horizontalAdvance("abcdef"));
    const ElidedText shown = ZvTextWidget::ElideWords("  ab extraordinarily cd  ", metrics, width);
    EXPECT_TRUE(shown.text.startsWith("  ab ")) << shown.text.toStdString();
    // Nothing follows the last word: the spaces at the end of the input are dropped, while those
    // at its start are kept.
    EXPECT_TRUE(shown.text.endsWith(kEllipsis + " cd")) << shown.text.toStdString();
    // The result reports the limit it was given, although the line consists of several words.
    EXPECT_EQ(shown.width, width);
}

TEST_F(TextWidgetTest, AShortOneLineTextIsCentredUnlessItHasLines) {
    const struct {
        const char* name;
        QString text;
        Qt::Alignment alignment;
    } rows[] = {
        {"short text", "Hello there", Qt::AlignHCenter},
        {"with a line separator", QString("Hello") + QChar(0x2028) + "there",
         Qt::AlignLeft | Qt::AlignTop},
        {"wider than the maximum", kLong + kLong, Qt::AlignLeft | Qt::AlignTop},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ZvTextWidget widget(row.text);
        widget.SetCenterShortText(true);  // read by the next layout only
        widget.SetFont(TestFont());
        widget.SetMaxWidth(200);
        // Called only to run the layout, which decides the alignment read below.
        widget.ContentSize();
        EXPECT_EQ(widget.GetShownOption().alignment(), row.alignment);
    }
}

TEST_F(TextWidgetTest, PercentMarginsAreAverageCharactersAndLineHeights) {
    ZvTextWidget widget("text");
    widget.SetFont(TestFont());
    widget.SetMargins(Margins(150, 100, 20, 50, 1));
    widget.ContentSize();
    // Side margins scale with the average character width and the upper and lower ones with the
    // line height, both cut to whole pixels first. With an average of 7, 150 percent gives 150 * 7
    // / 100 = 10. With a line height of 17, 20 percent gives 3.
    const QFontMetricsF metrics = Metrics();
    const int average = int(metrics.averageCharWidth());
    const int line = int(metrics.height());
    EXPECT_EQ(widget.GetMargins()->left, 150 * average / 100);
    EXPECT_EQ(widget.GetMargins()->right, average);
    EXPECT_EQ(widget.GetMargins()->top, 20 * line / 100);
    EXPECT_EQ(widget.GetMargins()->bottom, line / 2);
}

TEST_F(TextWidgetTest, SettersRelayoutAndUpdateTheGeometryAsEachNeeds) {
    // The last two columns say whether a setter leads to a new layout and whether it calls
    // updateGeometry. A new colour needs the first but not the second, since it changes no size.
    // The rows named \"same\" set the value the widget already has, which must cause neither.
    const struct {
        const char* name;
        std::function<void(ZvTextWidget&)> set;
        bool relayout;
        bool geometry;
    } rows[] = {
        {"text", [](ZvTextWidget& w) { w.SetText("text"); }, true, true},
        {"font", [](ZvTextWidget& w) { w.SetFont(w.GetFont()); }, true, true},
        {"new colour", [](ZvTextWidget& w) { w.SetColor(Qt::red); }, true, false},
        {"same colour", [](ZvTextWidget& w) { w.SetColor(Qt::white); }, false, false},
        {"format", [](ZvTextWidget& w) { w.SetTextFormat(Qt::AutoText); }, true, true},
        {"new maximum", [](ZvTextWidget& w) { w.SetMaxWidth(50); }, true, true},
        {"same maximum", [](ZvTextWidget& w) { w.SetMaxWidth(-1); }, false, false},
        {"fill width", [](ZvTextWidget& w) { w.SetFillWidth(true); }, true, true},
        {"wrap mode", [](ZvTextWidget& w) { w.SetWrapMode(1); }, true, true},
        {"same wrap mode", [](ZvTextWidget& w) { w.SetWrapMode(0); }, false, false},
        {"text alignment", [](ZvTextWidget& w) { w.SetTextAlignment(Qt::AlignRight); }, true,
         false},
        {"block alignment", [](ZvTextWidget& w) { w.SetAlignment(Qt::AlignLeft); }, false, false},
        {"centre short text", [](ZvTextWidget& w) { w.SetCenterShortText(true); }, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ProbeText widget("text");
        widget.SetFont(TestFont());
        widget.ContentSize();
        ASSERT_FALSE(widget.IsLayoutDirty());
        // Cleared after the first layout, so that only the effects of the row's setter are
        // counted.
        widget.geometryUpdates = 0;
        widget.layouts = 0;
        row.set(widget);
        widget.ContentSize();
        // Tested as more than zero, because the number of layouts or updates a setter causes is
        // not fixed here.
        EXPECT_EQ(widget.layouts > 0, row.relayout);
        EXPECT_EQ(widget.geometryUpdates > 0, row.geometry);
    }
}

TEST_F(TextWidgetTest, ThePaintShowsTheBackgroundTheTextAndItsFrame) {
    ZvTextWidget widget("Hi");
    widget.SetFont(TestFont());
    widget.resize(120, 40);
    widget.SetDebugFrame(true);
    QImage image(120, 40, QImage::Format_ARGB32_Premultiplied);
    // Starts fully transparent, so that each colour found later was put there by the paint.
    image.fill(0);
    {
        QPainter painter(&image);
        widget.paint(&painter, nullptr, nullptr);
    }
    const QRect text = widget.GetTextRect();
    EXPECT_EQ(text.left(), (120 - text.width()) / 2) << "centred in the box";
    EXPECT_EQ(text.top(), (40 - text.height()) / 2);
    EXPECT_EQ(image.pixel(text.left(), text.center().y()), 0xFF00FF00u) << "the green frame";
    EXPECT_EQ(image.pixel(5, 20), 0xFF323232u) << "the default background";
    // The scan leaves out the outermost pixels, where the frame runs. Green has no red part and
    // the background only 0x32, so a red value above 0xC0 can only come from the white text.
    bool inked = false;
    for (int x = text.left() + 1; x < text.right(); ++x) {
        for (int y = text.top() + 1; y < text.bottom(); ++y) {
            inked = inked || qRed(image.pixel(x, y)) > 0xC0;
        }
    }
    EXPECT_TRUE(inked) << "white text inside its frame";
}

TEST_F(TextWidgetTest, AnEmptyTextPaintsOnlyTheBackground) {
    ZvTextWidget widget;
    widget.resize(40, 20);
    widget.SetDrawCallback(nullptr);
    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    {
        QPainter painter(&image);
        widget.paint(&painter, nullptr, nullptr);
    }
    // With the draw callback cleared the pixel keeps its transparent fill, and the empty text adds
    // nothing to it.
    EXPECT_EQ(image.pixel(20, 10), 0u);
    EXPECT_TRUE(widget.GetTextRect().isNull());
}

}  // namespace
