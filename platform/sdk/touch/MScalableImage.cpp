/*
 * Draws a pixmap as a nine-patch through Qt's qDrawBorderPixmap. setBorders keeps the stored
 * borders within the pixmap, and draw fits a copy of them to the target, so one small target does
 * not change later draws.
 */
#include "platform/sdk/touch/MScalableImage.h"

#include <qdrawutil.h>
#include <QMargins>
#include <QPainter>
#include <QRect>

namespace {

// Two borders that do not fit the length, shrunk in proportion.
void Fit(int length, int& first, int& second) {
    const int sum = first + second;
    if (sum > length && sum > 0) {
        // The second border takes what is left, so rounding cannot make the sum differ from the
        // length: 20 and 40 in a length of 30 become 10 and 20.
        first = length * first / sum;
        second = length - first;
    }
}

}  // namespace

MScalableImage::MScalableImage(const QPixmap& pixmap, int left, int right, int top, int bottom)
    : pixmap_(pixmap) {
    setBorders(left, right, top, bottom);
}

void MScalableImage::borders(int* left, int* right, int* top, int* bottom) const {
    if (left) {
        *left = left_;
    }
    if (right) {
        *right = right_;
    }
    if (top) {
        *top = top_;
    }
    if (bottom) {
        *bottom = bottom_;
    }
}

void MScalableImage::setBorders(int left, int right, int top, int bottom) {
    // Borders lie inside the pixmap.
    left_ = qBound(0, left, pixmap_.width());
    // The left border wins over the right: in a pixmap 100 wide, 70 and 50 become 70 and 30.
    right_ = qBound(0, right, pixmap_.width() - left_);
    top_ = qBound(0, top, pixmap_.height());
    bottom_ = qBound(0, bottom, pixmap_.height() - top_);
}

void MScalableImage::draw(const QRect& rect, QPainter* painter) const {
    if (!painter || pixmap_.isNull() || rect.isEmpty()) {
        return;
    }
    int left = left_;
    int right = right_;
    int top = top_;
    int bottom = bottom_;
    Fit(rect.width(), left, right);
    Fit(rect.height(), top, bottom);
    // The source keeps the full borders while the target gets the fitted ones, so corners are
    // scaled down, not cut off.
    qDrawBorderPixmap(painter, rect, QMargins(left, top, right, bottom), pixmap_, pixmap_.rect(),
                      QMargins(left_, top_, right_, bottom_));
}

void MScalableImage::draw(int x, int y, int width, int height, QPainter* painter) const {
    draw(QRect(x, y, width, height), painter);
}
