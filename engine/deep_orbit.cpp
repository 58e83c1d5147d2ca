#include "engine/deep_orbit.h"

#include <algorithm>
#include <cmath>

void deep_orbit::compute(const mp_real& re, const mp_real& im, long bits, int lim, bool wide,
                         const std::atomic<int>* stop, long tiny_below) {
    lim = std::max(lim, 1);
    table_.assign(2 * (static_cast<std::size_t>(lim) + 2), std::nan(""));
    // room for the longest orbit in the exact values, of which only those the orbit reaches are
    // written
    flags_.clear();
    exact_.clear();
    flags_.reserve(static_cast<std::size_t>(lim) + 1);
    exact_.reserve(static_cast<std::size_t>(lim) + 1);

    mp_real zr(bits), zi(bits), zr2(bits), zi2(bits), t(bits);
    // Z as hi + lo: hi the double nearest, lo the rest (exact at `bits` bits); parts below 2^-1000 go
    // to lo whole
    const auto split = [&](const mp_real& v, double& hi, wide_real& lo) {
        hi = v.zero() || v.exponent() <= -1000 ? 0.0 : v.to_d();
        mpfr_sub_d(t.get(), v.get(), hi, MPFR_RNDN);
        lo = wide_real::of(t);
    };
    const auto keep = [&](unsigned m) {
        exact_.emplace_back();
        flags_.push_back(0);
        point& p = exact_[m];
        split(zr, p.hi_re, p.lo_re);
        split(zi, p.hi_im, p.lo_im);
        table_[2 * m] = p.hi_re;
        table_[2 * m + 1] = p.hi_im;
        // below 2^tiny_below both ways (zero included) the wide loop cannot use the double value
        const bool tiny =
            (zr.zero() || zr.exponent() <= tiny_below) && (zi.zero() || zi.exponent() <= tiny_below);
        if (wide && m > 0 && tiny) {
            // the sentinel sends every lane at this index out of the vector loop to the exact step
            flags_[m] = 1;
            table_[2 * m] = sentinel;
            table_[2 * m + 1] = 0;
        }
    };
    keep(0);
    unsigned m = 0;
    while (m < static_cast<unsigned>(lim)) {
        mpfr_sqr(zr2.get(), zr.get(), MPFR_RNDN);
        mpfr_sqr(zi2.get(), zi.get(), MPFR_RNDN);
        if (m > 0) {
            mpfr_add(t.get(), zr2.get(), zi2.get(), MPFR_RNDN);
            if (mpfr_cmp_ui(t.get(), 4) >= 0) break;
        }
        mpfr_mul(t.get(), zr.get(), zi.get(), MPFR_RNDN);
        mpfr_mul_2ui(t.get(), t.get(), 1, MPFR_RNDN);
        mpfr_add(zi.get(), t.get(), im.get(), MPFR_RNDN);
        mpfr_sub(zr.get(), zr2.get(), zi2.get(), MPFR_RNDN);
        mpfr_add(zr.get(), zr.get(), re.get(), MPFR_RNDN);
        ++m;
        keep(m);
        if (stop && (m & 255) == 0 && stop->load(std::memory_order_acquire) != 0) break;
    }
    n_ = m;
    flags_[n_] = 1;
    table_[2 * n_] = sentinel;
    table_[2 * n_ + 1] = 0;
    // only the double loop's blocks read the doubled orbit
    doubled_.clear();
    if (!wide) {
        doubled_.resize(table_.size());
        for (std::size_t i = 0; i < table_.size(); ++i) doubled_[i] = table_[i] + table_[i];
    }
}

// Bounds |dz| over a block from its start: a step makes dz' = (2 Z_m + dz) dz + dc, so with |dz| <= L,
// |dz'| <= (2 |Z_m| + L) |dz| + |dc|, a little more for the roundings (a complex product computed by its
// parts is within a few units in the last place of the exact one). While |dz| <= |Z| / 2.001 the
// computed |Z + dz|^2 stays above the computed |dz|^2 (no rebase), and while |Z| + |dz| <= 1.999 it stays
// below the escape test's 4 - 2^-38.
std::vector<double> deep_orbit::untested_bounds(int block, double dc_max) const {
    std::vector<double> bound(2 * (static_cast<std::size_t>(n_) + 1), -1.0);
    block = std::clamp(block, 1, 64);
    const double dc = dc_max * (1 + 0x1p-30);
    const double* z = table_.data();
    // |Z_m| in double for every index of the orbit before its last, which is special
    std::vector<double> mag(n_);
    for (unsigned m = 0; m < n_; ++m) mag[m] = std::sqrt(z[2 * m] * z[2 * m] + z[2 * m + 1] * z[2 * m + 1]);
    for (unsigned m = 0; m + static_cast<unsigned>(block) <= n_; ++m) {
        double lo = mag[m], hi = mag[m];
        for (int j = 1; j < block; ++j) {
            lo = std::min(lo, mag[m + j]);
            hi = std::max(hi, mag[m + j]);
        }
        lo *= 1 - 0x1p-30;
        hi *= 1 + 0x1p-30;
        const double limit = std::min({lo / 2.001, 1.999 - hi, 0.5});
        if (!(limit > 0)) continue;
        // the bound at the block's test j is D_j = growth_j D_0 + rest_j, and D_0 must keep every one
        // of them within the limit (a step can shrink dz, so the last need not be the largest)
        double growth = 1, rest = 0;
        double d0 = limit;
        for (int j = 0; j + 1 < block; ++j) {
            const double g = (2 * mag[m + j] * (1 + 0x1p-30) + limit) * (1 + 0x1p-30);
            rest = rest * g + dc;
            growth *= g;
            d0 = std::min(d0, (limit - rest * (1 + 0x1p-30)) / growth);
        }
        d0 *= 1 - 0x1p-30;
        if (d0 > 0) bound[2 * m] = bound[2 * m + 1] = d0 * d0 * (1 - 0x1p-30);
    }
    return bound;
}
