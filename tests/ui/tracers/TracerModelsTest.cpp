/*
 * Checks that a setting changed through its property model lands in two places: the config store
 * and the tracer it belongs to. SetUp builds a manager with the tracers under their names.
 * Register then has each tracer register its settings, after which a test finds a model by a key
 * such as trace.line.thickness and sets it. Tests call Register themselves, because built-in
 * defaults have to be in the store before it. Where a value is out of range, the limited value is
 * what both the store and the tracer get.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

#include "TracerSupport.h"
#include "support/ui/IdleRegistryTest.h"
#include "ui/props/ConfigProps.h"
#include "ui/tracers/PathTracerImage.h"
#include "ui/tracers/PathTracerLine.h"
#include "ui/tracers/PathTracerManager.h"
#include "ui/tracers/TracerModels.h"

namespace {

using zorvo::test::MakeTouch;

// The five styles of the application, each with its settings registered in a store of nothing
// but what the registration writes (or the built-in defaults, when asked).
class TracerModelsTest : public zorvo::test::IdleRegistryTest {
protected:
    // The base comes first here and last in TearDown, so the manager shuts down while what the
    // base set up still exists. The manager gets an empty overlay reference, as these tests look
    // only at state and at an image they paint themselves.
    void SetUp() override {
        IdleRegistryTest::SetUp();
        manager = new ZvPathTracerManager(ZvPanelContextRef(), ZvOverlayRef());
        manager->RegisterTracer(new ZvPathTracerLine("line"));
        manager->RegisterTracer(new ZvPathTracerLine("pline"));
        manager->RegisterTracer(new ZvPathTracerImage("stars", ZvPathTracerImage::kStars));
        manager->RegisterTracer(new ZvPathTracerImage("circles", ZvPathTracerImage::kCircles));
        manager->RegisterTracer(new ZvPathTracerImage("squares", ZvPathTracerImage::kSquares));
    }
    void TearDown() override {
        manager->Shutdown();
        IdleRegistryTest::TearDown();
    }
    void Register(bool builtInDefaults = false) {
        if (builtInDefaults) {
            // This must precede the registration, which keeps a value already in the store and
            // brings its own default only for a missing one.
            config->ApplyDefaults();
        }
        for (const QString& name : manager->GetTracerNames()) {
            manager->GetTracer(name)->RegisterSettings(props.Get(), config);
        }
    }
    ZvPathTracerRef Tracer(const char* name) { return manager->GetTracer(name); }
    // The cast is unchecked, so pass only a name that SetUp registered as a line: line or pline.
    ZvPathTracerLine& Line(const char* name) {
        return *static_cast<ZvPathTracerLine*>(Tracer(name).Get());
    }
    // Unchecked as well: only stars, circles and squares are image tracers.
    ZvPathTracerImage& Image(const char* name) {
        return *static_cast<ZvPathTracerImage*>(Tracer(name).Get());
    }

    RefPtr<ZvPathTracerManager> manager;
};

TEST_F(TracerModelsTest, TranslucencyInPercentBecomesTheTracersAlpha) {
    Register();
    struct Case {
        int percent;
        int stored;
        int alpha;
    };
    const ZvPropRef<IZvPropModelInt> model = props->FindIntModel("trace.squares.alpha");
    ASSERT_TRUE(model);
    // The alpha is percent * 255 / 100, so 80 gives 204 and 40 gives 102. The range is 40 to 100:
    // 150 is stored as 100, and 10 as 40.
    for (const Case& c : std::vector<Case>{
             {80, 80, 204}, {40, 40, 102}, {100, 100, 255}, {150, 100, 255}, {10, 40, 102}}) {
        SCOPED_TRACE(c.percent);
        model->SetValue(c.percent);
        // The fallback of -1 lies outside the range, so a missing key cannot pass for a stored
        // value.
        EXPECT_EQ(config->GetInt("trace.squares.alpha", -1), c.stored);
        EXPECT_EQ(Tracer("squares")->GetAlpha(), c.alpha);
    }
    model->InitTexts();
    EXPECT_EQ(model->GetLabel(), "Translucency");
    EXPECT_EQ(model->GetValueFormat(), "%1 percent");
}

TEST_F(TracerModelsTest, TheSwitchesReachTheirTracerOnly) {
    Register();
    // The switch is a flag in the store but a time in the tracer: on means 1000, off means 0. Both
    // pline and line are of the same class, so the unchanged line shows that the setting reaches
    // one object and not the class.
    props->FindBinaryModel("trace.pline.expire")->SetChecked(true);
    EXPECT_EQ(Tracer("pline")->GetExpire(), 1000);
    EXPECT_EQ(Tracer("line")->GetExpire(), 0);
    props->FindBinaryModel("trace.pline.expire")->SetChecked(false);
    EXPECT_EQ(Tracer("pline")->GetExpire(), 0);
    EXPECT_EQ(config->GetValue("trace.pline.expire"), "0");

    props->FindBinaryModel("trace.stars.fadeout")->SetChecked(false);
    EXPECT_FALSE(Tracer("stars")->GetFadeOut());
    props->FindBinaryModel("trace.line.psychedelics")->SetChecked(true);
    EXPECT_TRUE(Tracer("line")->GetColorCycling());
    props->FindBinaryModel("trace.line.smoothing")->SetChecked(true);
    EXPECT_TRUE(Line("line").GetSmoothing());
    EXPECT_FALSE(Line("pline").GetSmoothing());

    const ZvPropRef<IZvPropModelBinary> tail = props->FindBinaryModel("trace.line.expire");
    tail->InitTexts();
    EXPECT_EQ(tail->GetLabel(), "Fade tail");
    EXPECT_EQ(tail->GetStateText(true), "On");
}

TEST_F(TracerModelsTest, ALineThicknessIsThePenOfTheNextPaint) {
    Register();
    props->FindIntModel("trace.line.thickness")->SetValue(12);
    EXPECT_EQ(config->GetInt("trace.line.thickness", -1), 12);
    ZvPathTracerLine& line = Line("line");
    // This takes the minimum length out of play, so the pen alone decides which pixels are
    // painted.
    line.SetMinDrawLength(0);
    line.AddPoint(MakeTouch(20, 20));
    line.AddPoint(MakeTouch(80, 20));
    QImage image(100, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the pixels are read.
        QPainter painter(&image);
        line.Paint(&painter);
    }
    // A pen of 12 centred on y = 20 covers 14 to 26. The check asks for more than 100 and not for
    // 255, because the registered translucency of 80 percent paints with an alpha of 204.
    EXPECT_GT(image.pixelColor(50, 15).alpha(), 100);  // 5 px off the middle: inside 12 px
    EXPECT_GT(image.pixelColor(50, 25).alpha(), 100);
    EXPECT_EQ(image.pixelColor(50, 28).alpha(), 0);  // 8 px off: outside
    EXPECT_EQ(image.pixelColor(50, 12).alpha(), 0);
}

TEST_F(TracerModelsTest, AnImageThicknessSizesTheImagesAndTheirStep) {
    Register();
    props->FindIntModel("trace.circles.thickness")->SetValue(12);
    ZvPathTracerImage& circles = Image("circles");
    EXPECT_EQ(circles.GetImageSize(), QSize(12, 12));
    // The step follows the size, here one and a half times 12, so larger images are also set
    // further apart.
    EXPECT_EQ(circles.GetPath()->GetInterpolationStep(), 18);
    // The base image is looked at after a reset, when it has the new size: 24 is twice 12.
    circles.Reset();
    EXPECT_EQ(circles.GetImagePath()->baseImage->source.width(), 24);
    // Beyond the image range the store holds 24, and so does the tracer.
    props->FindIntModel("trace.circles.thickness")->SetValue(40);
    EXPECT_EQ(config->GetInt("trace.circles.thickness", -1), 24);
    EXPECT_EQ(circles.GetImageSize(), QSize(24, 24));
}

TEST_F(TracerModelsTest, AColourIndexIsANamedColour) {
    Register();
    const ZvPropRef<IZvPropModelSelectable> model = props->FindSelectableModel("trace.stars.color");
    ASSERT_TRUE(model);
    model->SetSelected(1);
    EXPECT_EQ(Tracer("stars")->GetColor(false), QColor("#00ADEE"));
    EXPECT_EQ(config->GetValue("trace.stars.color"), "1");
    // The last index is 7, so 99 is stored as 7 and the tracer takes the colour of that entry.
    model->SetSelected(99);
    EXPECT_EQ(config->GetValue("trace.stars.color"), "7");
    EXPECT_EQ(Tracer("stars")->GetColor(false), QColor("#C6C3B5"));
    model->InitTexts();
    EXPECT_EQ(model->GetDescription(), "Selects color of finger path");
    EXPECT_EQ(model->GetOptions().value(1), "Blue");
}

TEST_F(TracerModelsTest, TheBuiltInDefaultsWinOverTheRegistrationsOwn) {
    struct Case {
        bool builtIn;
        int lineThickness;
        int starsThickness;
        bool starsCycling;
    };
    // The first row expects the values of ApplyDefaults, the second those the registration brings
    // when the store has none. The translucency is 80 either way, which gives the alpha of 204.
    for (const Case& c : std::vector<Case>{{true, 6, 8, true}, {false, 10, 10, false}}) {
        SCOPED_TRACE(c.builtIn);
        // Both rows run in one test. Were the store kept, the second row would find the 6 and 8 of
        // the first instead of 10.
        Renew();
        Register(c.builtIn);
        EXPECT_EQ(config->GetInt("trace.line.thickness", -1), c.lineThickness);
        EXPECT_EQ(Line("line").GetThickness(), c.lineThickness);
        EXPECT_EQ(config->GetInt("trace.stars.thickness", -1), c.starsThickness);
        EXPECT_EQ(Image("stars").GetImageSize().width(), c.starsThickness);
        EXPECT_EQ(Tracer("stars")->GetColorCycling(), c.starsCycling);
        EXPECT_EQ(config->GetInt("trace.line.alpha", -1), 80);
        EXPECT_EQ(Tracer("line")->GetAlpha(), 204);
    }
}

TEST_F(TracerModelsTest, AFaceTheTracerLacksStoresTheValueAndAppliesNothing) {
    // Register is not called here. The properties are made by hand and joined to an image tracer,
    // which has neither a line thickness nor smoothing.
    props->AddProp(new ZvPropConfigInt(props.Get(), "trace.stars.width", config, {4, 16}, 10));
    const ZvPropRef<IZvProp> prop = props->FindProp("trace.stars.width");
    RefPtr<ZvPropModelTracerInt> thickness =
        new ZvPropModelTracerInt(Tracer("stars"), prop, ZvPropModelTracerInt::kLineThickness);
    const QSize before = Image("stars").GetImageSize();
    thickness->SetValue(12);
    // The store is written whether or not the tracer can use the value.
    EXPECT_EQ(config->GetInt("trace.stars.width", -1), 12);
    EXPECT_EQ(Image("stars").GetImageSize(), before);
    props->AddProp(new ZvPropConfigBool(props.Get(), "trace.stars.smooth", config, false));
    RefPtr<ZvPropModelTracerBinary> smoothing =
        new ZvPropModelTracerBinary(Tracer("stars"), props->FindProp("trace.stars.smooth"),
                                    ZvPropModelTracerBinary::kSmoothing);
    smoothing->SetChecked(true);
    EXPECT_EQ(config->GetValue("trace.stars.smooth"), "1");
    // An unknown kind: the base's texts, nothing applied.
    RefPtr<ZvPropModelTracerInt> unknown = new ZvPropModelTracerInt(Tracer("stars"), prop, 9);
    unknown->InitTexts();
    EXPECT_TRUE(unknown->GetLabel().isEmpty());
    // 5 lies within the property's range of 4 to 16, so the unknown kind alone is the reason that
    // nothing is applied.
    unknown->SetValue(5);
    EXPECT_EQ(Image("stars").GetImageSize(), before);
}

}  // namespace
