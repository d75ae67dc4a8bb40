/*
 * Feeds touches to a button in a scene and checks its signals, its press animation, its glow
 * bubble and the pixels it paints. Touches enter through the handler mixin in the button's own
 * coordinates, and the resulting signals are logged as text in order. An animation clock is
 * advanced by hand, so press levels can be checked at exact moments. The fake context records each
 * bubble and each bitmap request, and serves images the tests write to its folder.
 */
#include <gtest/gtest.h>

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <string>
#include <vector>

#include "support/ui/AnimationClock.h"
#include "support/ui/FakePanelContext.h"
#include "ui/config/Config.h"
#include "ui/panel/ButtWidget.h"

namespace {

using zorvo::AnimationClock;
using zorvo::test::FakePanelContext;

// Takes whole coordinates local to the button. Each point is marked primary, so the tests here do
// not exercise secondary touches.
ZvTouchPoint At(int x, int y) {
    ZvTouchPoint point;
    point.x = x;
    point.y = y;
    point.primary = true;
    return point;
}

// A 40 x 40 button at (10, 20) of the scene, with what its signals said.
struct ButtFixture : ::testing::Test {
    ButtFixture() : context(new FakePanelContext()) {
        button = new ZvButtWidget(context.Get(), QStringLiteral("Butt"));
        scene.addItem(button);
        button->setGeometry(10, 20, 40, 40);
        // OnPress, OnRelease and OnMove are overloaded, so QOverload has to pick the signal that
        // carries two points.
        QObject::connect(button, QOverload<QPointF, QPointF>::of(&ZvButtWidget::OnPress),
                         [this](QPointF pos, QPointF) { Log("press", pos); });
        QObject::connect(button, QOverload<QPointF, QPointF>::of(&ZvButtWidget::OnRelease),
                         [this](QPointF pos, QPointF scenePos) {
                             Log("release", pos);
                             lastScene = scenePos;
                         });
        QObject::connect(button, QOverload<QPointF, QPointF>::of(&ZvButtWidget::OnMove),
                         [this](QPointF pos, QPointF) { Log("move", pos); });
        QObject::connect(button, &ZvButtWidget::OnClick, [this] { said.push_back("click"); });
    }
    // The cast to int drops fractions, so expected strings hold whole numbers only.
    void Log(const char* what, QPointF pos) {
        said.push_back(std::string(what) + " " + std::to_string(int(pos.x())) + "," +
                          std::to_string(int(pos.y())));
    }
    // The button has signals with the same names as the touch handlers. Calling through the mixin
    // reference selects the handlers.
    ZvTouchEventHandlerMixin& Touch() { return *button; }
    // Writes a plain image of the size into the fake's image folder.
    void WriteImage(const char* name, int width, int height) {
        // ASSERT_TRUE returns from the function it stands in, so this helper must be void, and a
        // failed save ends only the helper and not the calling test.
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(QString::fromStdString(context->ImageFolder() + "/" + name +
                                                      ".png")));
    }
    QImage Render(int width, int height) {
        // Source and target rectangles are equal, so one scene unit is one pixel. The white fill
        // makes everything the button leaves unpainted recognisable.
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        scene.render(&painter, QRectF(0, 0, width, height), QRectF(0, 0, width, height));
        return image;
    }

    // Members are destroyed in reverse order, so the scene deletes the button while the context
    // and the clock still exist.
    AnimationClock clock;
    RefPtr<FakePanelContext> context;
    QGraphicsScene scene;
    ZvButtWidget* button;  // the scene's
    std::vector<std::string> said;
    QPointF lastScene;
};

