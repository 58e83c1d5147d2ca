#include "engine/deep_rect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "engine/show_obj.h"

namespace {

// Room for any sum of two long doubles, times 5, without rounding: their exponents span 2^-16445 to
// 2^16384.
constexpr long exact_bits = 33000;

// Finite values whose magnitudes a region may have: extents from 2^-max_depth_bits to 2^64, a centre
// below 2^64. Deeper regions would need references of tens of thousands of bits.
constexpr long max_depth_bits = 32768;
constexpr long max_exponent = 64;

// An extent a region may have: positive and finite, from 2^-max_depth_bits to 2^max_exponent, with at
// most max_bits bits.
bool extent_in_range(const mp_real& e) {
    return e.finite() && e.sign() > 0 && e.exponent() > -max_depth_bits && e.exponent() <= max_exponent &&
           e.bits() <= mp_real::max_bits;
}

// The binary exponent of a value used as a magnitude: that of 1 for zero.
long magnitude(const mp_real& v) { return v.zero() || !v.finite() ? 1 : v.exponent(); }

// A centre or extent computed exactly at exact_bits, trimmed to the bits it needs.
mp_real trimmed(mp_real v) {
    v.trim();
    return v;
}

}  // namespace

long deep_rect::centre_bits(const mp_real& centre, const mp_real& ext) {
    const long bits = std::max<long>(magnitude(centre), 1) - magnitude(ext) + guard_bits;
    // an extent far out of range (read from a damaged file) would ask for millions of bits; such a
    // region is refused as invalid anyway
    return std::clamp<long>(bits, 64, mp_real::max_bits);
}

deep_rect deep_rect::from_md_rect(const Md_Rect& r) {
    deep_rect d;
    mp_real left = mp_real::of(r.left), right = mp_real::of(r.right);
    mp_real top = mp_real::of(r.top), bottom = mp_real::of(r.bottom);
    mp_real sum(exact_bits), diff(exact_bits);

    // centre (left + right) * 1.25 - 2, width (right - left) * 2.5
    mpfr_add(sum.get(), left.get(), right.get(), MPFR_RNDN);
    mpfr_mul_ui(sum.get(), sum.get(), 5, MPFR_RNDN);
    mpfr_div_2ui(sum.get(), sum.get(), 2, MPFR_RNDN);
    mpfr_sub_ui(sum.get(), sum.get(), 2, MPFR_RNDN);
    mpfr_sub(diff.get(), right.get(), left.get(), MPFR_RNDN);
    mpfr_mul_ui(diff.get(), diff.get(), 5, MPFR_RNDN);
    mpfr_div_2ui(diff.get(), diff.get(), 1, MPFR_RNDN);
    d.re = trimmed(sum);
    d.width = trimmed(diff);

    // centre 1.25 - (top + bottom) * 1.25, height (bottom - top) * 2.5
    mpfr_add(sum.get(), top.get(), bottom.get(), MPFR_RNDN);
    mpfr_mul_ui(sum.get(), sum.get(), 5, MPFR_RNDN);
    mpfr_ui_sub(sum.get(), 5, sum.get(), MPFR_RNDN);
    mpfr_div_2ui(sum.get(), sum.get(), 2, MPFR_RNDN);
    mpfr_sub(diff.get(), bottom.get(), top.get(), MPFR_RNDN);
    mpfr_mul_ui(diff.get(), diff.get(), 5, MPFR_RNDN);
    mpfr_div_2ui(diff.get(), diff.get(), 1, MPFR_RNDN);
    d.im = trimmed(sum);
    d.height = trimmed(diff);

    // widening never rounds
    d.re.set_bits(std::max(d.re.bits(), centre_bits(d.re, d.width)));
    d.im.set_bits(std::max(d.im.bits(), centre_bits(d.im, d.height)));
    return d;
}

Md_Rect deep_rect::to_md_rect() const {
    if (!valid()) {
        const long double nan = std::numeric_limits<long double>::quiet_NaN();
        return Md_Rect{nan, nan, nan, nan};
    }
    // (centre + sign * extent / 2 + shift) / 2.5, with every sum exact before the one rounding
    const auto edge = [](const mp_real& centre, const mp_real& ext, int sign, bool imaginary) {
        const long top = std::max<long>(std::max(magnitude(centre), magnitude(ext)), 2) + 2;
        // the lowest bit of any term: of the centre, of half the extent, of 1.25
        const long low = std::min<long>(
            {centre.zero() ? -2 : centre.exponent() - centre.bits(), ext.exponent() - ext.bits() - 1, -2});
        mp_real sum(top - low + 2);
        mpfr_div_2ui(sum.get(), ext.get(), 1, MPFR_RNDN);
        if (sign < 0) mpfr_neg(sum.get(), sum.get(), MPFR_RNDN);
        mpfr_add(sum.get(), sum.get(), centre.get(), MPFR_RNDN);
        // real: x = (re + 2) / 2.5; imaginary: y = (1.25 - im) / 2.5
        if (imaginary) {
            mpfr_neg(sum.get(), sum.get(), MPFR_RNDN);
            mpfr_add_d(sum.get(), sum.get(), 1.25, MPFR_RNDN);
        } else {
            mpfr_add_ui(sum.get(), sum.get(), 2, MPFR_RNDN);
        }
        mpfr_mul_2ui(sum.get(), sum.get(), 1, MPFR_RNDN);
        mp_real out(64);
        mpfr_div_ui(out.get(), sum.get(), 5, MPFR_RNDN);
        return out.to_ld();
    };
    return Md_Rect{edge(re, width, -1, false), edge(im, height, 1, true), edge(re, width, 1, false),
                   edge(im, height, -1, true)};
}

