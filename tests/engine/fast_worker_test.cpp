#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/literal_loop.h"
#include "engine/mandelbro.h"
#include "engine/row_kernels.h"
#include "engine/show_obj.h"

namespace {

// A region given by a centre in the complex plane and a width in normalised units.
struct region_case {
    const char* name;
    long double re, im;  // centre
    long double width;   // normalised
    int lim;             // iterations
};

// Boundary regions from shallow to deep, where counts change from pixel to pixel and rounding decides
// escapes, plus regions whose coordinates overflow, underflow or turn into NaN in single precision.
const region_case regions[] = {
    {"seahorse", -0.745L, 0.11L, 0.004L, 2000},
    {"neck", -0.75L, 0.0L, 0.0004L, 1500},
    {"cusp", 0.25L, 0.0L, 0.001L, 1000},
    {"antenna_tip_deep", -1.9999991L, 0.0L, 1e-14L, 600},
    {"spiral_deep", -0.10109636384562L, 0.95628651080914L, 1e-14L, 1200},
    {"misiurewicz_deep", -1.543689L, 0.0L, 3e-16L, 900},
    {"whole_plane", -0.75L, 0.0L, 1.0L, 300},
    {"tiny_underflow", 0.0L, 0.0L, 1e-41L, 50},
    {"huge_overflow", 0.0L, 0.0L, 1e39L, 50},
};

struct size_case {
    unsigned sizex, sizey;  // pixels
};

const working_precision all_precisions[] = {working_precision::single, working_precision::double_,
                                            working_precision::extended};

const size_case sizes[] = {{1, 1}, {7, 3}, {37, 23}, {61, 64}, {203, 6}};

Md_Rect inf_for(const region_case& r, const size_case& s) {
    // the step-and-origin record for a region of that width and the given pixel aspect
    const long double x = (r.re + 2) / 2.5L;
    const long double y = (1.25L - r.im) / 2.5L;
    const long double h = r.width * s.sizey / s.sizex;
    const Md_Rect region{x - r.width / 2, y - h / 2, x + r.width / 2, y + h / 2};
    const long double a = region.left * 2.5L - 2.0L;
    const long double b = region.right * 2.5L - 2.0L;
    const long double top = 1.25L - region.top * 2.5L;
    const long double d = 1.25L - region.bottom * 2.5L;
    return Md_Rect{(b - a) / s.sizex, (top - d) / s.sizey, a, d};
}

struct kernel_choice {
    const char* name;
    const row_kernels* set;
};

std::vector<kernel_choice> kernel_sets() {
    std::vector<kernel_choice> v{{"scalar", &row_kernels::scalar()}, {"portable", &row_kernels::portable()}};
    if (row_kernels::avx2()) v.push_back({"avx2", row_kernels::avx2()});
    if (row_kernels::avx512()) v.push_back({"avx512", row_kernels::avx512()});
    return v;
}

// Every kernel set on one thread gives the literal loop's counts for the grid whose first pixel is
// (re0, im0), `d` apart in both directions.
void expect_literal_counts(const std::string& name, working_precision precision, long double re0,
                           long double im0, long double d, unsigned sx, unsigned sy, int lim) {
    const Md_Rect inf{d, d, re0, im0};  // dx, dy, re0, im0
    std::vector<std::uint16_t> ref(static_cast<std::size_t>(sx) * sy);
    literal_worker(inf, ref.data(), lim, precision, sx, sy);
    for (const kernel_choice& k : kernel_sets()) {
        std::vector<std::uint16_t> got(ref.size(), 0xdead);
        mandelbro w(inf, got.data(), lim, precision, sx, sy, nullptr, 1);
        w.set_kernels(*k.set);
        w.Start();
        w.wait_finished();
        EXPECT_EQ(got, ref) << name << " " << precision_name(precision) << " lim " << lim << " " << k.name;
    }
}

}  // namespace

// Every kernel set, on one thread and on all, gives the literal loop's bytes in every precision.
TEST(FastWorker, SameBytesAsTheLiteralLoop) {
    const std::vector<kernel_choice> sets = kernel_sets();
    for (const region_case& r : regions) {
        for (const size_case& s : sizes) {
            const Md_Rect inf = inf_for(r, s);
            const std::size_t n = static_cast<std::size_t>(s.sizex) * s.sizey;
            for (working_precision precision : all_precisions) {
                std::vector<std::uint16_t> ref(n);
                literal_worker(inf, ref.data(), r.lim, precision, s.sizex, s.sizey);
                for (const kernel_choice& k : sets) {
                    for (unsigned threads : {1u, 0u}) {
                        std::vector<std::uint16_t> got(n, 0xdead);
                        mandelbro w(inf, got.data(), r.lim, precision, s.sizex, s.sizey, nullptr, threads);
                        w.set_kernels(*k.set);
                        w.Start();
                        w.wait_finished();
                        std::size_t bad = 0;
                        while (bad < n && got[bad] == ref[bad]) ++bad;
                        ASSERT_EQ(bad, n)
                            << r.name << " " << s.sizex << "x" << s.sizey << " precision "
                            << precision_name(precision) << " " << k.name << " threads " << threads
                            << ": pixel " << bad << " got " << got[bad] << " want " << ref[bad];
                    }
                }
            }
        }
    }
}

