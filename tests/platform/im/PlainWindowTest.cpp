/*
 * Checks the keyboard's window widget: its single process-wide instance, its painting of the
 * host's background, and its touch setting. Painting tests hand the window a host with a chosen
 * picture, grab the widget into an image and compare pixels. The touch test writes a configuration
 * key before building each window, and the fixture clears that key again.
 */
#include <gmock/gmock.h>

#include <QImage>
#include <QPixmap>

#include <memory>

#include "platform/im/PlainWindow.h"
#include "platform/sdk/server/StandInHost.h"
#include "platform/sdk/touch/MGConfItem.h"
#include "platform/sdk/touch/MSceneManager.h"

namespace {

// A host whose application screen is a picture of the test's.
class PictureHost : public zorvo::StandInHost {
public:
    QPixmap background() const override { return picture; }
    QPixmap picture;
};

class PlainWindowTest : public testing::Test {
protected:
    // Runs after each test, even one ended early by a fatal assertion, so a stored multitouch
    // value can't leak into the next test.
    ~PlainWindowTest() override {
        MGConfItem(QString::fromLatin1(ZorvoPlainWindow::kMultitouchKey)).unset();
    }
};

TEST_F(PlainWindowTest, TheProcessHasOneWindowWhileItLives) {
    EXPECT_EQ(ZorvoPlainWindow::Instance(), nullptr);
    PictureHost host;
    {
        ZorvoPlainWindow window(&host, nullptr);
        EXPECT_EQ(ZorvoPlainWindow::Instance(), &window);
        EXPECT_EQ(window.GetHost(), &host);
        PictureHost other;
        window.SetHost(&other);
        EXPECT_EQ(window.GetHost(), &other);
    }
    EXPECT_EQ(ZorvoPlainWindow::Instance(), nullptr);
}

TEST_F(PlainWindowTest, TheWindowShowsTheApplicationBehindTheKeyboard) {
    PictureHost host;
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // Only the top left 100 by 50 pixels turn blue, so (10, 10) reads blue and (150, 80) stays
    // white.
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 100; ++x) {
            picture.setPixel(x, y, qRgb(0, 0, 255));
        }
    }
    host.picture = QPixmap::fromImage(picture);
    ZorvoPlainWindow window(&host, nullptr);
    window.resize(200, 100);
    // Samples the same pixel with no host as the baseline, then puts the host back for the grabs
    // below.
    const QRgb empty = [&] {
        window.SetHost(nullptr);
        const QRgb pixel = window.grab().toImage().pixel(10, 10);
        window.SetHost(&host);
        return pixel;
    }();
    ASSERT_NE(empty, qRgb(0, 0, 255));
    const QImage shown = window.grab().toImage();
    EXPECT_EQ(shown.pixel(10, 10), qRgb(0, 0, 255));
    EXPECT_EQ(shown.pixel(150, 80), qRgb(255, 255, 255));

    // A host without a picture draws nothing.
    host.picture = QPixmap();
    EXPECT_EQ(window.grab().toImage().pixel(10, 10), empty);
}

TEST_F(PlainWindowTest, TouchIsAcceptedOnlyWithMultitouchOn) {
    const struct {
        const char* value;
        bool touch;
    } rows[] = {{"true", true}, {"false", false}, {nullptr, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value ? row.value : "unset");
        MGConfItem item(QString::fromLatin1(ZorvoPlainWindow::kMultitouchKey));
        if (row.value) {
            item.set(MGConfItem::parseValue(QString::fromLatin1(row.value)));
        } else {
            // Removes the "false" left by the previous row, so this row tests a missing key.
            item.unset();
        }
        ZorvoPlainWindow window(nullptr, nullptr);
        EXPECT_EQ(window.viewport()->testAttribute(Qt::WA_AcceptTouchEvents), row.touch);
    }
}

}  // namespace
