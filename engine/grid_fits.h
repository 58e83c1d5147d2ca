#pragma once

#include "engine/md_rect.h"

// True when a grid of the given base size can be sized from the region as show_obj::get_inf does it:
// finite edges, a width and height that extended precision still tells apart from zero, and an image
// of at least one pixel each way whose counts fit the basesize x basesize buffer. Call it before
// get_inf; for any other region get_inf would make no image or convert an infinite size (any thread).
bool grid_fits(const Md_Rect& region, int basesize);
