#pragma once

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
};