bool deep_rect::from_text(const std::string& re, const std::string& im, const std::string& width,
                          const std::string& height, deep_rect& out) {
    deep_rect d;
    if (!mp_real::parse_exact(width, d.width) || !mp_real::parse_exact(height, d.height)) return false;
    // a first reading gives the centre's magnitude, the second one rounds it where its extent needs
    if (!mp_real::parse_exact(re, d.re) || !mp_real::parse_exact(im, d.im)) return false;
    mp_real::parse_exact(re, d.re, centre_bits(d.re, d.width));
    mp_real::parse_exact(im, d.im, centre_bits(d.im, d.height));
    d.re.set_bits(std::max(d.re.bits(), centre_bits(d.re, d.width)));
    d.im.set_bits(std::max(d.im.bits(), centre_bits(d.im, d.height)));
    out = std::move(d);
    return true;
}

void deep_rect::get_new_md(const TRect& sel, deep_rect& out, int w, int h) const {
    const std::int64_t sl = sel.left, sr = sel.right, st = sel.top, sb = sel.bottom;
    mp_real new_width = width.scaled(static_cast<long>(sr - sl), w, 128);
    mp_real new_height = height.scaled(static_cast<long>(sb - st), h, 128);

    // centre + extent * (l + r - size) / (2 size) on the real axis, and the mirror image on the
    // imaginary axis, where pixel rows run downwards
    const auto shift = [](const mp_real& centre, const mp_real& ext, const mp_real& new_ext, std::int64_t num,
                          std::int64_t den) {
        const long fine = new_ext.zero() ? magnitude(ext) : magnitude(new_ext);
        // the offset is below 2^34 times the old extent
        const long off_bits = std::max<long>(magnitude(ext) + 34 - fine + guard_bits + 8, 64);
        const mp_real off = ext.scaled(static_cast<long>(num), static_cast<long>(den), off_bits);
        const long top = std::max(magnitude(centre), magnitude(off)) + 1;
        mp_real sum(std::max<long>(std::max<long>(top, 1) - fine + guard_bits + 8, 64));
        mpfr_add(sum.get(), centre.get(), off.get(), MPFR_RNDN);
        return sum;
    };
    mp_real new_re = shift(re, width, new_width, sl + sr - w, 2 * static_cast<std::int64_t>(w));
    mp_real new_im = shift(im, height, new_height, h - st - sb, 2 * static_cast<std::int64_t>(h));
    out.re = std::move(new_re);
    out.im = std::move(new_im);
    out.width = std::move(new_width);
    out.height = std::move(new_height);
}

bool deep_rect::valid() const {
    if (!re.finite() || !im.finite() || !width.finite() || !height.finite()) return false;
    // the exact decimal of a tiny number is as long as its exponent is large
    const auto centre_ok = [](const mp_real& c) {
        return c.bits() <= mp_real::max_bits &&
               (c.zero() || (c.exponent() <= max_exponent && c.exponent() >= -max_depth_bits - 256));
    };
    return extent_in_range(width) && extent_in_range(height) && centre_ok(re) && centre_ok(im);
}

long double deep_rect::pixel_share(int basesize) const {
    mp_real s(64);
    mpfr_mul_2ui(s.get(), width.get(), 1, MPFR_RNDN);
    mpfr_abs(s.get(), s.get(), MPFR_RNDN);
    mpfr_div_ui(s.get(), s.get(), 5ul * static_cast<unsigned long>(std::max(basesize, 1)), MPFR_RNDN);
    return s.to_ld();
}

bool deep_grid_size(const deep_rect& region, int basesize, unsigned& sizex, unsigned& sizey) {
    if (basesize < 1 || !region.valid()) return false;
    mp_real ratio(64);
    mpfr_div(ratio.get(), region.height.get(), region.width.get(), MPFR_RNDN);
    return grid_size_for_aspect(ratio.to_ld(), basesize, sizex, sizey);
}

zoom_choice zoom_selection(const Md_Rect& rect, const deep_rect* deep, const TRect& sel, int width,
                           int height, int basesize, Md_Rect& next, deep_rect& next_deep) {
    if (deep) {
        deep->get_new_md(sel, next_deep, width, height);
        next = next_deep.to_md_rect();
        return zoom_rule(next_deep.pixel_share(basesize));
    }
    rect.get_new_md(sel, next, width, height);
    deep_rect::from_md_rect(rect).get_new_md(sel, next_deep, width, height);
    return zoom_precision(next, basesize);
}
