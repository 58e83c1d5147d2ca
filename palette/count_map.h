#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class show_obj;

// Values of the count table besides colour-axis positions 0..201.
inline constexpr std::uint8_t cmap_black = 246;   // + 10 wraps to palette entry 0
inline constexpr std::uint8_t cmap_absent = 255;  // a count that no pixel has: entry 9, grey

// A G or W setting (0..100) as a view holds it: the product with 0.01 in extended precision,
// stored as float (W 60 gives 0.6000000238, which keeps the large-count rule).
float view_factor(int setting);

// The count table of a view: one byte per count 0..lim, built by the histogram mapping from the
// first sizex * sizey counts. contpal true = continuous palette, false = every other entry;
// gfac, wfac as view_factor forms them. lim is taken as 0..65535; counts above lim are counted
// as lim (only a damaged file holds them). Any thread, no shared state.
std::vector<std::uint8_t> set_pal(const std::uint16_t* counts, std::size_t npixels, int lim, bool contpal,
                                  float gfac, float wfac);
// The same for a grid: its first sizex * sizey counts and its lim.
std::vector<std::uint8_t> set_pal(const show_obj& show, bool contpal, float gfac, float wfac);
