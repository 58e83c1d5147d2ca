#pragma once

#include <string>

#include "engine/md_rect.h"
#include "engine/mp_real.h"
#include "engine/precision.h"
#include "engine/trect.h"

// A region of the complex plane at any depth, for views finer than extended precision resolves: the centre
// in as many bits as its depth needs, the extents as binary reals with a wide exponent. Pixel (j, r) of an
// image of sizex x sizey pixels lies at (re - width / 2 + j * width / sizex, im - height / 2 + r * height /
// sizey), row 0 at the bottom, as the ordinary grid places them. Plain value; any thread.
struct deep_rect {
    mp_real re;      // real part of the centre
    mp_real im;      // imaginary part of the centre
    mp_real width;   // extent along the real axis
    mp_real height;  // extent along the imaginary axis

    // Extra bits that the centre keeps below the finer of its extents' magnitudes: positions are held to
    // 2^-100 of the region's size at any depth.
    static constexpr long guard_bits = 100;

    // The same region as an ordinary normalised one, without rounding: the edges left * 2.5 - 2, right *
    // 2.5 - 2, 1.25 - top * 2.5 and 1.25 - bottom * 2.5 give the centre and the extents exactly. A record
    // with a value that is not finite gives a region that is not valid().
    static deep_rect from_md_rect(const Md_Rect& r);

    // Reads a region from texts such as to_decimal writes or a user types ("-0.75", "1e-300", any
    // number of digits). A centre that is no binary fraction is rounded once, at centre_bits of its
    // extent or finer. False (and `out` unchanged) when a text is no finite number.
    static bool from_text(const std::string& re, const std::string& im, const std::string& width,
                          const std::string& height, deep_rect& out);

    // The same region as an ordinary normalised one, each edge the exact value rounded once to extended
    // precision: at the depths where extended precision tells the edges apart, the region the ordinary
    // worker computes. Not-a-number edges for a region that is not valid().
    Md_Rect to_md_rect() const;

    // The region that pixel rectangle `sel` of a width x height image of this region covers, as
    // Md_Rect::get_new_md: right and bottom are edges, nothing is clamped. The centre is kept to
    // guard_bits below the new extents, however deep; the extents to 128 bits.
    void get_new_md(const TRect& sel, deep_rect& out, int width, int height) const;

    // Finite centre, extents above zero; extents from 2^-32768 to 2^64, each part of the centre 0 or from
    // 2^-33024 to 2^64 in magnitude, no number of more than mp_real::max_bits bits. Such a region's text
    // is never longer than a reader takes.
    bool valid() const;

    // The normalised width of one pixel at the base size, width / 2.5 / basesize, in extended precision
    // (0 below its range): the figure the zoom rule compares with its thresholds.
    long double pixel_share(int basesize) const;

    // Bits the centre needs to keep guard_bits below extent `ext`.
    static long centre_bits(const mp_real& centre, const mp_real& ext);
};

// The image size of a grid for the region at the given base size, chosen from its aspect exactly as
// show_obj::get_inf chooses it (the aspect height / width rounded to extended precision, the sizes in
// double precision). False when the region is not valid or makes no image of at least one pixel each
// way within basesize x basesize counts (any thread).
bool deep_grid_size(const deep_rect& region, int basesize, unsigned& sizex, unsigned& sizey);

// The next region of a zoom by pixel rectangle `sel` on a width x height view of `rect` (exactly
// `deep`, when the view is a deep view): `next` as the ordinary worker takes it, `next_deep` exactly,
// and the zoom rule's choice at the base size for it (any thread).
zoom_choice zoom_selection(const Md_Rect& rect, const deep_rect* deep, const TRect& sel, int width,
                           int height, int basesize, Md_Rect& next, deep_rect& next_deep);
