#pragma once

#include <QPixmap>

class QPainter;
class QRect;

// A nine-patch: the four corners drawn as they are, the edges stretched along themselves and
// the middle both ways. A target smaller than two borders shrinks the borders in proportion.
class MScalableImage {
public:
    MScalableImage() = default;
    MScalableImage(const QPixmap& pixmap, int left, int right, int top, int bottom);

    QPixmap pixmap() const { return pixmap_; }
    void setPixmap(const QPixmap& pixmap) { pixmap_ = pixmap; }
    void borders(int* left, int* right, int* top, int* bottom) const;
    void setBorders(int left, int right, int top, int bottom);

    void draw(const QRect& rect, QPainter* painter) const;
    void draw(int x, int y, int width, int height, QPainter* painter) const;

private:
    QPixmap pixmap_;
    int left_ = 0;
    int right_ = 0;
    int top_ = 0;
    int bottom_ = 0;
};
