/*
 * Puts a toast item through its cycle of showing, fading and hiding without waiting for real time:
 * the tests set the fade's time line to a chosen millisecond, then read opacity, visibility and
 * geometry back. The fixture owns a scene holding one toast, and a test gives it a text before
 * moving the time line, since the fade begins with the text. Two tests paint the scene into an
 * image and look at its pixels. The last one builds its own scene because it needs a background
 * path that exists.
 */
#include <gtest/gtest.h>

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QDir>
#include <QFile>
#include <algorithm>

#include "platform/dialogs/PanNotification.h"

namespace {

// A toast in a scene, with no background image, its fade driven by hand.
struct ToastFixture : ::testing::Test {
    // addItem() hands the toast to the scene, which deletes it together with itself, so the
    // fixture needs no destructor.
    ToastFixture() {
        toast = new ZorvoPanNotification(nullptr, QStringLiteral("/nonexistent/bg.png"));
        scene.addItem(toast);
    }
    void Show(const QString& text) {
        toast->ShowText(text, QRectF(0, 0, 300, 120), QRectF(0, 0, 300, 120));
    }
    // Moves the fade to ms as its timer would.
    void FadeTo(int ms) { toast->GetTimeLine().setCurrentTime(ms); }

    QGraphicsScene scene;
    ZorvoPanNotification* toast;  // the scene's
};

TEST_F(ToastFixture, StartsHiddenAboveEverything) {
    EXPECT_FALSE(toast->isVisible());
    EXPECT_TRUE(toast->flags() & QGraphicsItem::ItemIgnoresParentOpacity);
    // The largest finite float: a sibling with a smaller z value cannot be stacked over the toast.
    EXPECT_FLOAT_EQ(float(toast->zValue()), 3.4028235e38f);
    EXPECT_EQ(toast->GetTimeLine().duration(), 400);
    // The end frame is the scale of the fade: the opacity checks below expect currentFrame / 20,
    // so frame 5 stands for 0.25.
    EXPECT_EQ(toast->GetTimeLine().endFrame(), 20);
}

TEST_F(ToastFixture, FontFollowsTheTextLength) {
    struct Case {
        const char* text;
        int pixels;
        int points;  // the size before the pixel size replaced it
    };
    // The cases sit on both sides of the limit: "EnglishUS 1" has 11 characters and keeps 56
    // pixels, "EnglishUS 12" has 12 and drops to 36.
    const Case cases[] = {{"", 56, 16}, {"EnglishUS 1", 56, 16}, {"EnglishUS 12", 36, 12},
                          {"Deutsch (Deutschland)", 36, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // One toast serves all cases and stays visible after the first, so the font has to be
        // chosen at each ShowText() and not just when a fade starts.
        Show(QString::fromUtf8(c.text));
        EXPECT_EQ(toast->GetFont().pixelSize(), c.pixels);
        EXPECT_EQ(toast->GetFont().family(), QStringLiteral("Vera Sans"));
        EXPECT_EQ(toast->GetFont().weight(), 75);
        EXPECT_EQ(toast->GetText(), QString::fromUtf8(c.text));
    }
}

TEST_F(ToastFixture, FadesInAndAShownToastKeepsItsFade) {
    Show(QStringLiteral("English"));
    EXPECT_TRUE(toast->isVisible());
    EXPECT_DOUBLE_EQ(toast->opacity(), 0.0);
    EXPECT_EQ(toast->GetTimeLine().state(), QTimeLine::Running);
    FadeTo(200);
    EXPECT_GT(toast->opacity(), 0.0);
    // Compared with the frame the time line reports and not with 200 / 400, so the check holds for
    // a curve that is not linear.
    EXPECT_DOUBLE_EQ(toast->opacity(), toast->GetTimeLine().currentFrame() / 20.0);
    Show(QStringLiteral("Deutsch"));  // fading in: goes on
    EXPECT_EQ(toast->GetTimeLine().currentTime(), 200);
    FadeTo(400);
    EXPECT_DOUBLE_EQ(toast->opacity(), 1.0);
    // Reaching the full duration stops a running time line, and the checks below need a fade that
    // is over.
    ASSERT_NE(toast->GetTimeLine().state(), QTimeLine::Running);

    // Both rectangles differ from those Show() passes, which proves that a visible toast still
    // takes a new geometry although no fade starts.
    toast->ShowText(QStringLiteral("Suomi"), QRectF(5, 6, 200, 100), QRectF(0, 10, 200, 80));
    EXPECT_NE(toast->GetTimeLine().state(), QTimeLine::Running) << "no new fade";
    EXPECT_DOUBLE_EQ(toast->opacity(), 1.0);
    EXPECT_EQ(toast->geometry(), QRectF(5, 6, 200, 100));
    EXPECT_EQ(toast->GetTextRect(), QRectF(0, 10, 200, 80));
}

TEST_F(ToastFixture, FadeOutHidesAndANewTextReversesIt) {
    Show(QStringLiteral("English"));
    FadeTo(400);
    toast->StartHideTimer(false);
    const QTimer& timer = toast->GetHideTimer();
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 800);
    EXPECT_TRUE(timer.isSingleShot());
    toast->StartHideTimer(false);  // again: still one fade-out per timeout
    // Counting starts after the first fade-in has ended. The reversed fade reaching 400 is the
    // first finish, the complete fade-out reaching 0 the second.
    int finished = 0;
    QObject::connect(&toast->GetTimeLine(), &QTimeLine::finished, [&] { ++finished; });

    toast->fadeOut();  // what the timeout calls
    EXPECT_EQ(toast->GetTimeLine().direction(), QTimeLine::Backward);
    FadeTo(100);
    EXPECT_LT(toast->opacity(), 1.0);
    EXPECT_DOUBLE_EQ(toast->opacity(), toast->GetTimeLine().currentFrame() / 20.0);
    Show(QStringLiteral("English"));
    EXPECT_EQ(toast->GetTimeLine().direction(), QTimeLine::Forward);
    EXPECT_TRUE(toast->isVisible());
    FadeTo(400);
    // The time line's finish ends fades in both directions, so the toast may hide itself only
    // after a backward one.
    EXPECT_TRUE(toast->isVisible());

    toast->fadeOut();
    FadeTo(0);
    EXPECT_FALSE(toast->isVisible()) << "hidden, not merely transparent";
    EXPECT_EQ(finished, 2);
}

TEST_F(ToastFixture, HideNowHidesAtOnce) {
    Show(QStringLiteral("English"));
    FadeTo(200);
    toast->StartHideTimer(true);
    EXPECT_FALSE(toast->isVisible());
    Show(QStringLiteral("English"));
    EXPECT_TRUE(toast->isVisible());
    // The fade was cut off at 200 ms; the next one starts from nothing and not from that point.
    EXPECT_DOUBLE_EQ(toast->opacity(), 0.0);
}

TEST_F(ToastFixture, OpacityNeverAboveTheFactor) {
    toast->SetOpacityFactor(0.6);
    Show(QStringLiteral("English"));
    for (int ms = 0; ms <= 400; ms += 20) {
        FadeTo(ms);
        // Scaling and clamping would both pass here, as long as no step exceeds the factor; the
        // 1e-9 allows for rounding.
        EXPECT_LE(toast->opacity(), 0.6 + 1e-9) << ms;
    }
    EXPECT_DOUBLE_EQ(toast->opacity(), 0.6);
}

TEST_F(ToastFixture, TextIsDrawnWhiteInItsRectangle) {
    toast->ShowText(QStringLiteral("IIIIIIIIIII"), QRectF(0, 0, 300, 120),
                    QRectF(0, 0, 300, 120));
    // The fade has to be complete before painting: half-transparent white over black would stay
    // under the threshold of 200.
    FadeTo(400);
    QImage image(300, 120, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    scene.render(&painter, QRectF(0, 0, 300, 120), QRectF(0, 0, 300, 120));
    painter.end();
    int white = 0;
    // Both start beyond the opposite edge, so the first bright row replaces them; without one they
    // stay at 120 and -1.
    int top = 120;
    int bottom = -1;
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 300; ++x) {
            if (qGray(image.pixel(x, y)) > 200) {
                ++white;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    EXPECT_GT(white, 100);
    EXPECT_GT(top, 10) << "centred vertically";
    EXPECT_LT(bottom, 110);
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::black)) << "no background without its image";
}

TEST(ToastBackground, ImageIsDrawnUnderTheText) {
    QImage bg(10, 10, QImage::Format_ARGB32);
    bg.fill(QColor(0, 0, 255));
    const QString path = QDir::tempPath() + QStringLiteral("/zorvo-toast-bg.png");
    ASSERT_TRUE(bg.save(path));
    QGraphicsScene scene;
    auto* toast = new ZorvoPanNotification(nullptr, path);
    scene.addItem(toast);
    // With no text, the sampled pixels show the background alone.
    toast->ShowText(QString(), QRectF(0, 0, 100, 50), QRectF(0, 0, 100, 50));
    toast->GetTimeLine().setCurrentTime(400);
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            QFile::remove(path);  // read at the first paint, kept after
        }
        QImage image(100, 50, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        scene.render(&painter, QRectF(0, 0, 100, 50), QRectF(0, 0, 100, 50));
        painter.end();
        // Neither point lies inside the image's own 10 x 10 pixels, so blue at both means it was
        // stretched or repeated over the toast.
        EXPECT_EQ(image.pixelColor(50, 25), QColor(0, 0, 255)) << pass;
        EXPECT_EQ(image.pixelColor(99, 49), QColor(0, 0, 255)) << pass;
    }
}

}  // namespace
