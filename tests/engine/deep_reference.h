#pragma once

#include <cstdint>
#include <vector>

#include "engine/deep_rect.h"
#include "engine/mp_real.h"

// What the tests hold the deep worker's counts against: the escape-time loop in MPFR at a chosen
// precision, the plane position of a pixel, and the worker's own counts for a region. Any test thread.
namespace deep_reference {

// The escape-time loop at `bits` bits, as the workers count: |z|^2 >= 4 tested before each step, lim at most.
int brute_count(const mp_real& cr, const mp_real& ci, int lim, long bits);

// Column (or row, from the bottom) i of n of a region: centre - extent / 2 + (i + nudge) * extent / n.
mp_real pixel_at(const mp_real& centre, const mp_real& extent, unsigned i, unsigned n, long bits,
                 double nudge = 0);

// The deep worker's counts for the region at the base size, on every core; sx, sy get the grid's size.
std::vector<std::uint16_t> deep_counts(const deep_rect& region, int basesize, int lim, unsigned& sx,
                                       unsigned& sy, bool force_wide = false, bool all_exact = false);
std::vector<std::uint16_t> deep_counts(const deep_rect& region, int basesize, int lim);

}  // namespace deep_reference
