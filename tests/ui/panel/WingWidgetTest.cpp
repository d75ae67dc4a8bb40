/*
 * Checks how a panel wing reports mouse input, holds a content widget and paints its image, then
 * checks the generated wing and button pictures themselves. The fixture puts one wing into a
 * scene; its helpers feed it mouse events through that scene or paint it straight onto a white
 * image. Signals land in a list and image requests in the fake context, so the tests can compare
 * both with exact numbers. The two image tests stand apart from the fixture and need the generated
 * data.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionGraphicsItem>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/GeneratedData.h"
#include "support/ui/FakePanelContext.h"
#include "ui/panel/ButtWidget.h"
#include "ui/panel/WingWidget.h"

namespace {

using zorvo::test::FakePanelContext;

// A wing 40 x 200 at (100, 50) of a scene, with what its signals said.
struct WingFixture : ::testing::Test {
    // The scene takes ownership of the wing in addItem. The handlers append in arrival order, so
    // the list shows the sequence of the signals as well as their positions.
    WingFixture() : context(new FakePanelContext()) {
        wing = new ZvWingWidget(context.Get(), QStringLiteral("WingLeft"));
        scene.addItem(wing);
        wing->setGeometry(100, 50, 40, 200);
        QObject::connect(wing,
                         QOverload<const QPointF&, const QPointF&>::of(&ZvWingWidget::OnPress),
                         [this](const QPointF& pos, const QPointF& scenePos) {
                             said.push_back({"press", pos, scenePos});
                         });
        QObject::connect(wing, QOverload<const QPointF&, const QPointF&>::of(&ZvWingWidget::OnMove),
                         [this](const QPointF& pos, const QPointF& scenePos) {
                             said.push_back({"move", pos, scenePos});
                         });
        QObject::connect(wing,
                         QOverload<const QPointF&, const QPointF&>::of(&ZvWingWidget::OnRelease),
                         [this](const QPointF& pos, const QPointF& scenePos) {
                             said.push_back({"release", pos, scenePos});
                         });
    }
    // pos is in the wing's own coordinates and the scene position is derived from it: (3.7, 120.2)
    // becomes (103.7, 170.2) for a wing at (100, 50). The scene position has to be right, since
    // QGraphicsScene picks the item by it and maps it back to item coordinates before delivery.
    void SendMouse(QEvent::Type type, QPointF pos, Qt::MouseButton button,
                   Qt::MouseButtons buttons) {
        QGraphicsSceneMouseEvent event(type);
        event.setPos(pos);
        event.setScenePos(wing->mapToScene(pos));
        event.setButton(button);
        event.setButtons(buttons);
        // The button-down point is the spot the press test uses, so its later move and release
        // describe a drag that began there.
        event.setButtonDownPos(Qt::LeftButton, QPointF(3.7, 120.2));
        event.setButtonDownScenePos(Qt::LeftButton, wing->mapToScene(QPointF(3.7, 120.2)));
        event.setLastPos(pos);
        event.setLastScenePos(wing->mapToScene(pos));
        // Through the scene, which makes the wing the mouse grabber on the press.
        QCoreApplication::sendEvent(&scene, &event);
    }
    // Calls paint() directly, without the scene, so the wing's corner falls on pixel (0, 0). The
    // white ground makes unpainted pixels recognisable. The canvas stays 40 x 200 even after a
    // test has resized the wing.
    QImage Paint() {
        QImage image(40, 200, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionGraphicsItem option;
        wing->paint(&painter, &option);
        return image;
    }
    // The picture is 10 x 10, smaller than the wing, so colour in the wing's far corner proves
    // stretching. A failed assertion here leaves this helper but not the calling test.
    void WriteImage(const char* name, QColor colour) {
        QImage image(10, 10, QImage::Format_ARGB32);
        image.fill(colour);
        ASSERT_TRUE(
            image.save(QString::fromStdString(context->ImageFolder() + "/" + name + ".png")));
    }

    struct Said {
        std::string what;
        QPointF pos;
        QPointF scenePos;
    };
    // Declared before the scene and so destroyed after it: the scene deletes the wing while the
    // fixture still holds the context.
    RefPtr<FakePanelContext> context;
    QGraphicsScene scene;
    ZvWingWidget* wing;  // the scene's
    std::vector<Said> said;
};

// Fractions are cut off, not rounded: x 3.7 gives 3, where rounding would give 4. The scene
// position follows suit, 100 + 3 and 50 + 120.
TEST_F(WingFixture, AScenePressReportsTruncatedItemAndMatchingScenePositions) {
    EXPECT_FALSE(wing->IsTouchMode()) << "the context's answer: mouse events";
    SendMouse(QEvent::GraphicsSceneMousePress, QPointF(3.7, 120.2), Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].what, "press");
    EXPECT_EQ(said[0].pos, QPointF(3, 120));
    EXPECT_EQ(said[0].scenePos, QPointF(103, 170));

    SendMouse(QEvent::GraphicsSceneMouseMove, QPointF(20.9, 80.5), Qt::NoButton, Qt::LeftButton);
    SendMouse(QEvent::GraphicsSceneMouseRelease, QPointF(30.2, 60.6), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(said.size(), 3u);
    EXPECT_EQ(said[1].what, "move");
    EXPECT_EQ(said[1].pos, QPointF(20, 80));
    EXPECT_EQ(said[1].scenePos, QPointF(120, 130));
    EXPECT_EQ(said[2].what, "release");
    EXPECT_EQ(said[2].scenePos, QPointF(130, 110));
}

TEST_F(WingFixture, ANewContentDeletesTheOldAndSitsAtTheBottomUnderOneStretch) {
    auto* first = new QGraphicsWidget();
    first->setPreferredSize(30, 30);
    wing->SetContent(first);
    // QPointer turns null when its object is destroyed. No event loop runs before the check, so
    // SetContent has to delete the old content at once; a deferred deletion would fail here.
    QPointer<QGraphicsWidget> old(first);
    auto* second = new QGraphicsWidget();
    second->setPreferredSize(30, 30);
    wing->SetContent(second);
    EXPECT_TRUE(old.isNull()) << "the old content is deleted";
    EXPECT_EQ(wing->GetContent(), second);
    EXPECT_EQ(second->parent(), wing);
    QGraphicsLinearLayout* layout = wing->GetContentLayout();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(wing->layout(), layout);
    ASSERT_EQ(layout->count(), 1) << "one item after the stretch";
    EXPECT_EQ(layout->itemAt(0), second);
    // Lays out now instead of waiting for a posted layout request. Without it the geometry read
    // below could be out of date.
    layout->activate();
    // The content's geometry is relative to the wing, so the bottom is measured from the height
    // 200 and the wing's place in the scene plays no part.
    EXPECT_DOUBLE_EQ(second->geometry().bottom(), 200 - ZvWingWidget::kContentMargin);
    EXPECT_DOUBLE_EQ(second->geometry().left(), ZvWingWidget::kContentMargin);

    // The stretch above takes the free space; the content keeps its preferred height.
    EXPECT_DOUBLE_EQ(second->geometry().height(), 30);
}

// The image is cached per size, and a failed load is not cached. That lets an image that appears
// later be picked up at the next paint.
TEST_F(WingFixture, AMissingImageIsAskedAtEveryPaintAndAResizeAsksTheNewSize) {
    Paint();
    Paint();
    ASSERT_EQ(context->bitmapAsks.size(), 2u) << "nothing kept for a missing image";
    EXPECT_EQ(context->bitmapAsks[0].first, QStringLiteral("WingLeft"));
    EXPECT_EQ(context->bitmapAsks[0].second, QSize(40, 200));
    EXPECT_EQ(Paint().pixel(20, 100), QColor(Qt::white).rgb()) << "a missing image paints nothing";

    WriteImage("WingLeft", Qt::red);
    // Three paints have asked by now. Without the clear the next count would be 4 instead of 1.
    context->bitmapAsks.clear();
    const QImage painted = Paint();
    Paint();
    EXPECT_EQ(context->bitmapAsks.size(), 1u) << "a loaded image is kept";
    EXPECT_EQ(painted.pixel(0, 0), QColor(Qt::red).rgb());
    EXPECT_EQ(painted.pixel(39, 199), QColor(Qt::red).rgb()) << "stretched to the whole wing";

    // The new size makes the kept image stale, so the following paint asks a second time, now for
    // 44 x 150.
    wing->resize(44, 150);
    Paint();
    ASSERT_EQ(context->bitmapAsks.size(), 2u);
    EXPECT_EQ(context->bitmapAsks[1].second, QSize(44, 150));
}

TEST(PanelImagesTest, TheGeneratedWingsCoverTheirStripAndTheButtonsKeepClearCorners) {
    ZORVO_SKIP_WITHOUT_GENERATED_DATA();
    const QString folder = QString::fromStdString(zorvo::test::GeneratedDataDir()) + "/images/";
    struct Case {
        const char* name;
        QSize size;
        QPoint opaque;  // drawn
        QPoint clear;   // fully transparent, or (-1, -1)
    };
    const Case cases[] = {
        {"WingLeft", QSize(40, 240), QPoint(20, 20), QPoint(-1, -1)},
        {"WingRight", QSize(40, 240), QPoint(20, 20), QPoint(-1, -1)},
        {"HideButton", QSize(64, 64), QPoint(32, 40), QPoint(0, 0)},
        {"ResizeButton", QSize(64, 64), QPoint(32, 32), QPoint(63, 63)},
    };
    // A picture that cannot be loaded ends the whole test, because reading its pixels would be
    // meaningless. An alpha above 150 of 255 counts as drawn, so a partly translucent strip
    // passes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image(folder + c.name + ".png");
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), c.size);
        EXPECT_TRUE(image.hasAlphaChannel());
        EXPECT_GT(qAlpha(image.pixel(c.opaque)), 150);
        if (c.clear.x() >= 0) {
            EXPECT_EQ(qAlpha(image.pixel(c.clear)), 0);
        }
    }
}

// Both wings with the generated images and their buttons, as the keyboard panel carries them,
// kept as wings.png in $ZORVO_SCREENSHOT_DIR (else the context's temporary folder).
TEST(PanelImagesTest, WingsShowTheirStripsWithTheButtonsAtTheBottom) {
    ZORVO_SKIP_WITHOUT_GENERATED_DATA();
    RefPtr<FakePanelContext> context(new FakePanelContext());
    const QString images = QString::fromStdString(zorvo::test::GeneratedDataDir()) + "/images/";
    const QString folder = QString::fromStdString(context->ImageFolder()) + "/";
    for (const char* name : {"WingLeft", "WingRight", "HideButton", "ResizeButton"}) {
        // QFile::copy does not overwrite, so a name already present in the target folder would
        // fail the assertion.
        ASSERT_TRUE(QFile::copy(images + name + ".png", folder + name + ".png")) << name;
    }
    QGraphicsScene scene;
    const char* wings[][2] = {{"WingLeft", "HideButton"}, {"WingRight", "ResizeButton"}};
    std::vector<ZvButtWidget*> buttons;
    // The wings stand at x 0 and x 100, each 40 wide, which leaves a white gap from 40 to 99. The
    // layout is activated after the geometry is set, so that the button is placed for the final
    // height of 240.
    for (int i = 0; i < 2; ++i) {
        auto* wing = new ZvWingWidget(context.Get(), QString::fromLatin1(wings[i][0]));
        scene.addItem(wing);
        auto* button = new ZvButtWidget(context.Get(), QString::fromLatin1(wings[i][1]));
        button->setPreferredSize(30, 30);
        button->setOpacity(0.8);
        wing->SetContent(button);
        wing->setGeometry(i * 100, 0, 40, 240);
        wing->layout()->activate();
        buttons.push_back(button);
    }
    QImage shot(140, 240, QImage::Format_ARGB32);
    shot.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is saved and its pixels are read.
        QPainter painter(&shot);
        scene.render(&painter, QRectF(0, 0, 140, 240), QRectF(0, 0, 140, 240));
    }
    const char* dir = std::getenv("ZORVO_SCREENSHOT_DIR");
    // An unset and an empty variable are treated alike: both fall back to the context's folder.
    const QString out =
        (dir != nullptr && *dir != '\0' ? QString::fromLocal8Bit(dir) : folder) + "/wings.png";
    QDir().mkpath(QFileInfo(out).absolutePath());
    EXPECT_TRUE(shot.save(out));

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(wings[i][0]);
        // Samples the middle of the strip near its top, far above the button at the bottom.
        const QRgb strip = shot.pixel(i * 100 + 20, 20);
        EXPECT_LT(qRed(strip), 90) << "the dark strip, not the white behind it";
        const QRectF button = buttons[i]->sceneBoundingRect();
        EXPECT_DOUBLE_EQ(button.bottom(), 240 - ZvWingWidget::kContentMargin);
        int ink = 0;
        for (int y = int(button.top()); y < int(button.bottom()); ++y) {
            for (int x = int(button.left()); x < int(button.right()); ++x) {
                // Counts bright pixels by their red part. At opacity 0.8 a fully white pixel of
                // the mark still reaches at least 0.8 * 255 = 204 on a dark strip, just over the
                // threshold of 200.
                ink += qRed(shot.pixel(x, y)) > 200;
            }
        }
        EXPECT_GT(ink, 20) << "the button's white mark";
    }
}

}  // namespace
