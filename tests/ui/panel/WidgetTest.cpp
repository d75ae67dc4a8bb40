/*
 * Checks ZvWidget on its own, without a scene or view: the size hints it computes, its margins and
 * limits, and what it paints. ProbeWidget supplies a content size and counts the hooks the setters
 * trigger, so a test can tell a real change from a repeated value. Painting tests go through
 * Painted, which calls paint() directly on a transparent image whose pixels are then compared. The
 * last test follows the reference count of a background callback shared by two widgets.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "ui/panel/Widget.h"

namespace {

// The default background paints the fill and border colours; the debug frame adds yellow around
// the widget and blue around the box inside the margins.
constexpr QRgb kFill = 0xFF323232;
constexpr QRgb kBorder = 0xFF808080;
constexpr QRgb kYellow = 0xFFFFFF00;
constexpr QRgb kBlue = 0xFF0000FF;

// A widget with a content size of the test's choosing that counts its hooks.
class ProbeWidget : public ZvWidget {
public:
    using ZvWidget::sizeHint;

    QSizeF ContentSize() const override { return content; }
    void OnMarginsChanged() override { ++marginChanges; }
    // Counts the call and passes it on, so that Qt's own layout invalidation still takes place.
    void updateGeometry() override {
        ++geometryUpdates;
        ZvWidget::updateGeometry();
    }

    // A negative size stands for no content, in which case the hint falls back to Qt's own.
    QSizeF content{-1, -1};
    int marginChanges = 0;
    int geometryUpdates = 0;
};

// Qt's own hint of a plain graphics widget.
class PlainWidget : public QGraphicsWidget {
public:
    using QGraphicsWidget::sizeHint;
};

// The order is left, right, top, bottom, unlike the left, top, right, bottom of QMargins. A
// percent of 1 makes the four numbers percentages; 0 makes them pixels.
ZvMargins Margins(int left, int right, int top, int bottom, int percent = 0) {
    ZvMargins margins;
    margins.left = left;
    margins.right = right;
    margins.top = top;
    margins.bottom = bottom;
    margins.mode = percent;
    return margins;
}

// The widget painted alone onto a transparent image of its size.
QImage Painted(ZvWidget& widget) {
    QImage image(widget.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so without this fill the checks for unpainted pixels
    // would mean nothing.
    image.fill(0);
    QPainter painter(&image);
    widget.paint(&painter, nullptr, nullptr);
    painter.end();
    return image;
}

RefPtr<ZvWidget::DrawCallback> DefaultBackground() {
    return new FuncDispatchArg1<void, ZvWidget::DrawInfo&>(&ZvWidget::DrawDefaultBackground);
}

TEST(WidgetTest, SizeHintsAreContentPlusMarginsWithinTheLimits) {
    // Taken from a plain Qt widget at run time, so the expected value follows whatever hint Qt
    // gives.
    const QSizeF base = PlainWidget().sizeHint(Qt::PreferredSize);
    // The maximum is applied before the minimum. With content 10 x 30, minimum 50 x 20 and maximum
    // 40 x 25, the maximum gives 10 x 25 and the minimum then widens it to 50 x 25. A limit left
    // as {} is an invalid QSizeF and restricts nothing. The descent row ignores both limits: 10 +
    // 1 + 1 by 30 + 1 + 1 is 12 x 32.
    const struct {
        const char* name;
        QSizeF content;
        ZvMargins margins;
        QSizeF minimum;
        QSizeF maximum;
        Qt::SizeHint which;
        QSizeF hint;
    } rows[] = {
        {"minimum is 1 x 1 whatever the content",
         {10, 30},
         {},
         {50, 20},
         {},
         Qt::MinimumSize,
         {1, 1}},
        {"a minimum limit raises the content",
         {10, 30},
         {},
         {50, 20},
         {},
         Qt::PreferredSize,
         {50, 30}},
        {"a maximum limit lowers it, a larger minimum wins",
         {10, 30},
         {},
         {50, 20},
         {40, 25},
         Qt::PreferredSize,
         {50, 25}},
        {"no content takes Qt's hint plus the margins",
         {-1, -1},
         Margins(4, 4, 2, 2),
         {},
         {},
         Qt::PreferredSize,
         base + QSizeF(8, 4)},
        {"margins add to the content",
         {10, 30},
         Margins(4, 4, 2, 2),
         {},
         {},
         Qt::PreferredSize,
         {18, 34}},
        {"maximum is unbounded", {10, 30}, {}, {}, {40, 25}, Qt::MaximumSize, {16777215, 16777215}},
        {"minimum descent is not clamped",
         {10, 30},
         Margins(1, 1, 1, 1),
         {50, 20},
         {40, 25},
         Qt::MinimumDescent,
         {12, 32}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh widget for each row keeps limits and margins from carrying over.
        ProbeWidget widget;
        widget.content = row.content;
        widget.SetMargins(row.margins);
        widget.SetSizeLimits(row.minimum, row.maximum);
        EXPECT_EQ(widget.sizeHint(row.which), row.hint);
    }
}

TEST(WidgetTest, OnlyChangedMarginsAreAnnouncedAndPercentagesWaitForASize) {
    ProbeWidget widget;
    widget.SetMargins(Margins(0, 0, 0, 0));
    EXPECT_EQ(widget.marginChanges, 0) << "the margins at construction";
    EXPECT_EQ(widget.geometryUpdates, 0);

    widget.SetMargins(Margins(10, 10, 10, 10));
    EXPECT_EQ(widget.marginChanges, 1);
    EXPECT_EQ(widget.geometryUpdates, 1);
    widget.SetMargins(Margins(10, 10, 10, 10));
    EXPECT_EQ(widget.marginChanges, 1) << "the stored margins again";
    EXPECT_EQ(widget.geometryUpdates, 1);

    // The numbers stay at 10 and just their meaning changes, which must count as a change too.
    widget.SetMargins(Margins(10, 10, 10, 10, 1));
    EXPECT_EQ(widget.marginChanges, 2) << "the percent flag alone";
    EXPECT_EQ(widget.geometryUpdates, 2);
    EXPECT_EQ(widget.GetMargins()->left, 0) << "resolved against no size yet";
    EXPECT_EQ(widget.GetMargins()->bottom, 0);

    // Left and right are taken from the width and top and bottom from the height: 10% of 200 is
    // 20, 10% of 50 is 5.
    widget.ResolveMargins(QSize(200, 50));
    const ZvMargins* resolved = widget.GetMargins();
    EXPECT_EQ(resolved->left, 20);
    EXPECT_EQ(resolved->right, 20);
    EXPECT_EQ(resolved->top, 5);
    EXPECT_EQ(resolved->bottom, 5);
    EXPECT_EQ(resolved->mode, 0);
    // The definition keeps its percentages while the resolved copy holds pixels, so the same
    // margins can be resolved again for another size.
    EXPECT_EQ(widget.GetMarginDefinition().mode, 1);

    widget.SetMargins(Margins(15, -15, 99, 0, 1));
    // Against 10 x 10, 15% is 1.5 and becomes 1, -15% is -1.5 and becomes -1 where rounding down
    // would give -2, and 99% is 9.9 and becomes 9.
    widget.ResolveMargins(QSize(10, 10));
    EXPECT_EQ(widget.GetMargins()->left, 1) << "truncated";
    EXPECT_EQ(widget.GetMargins()->right, -1) << "toward zero";
    EXPECT_EQ(widget.GetMargins()->top, 9);
}

TEST(WidgetTest, LimitsWithinTheFuzzyToleranceChangeNothing) {
    ProbeWidget widget;
    widget.SetSizeLimits({50, 20}, {100, 40});
    ASSERT_EQ(widget.geometryUpdates, 1);
    // Differences of 0.0001 and 0.0003 count as equal and cause no layout update, while the 0.01
    // in the next call does.
    widget.SetSizeLimits({50.0001, 20}, {100, 40.0003});
    EXPECT_EQ(widget.geometryUpdates, 1);
    widget.SetSizeLimits({50.01, 20}, {100, 40});
    EXPECT_EQ(widget.geometryUpdates, 2);
    // A zero in one dimension is stored as given and leaves the other dimension's limit in place.
    widget.SetSizeLimits({50.01, 20}, {0, 40});
    EXPECT_EQ(widget.geometryUpdates, 3) << "a maximum dropped";
    EXPECT_EQ(widget.GetMaximumLimit(), QSizeF(0, 40));
}

TEST(WidgetTest, TheDefaultBackgroundAndBothDebugOutlinesArePainted) {
    ZvWidget widget;
    widget.resize(120, 60);
    widget.SetMargins(Margins(10, 10, 8, 8));
    widget.SetDrawCallback(DefaultBackground());
    widget.SetDebugFrame(true);
    const QImage image = Painted(widget);

    // The widget covers columns 0 to 119 and rows 0 to 59. Margins of 10 and 8 put the blue box at
    // columns 10 and 120 - 10 - 1 = 109, and at rows 8 and 60 - 8 - 1 = 51. The yellow outline
    // takes the outermost pixels, so the border is probed at column 1.
    const struct {
        const char* name;
        int x;
        int y;
        QRgb colour;
    } probes[] = {
        {"fill in the middle", 60, 30, kFill},
        {"inner border column", 1, 30, kBorder},
        {"outer outline left", 0, 30, kYellow},
        {"outer outline on the last column", 119, 30, kYellow},
        {"outer outline on the last row", 60, 59, kYellow},
        {"margin box left", 10, 30, kBlue},
        {"margin box right", 109, 30, kBlue},
        {"margin box top", 60, 8, kBlue},
        {"margin box bottom", 60, 51, kBlue},
        {"between the box and the border", 5, 30, kFill},
    };
    for (const auto& probe : probes) {
        SCOPED_TRACE(probe.name);
        EXPECT_EQ(image.pixel(probe.x, probe.y), probe.colour);
    }
    // The debug outline is a square-cornered rectangle, so it covers (0, 0), which the rounded
    // background leaves clear.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 255) << "the outline crosses the rounded corner";
    EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0) << "outside the rounded corner";
}

TEST(WidgetTest, WithoutACallbackOrADebugFrameNothingIsPainted) {
    ZvWidget widget;
    widget.resize(40, 20);
    widget.SetDrawCallback(DefaultBackground());
    // Setting a callback first makes this a test of removal: null has to drop the one already
    // stored.
    widget.SetDrawCallback(nullptr);
    const QImage image = Painted(widget);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // ASSERT stops at the first stray pixel instead of reporting up to 800 of them.
            ASSERT_EQ(image.pixel(x, y), 0u) << x << "," << y;
        }
    }
}

// A background that tells what it was given and when it goes.
class RecordingBackground : public ZvWidget::DrawCallback {
public:
    // The flag belongs to the test and must outlive this object, whose destructor writes to it.
    explicit RecordingBackground(bool* deleted) : deleted(deleted) {}
    ~RecordingBackground() override { *deleted = true; }
    void Invoke(ZvWidget::DrawInfo& info) override {
        ++calls;
        // Copied, so the test can inspect the rectangle after the call has ended.
        rect = info.rect;
        painted = info.painter != nullptr;
    }
    RefPtr<ZvWidget::DrawCallback> Clone() const override { return nullptr; }

    bool* deleted;
    int calls = 0;
    QRectF rect;
    bool painted = false;
};

TEST(WidgetTest, ABackgroundIsSharedAndDroppedWithTheLastWidget) {
    bool deleted = false;
    RefPtr<RecordingBackground> background(new RecordingBackground(&deleted));
    // Keeps access to the object once the test gives up its own reference. It may be used just as
    // long as a widget still holds the callback.
    RecordingBackground* raw = background.Get();
    auto first = std::make_unique<ZvWidget>();
    auto second = std::make_unique<ZvWidget>();
    first->resize(30, 10);
    first->SetDrawCallback(background);
    // Storing the same callback twice must leave the count balanced: an extra reference would keep
    // it alive at the end, a missing one would delete it too early.
    first->SetDrawCallback(background);  // the same again
    second->SetDrawCallback(background);
    background.Release();

    Painted(*first);
    EXPECT_EQ(raw->calls, 1);
    EXPECT_EQ(raw->rect, QRectF(0, 0, 30, 10));
    EXPECT_TRUE(raw->painted);

    // Destroying the first widget gives up its reference alone; the second still holds the
    // callback.
    first.reset();
    EXPECT_FALSE(deleted);
    // This drops the last reference, so the deletion happens within the call and raw dangles from
    // here on.
    second->SetDrawCallback(nullptr);
    EXPECT_TRUE(deleted);
}

}  // namespace
