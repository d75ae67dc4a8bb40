#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QFrame>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPixmap>

namespace zorvo::test {

// The view's picture of the scene's top-left corner: items cache in device coordinates, so only a
// view shows what a user sees.
inline QImage GrabScene(QGraphicsScene& scene, int width, int height) {
    QGraphicsView view(&scene);
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setSceneRect(0, 0, width, height);
    view.resize(width, height);
    return view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

inline ::testing::AssertionResult NearColor(QRgb actual, QRgb expected, int tolerance = 2) {
    const int d[] = {qRed(actual) - qRed(expected), qGreen(actual) - qGreen(expected),
                     qBlue(actual) - qBlue(expected)};
    for (int v : d) {
        if (v > tolerance || v < -tolerance) {
            return ::testing::AssertionFailure()
                   << QColor(actual).name().toStdString() << " is not "
                   << QColor(expected).name().toStdString();
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace zorvo::test
