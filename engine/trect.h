#pragma once

// Integer rectangle, point and size in window or image pixels (any thread; plain values).
struct TPoint {
    int x = 0;  // pixels
    int y = 0;  // pixels
};

struct TSize {
    int cx = 0;  // pixels
    int cy = 0;  // pixels
};

struct TRect {
    int left = 0;    // pixels
    int top = 0;     // pixels
    int right = 0;   // pixels
    int bottom = 0;  // pixels

    int width() const { return right - left; }
    int height() const { return bottom - top; }
};