// The hit area runs from 0 to 40 inclusive on both axes: (40, 40) clicks, while 41 or -1 on either
// axis does not. A release outside is still reported, and a click always follows its release
// signal.
TEST_F(ButtFixture, ReleaseInsideClicksEdgesIncluded) {
    struct Case {
        int x, y;
        bool click;
    };
    const Case cases[] = {{20, 20, true},  {40, 40, true},  {40, 0, true},   {0, 40, true},
                          {41, 20, false}, {20, 41, false}, {-1, 10, false}, {10, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        said.clear();
        Touch().OnPress(At(5, 6));
        Touch().OnRelease(At(c.x, c.y));
        std::vector<std::string> expected = {"press 5,6", "release " + std::to_string(c.x) +
                                                              "," + std::to_string(c.y)};
        if (c.click) {
            expected.push_back("click");
        }
        EXPECT_EQ(said, expected);
    }
    EXPECT_EQ(lastScene, button->mapToScene(QPointF(10, -1)))
        << "the scene position of the last release";
}

// One press uses one bubble throughout. Sliding out hides it and lowers the button, sliding back
// shows the same bubble and raises it again, and only the release lets go of it.
TEST_F(ButtFixture, OutAndBackLowersAndRaisesWithTheSameGlow) {
    Touch().OnPress(At(20, 20));
    ASSERT_EQ(context->bubbles.size(), 1u);
    clock.Advance(ZvButtWidget::kPressMs);
    EXPECT_DOUBLE_EQ(button->GetPressLevel(), 1.0);
    // A reference, not a copy, so the later checks see the calls added after this point.
    const auto& calls = context->bubbles[0]->calls;
    EXPECT_EQ(calls, (std::vector<std::string>{"auto-release off", "hide-immediately", "show"}));

    Touch().OnMove(At(20, 20), At(80, 20));
    EXPECT_TRUE(button->GetPressEffect()->IsFirst());
    // Only part of the way down matters here: the level has left 1.0 before the finger returns, so
    // the next check proves a real rise.
    clock.Advance(100);
    const qreal out = button->GetPressLevel();
    EXPECT_LT(out, 1.0);
    Touch().OnMove(At(80, 20), At(30, 30));
    clock.Advance(ZvButtWidget::kPressMs);
    EXPECT_DOUBLE_EQ(button->GetPressLevel(), 1.0);
    EXPECT_EQ(context->bubbles.size(), 1u) << "no second bubble";
    EXPECT_EQ(calls, (std::vector<std::string>{"auto-release off", "hide-immediately", "show", "hide",
                                               "show"}));

    Touch().OnRelease(At(30, 30));
    // Auto-release is switched on before the hide is scheduled, because the button drops its own
    // hold on the glow at this point.
    EXPECT_EQ(calls.back(), "schedule-hide");
    EXPECT_EQ(calls[calls.size() - 2], "auto-release on");
    EXPECT_FALSE(button->GetGlow());
    clock.Advance(ZvButtWidget::kReleaseMs);
    EXPECT_DOUBLE_EQ(button->GetPressLevel(), 0.0);
}

// The rectangle grows from each edge by a percentage of half the button's size. At 100 that is 20
// sideways and 15 up and down, so 10..50 by 20..50 becomes -10..70 by 5..65. At 50 it is 10
// sideways, while the 7.5 up and down counts as 7, giving 13..57.
TEST_F(ButtFixture, GlowRectangleFollowsTheConfiguredScale) {
    auto* panel = scene.addRect(0, 0, 400, 300);
    panel->setPos(5, 5);  // the glow is in the panel's coordinates, not the scene's
    context->panelItem = panel;
    button->setParentItem(panel);
    button->setGeometry(10, 20, 40, 30);
    struct Case {
        const char* scale;
        ZVRect expected;
    };
    const Case cases[] = {{"100", {-10, 5, 70, 65}}, {"0", {10, 20, 50, 50}},
                          {"", {10, 20, 50, 50}},    {"50", {0, 13, 60, 57}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        context->Config().SetValue(QStringLiteral("image.glow.scale"), QString(c.scale));
        // Emptied for each case so that index 0 is the bubble of this press, made with the scale
        // just set.
        context->bubbles.clear();
        Touch().OnPress(At(1, 1));
        ASSERT_EQ(context->bubbles.size(), 1u);
        const ZVRect r = context->bubbles[0]->rect;
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
        Touch().OnRelease(At(1, 1));
    }
}

// The context may decline to supply a bubble. The whole press, slide out and release must then run
// without one.
TEST_F(ButtFixture, NoBubbleMeansNoGlow) {
    context->refuseBubbles = true;
    Touch().OnPress(At(1, 1));
    Touch().OnMove(At(1, 1), At(90, 90));
    Touch().OnRelease(At(90, 90));
    EXPECT_FALSE(button->GetGlow());
}

// At full press the button is drawn at 0.92 of its size: 40 * 0.92 = 36.8, which leaves (40 -
// 36.8) / 2 = 1.6 on each side. Its layout geometry stays 40 x 40, so neighbours do not shift
// while it is held.
TEST_F(ButtFixture, HeldButtonDrawsSmallerAroundItsCentre) {
    WriteImage("Butt", 40, 40);
    button->setPos(0, 0);
    button->SetPressLevel(1.0);
    EXPECT_NEAR(button->sceneBoundingRect().width(), 36.8, 1e-5);
    EXPECT_NEAR(button->sceneBoundingRect().left(), 1.6, 1e-5);
    EXPECT_EQ(button->geometry().size(), QSizeF(40, 40));
    const QImage image = Render(60, 60);
    // 1.6 to 38.4: the edge pixels are partly covered.
    EXPECT_EQ(image.pixelColor(0, 20), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(2, 20), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(37, 20), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(39, 20), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(20, 0), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(20, 39), QColor(Qt::white));
    button->SetPressLevel(0.0);
    const QImage released = Render(60, 60);
    EXPECT_EQ(released.pixelColor(0, 20), QColor(Qt::red));
    EXPECT_EQ(released.pixelColor(39, 39), QColor(Qt::red));
}

// A 51 wide image in a 100 wide button starts at (100 - 51) / 2 = 24.5, taken as 24, and so covers
// the columns 24 to 74.
TEST_F(ButtFixture, ImageSitsCentredAndAMissingOneIsAskedAgain) {
    WriteImage("Narrow", 51, 50);
    button->SetImageName(QStringLiteral("Narrow"));
    button->SetScaleMode(1);
    button->setGeometry(0, 0, 100, 50);
    const QImage image = Render(120, 60);
    EXPECT_EQ(image.pixelColor(23, 25), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(24, 25), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(74, 25), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(75, 25), QColor(Qt::white));
    ASSERT_EQ(context->bitmapAsks.size(), 1u);
    // The request carries the button's size, not that of the image file.
    EXPECT_EQ(context->bitmapAsks[0].second, QSize(100, 50));
    Render(120, 60);
    EXPECT_EQ(context->bitmapAsks.size(), 1u) << "kept";

    // A bitmap that was found is reused on later paints, but a failed request is not remembered.
    // Two paints therefore add two requests to the first one, making 3.
    button->SetImageName(QStringLiteral("Missing"));
    Render(120, 60);
    Render(120, 60);
    EXPECT_EQ(context->bitmapAsks.size(), 3u);
    button->SetImageName(QString());
    Render(120, 60);
    EXPECT_EQ(context->bitmapAsks.size(), 3u) << "an empty name asks nothing";
}

TEST_F(ButtFixture, SizeHintsIgnoreTheMargins) {
    EXPECT_EQ(button->effectiveSizeHint(Qt::MinimumSize), QSizeF(0, 0));
    EXPECT_EQ(button->effectiveSizeHint(Qt::MaximumSize),
              QSizeF(ZvWidget::kMaximumHint, ZvWidget::kMaximumHint));
    // The preferred size is left to Qt's default, so it is compared with an untouched widget
    // instead of a fixed number.
    QGraphicsWidget plain;
    EXPECT_EQ(button->effectiveSizeHint(Qt::PreferredSize),
              plain.effectiveSizeHint(Qt::PreferredSize));
}

}  // namespace
