#include "tests/engine/deep_reference.h"

#include <gtest/gtest.h>

#include "engine/deep_worker.h"

namespace deep_reference {

int brute_count(const mp_real& cr, const mp_real& ci, int lim, long bits) {
    mp_real zr(bits), zi(bits), x2(bits), y2(bits), t(bits);
    int n = 0;
    for (;;) {
        mpfr_sqr(x2.get(), zr.get(), MPFR_RNDN);
        mpfr_sqr(y2.get(), zi.get(), MPFR_RNDN);
        mpfr_add(t.get(), x2.get(), y2.get(), MPFR_RNDN);
        if (mpfr_cmp_ui(t.get(), 4) >= 0) break;
        mpfr_mul(t.get(), zr.get(), zi.get(), MPFR_RNDN);
        mpfr_mul_2ui(t.get(), t.get(), 1, MPFR_RNDN);
        mpfr_add(zi.get(), t.get(), ci.get(), MPFR_RNDN);
        mpfr_sub(t.get(), x2.get(), y2.get(), MPFR_RNDN);
        mpfr_add(zr.get(), t.get(), cr.get(), MPFR_RNDN);
        if (++n == lim) break;
    }
    return n;
}

mp_real pixel_at(const mp_real& centre, const mp_real& extent, unsigned i, unsigned n, long bits,
                 double nudge) {
    mp_real off(bits), p(bits);
    mpfr_mul_si(off.get(), extent.get(), 2 * static_cast<long>(i) - static_cast<long>(n), MPFR_RNDN);
    mpfr_div_ui(off.get(), off.get(), 2ul * n, MPFR_RNDN);
    mpfr_add(p.get(), centre.get(), off.get(), MPFR_RNDN);
    if (nudge != 0) {
        mpfr_mul_d(off.get(), extent.get(), nudge / n, MPFR_RNDN);
        mpfr_add(p.get(), p.get(), off.get(), MPFR_RNDN);
    }
    return p;
}

std::vector<std::uint16_t> deep_counts(const deep_rect& region, int basesize, int lim, unsigned& sx,
                                       unsigned& sy, bool force_wide, bool all_exact) {
    EXPECT_TRUE(deep_grid_size(region, basesize, sx, sy));
    std::vector<std::uint16_t> counts(static_cast<std::size_t>(sx) * sy);
    deep_worker w(region, counts.data(), lim, sx, sy, nullptr);
    w.set_wide(force_wide || all_exact);
    if (all_exact) w.set_exact_below(64);
    w.Start();
    w.wait_finished();
    return counts;
}

std::vector<std::uint16_t> deep_counts(const deep_rect& region, int basesize, int lim) {
    unsigned sx = 0, sy = 0;
    return deep_counts(region, basesize, lim, sx, sy);
}

}  // namespace deep_reference