// Limits of 1 and 2 leave the loop on the count alone; the largest limit needs the 16-bit counter.
TEST(FastWorker, SmallAndLargestLimits) {
    const size_case s{33, 9};
    const Md_Rect inf = inf_for(regions[0], s);
    for (int lim : {1, 2, 65535}) {
        for (working_precision precision : all_precisions) {
            std::vector<std::uint16_t> ref(33 * 9), got(33 * 9);
            literal_worker(inf, ref.data(), lim, precision, s.sizex, s.sizey);
            for (const kernel_choice& k : kernel_sets()) {
                mandelbro w(inf, got.data(), lim, precision, s.sizex, s.sizey, nullptr);
                w.set_kernels(*k.set);
                w.Start();
                w.wait_finished();
                EXPECT_EQ(got, ref) << "lim " << lim << " precision " << precision_name(precision) << " "
                                    << k.name;
            }
        }
    }
}

// With limit 2 a pixel's count says whether |c|^2 >= 4 in the working precision, so points placed on the
// circle of radius 2 pin the rounding of the coordinates: the first row's imaginary part is dy added to
// im0 - dy (the difference taken in extended precision, then rounded), and every row starts its real
// parts again from re0 - dx (both already rounded). The wanted counts are worked out by hand.
TEST(FastWorker, CoordinatesRoundAsTheLoopAdvancesThem) {
    const long double e24 = std::ldexp(1.0L, -24), e40 = std::ldexp(1.0L, -40);
    const long double e53 = std::ldexp(1.0L, -53), e62 = std::ldexp(1.0L, -62), e63 = std::ldexp(1.0L, -63);
    struct coordinate_case {
        const char* name;
        working_precision precision;
        Md_Rect inf;  // dx, dy, re0, im0
        unsigned sizex, sizey;
        std::vector<std::uint16_t> want;
    };
    const coordinate_case cases[] = {
        // 1 + float(1 - 2^-24 - 2^-40) ties to 2; float(im0) - 1 + 1 would be 2 - 2^-23
        {"single_first_row", working_precision::single, {0.25L, 1.0L, 0.0L, 2 - e24 - e40}, 1, 1, {1}},
        // 1 + double(1 - 2^-53 - 2^-62) ties to 2; double(im0) - 1 + 1 would be 2 - 2^-52
        {"double_first_row", working_precision::double_, {0.25L, 1.0L, 0.0L, 2 - e53 - e62}, 1, 1, {1}},
        // 8 + (im0 - 8) is 2, while im0 itself is 2 - 2^-63
        {"extended_first_row", working_precision::extended, {0.25L, 8.0L, 0.0L, 2 - e63}, 1, 1, {1}},
        // float(re0) - 1 + 1 = 2 - 2^-23 in both rows: inside the circle; float(re0 - 1) + 1 would tie to
        // 2, and a row going on from the last real part would reach 3
        {"single_rows_restart_columns",
         working_precision::single,
         {1.0L, std::ldexp(1.0L, -20), 2 - e24 - e40, 0.0L},
         1,
         2,
         {2, 2}},
    };
    for (const coordinate_case& c : cases) {
        std::vector<std::uint16_t> ref(c.want.size(), 0xdead);
        literal_worker(c.inf, ref.data(), 2, c.precision, c.sizex, c.sizey);
        EXPECT_EQ(ref, c.want) << c.name << " literal";
        for (const kernel_choice& k : kernel_sets()) {
            std::vector<std::uint16_t> got(c.want.size(), 0xdead);
            mandelbro w(c.inf, got.data(), 2, c.precision, c.sizex, c.sizey, nullptr, 1);
            w.set_kernels(*k.set);
            w.Start();
            w.wait_finished();
            EXPECT_EQ(got, c.want) << c.name << " " << k.name;
        }
    }
}

