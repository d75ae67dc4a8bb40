/*
 * Draws a nine-patch at several sizes onto a black image and compares single pixels, then checks
 * how borders too large for the pixmap are cut down. Each corner has its own colour, so a swapped,
 * stretched or shifted corner shows in the probes.
 */
#include <gmock/gmock.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "platform/sdk/touch/MScalableImage.h"

namespace {

// A 30x30 nine-patch with 10-pixel borders: a colour per corner, grey edges, a white middle.
QPixmap NinePatch() {
    QImage image(30, 30, QImage::Format_ARGB32);
    image.fill(Qt::gray);
    QPainter painter(&image);
    painter.fillRect(10, 10, 10, 10, Qt::white);
    painter.fillRect(0, 0, 10, 10, Qt::red);
    painter.fillRect(20, 0, 10, 10, Qt::green);
    painter.fillRect(0, 20, 10, 10, Qt::blue);
    painter.fillRect(20, 20, 10, 10, Qt::yellow);
    painter.end();
    return QPixmap::fromImage(image);
}

TEST(ScalableImageTest, CornersStayAsTheyAreAtEverySize) {
    const MScalableImage patch(NinePatch(), 10, 10, 10, 10);
    const struct {
        QSize size;
        // In 12 x 12 two corners of 10 do not fit side by side, so each gets half, 12 / 2 = 6.
        int corner;  // the corner's side in the drawing
    } rows[] = {{{30, 30}, 10}, {{100, 60}, 10}, {{12, 12}, 6}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.size.width()) + "x" + std::to_string(row.size.height()));
        // Leaves 2 pixels free on each side, so that painting beyond the rectangle can be seen.
        QImage target(row.size.width() + 4, row.size.height() + 4, QImage::Format_ARGB32);
        target.fill(Qt::black);
        QPainter painter(&target);
        patch.draw(QRect(QPoint(2, 2), row.size), &painter);
        painter.end();
        const int w = row.size.width();
        const int h = row.size.height();
        const int c = row.corner;
        auto at = [&](int x, int y) { return target.pixelColor(2 + x, 2 + y); };
        EXPECT_EQ(at(0, 0), QColor(Qt::red));
        EXPECT_EQ(at(c - 1, c - 1), QColor(Qt::red));
        EXPECT_EQ(at(w - 1, 0), QColor(Qt::green));
        EXPECT_EQ(at(w - c, c - 1), QColor(Qt::green));
        EXPECT_EQ(at(0, h - 1), QColor(Qt::blue));
        EXPECT_EQ(at(w - 1, h - 1), QColor(Qt::yellow));
        EXPECT_EQ(at(w - c, h - c), QColor(Qt::yellow));
        // With corners of 6 in a width of 12 there is no edge or middle left to probe.
        if (w > 2 * c) {
            EXPECT_EQ(at(w / 2, 0), QColor(Qt::gray));
            EXPECT_EQ(at(w / 2, h / 2), QColor(Qt::white));
        }
        // Nothing outside the rectangle.
        EXPECT_EQ(target.pixelColor(1, 1), QColor(Qt::black));
        EXPECT_EQ(target.pixelColor(w + 2, h + 2), QColor(Qt::black));
    }
}

TEST(ScalableImageTest, BordersStayInsideThePixmap) {
    MScalableImage patch(NinePatch(), 40, 40, 5, 50);
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    patch.borders(&left, &right, &top, &bottom);
    // The left border of 40 is cut to the width of 30, which leaves 0 for the right one. Down the
    // other side 5 fits, and the 50 is cut to 30 - 5 = 25.
    EXPECT_EQ(left, 30);
    EXPECT_EQ(right, 0);
    EXPECT_EQ(top, 5);
    EXPECT_EQ(bottom, 25);
}

}  // namespace
