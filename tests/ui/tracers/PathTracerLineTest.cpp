/*
 * Checks the tracer that draws a touch path as a stroked line, first by the shape of the path it
 * builds and then by the pixels it paints. Touch samples carry sequence numbers, and with
 * smoothing on these decide where a cubic curve may begin, so the tests feed chosen numbers and
 * compare the result as a string of letters. The paint test reads colour, width and caps from a
 * transparent image, and confirms that a trace below the minimum length leaves it blank.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <string>
#include <vector>

#include "TracerSupport.h"
#include "ui/tracers/PathTracerLine.h"
#include "ui/tracers/PathTracerManager.h"

namespace {

using zorvo::test::MakeTouch;

struct Fixture {
    explicit Fixture(const QString& name = "line")
        : manager(new ZvPathTracerManager(ZvPanelContextRef(), ZvOverlayRef())),
          line(new ZvPathTracerLine(name)) {
        manager->RegisterTracer(line);
        line->SetMinDrawLength(8);
    }
    ~Fixture() { manager->Shutdown(); }

    // M for moveTo, L for lineTo, C for each cubicTo.
    std::string Shape() {
        QPainterPath out;
        line->BuildPath(out);
        std::string shape;
        for (int i = 0; i < out.elementCount(); ++i) {
            switch (out.elementAt(i).type) {
            case QPainterPath::MoveToElement:
                shape += 'M';
                break;
            case QPainterPath::LineToElement:
                shape += 'L';
                break;
            case QPainterPath::CurveToElement:
                shape += 'C';
                break;
            // Qt stores a cubicTo as one CurveToElement followed by two data elements. Skipping
            // those two here is what leaves a single C per curve.
            default:
                break;
            }
        }
        return shape;
    }

    RefPtr<ZvPathTracerManager> manager;
    RefPtr<ZvPathTracerLine> line;
};

TEST(PathTracerLineTest, SmoothingAlignsCurvesToEveryThirdSample) {
    struct Case {
        bool smoothing;
        int firstSequence;
        int count;
        std::string shape;
    };
    // A curve starts at a sample whose number is a multiple of three and takes the next three.
    // Numbers 1 to 7 give M at 1, L to 2 and 3, C over 4, 5, 6, and L to 7, since no full group is
    // left. Numbers 2 to 6 give M at 2, L to 3, then C.
    const std::vector<Case> cases{
        {false, 0, 3, "MLL"},
        {true, 0, 7, "MCC"},
        {true, 1, 7, "MLLCL"},
        {true, 2, 5, "MLC"},
        {true, 0, 1, ""},  // one point is never drawable
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        Fixture f;
        f.line->SetSmoothing(c.smoothing);
        for (int i = 0; i < c.count; ++i) {
            f.line->AddPoint(MakeTouch(10 * i, (i % 2) * 10, 0, c.firstSequence + i));
        }
        EXPECT_EQ(f.Shape(), c.shape);
    }
}

TEST(PathTracerLineTest, InterpolatedPointsDoNotStartACurve) {
    Fixture f;
    f.line->SetSmoothing(true);
    f.line->GetPath()->SetInterpolationStep(10);
    // Sequence numbers 2, -1, -1, 3, 4, 5: the curves wait for the sample numbered 3.
    f.line->AddPoint(MakeTouch(0, 0, 0, 2));
    // The 25 px gap at step 10 is filled with points at 10 and 20, both numbered -1. The later
    // hops of 5 px add none, which makes six points in all.
    f.line->AddPoint(MakeTouch(25, 0, 0, 3));
    f.line->AddPoint(MakeTouch(30, 0, 0, 4));
    f.line->AddPoint(MakeTouch(35, 0, 0, 5));
    ASSERT_EQ(f.line->GetPointCount(), 6);
    // A curve from sample 3 would need 4, 5 and 6, and the trace ends at 5, so the rest stays
    // straight.
    EXPECT_EQ(f.Shape(), "MLLLLL");
}

TEST(PathTracerLineTest, DisplayNamesFollowTheStyle) {
    for (const auto& [name, text] : std::vector<std::pair<QString, QString>>{
             {"line", "Line"}, {"pline", "Psychedelic Line"}, {"stars", "Oops"}}) {
        Fixture f(name);
        EXPECT_EQ(f.line->GetDisplayName(), text);
    }
}

TEST(PathTracerLineTest, PaintStrokesARoundCappedLineInTheDrawColour) {
    Fixture f;
    f.line->AddPoint(MakeTouch(20, 20));
    f.line->AddPoint(MakeTouch(80, 20));
    // A 6 px line centred on y = 20 covers 17 to 23, which is why row 18 is painted and row 24 is
    // not. The round caps reach 3 px beyond each end, to about x = 17.
    ASSERT_EQ(f.line->GetThickness(), 6);
    QImage image(100, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&image);
        f.line->Paint(&painter);
    }
    const QColor middle = image.pixelColor(50, 20);
    EXPECT_EQ(middle.red(), 85);
    EXPECT_EQ(middle.green(), 224);
    EXPECT_EQ(middle.blue(), 255);
    EXPECT_NEAR(middle.alpha(), 192, 1);
    EXPECT_NEAR(image.pixelColor(50, 18).alpha(), 192, 1);  // inside the 6 px width
    EXPECT_EQ(image.pixelColor(50, 24).alpha(), 0);
    EXPECT_NEAR(image.pixelColor(18, 20).alpha(), 192, 1);  // the cap beyond the end
    EXPECT_LT(image.pixelColor(17, 17).alpha(), 40);  // a square cap would fill this
    EXPECT_EQ(image.pixelColor(12, 20).alpha(), 0);

    Fixture shortLine;
    // Only 5 px long, under the 8 px minimum set by the fixture, so Paint draws nothing.
    shortLine.line->AddPoint(MakeTouch(20, 20));
    shortLine.line->AddPoint(MakeTouch(25, 20));
    QImage blank(100, 40, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    {
        QPainter painter(&blank);
        shortLine.line->Paint(&painter);
    }
    EXPECT_EQ(blank.pixelColor(22, 20).alpha(), 0);
}

}  // namespace