// Points just inside the circle of radius 2 and on it: c = (0, 2 - 4u), (0, 2 - 2u) and (0, 2) with u the
// precision's unit in the last place at 1, in every pixel of their row. |c|^2 rounds below 4 for the first
// two (which escape one step later) and to 4 for the third, so a test that is almost right miscounts; with
// limit 2 the first two would escape exactly at the limit and count 2.
TEST(FastWorker, EscapesNextToTheCircleAndAtTheLimit) {
    struct edge_case {
        working_precision precision;
        long double u;  // unit in the last place at 1
    };
    const edge_case cases[] = {{working_precision::single, std::ldexp(1.0L, -23)},
                               {working_precision::double_, std::ldexp(1.0L, -52)},
                               {working_precision::extended, std::ldexp(1.0L, -63)}};
    const unsigned sx = 5, sy = 3;
    for (const edge_case& c : cases) {
        const Md_Rect inf{0.0L, 2 * c.u, 0.0L, 2 - 4 * c.u};  // dx, dy, re0, im0
        for (int lim : {1, 2, 3, 60000}) {
            const std::uint16_t last = lim == 1 ? 1 : 2;
            std::vector<std::uint16_t> want;
            for (std::uint16_t row : {last, last, std::uint16_t{1}}) want.insert(want.end(), sx, row);
            std::vector<std::uint16_t> ref(sx * sy, 0xdead);
            literal_worker(inf, ref.data(), lim, c.precision, sx, sy);
            EXPECT_EQ(ref, want) << precision_name(c.precision) << " lim " << lim << " literal";
            for (const kernel_choice& k : kernel_sets()) {
                for (unsigned threads : {1u, 0u}) {
                    std::vector<std::uint16_t> got(sx * sy, 0xdead);
                    mandelbro w(inf, got.data(), lim, c.precision, sx, sy, nullptr, threads);
                    w.set_kernels(*k.set);
                    w.Start();
                    w.wait_finished();
                    EXPECT_EQ(got, want) << precision_name(c.precision) << " lim " << lim << " " << k.name
                                         << " threads " << threads;
                }
            }
        }
    }
}

// Coordinates that extended precision holds but double does not (subnormal or beyond its largest value):
// the extended loops cannot take them as pairs of doubles and must still give the literal loop's counts.
TEST(FastWorker, CoordinatesBeyondTheRangeOfDouble) {
    struct far_case {
        const char* name;
        Md_Rect inf;  // dx, dy, re0, im0
        int lim;
    };
    const far_case cases[] = {
        {"tiny", {1e-320L, 1e-320L, -2e-320L, 3e-320L}, 50},
        {"huge", {1e310L, 1e310L, -1e310L, 1e310L}, 50},
        // the neck of the set on the real axis, rows a tiny step apart
        {"tiny_rows", {0.001L, 1e-320L, -0.77L, 0.0L}, 1000},
    };
    for (const far_case& c : cases) {
        for (const size_case& s : {size_case{7, 3}, size_case{37, 5}}) {
            const std::size_t n = static_cast<std::size_t>(s.sizex) * s.sizey;
            for (working_precision precision : all_precisions) {
                std::vector<std::uint16_t> ref(n);
                literal_worker(c.inf, ref.data(), c.lim, precision, s.sizex, s.sizey);
                for (const kernel_choice& k : kernel_sets()) {
                    for (unsigned threads : {1u, 0u}) {
                        std::vector<std::uint16_t> got(n, 0xdead);
                        mandelbro w(c.inf, got.data(), c.lim, precision, s.sizex, s.sizey, nullptr, threads);
                        w.set_kernels(*k.set);
                        w.Start();
                        w.wait_finished();
                        EXPECT_EQ(got, ref)
                            << c.name << " " << s.sizex << "x" << s.sizey << " " << precision_name(precision)
                            << " " << k.name << " threads " << threads;
                    }
                }
            }
        }
    }
}

TEST(FastWorker, BestSetFollowsTheProcessor) {
    const char* want = row_kernels::portable().name;
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && row_kernels::avx2()) want = "avx2";
    if (__builtin_cpu_supports("avx512f") && row_kernels::avx512()) want = "avx512";
#endif
    EXPECT_STREQ(row_kernels::best().name, want);
}

// One-pixel rows that leave after a step or two: a call can finish a great many rows at once.
TEST(FastWorker, ManyOnePixelRowsFinishTogether) {
    const unsigned sy = 3000;
    // a column from -2.5i up to 2.5i at re 1.9: outside the circle but for its middle
    const Md_Rect inf{0.0L, 5.0L / sy, 1.9L, -2.5L};
    for (working_precision precision : all_precisions) {
        std::vector<std::uint16_t> ref(sy);
        literal_worker(inf, ref.data(), 60000, precision, 1, sy);
        for (const kernel_choice& k : kernel_sets()) {
            std::vector<std::uint16_t> got(sy, 0xdead);
            mandelbro w(inf, got.data(), 60000, precision, 1, sy, nullptr, 1);
            w.set_kernels(*k.set);
            w.Start();
            w.wait_finished();
            EXPECT_EQ(got, ref) << precision_name(precision) << " " << k.name;
        }
    }
}

