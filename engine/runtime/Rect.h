#pragma once

#include <algorithm>

// The integer rectangle of the input-window model, the bridge, the controls and the drawing:
// right and bottom lie one past the last pixel, so the width is right - left and the height
// bottom - top.
struct ZVRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    // No pixel inside: width or height below 1. Compared edge to edge, so that no subtraction can
    // overflow.
    bool IsEmpty() const { return left >= right || top >= bottom; }

    // Strict on all four sides: rectangles that only touch do not intersect.
    bool Intersects(const ZVRect& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    // The common part; all zero when they do not intersect.
    ZVRect Intersection(const ZVRect& other) const {
        if (!Intersects(other)) {
            return ZVRect();
        }
        return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                std::min(bottom, other.bottom)};
    }
    // The smallest rectangle around both; an empty operand yields the other.
    ZVRect Union(const ZVRect& other) const {
        if (other.IsEmpty()) {
            return *this;
        }
        if (IsEmpty()) {
            return other;
        }
        return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                std::max(bottom, other.bottom)};
    }
    // Edges inclusive: a point on the right or bottom edge is inside.
    bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    bool Contains(const ZVRect& other) const {
        return other.left >= left && other.right <= right && other.top >= top &&
               other.bottom <= bottom;
    }
};
