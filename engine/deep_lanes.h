#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "engine/deep_feed.h"
#include "engine/deep_orbit.h"
#include "engine/wide_real.h"

// The perturbation loop of a deep job spread over the lanes of K vectors of W pixels each. A pixel c is
// followed as its offset dz = z - Z_m from the reference orbit Z of the image's centre C, with dc = c - C:
//     dz <- (2 Z_m + dz) dz + dc,   m <- m + 1,
// the escape test |Z_m + dz|^2 >= 4 made before each step as in the ordinary loop. When the pixel's orbit
// comes closer to 0 than its offset (|Z_m + dz| < |dz|), or the reference ends, the pixel rebases: dz
// becomes the whole z and m returns to 0, so one reference serves every pixel.
//
// The double loop holds dz and dc in double. The wide loop holds them scaled, dz = w 2^e and dc = d 2^e
// with a per-pixel exponent e, and steps w <- (2 Z_m + s w) w + d with s = 2^e in double, which is the same
// recurrence divided by 2^e: it reaches below the range of double at the cost of a few products more.
// Its rebase test compares |Z_m + s w|^2 with s^2 |w|^2; s, s^2 and d are 0 where they would fall below
// 2^-1022 (2^-1000 for d), so it never computes with subnormal numbers; that drops only terms below the
// last place of the sums. Reference values below 2^-400 are stepped exactly with a wide exponent: beside
// larger ones no offset that s^2 drops can ask for a rebase.
//
// A lane that leaves the vector loop (escape, rebase, a special reference index, or a wide pixel whose w
// needs a new scale) is handled out of line by the same scalar code in every build, from the state before
// the step; every other lane does the operations of the vector loop in the same order. So each pixel's
// count depends on nothing but the pixel: the same bytes for any vector width or thread count.
//
// Each vector is a group of neighbouring pixels started together, and refilled only once all of them
// are done. Neighbours follow nearly the same orbit and rebase at the same step, so a group's lanes mostly
// share one orbit index, and the orbit is then read with one broadcast load instead of a gather, which
// costs several times the arithmetic of a step; a group whose lanes part ways gathers.
//
// Most steps of the double loop go in blocks without the tests: the orbit gives, for each index, the
// largest |dz| from which a block of 16 (or 4) steps can neither escape nor rebase for any pixel of the
// view (deep_orbit::untested_bounds); when every lane of every group is within it, the block runs with
// the steps alone, which are the tested loop's, so the counts are the same bytes as without blocks.
//
// V supplies the vector type and its operations:
//   vec, mask, ivec, width, fused; splat, add, sub, mul, fused_add (a * 1 + b on the multiply pipes, when
//   fused), ge, lt, gt (ordered), either, bits, load, store (aligned), iload, istore, inc2 (index + 2),
//   gather (base[index] per lane), opaque (the value, hidden from the compiler).
// Included only by the translation units that instantiate it with their own V, built for different
// instruction sets: everything here has internal linkage.
namespace deep_lanes {
namespace {

template <int K, int W>
struct lanes {
    alignas(64) double wr[K][W];  // dz, or dz / 2^e in the wide loop
    alignas(64) double wi[K][W];
    alignas(64) double dr[K][W];  // dc, or dc / 2^e
    alignas(64) double di[K][W];
    alignas(64) double sc[K][W];      // 2^e in double, 0 below the range of double (wide loop)
    alignas(64) double sc2[K][W];     // 2^2e in double, 0 below 2^-1022 (wide loop)
    alignas(64) long long idx[K][W];  // 2 m: the orbit index in the (re, im) table
    long long e[K][W];                // scale exponent (wide loop)
    wide_real cr[K][W];               // dc with a wide exponent (wide loop)
    wide_real ci[K][W];
    long long start[K][W];  // the step at which the lane's pixel began; its count is step - start
    std::size_t pix[K][W];  // index of the pixel in the grid
    int slot[K][W];         // feed slot of its row, or -1 for a lane with no pixel
    long long gidx[K];      // the orbit index that all lanes of a group share
    bool shared[K];         // the lanes of the group share gidx
    int gbusy[K];           // lanes with a pixel in each group
    long long step;         // steps taken so far
    int busy;               // lanes with a pixel
};

constexpr long long idle_start = 1LL << 62;  // a lane with no pixel never reaches the limit
// |z|^2 in double is within 2^-48 of the truth: from near_escape to far_escape the test is made exactly,
// out of line, from the orbit's value in two parts. Orbits that hug the circle of radius 2 (near the
// tip -2) are decided right however deep the view.
constexpr double near_escape = 4.0 - 0x1p-38;
constexpr double far_escape = 4.0 + 0x1p-38;
constexpr double rescale_above = 0x1p128;  // |w|^2 beyond this takes a new scale
constexpr int clamp_bits = 60;             // the scale stays above dc 2^-60, so d stays below 2^61

// a * a = p + e exactly for |a| well inside the range of double (Dekker's product; nothing contracts).
inline void square_exact(double a, double& p, double& e) {
    constexpr double split = 134217729.0;  // 2^27 + 1
    const double c = split * a;
    const double ah = c - (c - a), al = a - ah;
    p = a * a;
    e = ((ah * ah - p) + 2 * ah * al) + al * al;
}

// a + b = s + t exactly.
inline void sum_exact(double a, double b, double& s, double& t) {
    s = a + b;
    const double bb = s - a;
    t = (a - (s - bb)) + (b - bb);
}

// True when |Z + dz|^2 >= 4 for Z = (hr + lr, hi + li) (hr, hi doubles, lr, li the rest) and dz: the
// difference from 4 is formed as (|h|^2 - 4) + 2 h . r + |r|^2 with r = l + dz and |h|^2 - 4 exact.
inline bool escapes(double hr, double hi, wide_real lr, wide_real li, wide_real dzr, wide_real dzi) {
    const wide_real rr = lr + dzr, ri = li + dzi;
    wide_real d{};
    double s = 0, t = 0, small = 0;
    const auto square_into = [&](double a, double& p) {
        double e = 0;
        if (a == 0 || (a > 0x1p-400 || a < -0x1p-400)) {
            square_exact(a, p, e);
        } else {
            p = 0;
            d = d + wide_real::of(a) * wide_real::of(a);
        }
        small += e;
    };
    double pr = 0, pi = 0;
    square_into(hr, pr);
    square_into(hi, pi);
    sum_exact(pr, pi, s, t);
    // exact for s in [2, 8]; outside it the sign of the difference is plain anyway
    d = d + wide_real::of(s - 4) + wide_real::of(t) + wide_real::of(small);
    d = d + wide_real::of(hr + hr) * rr + wide_real::of(hi + hi) * ri;
    d = d + (rr * rr + ri * ri);
    return !(d.m < 0);
}

// Exponent of a non-zero finite double, as the wide_real holding it has it.
inline long long exponent_of(double v) { return wide_real::of(v).e; }

// m 2^k in double, 0 where that falls below 2^-1000: no step of the wide loop ever meets a subnormal
// number, which the processor handles far more slowly. Dropped terms are below the last place of the
// sums they enter.
inline double scaled_or_zero(double m, long long k) {
    const double v = wide_real::ldexp_wide(m, k);
    return v > -0x1p-1000 && v < 0x1p-1000 ? 0.0 : v;
}

// Gives lane (k, l) the scale 2^e: s, s^2 and d follow; w is the caller's.
template <int K, int W>
inline void set_scale(lanes<K, W>& s, int k, int l, long long e) {
    s.e[k][l] = e;
    s.sc[k][l] = e < -1022 ? 0.0 : wide_real::ldexp_wide(1.0, e);
    s.sc2[k][l] = 2 * e < -1022 ? 0.0 : wide_real::ldexp_wide(1.0, 2 * e);
    const wide_real cr = s.cr[k][l], ci = s.ci[k][l];
    s.dr[k][l] = cr.zero() ? 0.0 : scaled_or_zero(cr.m, cr.e - e);
    s.di[k][l] = ci.zero() ? 0.0 : scaled_or_zero(ci.m, ci.e - e);
}

// The lowest scale exponent lane (k, l) may take: that of dc less clamp_bits (no bound when dc is 0).
template <int K, int W>
inline long long scale_floor(const lanes<K, W>& s, int k, int l) {
    const wide_real cr = s.cr[k][l], ci = s.ci[k][l];
    if (cr.zero() && ci.zero()) return -(1LL << 60);
    const long long ec = cr.zero() ? ci.e : ci.zero() ? cr.e : (cr.e > ci.e ? cr.e : ci.e);
    return ec - clamp_bits;
}

// Puts dz = (zr, zi) (wide) into lane (k, l) with a fresh scale: that of dz, or of dc when dz is 0.
template <int K, int W>
inline void set_wide_dz(lanes<K, W>& s, int k, int l, wide_real zr, wide_real zi) {
    long long e = scale_floor(s, k, l);
    if (zr.zero() && zi.zero()) {
        e = e < -(1LL << 59) ? 0 : e + clamp_bits;  // dz = dc = 0 is the reference itself
    } else {
        if (!zr.zero() && zr.e > e) e = zr.e;
        if (!zi.zero() && zi.e > e) e = zi.e;
    }
    set_scale(s, k, l, e);
    s.wr[k][l] = zr.zero() ? 0.0 : wide_real::ldexp_wide(zr.m, zr.e - e);
    s.wi[k][l] = zi.zero() ? 0.0 : wide_real::ldexp_wide(zi.m, zi.e - e);
}

// Leaves lane (k, l) without a pixel: NaN never passes a test, and its index follows its group's.
template <int K, int W>
inline void idle_lane(lanes<K, W>& s, int k, int l) {
    s.slot[k][l] = -1;
    s.wr[k][l] = s.wi[k][l] = s.dr[k][l] = s.di[k][l] = __builtin_nan("");
    s.sc[k][l] = s.sc2[k][l] = 1;
    s.start[k][l] = idle_start;
}

// After any change to group k: whether its lanes share one orbit index. Idle lanes take that of a busy
// lane; a group without pixels goes back to index 0, inside the padded table for lim + 1 more steps.
template <int K, int W>
inline void settle_group(lanes<K, W>& s, int k) {
    int first = -1;
    bool same = true;
    for (int l = 0; l < W; ++l) {
        if (s.slot[k][l] < 0) continue;
        if (first < 0)
            first = l;
        else if (s.idx[k][l] != s.idx[k][first])
            same = false;
    }
    const long long at = first < 0 ? 0 : s.idx[k][first];
    for (int l = 0; l < W; ++l)
        if (s.slot[k][l] < 0) s.idx[k][l] = at;
    s.gidx[k] = at;
    s.shared[k] = same;
}

// Puts the next pixel into lane (k, l), starting at step `at`, or leaves it idle when there is none.
template <bool Wide, int K, int W>
inline void feed_lane(deep_feed& f, lanes<K, W>& s, int k, int l, long long at) {
    unsigned row = 0, col = 0;
    int slot = 0;
    if (!supply::next_pixel(f, &row, &col, &slot)) {
        idle_lane(s, k, l);
        return;
    }
    s.pix[k][l] = static_cast<std::size_t>(row) * f.sizex + col;
    s.slot[k][l] = slot;
    s.idx[k][l] = 0;
    s.start[k][l] = at;
    if constexpr (Wide) {
        s.cr[k][l] = f.tab.col_wide[col];
        s.ci[k][l] = f.tab.row_wide[row];
        set_wide_dz(s, k, l, wide_real{}, wide_real{});
    } else {
        s.wr[k][l] = 0;
        s.wi[k][l] = 0;
        s.dr[k][l] = f.tab.col_re[col];
        s.di[k][l] = f.tab.row_im[row];
        s.sc[k][l] = s.sc2[k][l] = 1;
    }
    ++s.busy;
    ++s.gbusy[k];
}

// Fills the lanes of group k with the next pixels of one row, all starting at step `at`; lanes beyond the
// row's end stay idle, since a pixel of another row would follow another orbit.
template <bool Wide, int K, int W>
inline void feed_group(deep_feed& f, lanes<K, W>& s, int k, long long at) {
    for (int l = 0; l < W; ++l) {
        if (l > 0 && (!f.has_row || f.next_col == f.sizex))
            idle_lane(s, k, l);
        else
            feed_lane<Wide>(f, s, k, l, at);
    }
    settle_group(s, k);
}

// Writes the count of lane (k, l) and leaves it idle until its group is refilled.
template <int K, int W>
inline void finish_lane(deep_feed& f, lanes<K, W>& s, int k, int l, long long count) {
    supply::write_count(f, s.pix[k][l], s.slot[k][l], count);
    --s.busy;
    --s.gbusy[k];
    idle_lane(s, k, l);
}

// The first step at which some lane reaches the limit.
template <int K, int W>
inline long long limit_step(const lanes<K, W>& s, int lim) {
    long long first = idle_start;
    for (int k = 0; k < K; ++k)
        for (int l = 0; l < W; ++l) first = s.start[k][l] < first ? s.start[k][l] : first;
    return first + lim;
}

// One step of the wide loop for lane (k, l) from its present state, exactly as the vector loop does it.
template <int K, int W>
inline void wide_step(const double* z, lanes<K, W>& s, int k, int l) {
    const long long i = s.idx[k][l];
    const double zr = z[i], zi = z[i + 1];
    const double wr = s.wr[k][l], wi = s.wi[k][l], sc = s.sc[k][l];
    const double ur = sc * wr, ui = sc * wi;
    const double xr = zr + ur, xi = zi + ui;
    const double tr = xr + zr, ti = xi + zi;
    s.wr[k][l] = tr * wr - ti * wi + s.dr[k][l];
    s.wi[k][l] = tr * wi + ti * wr + s.di[k][l];
    s.idx[k][l] = i + 2;
}

// Lane (k, l) left the double loop at `step`; its state is the one before that step.
template <int K, int W>
inline void leave_double(deep_feed& f, lanes<K, W>& s, int k, int l, long long step) {
    const long long i = s.idx[k][l];
    const std::uint64_t m = static_cast<std::uint64_t>(i / 2);
    const deep_orbit& orbit = *f.tab.orbit;
    const bool special = orbit.special(m);
    const double zr = special ? orbit.hi_re(m) : f.tab.z[i];
    const double zi = special ? orbit.hi_im(m) : f.tab.z[i + 1];
    const double wr = s.wr[k][l], wi = s.wi[k][l];
    const double xr = zr + wr, xi = zi + wi;
    const double zz = xr * xr + xi * xi;
    if (zz >= near_escape && (zz >= far_escape || escapes(zr, zi, orbit.lo_re(m), orbit.lo_im(m),
                                                          wide_real::of(wr), wide_real::of(wi)))) {
        finish_lane(f, s, k, l, step - s.start[k][l]);
        return;
    }
    if (special || zz < wr * wr + wi * wi) {
        // rebase: dz = z at index 0, where Z is 0, then that step: dz <- dz dz + dc
        s.wr[k][l] = xr * xr - xi * xi + s.dr[k][l];
        s.wi[k][l] = xr * xi + xi * xr + s.di[k][l];
        s.idx[k][l] = 2;
        return;
    }
    // close to the circle but inside it: the step of the vector loop
    const double tr = (zr + zr) + wr, ti = (zi + zi) + wi;
    s.wr[k][l] = tr * wr - ti * wi + s.dr[k][l];
    s.wi[k][l] = tr * wi + ti * wr + s.di[k][l];
    s.idx[k][l] = i + 2;
}

// Lane (k, l) left the wide loop at `step`; its state is the one before that step.
template <int K, int W>
inline void leave_wide(deep_feed& f, lanes<K, W>& s, int k, int l, long long step) {
    const long long i = s.idx[k][l];
    const std::uint64_t m = static_cast<std::uint64_t>(i / 2);
    const deep_orbit& orbit = *f.tab.orbit;
    if (orbit.special(m)) {
        // the whole step with wide exponents
        const long long e = s.e[k][l];
        wide_real dr = wide_real::make(s.wr[k][l], e), di = wide_real::make(s.wi[k][l], e);
        wide_real zr = orbit.re_at(m), zi = orbit.im_at(m);
        wide_real xr = zr + dr, xi = zi + di;
        const wide_real zz = xr * xr + xi * xi;
        if (escapes(orbit.hi_re(m), orbit.hi_im(m), orbit.lo_re(m), orbit.lo_im(m), dr, di)) {
            finish_lane(f, s, k, l, step - s.start[k][l]);
            return;
        }
        long long next = i + 2;
        if (m == f.tab.n || less_nonneg(zz, dr * dr + di * di)) {
            dr = xr;
            di = xi;
            zr = zi = wide_real{};
            xr = dr;
            xi = di;
            next = 2;
        }
        const wide_real tr = xr + zr, ti = xi + zi;
        const wide_real nr = tr * dr - ti * di + s.cr[k][l];
        const wide_real ni = tr * di + ti * dr + s.ci[k][l];
        set_wide_dz(s, k, l, nr, ni);
        s.idx[k][l] = next;
        return;
    }
    const double zr = f.tab.z[i], zi = f.tab.z[i + 1];
    const double wr = s.wr[k][l], wi = s.wi[k][l], sc = s.sc[k][l];
    const double ur = sc * wr, ui = sc * wi;
    const double xr = zr + ur, xi = zi + ui;
    const double zz = xr * xr + xi * xi;
    const double ww = wr * wr + wi * wi;
    if (zz >= near_escape &&
        (zz >= far_escape || escapes(zr, zi, orbit.lo_re(m), orbit.lo_im(m), wide_real::make(wr, s.e[k][l]),
                                     wide_real::make(wi, s.e[k][l])))) {
        finish_lane(f, s, k, l, step - s.start[k][l]);
        return;
    }
    if (zz < s.sc2[k][l] * ww) {
        // rebase: dz = z, a normal double here, at index 0 with a scale of its own
        set_wide_dz(s, k, l, wide_real::of(xr), wide_real::of(xi));
        s.idx[k][l] = 0;
    } else if (ww > rescale_above) {
        // w grew: move its magnitude into the scale, exactly
        const double ar = wr < 0 ? -wr : wr, ai = wi < 0 ? -wi : wi;
        const long long shift = exponent_of(ar > ai ? ar : ai);
        const long long e = s.e[k][l] + shift;
        set_scale(s, k, l, e);
        s.wr[k][l] = wide_real::ldexp_wide(wr, -shift);
        s.wi[k][l] = wide_real::ldexp_wide(wi, -shift);
    }
    wide_step(f.tab.z, s, k, l);
}

template <class V, int K, bool Wide>
inline unsigned run(deep_feed& f) {
    using vec = typename V::vec;
    using mask = typename V::mask;
    using ivec = typename V::ivec;
    constexpr int W = V::width;
    using state = lanes<K, W>;
    static_assert(sizeof(state) <= sizeof(f.state), "lane state too large");
    static_assert(K * W + 1 <= deep_feed::max_slots && K * W <= deep_feed::max_completed, "too many lanes");

    f.ncompleted = 0;
    if (!f.started) {
        f.started = true;
        state* fresh = new (f.state) state;
        fresh->busy = 0;
        fresh->step = 0;
        for (int k = 0; k < K; ++k) {
            fresh->gbusy[k] = 0;
            feed_group<Wide>(f, *fresh, k, 0);
        }
    }
    state& s = *std::launder(reinterpret_cast<state*>(f.state));
    const double* z = f.tab.z;
    const double* z2 = f.tab.z2;

    // In registers: each group's state; its orbit index as one number while its lanes share it, else
    // as a vector. s.idx is brought up to date only when the lanes are handled one by one. Every loop
    // over the groups that touches these is unrolled, so that they stay in registers.
    vec wr[K], wi[K], dr[K], di[K], sc[K], sc2[K];
    ivec idx[K];
    long long gidx[K];
    bool shared[K];
    bool all_shared = true;
    const auto load_all = [&] {
        all_shared = true;
#pragma GCC unroll 16
        for (int k = 0; k < K; ++k) {
            wr[k] = V::load(s.wr[k]);
            wi[k] = V::load(s.wi[k]);
            dr[k] = V::load(s.dr[k]);
            di[k] = V::load(s.di[k]);
            if constexpr (Wide) {
                sc[k] = V::load(s.sc[k]);
                sc2[k] = V::load(s.sc2[k]);
            }
            idx[k] = V::iload(s.idx[k]);
            gidx[k] = s.gidx[k];
            shared[k] = s.shared[k];
            all_shared = all_shared && shared[k];
        }
    };
    const auto store_all = [&] {
#pragma GCC unroll 16
        for (int k = 0; k < K; ++k) {
            V::store(s.wr[k], wr[k]);
            V::store(s.wi[k], wi[k]);
            if (shared[k]) {
                for (int l = 0; l < W; ++l) s.idx[k][l] = gidx[k];
            } else {
                V::istore(s.idx[k], idx[k]);
            }
            s.gidx[k] = gidx[k];
        }
    };
    load_all();
    const vec near = V::splat(near_escape);
    const vec one = V::opaque(V::splat(1));
    const vec rescale = V::splat(rescale_above);
    long long step = s.step;
    long long at_limit = limit_step(s, f.lim);
    alignas(64) double pre_r[K][W] = {}, pre_i[K][W] = {};

    // B steps of every group without the tests, if every group shares its orbit index, the bound for B
    // steps at that index allows every lane's dz, and no lane reaches the limit within them. The adds
    // of dc go to the multiply pipes as x * 1 + y, which rounds as the add does, where the processor has
    // separate pipes for adds and multiplies.
    const auto untested_steps = [&]<int B>(std::integral_constant<int, B>, const double* bound) {
        if (at_limit - step < B) return false;
        mask over[K];
#pragma GCC unroll 16
        for (int k = 0; k < K; ++k) {
            const vec uu = V::add(V::mul(wr[k], wr[k]), V::mul(wi[k], wi[k]));
            const long long at = gidx[k] < f.tab.untested_last ? gidx[k] : f.tab.untested_last;
            over[k] = V::gt(uu, V::splat(bound[at]));
        }
        mask either = over[0];
#pragma GCC unroll 16
        for (int k = 1; k < K; ++k) either = V::either(either, over[k]);
        if (V::bits(either) != 0) return false;
        for (int j = 0; j < B; ++j) {
#pragma GCC unroll 16
            for (int k = 0; k < K; ++k) {
                const vec tr = V::add(V::splat(z2[gidx[k]]), wr[k]);
                const vec ti = V::add(V::splat(z2[gidx[k] + 1]), wi[k]);
                const vec nr = V::fused_add(V::sub(V::mul(tr, wr[k]), V::mul(ti, wi[k])), one, dr[k]);
                wi[k] = V::fused_add(V::add(V::mul(tr, wi[k]), V::mul(ti, wr[k])), one, di[k]);
                wr[k] = nr;
                gidx[k] += 2;
            }
        }
        step += B;
        return true;
    };

    while (s.busy > 0) {
        if (step == at_limit) {
            // Lanes whose count has reached the limit leave without a further escape test.
            store_all();
            for (int k = 0; k < K; ++k) {
                for (int l = 0; l < W; ++l)
                    if (s.slot[k][l] >= 0 && step - s.start[k][l] == f.lim) finish_lane(f, s, k, l, f.lim);
                if (s.gbusy[k] == 0) feed_group<Wide>(f, s, k, step);
                settle_group(s, k);
            }
            load_all();
            at_limit = limit_step(s, f.lim);
            if (f.ncompleted > 0 || s.busy == 0) break;
        }
        // A block of steps without the tests, when every group shares its orbit index and the orbit's
        // bound at that index holds for every lane's |dz|^2 (NaN in idle lanes passes): no lane could
        // then escape or rebase within the block, so the tests would all have passed. The steps
        // are those of the tested loop below, in its order. A long block first, else a short one.
        if constexpr (!Wide) {
            if (f.tab.untested && all_shared &&
                (untested_steps(std::integral_constant<int, deep_tables::long_block>{}, f.tab.untested) ||
                 untested_steps(std::integral_constant<int, deep_tables::short_block>{},
                                f.tab.untested_short)))
                continue;
        }
        // One iteration of every lane: the tests on the state before it, then the step. Lanes that
        // leave are redone from that state below.
        // The tests of every group first, then one branch on all of them, then the steps.
        mask out[K];
        vec zr[K], zi[K], xr[K], xi[K];
#pragma GCC unroll 16
        for (int k = 0; k < K; ++k) {
            if (all_shared || shared[k]) {
                zr[k] = V::splat(z[gidx[k]]);
                zi[k] = V::splat(z[gidx[k] + 1]);
            } else {
                zr[k] = V::gather(z, idx[k]);
                zi[k] = V::gather(z + 1, idx[k]);
            }
            vec ur = wr[k], ui = wi[k];
            if constexpr (Wide) {
                ur = V::mul(sc[k], wr[k]);
                ui = V::mul(sc[k], wi[k]);
            }
            xr[k] = V::add(zr[k], ur);
            xi[k] = V::add(zi[k], ui);
            const vec zz = V::add(V::mul(xr[k], xr[k]), V::mul(xi[k], xi[k]));
            if constexpr (Wide) {
                // |dz|^2 = s^2 |w|^2: the same bits as |s w|^2 where nothing underflows
                const vec ww = V::add(V::mul(wr[k], wr[k]), V::mul(wi[k], wi[k]));
                out[k] =
                    V::either(V::either(V::ge(zz, near), V::lt(zz, V::mul(sc2[k], ww))), V::gt(ww, rescale));
            } else {
                const vec uu = V::add(V::mul(ur, ur), V::mul(ui, ui));
                out[k] = V::either(V::ge(zz, near), V::lt(zz, uu));
            }
        }
        mask either = out[0];
#pragma GCC unroll 16
        for (int k = 1; k < K; ++k) either = V::either(either, out[k]);
        const bool any = V::bits(either) != 0;
        int leave[K];
        if (any) {
            // the state before the step of the lanes that leave, for their out-of-line handling
#pragma GCC unroll 16
            for (int k = 0; k < K; ++k) {
                leave[k] = V::bits(out[k]);
                V::store(pre_r[k], wr[k]);
                V::store(pre_i[k], wi[k]);
            }
        }
#pragma GCC unroll 16
        for (int k = 0; k < K; ++k) {
            // 2 Z_m + dz: in the double loop with one rounding (Z_m + Z_m is exact), as the blocks form
            // it from the doubled orbit
            vec tr, ti;
            if constexpr (Wide) {
                tr = V::add(xr[k], zr[k]);
                ti = V::add(xi[k], zi[k]);
            } else {
                tr = V::add(V::add(zr[k], zr[k]), wr[k]);
                ti = V::add(V::add(zi[k], zi[k]), wi[k]);
            }
            const vec nr = V::add(V::sub(V::mul(tr, wr[k]), V::mul(ti, wi[k])), dr[k]);
            wi[k] = V::add(V::add(V::mul(tr, wi[k]), V::mul(ti, wr[k])), di[k]);
            wr[k] = nr;
        }
        if (all_shared) {
#pragma GCC unroll 16
            for (int k = 0; k < K; ++k) gidx[k] += 2;
        } else {
#pragma GCC unroll 16
            for (int k = 0; k < K; ++k) {
                if (shared[k])
                    gidx[k] += 2;
                else
                    idx[k] = V::inc2(idx[k]);
            }
        }
        if (!any) {
            ++step;
            continue;
        }
        // the others have stepped; the leaving lanes go back to their state before the step
        store_all();
        for (int k = 0; k < K; ++k) {
            if (!leave[k]) continue;
            for (int l = 0; l < W; ++l) {
                if (!((leave[k] >> l) & 1)) continue;
                s.wr[k][l] = pre_r[k][l];
                s.wi[k][l] = pre_i[k][l];
                s.idx[k][l] -= 2;
                if constexpr (Wide)
                    leave_wide(f, s, k, l, step);
                else
                    leave_double(f, s, k, l, step);
            }
            // the refilled group starts at the next step, as a lane that takes a step now would
            if (s.gbusy[k] == 0) feed_group<Wide>(f, s, k, step + 1);
            settle_group(s, k);
        }
        load_all();
        ++step;
        if (f.ncompleted > 0) break;
    }

    store_all();
    s.step = step;
    return f.ncompleted;
}

// One pixel per "vector": plain doubles.
struct scalar_lanes {
    using vec = double;
    using mask = bool;
    using ivec = long long;
    static constexpr int width = 1;
    static vec splat(double x) { return x; }
    static vec add(vec a, vec b) { return a + b; }
    static vec sub(vec a, vec b) { return a - b; }
    static vec mul(vec a, vec b) { return a * b; }
    static constexpr bool fused = false;
    static vec fused_add(vec a, vec, vec b) { return a + b; }
    static vec opaque(vec a) { return a; }
    static mask ge(vec a, vec b) { return a >= b; }
    static mask lt(vec a, vec b) { return a < b; }
    static mask gt(vec a, vec b) { return a > b; }
    static mask either(mask a, mask b) { return a | b; }
    static int bits(mask m) { return m ? 1 : 0; }
    static void store(double* p, vec v) { *p = v; }
    static vec load(const double* p) { return *p; }
    static ivec iload(const long long* p) { return *p; }
    static void istore(long long* p, ivec v) { *p = v; }
    static ivec inc2(ivec v) { return v + 2; }
    static vec gather(const double* base, ivec i) { return base[i]; }
};

}  // namespace
}  // namespace deep_lanes