// Grids centred on the circle of radius 2, where an orbit that has left may still come close to it, and
// on the circle |c|^2 = 3.9, where pixels on either side take different paths through the loops (on the
// real axis near -1.975 they stay inside for the whole limit). Limits on either side of the loops'
// blocks of untested steps; spacings from coarse down to a few units in the last place.
TEST(FastWorker, GridsAroundTheCircleOfRadiusTwo) {
    const long double pi = 3.14159265358979323846264338327950288L;
    const std::pair<working_precision, long double> ulps[] = {
        {working_precision::single, std::ldexp(1.0L, -23)},
        {working_precision::double_, std::ldexp(1.0L, -52)},
        {working_precision::extended, std::ldexp(1.0L, -63)}};
    const unsigned sx = 7, sy = 5;
    for (long double radius : {2.0L, std::sqrt(3.9L)}) {
        for (int eighth = 0; eighth <= 4; ++eighth) {
            const long double angle = eighth * pi / 4;
            // the middle row of the last grid lies on the real axis
            const long double re = eighth == 4 ? -radius : radius * std::cos(angle);
            const long double im = eighth == 4 ? 0.0L : radius * std::sin(angle);
            for (const auto& [precision, u] : ulps) {
                const std::pair<const char*, long double> spacings[] = {
                    {"1e-2", 1e-2L}, {"1e-7", 1e-7L}, {"8u", 8 * u}, {"u/4", u / 4}};
                for (const auto& [spacing, d] : spacings) {
                    for (int lim : {15, 16, 17, 1000}) {
                        expect_literal_counts("radius " + std::to_string(static_cast<double>(radius)) +
                                                  " angle " + std::to_string(eighth) + "/8 spacing " +
                                                  spacing,
                                              precision, re - 3 * d, im - 2 * d, d, sx, sy, lim);
                    }
                }
            }
        }
    }
}

// Real points whose orbit reaches 2 exactly at step j (c = 1 at step 2, smaller c later), in a row a few
// units in the last place apart: their counts turn on the rounding of |z|^2 next to 4, at steps in the
// middle, at the end and just after the end of a block of untested steps.
TEST(FastWorker, OrbitsThatReachTwoExactlyInsideABlock) {
    // the orbit's value at step j for real c
    const auto orbit = [](long double c, int j) {
        long double z = 0;
        for (int i = 0; i < j; ++i) z = z * z + c;
        return z;
    };
    const std::pair<working_precision, long double> ulps[] = {
        {working_precision::single, std::ldexp(1.0L, -24)},
        {working_precision::double_, std::ldexp(1.0L, -53)},
        {working_precision::extended, std::ldexp(1.0L, -64)}};
    for (int j : {2, 3, 7, 15, 16, 17, 31}) {
        // the orbit grows with c above 1/4: bisect for z_j = 2
        long double lo = 0.25L, hi = 2.0L;
        for (int i = 0; i < 200; ++i) {
            const long double mid = (lo + hi) / 2;
            (orbit(mid, j) < 2 ? lo : hi) = mid;
        }
        for (const auto& [precision, u] : ulps) {
            const long double d = 2 * u;  // a few units in the last place of c
            for (int lim : {16, 60000}) {
                expect_literal_counts("step " + std::to_string(j), precision, lo - 10 * d, 0.0L, d, 21, 1,
                                      lim);
            }
        }
    }
}

// c = -2 + iy for tiny y leaves the circle at the first step, and rounding then brings z back inside it
// (its real part rounds down from 2 while the imaginary part is still too small to count): in these rows
// z is inside again from about step 10 to beyond step 16. The loops must still see the first escape.
TEST(FastWorker, OrbitsThatRoundBackInsideTheCircle) {
    struct tiny_case {
        working_precision precision;
        int exponent;  // rows k * 2^exponent
        int first;     // k of the first row
    };
    const tiny_case cases[] = {{working_precision::single, -40, 24},
                               {working_precision::double_, -70, 46},
                               {working_precision::extended, -80, 24}};
    for (const tiny_case& c : cases) {
        const long double y = std::ldexp(1.0L, c.exponent);
        for (int lim : {16, 60000})
            expect_literal_counts("tiny y", c.precision, -2.0L, c.first * y, y, 1, 16, lim);
    }
}
