#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/deep_kernels.h"
#include "engine/deep_orbit.h"
#include "engine/deep_rect.h"
#include "engine/deep_worker.h"
#include "tests/engine/test_sink.h"

namespace {

deep_rect region_of(const char* re, const char* im, const char* width) {
    deep_rect r;
    EXPECT_TRUE(deep_rect::from_text(re, im, width, width, r));
    return r;
}

// A boundary view 1e-30 wide around c = i, its counts from about 90 to the limit.
const deep_rect& near_i() {
    static const deep_rect r = region_of("0", "1", "1e-30");
    return r;
}

void run_to_end(deep_worker& w) {
    w.Start();
    w.wait_finished();
    ASSERT_TRUE(w.finished());
}

struct kernel_choice {
    const char* name;
    const deep_kernels* set;
};

std::vector<kernel_choice> kernel_sets() {
    std::vector<kernel_choice> v{{"scalar", &deep_kernels::scalar()},
                                 {"portable", &deep_kernels::portable()}};
    if (deep_kernels::avx2()) v.push_back({"avx2", deep_kernels::avx2()});
    if (deep_kernels::avx512()) v.push_back({"avx512", deep_kernels::avx512()});
    return v;
}

class DeepWorkerThreads : public ::testing::TestWithParam<unsigned> {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(OneAndAll, DeepWorkerThreads, ::testing::Values(1u, 0u, 3u),
                         [](const ::testing::TestParamInfo<unsigned>& i) {
                             return i.param == 0 ? std::string("all") : "t" + std::to_string(i.param);
                         });

TEST_P(DeepWorkerThreads, MessagesAsTheOrdinaryWorker) {
    std::vector<std::uint16_t> grid(40 * 36, 0);
    test_sink sink;
    deep_worker w(near_i(), grid.data(), 2000, 40, 36, &sink, GetParam());
    run_to_end(w);
    EXPECT_EQ(sink.got, with_end(progress_for(36, 35), 0));
    EXPECT_TRUE(std::all_of(grid.begin(), grid.end(), [](std::uint16_t c) { return c >= 1 && c <= 2000; }));
    EXPECT_EQ(grid[18 * 40 + 20], 2000);  // the pixel at the centre is c = i itself, which never escapes
    EXPECT_LT(*std::min_element(grid.begin(), grid.end()), 200);
    EXPECT_GT(w.orbit_length(), 0u);
}

TEST_P(DeepWorkerThreads, FewRowsAndEmptyGrids) {
    for (unsigned rows : {1u, 4u}) {
        std::vector<std::uint16_t> grid(10 * rows);
        test_sink sink;
        deep_worker w(near_i(), grid.data(), 300, 10, rows, &sink, GetParam());
        run_to_end(w);
        EXPECT_EQ(sink.got, (std::vector<unsigned>{2, 0})) << rows;
    }
    test_sink sink;
    deep_worker w(near_i(), nullptr, 300, 0, 0, &sink, GetParam());
    run_to_end(w);
    EXPECT_EQ(sink.got, (std::vector<unsigned>{0}));
}

// stop = 1 while rows 6 and on are computed: the check at row 10 sees it; rows 0 to 10 are complete and
// right, every other row complete or untouched.
TEST_P(DeepWorkerThreads, CancelTakesEffectAtTheNextProgressPoint) {
    const unsigned sx = 30, sy = 60;
    std::vector<std::uint16_t> full(sx * sy), grid(sx * sy, 0);
    {
        deep_worker w(near_i(), full.data(), 2000, sx, sy, nullptr, GetParam());
        run_to_end(w);
    }
    test_sink sink;
    deep_worker w(near_i(), grid.data(), 2000, sx, sy, &sink, GetParam());
    stop_after_check hook{&w.stop, 5, 1};
    w.set_progress_hook(stop_after_check::hook, &hook);
    run_to_end(w);
    EXPECT_EQ(sink.got, (std::vector<unsigned>{2, 10, 18, 1}));
    for (unsigned r = 0; r < sy; ++r) {
        const auto row = grid.begin() + r * sx;
        const bool same = std::equal(row, row + sx, full.begin() + r * sx);
        const bool untouched = std::all_of(row, row + sx, [](std::uint16_t c) { return c == 0; });
        ASSERT_TRUE(same || untouched) << "row " << r;
        if (r <= 10) {
            ASSERT_TRUE(same) << "row " << r;
        }
    }
}

TEST_P(DeepWorkerThreads, StopValuesAsTheOrdinaryWorker) {
    std::vector<std::uint16_t> grid(30 * 60);
    {
        // 2 at a progress point: that message is the last
        test_sink sink;
        deep_worker w(near_i(), grid.data(), 2000, 30, 60, &sink, GetParam());
        sink.stop_target = &w.stop;
        sink.stop_on = 10;  // after row 5
        sink.stop_value = 2;
        run_to_end(w);
        EXPECT_EQ(sink.got, (std::vector<unsigned>{2, 10}));
    }
    {
        // set before the start, while the orbit would be computed: row 0, then the end
        test_sink sink;
        deep_worker w(near_i(), grid.data(), 60000, 30, 60, &sink, GetParam());
        w.stop = 1;
        run_to_end(w);
        EXPECT_EQ(sink.got, (std::vector<unsigned>{2, 1}));
        EXPECT_LT(w.orbit_length(), 60000u);
    }
    {
        test_sink sink;
        deep_worker w(near_i(), grid.data(), 60000, 30, 60, &sink, GetParam());
        w.stop = 2;
        run_to_end(w);
        EXPECT_EQ(sink.got, (std::vector<unsigned>{2}));
    }
    {
        // after the last progress point: every row is computed, and the end says cancelled
        test_sink sink;
        deep_worker w(near_i(), grid.data(), 2000, 30, 60, &sink, GetParam());
        stop_after_check hook{&w.stop, 55, 1};
        w.set_progress_hook(stop_after_check::hook, &hook);
        run_to_end(w);
        EXPECT_EQ(sink.got, with_end(progress_for(60, 59), 1));
    }
}

TEST(DeepWorker, DestroyingARunningWorkerAfterSilentStop) {
    std::vector<std::uint16_t> grid(200 * 200);
    test_sink sink;
    {
        deep_worker w(near_i(), grid.data(), 60000, 200, 200, &sink);
        w.Start();
        while (!w.finished()) w.stop = 2;
    }
    ASSERT_FALSE(sink.got.empty());
    EXPECT_GE(sink.got.back(), 2u);
}

TEST(DeepWorker, LimitsAreClampedToSixteenBits) {
    // a view inside the main cardioid: every count is the limit
    const deep_rect inside = region_of("-0.1", "0.1", "1e-40");
    std::vector<std::uint16_t> grid(3 * 2);
    deep_worker big(inside, grid.data(), 100000, 3, 2, nullptr, 1);
    run_to_end(big);
    EXPECT_EQ(grid, std::vector<std::uint16_t>(6, 65535));
    deep_worker one(near_i(), grid.data(), 0, 3, 2, nullptr, 1);
    run_to_end(one);
    EXPECT_EQ(grid, std::vector<std::uint16_t>(6, 1));
}

// Whatever vector width or thread count computes them, and in the double and the wide loop alike, the
// counts are the same bytes, and the same as the double loop's without its blocks of untested steps: on
// views where pixels rebase often (beside a minibrot, whose orbits return near 0 while the reference's do
// not), where they escape soon, in bands of orbits thousands of steps long, and with every wide step
// exact.
TEST(DeepWorker, SameBytesForEveryLoopSetAndThreadCount) {
    struct view {
        const char* name;
        deep_rect region;
        int lim;
        bool wide;
        bool exact;
    };
    const view views[] = {
        {"near_i", near_i(), 1500, false, false},
        // beside the minibrot of period 18 nearest -2, 1e-19 wide
        {"beside_minibrot", region_of("-1.999999999784567529970312284146571281191144", "0", "1e-19"), 3000,
         false, false},
        {"beside_minibrot_wide", region_of("-1.999999999784567529970312284146571281191144", "0", "1e-19"),
         3000, true, false},
        {"near_i_1e-300", region_of("0", "1", "1e-300"), 1500, false, false},
        {"near_i_exact_steps", region_of("0", "1", "1e-60"), 600, true, true},
        {"seahorse_bands",
         region_of("-0.743643887037158704752191506114774", "0.131825904205311970493132056385139", "1e-29"),
         6000, false, false},
    };
    const struct { unsigned sx, sy; } sizes[] = {{1, 1}, {9, 2}, {37, 23}};
    const std::vector<kernel_choice> sets = kernel_sets();
    for (const view& v : views) {
        for (const auto& size : sizes) {
            const std::size_t n = static_cast<std::size_t>(size.sx) * size.sy;
            std::vector<std::uint16_t> ref(n);
            {
                deep_worker w(v.region, ref.data(), v.lim, size.sx, size.sy, nullptr, 1);
                w.set_kernels(deep_kernels::scalar());
                w.set_wide(v.wide);
                w.set_blocks(false);
                if (v.exact) w.set_exact_below(64);
                run_to_end(w);
                EXPECT_EQ(w.get_wide(), v.wide || std::string(v.name) == "near_i_1e-300") << v.name;
            }
            for (const kernel_choice& k : sets) {
                for (unsigned threads : {1u, 3u, 0u}) {
                    std::vector<std::uint16_t> got(n, 0xdead);
                    deep_worker w(v.region, got.data(), v.lim, size.sx, size.sy, nullptr, threads);
                    w.set_kernels(*k.set);
                    w.set_wide(v.wide);
                    if (v.exact) w.set_exact_below(64);
                    run_to_end(w);
                    std::size_t bad = 0;
                    while (bad < n && got[bad] == ref[bad]) ++bad;
                    ASSERT_EQ(bad, n)
                        << v.name << " " << size.sx << "x" << size.sy << " " << k.name << " threads "
                        << threads << ": pixel " << bad << " got " << got[bad] << " want " << ref[bad];
                }
            }
        }
    }
}

// On larger views the blocks of untested steps still change no count: bands of long orbits in the
// seahorse valley, and a view beside a minibrot where the orbits pass near 0.
TEST(DeepWorker, UntestedBlocksChangeNoCount) {
    struct view {
        const char* name;
        deep_rect region;
        int lim;
    };
    const view views[] = {
        {"valley_1e-30",
         region_of("-0.7436438868607452771368117911931390583478",
                   "0.1318259084167552235132055830002034123616", "1e-30"),
         60000},
        {"seahorse_1e-29",
         region_of("-0.743643887037158704752191506114774", "0.131825904205311970493132056385139", "1e-29"),
         20000},
        {"beside_minibrot", region_of("-1.999999999784567529970312284146571281191144", "0", "1e-19"), 3000},
    };
    const unsigned sx = 120, sy = 90;
    for (const view& v : views) {
        std::vector<std::uint16_t> ref(sx * sy), got(sx * sy, 0xdead);
        {
            deep_worker w(v.region, ref.data(), v.lim, sx, sy, nullptr, 0);
            w.set_blocks(false);
            run_to_end(w);
        }
        deep_worker w(v.region, got.data(), v.lim, sx, sy, nullptr, 0);
        run_to_end(w);
        std::size_t differ = 0;
        for (std::size_t i = 0; i < ref.size(); ++i) differ += got[i] != ref[i];
        EXPECT_EQ(differ, 0u) << v.name;
    }
}

// The bounds for untested blocks exist where the orbit keeps away from 0 and 2 and the pixels' dz is
// small, grow with the room the orbit leaves, and are absent at the start (Z_0 = 0) and where a block
// would reach the orbit's end.
TEST(DeepWorker, UntestedBlockBounds) {
    deep_orbit orbit;
    orbit.compute(near_i().re, near_i().im, 160, 1500, false);
    const unsigned n = orbit.length();
    ASSERT_GT(n, 100u);
    for (int block : {4, 16}) {
        const std::vector<double> small = orbit.untested_bounds(block, 1e-33);
        const std::vector<double> large = orbit.untested_bounds(block, 1e-12);
        ASSERT_EQ(small.size(), 2 * (static_cast<std::size_t>(n) + 1));
        EXPECT_EQ(small[2 * n], -1.0) << block;
        EXPECT_EQ(small[0], -1.0) << block;
        unsigned some = 0;
        for (unsigned m = 0; m < n; ++m) {
            EXPECT_EQ(small[2 * m], small[2 * m + 1]);
            if (small[2 * m] > 0) ++some;
            EXPECT_LE(large[2 * m], small[2 * m]) << block << " " << m;
            if (m + block > n) {
                EXPECT_EQ(small[2 * m], -1.0) << block << " " << m;
            }
        }
        EXPECT_GT(some, n / 2) << block;
    }
}

// In a wide orbit every special index (tiny values, and the end) reads as the sentinel in the table the
// vector loops use, so that no lane steps past one in double: here every value below 2^64 is special.
TEST(DeepWorker, SpecialIndicesReadAsTheSentinel) {
    deep_orbit orbit;
    orbit.compute(near_i().re, near_i().im, 160, 600, true, nullptr, 64);
    const double* z = orbit.table();
    unsigned special = 0;
    for (unsigned m = 0; m <= orbit.length(); ++m) {
        if (!orbit.special(m)) continue;
        ++special;
        EXPECT_EQ(z[2 * m], deep_orbit::sentinel) << m;
        EXPECT_EQ(z[2 * m + 1], 0.0) << m;
    }
    EXPECT_EQ(special, orbit.length());  // all but Z_0
}

TEST(DeepWorker, BestSetFollowsTheProcessor) {
    const char* want = deep_kernels::portable().name;
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && deep_kernels::avx2()) want = "avx2";
    if (__builtin_cpu_supports("avx512f") && deep_kernels::avx512()) want = "avx512";
#endif
    EXPECT_STREQ(deep_kernels::best().name, want);
}
