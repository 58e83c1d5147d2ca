// The deep worker against the escape-time loop run pixel by pixel in MPFR at more bits than the depth
// needs, around boundary points that stay on the boundary at every depth, and against the extended
// worker where both are defined. Each case prints its figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/deep_rect.h"
#include "engine/deep_worker.h"
#include "engine/mandelbro.h"
#include "engine/mp_real.h"
#include "engine/show_obj.h"
#include "tests/engine/deep_reference.h"

using deep_reference::brute_count;
using deep_reference::deep_counts;
using deep_reference::pixel_at;

namespace {

struct mp_complex {
    mp_real re, im;
};

// Newton's method from a guess for a root of z_k(c)^2 + z_k(c) + c (misiurewicz) or of z_k(c) (nucleus).
// z_{k+1} = -z_k makes z_{k+1} a fixed point: c is a Misiurewicz point, on the boundary at every scale.
// z_k = 0 makes c the centre of a minibrot of period k.
mp_complex newton(bool misiurewicz, int k, const mp_complex& guess, long bits) {
    mp_complex c{guess.re, guess.im};
    c.re.set_bits(bits);
    c.im.set_bits(bits);
    mp_real zr(bits), zi(bits), dr(bits), di(bits), t(bits), u(bits), fr(bits), fi(bits), gr(bits), gi(bits);
    for (int it = 0; it < 200; ++it) {
        mpfr_set_zero(zr.get(), 1);
        mpfr_set_zero(zi.get(), 1);
        mpfr_set_zero(dr.get(), 1);
        mpfr_set_zero(di.get(), 1);
        for (int n = 0; n < k; ++n) {
            // dz <- 2 z dz + 1, z <- z^2 + c
            mpfr_mul(t.get(), zr.get(), dr.get(), MPFR_RNDN);
            mpfr_mul(u.get(), zi.get(), di.get(), MPFR_RNDN);
            mpfr_sub(t.get(), t.get(), u.get(), MPFR_RNDN);
            mpfr_mul(u.get(), zr.get(), di.get(), MPFR_RNDN);
            mpfr_fma(u.get(), zi.get(), dr.get(), u.get(), MPFR_RNDN);
            mpfr_mul_2ui(dr.get(), t.get(), 1, MPFR_RNDN);
            mpfr_add_ui(dr.get(), dr.get(), 1, MPFR_RNDN);
            mpfr_mul_2ui(di.get(), u.get(), 1, MPFR_RNDN);
            mpfr_sqr(t.get(), zr.get(), MPFR_RNDN);
            mpfr_sqr(u.get(), zi.get(), MPFR_RNDN);
            mpfr_sub(t.get(), t.get(), u.get(), MPFR_RNDN);
            mpfr_mul(u.get(), zr.get(), zi.get(), MPFR_RNDN);
            mpfr_mul_2ui(u.get(), u.get(), 1, MPFR_RNDN);
            mpfr_add(zr.get(), t.get(), c.re.get(), MPFR_RNDN);
            mpfr_add(zi.get(), u.get(), c.im.get(), MPFR_RNDN);
        }
        if (misiurewicz) {
            // f = z^2 + z + c, f' = (2 z + 1) dz + 1
            mpfr_sqr(t.get(), zr.get(), MPFR_RNDN);
            mpfr_sqr(u.get(), zi.get(), MPFR_RNDN);
            mpfr_sub(fr.get(), t.get(), u.get(), MPFR_RNDN);
            mpfr_add(fr.get(), fr.get(), zr.get(), MPFR_RNDN);
            mpfr_add(fr.get(), fr.get(), c.re.get(), MPFR_RNDN);
            mpfr_mul(fi.get(), zr.get(), zi.get(), MPFR_RNDN);
            mpfr_mul_2ui(fi.get(), fi.get(), 1, MPFR_RNDN);
            mpfr_add(fi.get(), fi.get(), zi.get(), MPFR_RNDN);
            mpfr_add(fi.get(), fi.get(), c.im.get(), MPFR_RNDN);
            mpfr_mul_2ui(zr.get(), zr.get(), 1, MPFR_RNDN);
            mpfr_add_ui(zr.get(), zr.get(), 1, MPFR_RNDN);
            mpfr_mul_2ui(zi.get(), zi.get(), 1, MPFR_RNDN);
            mpfr_mul(gr.get(), zr.get(), dr.get(), MPFR_RNDN);
            mpfr_mul(t.get(), zi.get(), di.get(), MPFR_RNDN);
            mpfr_sub(gr.get(), gr.get(), t.get(), MPFR_RNDN);
            mpfr_add_ui(gr.get(), gr.get(), 1, MPFR_RNDN);
            mpfr_mul(gi.get(), zr.get(), di.get(), MPFR_RNDN);
            mpfr_mul(t.get(), zi.get(), dr.get(), MPFR_RNDN);
            mpfr_add(gi.get(), gi.get(), t.get(), MPFR_RNDN);
        } else {
            // f = z, f' = dz
            mpfr_set(fr.get(), zr.get(), MPFR_RNDN);
            mpfr_set(fi.get(), zi.get(), MPFR_RNDN);
            mpfr_set(gr.get(), dr.get(), MPFR_RNDN);
            mpfr_set(gi.get(), di.get(), MPFR_RNDN);
        }
        // c <- c - f / f'
        mpfr_sqr(t.get(), gr.get(), MPFR_RNDN);
        mpfr_fma(t.get(), gi.get(), gi.get(), t.get(), MPFR_RNDN);
        mpfr_mul(u.get(), fr.get(), gr.get(), MPFR_RNDN);
        mpfr_fma(u.get(), fi.get(), gi.get(), u.get(), MPFR_RNDN);
        mpfr_div(u.get(), u.get(), t.get(), MPFR_RNDN);
        mpfr_sub(c.re.get(), c.re.get(), u.get(), MPFR_RNDN);
        const bool small = mpfr_zero_p(u.get()) || mpfr_get_exp(u.get()) < -bits + 8;
        mpfr_mul(u.get(), fi.get(), gr.get(), MPFR_RNDN);
        mpfr_mul(fr.get(), fr.get(), gi.get(), MPFR_RNDN);
        mpfr_sub(u.get(), u.get(), fr.get(), MPFR_RNDN);
        mpfr_div(u.get(), u.get(), t.get(), MPFR_RNDN);
        mpfr_sub(c.im.get(), c.im.get(), u.get(), MPFR_RNDN);
        if (small && (mpfr_zero_p(u.get()) || mpfr_get_exp(u.get()) < -bits + 8)) break;
    }
    return c;
}

// Runs f(i) for i in 0..n-1 on every core.
template <class F>
void in_parallel(unsigned n, const F& f) {
    const unsigned threads = std::max(1u, std::min(n, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            for (unsigned i = t; i < n; i += threads) f(i);
        });
    for (std::thread& th : pool) th.join();
}

enum class point_kind { exact, misiurewicz, antenna_nucleus };

// A region around a point of the boundary: the point exactly, a Misiurewicz point z_k = -z_{k+1} found
// from a guess, or the centre of the minibrot of period k closest to -2 on the real axis (from the guess
// -2 + 0.0592 * 4^(4 - k)); its centre lies off the point by (dx, dy) widths.
struct deep_case {
    const char* name;
    point_kind kind;
    int k;
    long double re, im;      // the point, or the guess
    double dx, dy;           // offset of the centre, in widths
    const char* width;       // of the square region
    int lim;                 // iterations
    bool force_wide;         // the wide loop at a depth where double would do
    long newton_bits = 64;   // bits of the point beyond those of the depth
    bool all_exact = false;  // every step of the wide loop out of line, as for reference values near 0
};

// The three boundary points at the four depths; the same with the wide loop where double would do; the
// point off the centre, so that the reference escapes early and pixels rebase where it ends; minibrots,
// with the reference in them and beside them, where only rebasing keeps the pixels in the minibrot right;
// two with every step of the wide loop taken out of line, as it is for reference values near 0.
const deep_case cases[] = {
    {"i", point_kind::exact, 0, 0.0L, 1.0L, 0, 0, "1e-20", 10000, false},
    {"i", point_kind::exact, 0, 0.0L, 1.0L, 0, 0, "1e-50", 10000, false},
    {"i", point_kind::exact, 0, 0.0L, 1.0L, 0, 0, "1e-100", 10000, false},
    {"i", point_kind::exact, 0, 0.0L, 1.0L, 0, 0, "1e-300", 10000, false},
    {"real_M2_1", point_kind::misiurewicz, 2, -1.5436890126920764L, 0.0L, 0, 0, "1e-20", 10000, false},
    {"real_M2_1", point_kind::misiurewicz, 2, -1.5436890126920764L, 0.0L, 0, 0, "1e-50", 10000, false},
    {"real_M2_1", point_kind::misiurewicz, 2, -1.5436890126920764L, 0.0L, 0, 0, "1e-100", 10000, false},
    {"real_M2_1", point_kind::misiurewicz, 2, -1.5436890126920764L, 0.0L, 0, 0, "1e-300", 10000, false},
    {"spiral_M3_1", point_kind::misiurewicz, 3, -0.10109636384562L, 0.95628651080914L, 0, 0, "1e-20", 10000,
     false},
    {"spiral_M3_1", point_kind::misiurewicz, 3, -0.10109636384562L, 0.95628651080914L, 0, 0, "1e-50", 10000,
     false},
    {"spiral_M3_1", point_kind::misiurewicz, 3, -0.10109636384562L, 0.95628651080914L, 0, 0, "1e-100", 10000,
     false},
    {"spiral_M3_1", point_kind::misiurewicz, 3, -0.10109636384562L, 0.95628651080914L, 0, 0, "1e-300", 10000,
     false},
    {"i", point_kind::exact, 0, 0.0L, 1.0L, 0, 0, "1e-50", 10000, true},
    {"real_M2_1", point_kind::misiurewicz, 2, -1.5436890126920764L, 0.0L, 0, 0, "1e-50", 10000, true},
    {"spiral_M3_1", point_kind::misiurewicz, 3, -0.10109636384562L, 0.95628651080914L, 0, 0, "1e-50", 10000,
     true},
    {"i_off_centre", point_kind::exact, 0, 0.0L, 1.0L, 0.37, 0.21, "1e-20", 10000, false},
    {"i_off_centre", point_kind::exact, 0, 0.0L, 1.0L, 0.37, 0.21, "1e-100", 10000, false},
    {"spiral_off_centre", point_kind::misiurewicz, 3, -0.10109636384562L, 0.95628651080914L, -0.3, 0.4,
     "1e-300", 10000, false},
    {"minibrot_p18", point_kind::antenna_nucleus, 18, 0, 0, 0, 0.013, "1e-19", 4000, false},
    {"minibrot_p43", point_kind::antenna_nucleus, 43, 0, 0, 0, 0.013, "1e-49", 4000, false},
    {"minibrot_p85", point_kind::antenna_nucleus, 85, 0, 0, 0, 0.013, "2e-100", 4000, false},
    {"minibrot_p85", point_kind::antenna_nucleus, 85, 0, 0, 0, 0.013, "2e-100", 4000, true},
    {"minibrot_p250", point_kind::antenna_nucleus, 250, 0, 0, 0, 0.013, "5e-299", 4000, false},
    {"i_exact_steps", point_kind::exact, 0, 0.0L, 1.0L, 0, 0, "1e-300", 10000, true, 64, true},
    {"beside_minibrot_p85_exact_steps", point_kind::antenna_nucleus, 85, 0, 0, 0.3, 0, "2e-100", 4000, true,
     64, true},
    {"beside_minibrot_p18", point_kind::antenna_nucleus, 18, 0, 0, 0.3, 0, "1e-19", 4000, false},
    {"beside_minibrot_p43", point_kind::antenna_nucleus, 43, 0, 0, 0.3, 0, "1e-49", 4000, false},
    {"beside_minibrot_p85", point_kind::antenna_nucleus, 85, 0, 0, 0.3, 0, "2e-100", 4000, false},
    {"beside_minibrot_p250", point_kind::antenna_nucleus, 250, 0, 0, 0.3, 0, "5e-299", 4000, false},
};

constexpr int image_size = 40;  // pixels each way

class DeepAgainstBruteForce : public ::testing::TestWithParam<int> {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Cases, DeepAgainstBruteForce,
                         ::testing::Range(0, static_cast<int>(std::size(cases))),
                         [](const ::testing::TestParamInfo<int>& i) {
                             const deep_case& d = cases[i.param];
                             std::string w = d.width;
                             std::replace(w.begin(), w.end(), '-', 'm');
                             return std::string(d.name) + "_" + w +
                                    (d.force_wide && !d.all_exact ? "_wide" : "");
                         });

TEST_P(DeepAgainstBruteForce, CountsMatch) {
    const deep_case& dc = cases[GetParam()];
    mp_real width;
    ASSERT_TRUE(mp_real::parse_exact(dc.width, width));
    // bits: those of a pixel's position and 128 more; rounding grows along an orbit no faster than the
    // pixel's own offset from its neighbours
    const long depth_bits = 8 - width.exponent();
    const long bits = depth_bits + 128;

    mp_complex point{mp_real::of(dc.re), mp_real::of(dc.im)};
    if (dc.kind == point_kind::misiurewicz) point = newton(true, dc.k, point, depth_bits + dc.newton_bits);
    if (dc.kind == point_kind::antenna_nucleus) {
        mp_complex guess{mp_real(depth_bits + 64), mp_real(64)};
        mpfr_set_d(guess.re.get(), 0.0592, MPFR_RNDN);
        mpfr_div_2si(guess.re.get(), guess.re.get(), 2 * (dc.k - 4), MPFR_RNDN);
        mpfr_sub_ui(guess.re.get(), guess.re.get(), 2, MPFR_RNDN);
        point = newton(false, dc.k, guess, depth_bits + dc.newton_bits);
    }
    deep_rect region;
    region.re = mp_real(depth_bits + dc.newton_bits);
    region.im = mp_real(depth_bits + dc.newton_bits);
    mpfr_mul_d(region.re.get(), width.get(), dc.dx, MPFR_RNDN);
    mpfr_add(region.re.get(), region.re.get(), point.re.get(), MPFR_RNDN);
    mpfr_mul_d(region.im.get(), width.get(), dc.dy, MPFR_RNDN);
    mpfr_add(region.im.get(), region.im.get(), point.im.get(), MPFR_RNDN);
    region.width = width;
    region.height = width;

    unsigned sx = 0, sy = 0;
    const std::vector<std::uint16_t> deep =
        deep_counts(region, image_size, dc.lim, sx, sy, dc.force_wide, dc.all_exact);
    ASSERT_EQ(sx, static_cast<unsigned>(image_size));
    ASSERT_EQ(sy, static_cast<unsigned>(image_size));

    std::vector<int> truth(deep.size());
    in_parallel(sy, [&](unsigned r) {
        const mp_real ci = pixel_at(region.im, region.height, r, sy, bits);
        for (unsigned j = 0; j < sx; ++j)
            truth[r * sx + j] = brute_count(pixel_at(region.re, region.width, j, sx, bits), ci, dc.lim, bits);
    });

    // A pixel whose count changes within a millionth of a pixel sits on an escape boundary: there the
    // last bits of any computation decide.
    std::vector<std::size_t> differ;
    for (std::size_t p = 0; p < deep.size(); ++p)
        if (deep[p] != truth[p]) differ.push_back(p);
    std::vector<char> on_edge(differ.size(), 0);
    in_parallel(static_cast<unsigned>(differ.size()), [&](unsigned i) {
        const unsigned r = static_cast<unsigned>(differ[i] / sx), j = static_cast<unsigned>(differ[i] % sx);
        for (const double nudge : {1e-6, -1e-6}) {
            const mp_real ci = pixel_at(region.im, region.height, r, sy, bits, nudge);
            const mp_real cr = pixel_at(region.re, region.width, j, sx, bits, nudge);
            if (brute_count(cr, pixel_at(region.im, region.height, r, sy, bits), dc.lim, bits) !=
                    truth[differ[i]] ||
                brute_count(pixel_at(region.re, region.width, j, sx, bits), ci, dc.lim, bits) !=
                    truth[differ[i]])
                on_edge[i] = 1;
        }
    });

    int worst = 0;  // largest difference off an escape boundary
    std::size_t edge = 0;
    for (std::size_t i = 0; i < differ.size(); ++i) {
        const int d = std::abs(static_cast<int>(deep[differ[i]]) - truth[differ[i]]);
        if (on_edge[i])
            ++edge;
        else
            worst = std::max(worst, d);
    }
    const int lo = *std::min_element(truth.begin(), truth.end());
    const int hi = *std::max_element(truth.begin(), truth.end());
    const double same = 100.0 * static_cast<double>(deep.size() - differ.size()) / deep.size();
    std::printf(
        "[ figures  ] %s width %s%s%s: %ux%u, counts %d..%d, %zu of %zu the same (%.2f %%), %zu on an "
        "escape boundary, largest other difference %d\n",
        dc.name, dc.width, dc.force_wide ? " (wide loop)" : "", dc.all_exact ? " (exact steps)" : "", sx, sy,
        lo, hi, deep.size() - differ.size(), deep.size(), same, edge, worst);
    EXPECT_GE(same, 99.5);
    EXPECT_LE(worst, 3);
    EXPECT_LT(lo, hi) << "the region should show detail";
}

namespace {

// Ordinary regions whose normalised pixel width at the base size runs from 1e-13 to 1e-18, where the
// extended worker is still defined; the deep worker computes the same region converted exactly, at the
// same image size. Where the two differ, the escape-time loop in MPFR at the exact pixel says which is
// right. The extended worker places its pixels by repeated addition and rounds every step to 64 bits:
// below about 1e-16 its columns drift by up to several pixels, and in chaotic regions its counts go
// astray even at 1e-13, so it is held to 99 % agreement only at 1e-13 and 1e-14 where counts are
// moderate; everywhere the deep worker must be the one MPFR agrees with.
struct extended_case {
    const char* name;
    long double re, im;  // centre
    long double share;   // normalised width of one pixel at the base size
    int lim;
    bool close;  // the extended worker is expected to agree on 99 %
};

constexpr long double seahorse_re = -0.743643887037158704752191506114774L;
constexpr long double seahorse_im = 0.131825904205311970493132056385139L;
constexpr long double spiral_re = -0.10109636384562216102578544573862L;
constexpr long double spiral_im = 0.95628651080914150077109605772998L;
constexpr long double real_re = -1.54368901269207636157085597180174799L;

const extended_case extended_cases[] = {
    {"spiral", spiral_re, spiral_im, 1e-13L, 6000, true},
    {"spiral", spiral_re, spiral_im, 1e-14L, 6000, true},
    {"spiral", spiral_re, spiral_im, 1e-15L, 6000, false},
    {"spiral", spiral_re, spiral_im, 1e-16L, 6000, false},
    {"spiral", spiral_re, spiral_im, 1e-17L, 6000, false},
    {"spiral", spiral_re, spiral_im, 1e-18L, 6000, false},
    {"real_M2_1", real_re, 0.0L, 1e-13L, 6000, true},
    {"real_M2_1", real_re, 0.0L, 1e-14L, 6000, false},
    {"real_M2_1", real_re, 0.0L, 1e-15L, 6000, false},
    {"real_M2_1", real_re, 0.0L, 1e-16L, 6000, false},
    {"real_M2_1", real_re, 0.0L, 1e-17L, 6000, false},
    {"real_M2_1", real_re, 0.0L, 1e-18L, 6000, false},
    {"i", 0.0L, 1.0L, 1e-13L, 6000, true},
    {"i", 0.0L, 1.0L, 1e-14L, 6000, true},
    {"i", 0.0L, 1.0L, 1e-16L, 6000, false},
    {"i", 0.0L, 1.0L, 1e-18L, 6000, false},
    {"seahorse", seahorse_re, seahorse_im, 1e-13L, 6000, false},
};

class DeepAgainstExtended : public ::testing::TestWithParam<int> {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Regions, DeepAgainstExtended,
                         ::testing::Range(0, static_cast<int>(std::size(extended_cases))),
                         [](const ::testing::TestParamInfo<int>& i) {
                             const extended_case& e = extended_cases[i.param];
                             char depth[16];
                             std::snprintf(depth, sizeof depth, "%.0Le", e.share);
                             std::string d = depth;
                             std::replace(d.begin(), d.end(), '-', 'm');
                             return std::string(e.name) + "_" + d;
                         });

TEST_P(DeepAgainstExtended, DifferOnlyWhereExtendedIsWrong) {
    const extended_case& ec = extended_cases[GetParam()];
    const int size = 100;
    const long double w = ec.share * size;  // normalised width of the region
    const long double x = (ec.re + 2) / 2.5L, y = (1.25L - ec.im) / 2.5L;
    const Md_Rect rect{x - w / 2, y - w / 2, x + w / 2, y + w / 2};

    show_obj grid(ec.lim, size, 0, 0);
    const Md_Rect inf = grid.get_inf(rect);
    const unsigned sx = grid.get_sizex(), sy = grid.get_sizey();
    mandelbro ext(inf, grid.get_count(), ec.lim, working_precision::extended, sx, sy, nullptr);
    ext.Start();
    ext.wait_finished();

    const deep_rect region = deep_rect::from_md_rect(rect);
    std::vector<std::uint16_t> deep(static_cast<std::size_t>(sx) * sy);
    deep_worker dw(region, deep.data(), ec.lim, sx, sy, nullptr);
    dw.Start();
    dw.wait_finished();

    std::vector<std::size_t> differ;
    for (std::size_t p = 0; p < deep.size(); ++p)
        if (deep[p] != grid.get_count()[p]) differ.push_back(p);
    const long bits = 200;
    std::vector<int> truth(differ.size());
    in_parallel(static_cast<unsigned>(differ.size()), [&](unsigned i) {
        const unsigned r = static_cast<unsigned>(differ[i] / sx), j = static_cast<unsigned>(differ[i] % sx);
        truth[i] = brute_count(pixel_at(region.re, region.width, j, sx, bits),
                               pixel_at(region.im, region.height, r, sy, bits), ec.lim, bits);
    });
    std::size_t deep_right = 0, ext_right = 0;
    for (std::size_t i = 0; i < differ.size(); ++i) {
        deep_right += deep[differ[i]] == truth[i];
        ext_right += grid.get_count()[differ[i]] == truth[i];
    }
    const double same = 100.0 * static_cast<double>(deep.size() - differ.size()) / deep.size();
    const double deep_share =
        differ.empty() ? 100.0 : 100.0 * static_cast<double>(deep_right) / differ.size();
    const int lo = *std::min_element(deep.begin(), deep.end()),
              hi = *std::max_element(deep.begin(), deep.end());
    std::printf(
        "[ figures  ] %s pixel %.0Le: %ux%u, counts %d..%d, %.2f %% the same as extended; of the %zu that "
        "differ MPFR agrees with deep on %zu, with extended on %zu\n",
        ec.name, ec.share, sx, sy, lo, hi, same, differ.size(), deep_right, ext_right);
    if (ec.close) {
        EXPECT_GE(same, 99.0);
    }
    EXPECT_GE(deep_share, 90.0);
}
