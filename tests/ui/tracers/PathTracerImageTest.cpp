/*
 * Checks the tracer that draws a touch path as a row of small images: which images it prepares,
 * which one a point picks, and how they look once painted. Setting a size fixes the interpolation
 * step, Reset then builds the image list and the base image, and points added later refer to those
 * images. A counter stands in for chance, so angle steps and picks can be predicted. Pixel tests
 * paint into a transparent image and read alpha and colour back.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <vector>

#include "TracerSupport.h"
#include "ui/tracers/PathTracerImage.h"
#include "ui/tracers/PathTracerManager.h"

namespace {

using zorvo::test::MakeTouch;

// A tracer registered with a manager that has neither panel context nor overlay, which is enough
// to build images and to paint directly.
struct Fixture {
    explicit Fixture(const QString& name = "circles", int kind = ZvPathTracerImage::kCircles)
        : manager(new ZvPathTracerManager(ZvPanelContextRef(), ZvOverlayRef())),
          tracer(new ZvPathTracerImage(name, kind)) {
        manager->RegisterTracer(tracer);
        // The lambda holds a pointer to this fixture, so the fixture must stay where it was built.
        tracer->GetPath()->SetChance([this] { return chance++; });
    }
    ~Fixture() { manager->Shutdown(); }

    std::vector<int> ImageWidths() {
        std::vector<int> widths;
        for (const RefPtr<ZvPathImage>& image : tracer->GetImagePath()->images) {
            widths.push_back(image->source.width());
        }
        return widths;
    }

    int chance = 0;
    RefPtr<ZvPathTracerManager> manager;
    RefPtr<ZvPathTracerImage> tracer;
};

TEST(PathTracerImageTest, TheImageSizeSetsTheStepAndTheGradedImages) {
    struct Case {
        int size;
        int step;
        std::vector<int> widths;
    };
    // The step is one and a half times the size, rounded down: 5 gives 7, 8 gives 12, 1 gives 1.
    // List widths grow by 2 px. At size 1 the list is empty, yet the base image is still made, 2
    // px wide.
    for (const Case& c : std::vector<Case>{
             {5, 7, {6, 8, 10, 12}}, {8, 12, {8, 10, 12, 14, 16}}, {1, 1, {}}}) {
        SCOPED_TRACE(c.size);
        Fixture f;
        EXPECT_EQ(f.tracer->GetPath()->GetInterpolationStep(), 0);
        f.tracer->SetImageSize(QSize(c.size, c.size));
        EXPECT_EQ(f.tracer->GetPath()->GetInterpolationStep(), c.step);
        f.tracer->Reset();
        EXPECT_EQ(f.ImageWidths(), c.widths);
        EXPECT_EQ(f.tracer->GetImagePath()->baseImage->source.width(), 2 * c.size);
    }
    Fixture f;
    f.tracer->SetImageSize(QSize(8, 8));
    f.tracer->Reset();
    // Angle steps draw 2 to 11 from the path's source of chance, one per image in order.
    const auto& images = f.tracer->GetImagePath()->images;
    // The counter starts at 0 and rises with each draw, so the five images get steps 2, 3, 4, 5
    // and 6. A draw added in between would shift the later ones.
    for (int i = 0; i < images.size(); ++i) {
        EXPECT_EQ(images.at(i)->angleStep, i % 10 + 2);
    }
}

TEST(PathTracerImageTest, PointsPickListImagesOrTheBaseImageWithoutCycling) {
    for (bool cycling : {true, false}) {
        SCOPED_TRACE(cycling);
        Fixture f;
        f.tracer->SetColorCycling(cycling);
        f.tracer->SetImageSize(QSize(8, 8));
        f.tracer->Reset();
        // The two points lie 10 px apart, less than the step of 12 that size 8 sets, so no
        // interpolated point comes between them.
        f.tracer->AddPoint(MakeTouch(10, 10));
        f.tracer->AddPoint(MakeTouch(20, 10));
        ZvTracePathImage* path = f.tracer->GetImagePath();
        ASSERT_EQ(path->GetPointCount(), 2);
        for (int i = 0; i < 2; ++i) {
            const auto* point = static_cast<const ZvTracePointImage*>(path->GetPoint(i).Get());
            if (cycling) {
                // The five angle steps used up chances 0 to 4, so the points draw 5 and 6, which
                // wrap over five images to entries 0 and 1.
                EXPECT_EQ(point->image, path->images.at((5 + i) % 5));
            } else {
                EXPECT_EQ(point->image, path->baseImage);
            }
        }
        // One tick turns each list image by its own step, whether or not colours cycle; the base
        // image does not turn.
        f.tracer->OnAnimTick();
        for (const RefPtr<ZvPathImage>& image : path->images) {
            EXPECT_EQ(image->angle, image->angleStep);
        }
        EXPECT_EQ(path->baseImage->angle, 0);
    }
}

TEST(PathTracerImageTest, TheBaseImageKeepsItsFirstColour) {
    Fixture f;
    f.tracer->SetImageSize(QSize(8, 8));
    f.tracer->SetColor(Qt::red);
    f.tracer->Reset();
    const RefPtr<ZvPathImage> base = f.tracer->GetImagePath()->baseImage;
    f.tracer->SetColor(Qt::blue);
    f.tracer->Reset();
    // The second Reset keeps the same base object, still red, but rebuilds the list in blue. Entry
    // 4 is 16 px wide like the base, so (8, 4) is the same spot in both.
    EXPECT_EQ(f.tracer->GetImagePath()->baseImage, base);
    EXPECT_GT(base->source.pixelColor(8, 4).red(), 200);
    const QImage listed = f.tracer->GetImagePath()->images.at(4)->source;
    EXPECT_GT(listed.pixelColor(8, 4).blue(), 200);
    EXPECT_EQ(listed.pixelColor(8, 4).red(), 0);
}

TEST(PathTracerImageTest, ShapesByPixels) {
    struct Case {
        int shape;
        bool corner;  // (5, 5) of a 50 px image
        bool centre;  // (25, 25)
        bool tip;     // (45, 25), inside the star's right point
    };
    for (const Case& c : std::vector<Case>{{ZvPathTracerImage::kCircle, false, true, true},
                                           {ZvPathTracerImage::kSquare, true, true, true},
                                           {ZvPathTracerImage::kStar, false, false, true}}) {
        SCOPED_TRACE(c.shape);
        // The last argument is half the width: 25 gives a 50 px image. Its corner pixel (5, 5) is
        // about 28 px from the centre, outside a circle of radius 25 but inside the square.
        const RefPtr<ZvPathImage> image =
            ZvPathTracerImage::CreatePathImage(QColor(0, 0, 255, 240), c.shape, 25);
        ASSERT_EQ(image->source.size(), QSize(50, 50));
        // The limits follow the gradient from alpha 240 down to 80: near the top the square is
        // well above 128, while halfway down about 160 remains, so 60 separates painted from open.
        EXPECT_EQ(image->source.pixelColor(5, 5).alpha() > 128, c.corner);
        EXPECT_EQ(image->source.pixelColor(25, 25).alpha() > 60, c.centre);
        EXPECT_EQ(image->source.pixelColor(45, 25).alpha() > 60, c.tip);
        if (c.shape != ZvPathTracerImage::kStar) {
            // The gradient runs from the colour at the top to a third of its alpha below.
            EXPECT_GT(image->source.pixelColor(25, 3).alpha(), 200);
            EXPECT_LT(image->source.pixelColor(25, 46).alpha(), 110);
        }
    }
}

TEST(PathTracerImageTest, PaintCentresImagesAndTheFadeDimsThem) {
    Fixture f("squares", ZvPathTracerImage::kSquares);
    // Without cycling the points use the base image, whose width of 16 px is known; list images
    // differ in size.
    f.tracer->SetColorCycling(false);
    f.tracer->SetImageSize(QSize(8, 8));
    f.tracer->SetMinDrawLength(8);
    f.tracer->Reset();
    f.tracer->AddPoint(MakeTouch(20, 20));
    f.tracer->AddPoint(MakeTouch(60, 20));
    auto paint = [&f] {
        QImage image(100, 40, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        f.tracer->Paint(&painter);
        painter.end();
        return image;
    };
    const QImage plain = paint();
    // The square spans 12 to 28 in both directions, so row 14 is inside it and row 10 is above it.
    // Column 32 is outside both end squares and can be covered only by an interpolated one.
    EXPECT_GT(plain.pixelColor(20, 14).alpha(), 100);   // top of the 16 px square at (20, 20)
    EXPECT_EQ(plain.pixelColor(20, 10).alpha(), 0);
    EXPECT_GT(plain.pixelColor(32, 20).alpha(), 0);     // interpolated, 12 px on
    EXPECT_EQ(plain.pixelColor(90, 20).alpha(), 0);
    QTimeLine& fade = f.tracer->GetFade();
    fade.start();
    // Moves the time line by hand, without the event loop, to frame 10 at the latest. There (15 -
    // 10) / 15 leaves a third of the alpha, so 180 would become 60. The bound on t ends the loop
    // if the frame is not reached.
    for (int t = 0; t <= 300 && fade.currentFrame() < 10; ++t) {
        fade.setCurrentTime(t);
    }
    const QImage faded = paint();
    fade.stop();
    EXPECT_NEAR(faded.pixelColor(20, 14).alpha(),
                plain.pixelColor(20, 14).alpha() * (15 - fade.currentFrame()) / 15, 3);
}

TEST(PathTracerImageTest, DisplayNamesFollowTheStyle) {
    // The kind stays at circles in each row, so the text depends on the name alone.
    for (const auto& [name, text] : std::vector<std::pair<QString, QString>>{
             {"circles", "Circles"}, {"squares", "Squares"}, {"stars", "Stars"}, {"x", "Oops"}}) {
        Fixture f(name);
        EXPECT_EQ(f.tracer->GetDisplayName(), text);
    }
}

}  // namespace
