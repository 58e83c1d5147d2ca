#pragma once

#include "engine/trect.h"

// A region in normalised plane coordinates, or a job's step-and-origin record (any thread; plain value).
// The unit square is the whole set: real = x * 2.5 - 2, imaginary = 1.25 - y * 2.5.
struct Md_Rect {
    long double left = 0;    // normalised x of the left edge, or the column step
    long double top = 0;     // normalised y of the top edge, or the row step
    long double right = 0;   // normalised x of the right edge, or the real part of column 0
    long double bottom = 0;  // normalised y of the bottom edge, or the imaginary part of row 0

    // The region that pixel rectangle `sel` of a width x height image of this region covers.
    // Right and bottom are edges, not inclusive pixels; nothing is clamped.
    void get_new_md(const TRect& sel, Md_Rect& out, int width, int height) const;
};
