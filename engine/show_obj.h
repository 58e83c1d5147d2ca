#pragma once

#include <cstdint>
#include <memory>

#include "engine/md_rect.h"

// The result grid of one job: sizes, limit and basesize x basesize 16-bit counts, row 0 at the bottom.
// Owned by one thread at a time: the worker writes the counts, nobody reads them until it has finished.
class show_obj {
  public:
    // Allocates basesize * basesize zero-filled counts.
    show_obj(int lim, int basesize, unsigned sizex, unsigned sizey);

    // Sets sizex and sizey from the region's aspect ratio; returns the step-and-origin record
    // (column step, row step, real part of column 0, imaginary part of row 0).
    Md_Rect get_inf(const Md_Rect& region);

    std::uint16_t* get_count() { return count_.get(); }
    const std::uint16_t* get_count() const { return count_.get(); }
    int get_lim() const { return lim_; }
    int get_basesize() const { return basesize_; }
    unsigned get_sizex() const { return sizex_; }
    unsigned get_sizey() const { return sizey_; }

  private:
    unsigned sizex_;                          // pixels
    unsigned sizey_;                          // pixels
    int basesize_;                            // pixels
    int lim_;                                 // iterations
    std::unique_ptr<std::uint16_t[]> count_;  // basesize_ * basesize_ entries
};

// True when a grid of the given base size can be sized from the region as show_obj::get_inf does it:
// finite edges, a width and height that extended precision still tells apart from zero, and an image
// of at least one pixel each way whose counts fit the basesize x basesize buffer. Call it before
// get_inf; for any other region get_inf would make no image or convert an infinite size (any thread).
bool grid_fits(const Md_Rect& region, int basesize);

// The image size get_inf chooses for a region of aspect height / width = r (rounded to extended
// precision) at the base size, the sizes fixed in double precision; false when that makes no image of
// at least one pixel each way within basesize x basesize counts (any thread).
bool grid_size_for_aspect(long double r, int basesize, unsigned& sizex, unsigned& sizey);
