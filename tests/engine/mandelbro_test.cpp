/*
 * Runs mandelbro workers to the end and checks both what they write and what they report. Counts
 * are mostly compared with those literal_worker gives for the same step record, limit, precision
 * and size, while test_sink collects the message codes: progress from 2 upwards, then 0 for a
 * completed run or 1 for a cancelled one. A stop value of 2 ends the run with no closing code.
 * Stops are planted either from the sink, while a progress message is delivered, or from a
 * progress hook, after that row's check, and the expected sequences depend on this difference.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/literal_loop.h"
#include "engine/mandelbro.h"
#include "engine/show_obj.h"
#include "tests/engine/test_sink.h"

namespace {

// A whole-plane job of `size` x `size` at the given limit.
struct plane_job {
    explicit plane_job(int lim = 500, int size = 500) : grid(lim, size, 0, 0) {
        inf = grid.get_inf(Md_Rect{0, 0, 1, 1});
    }
    std::vector<std::uint16_t> reference(working_precision precision) const {
        std::vector<std::uint16_t> ref(static_cast<std::size_t>(grid.get_sizex()) * grid.get_sizey());
        literal_worker(inf, ref.data(), grid.get_lim(), precision, grid.get_sizex(), grid.get_sizey());
        return ref;
    }
    std::uint16_t at(unsigned col, unsigned row) const {
        return grid.get_count()[row * grid.get_sizex() + col];
    }
    show_obj grid;
    // The step record in the order dx, dy, re0, im0, although its type also serves for regions.
    // The default 500 x 500 job gives {0.005, 0.005, -2, -1.25}, so pixel (300, 250) lies at -2 +
    // 300 * 0.005 = -0.5 and -1.25 + 250 * 0.005 = 0.
    Md_Rect inf;
};

// A failed assertion here returns from this helper alone, so the calling test still goes on to its
// own checks.
void run_to_end(mandelbro& w) {
    w.Start();
    w.wait_finished();
    ASSERT_TRUE(w.finished());
}

// The parameter is the worker's thread count, where 0 asks for all threads. The expected messages
// are the same for each value, so they may not depend on how rows are shared out.
class WorkerThreads : public ::testing::TestWithParam<unsigned> {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(OneAndAll, WorkerThreads, ::testing::Values(1u, 0u, 3u),
                         [](const ::testing::TestParamInfo<unsigned>& i) {
                             return i.param == 0 ? std::string("all") : "t" + std::to_string(i.param);
                         });

TEST_P(WorkerThreads, WholePlaneCountsAndMessages) {
    plane_job job;
    test_sink sink;
    mandelbro w(job.inf, job.grid.get_count(), 500, working_precision::single, 500, 500, &sink, GetParam());
    run_to_end(w);
    EXPECT_EQ(job.at(0, 0), 1);        // c = (-2, -1.25), |c|^2 >= 4
    EXPECT_EQ(job.at(300, 250), 500);  // c = (-0.5, 0), inside
    EXPECT_EQ(sink.got, with_end(progress_for(500, 499), 0));
    EXPECT_EQ(sink.got.front(), 2u);
    // Progress comes every 5 rows here, with code 2 at row 0, so the last point, row 495, sends
    // 495 / 5 + 2 = 101 just before the end code.
    EXPECT_EQ(sink.got[sink.got.size() - 2], 101u);
    const std::vector<std::uint16_t> ref = job.reference(working_precision::single);
    EXPECT_EQ(0, std::memcmp(ref.data(), job.grid.get_count(), ref.size() * 2));
}

// A wide region fills the first sizex * sizey counts of the buffer and leaves its tail alone.
TEST_P(WorkerThreads, WritesOnlyTheImage) {
    show_obj grid(700, 50, 0, 0);
    const Md_Rect inf = grid.get_inf(Md_Rect{0.0L, 0.25L, 0.5L, 0.5L});
    // The sizes have to be read after get_inf, since the 2:1 shape comes from the region. 70 * 35
    // = 2450 counts are used of the 50 * 50 = 2500, which leaves a tail of 50.
    const unsigned sx = grid.get_sizex(), sy = grid.get_sizey();
    ASSERT_EQ(sx, 70u);
    ASSERT_EQ(sy, 35u);
    // 0xbeef is 48879, far above the limit of 700, so no computed count can pass for the filler.
    std::fill(grid.get_count(), grid.get_count() + 50 * 50, 0xbeef);
    test_sink sink;
    mandelbro w(inf, grid.get_count(), 700, working_precision::double_, sx, sy, &sink, GetParam());
    run_to_end(w);
    std::vector<std::uint16_t> ref(sx * sy);
    literal_worker(inf, ref.data(), 700, working_precision::double_, sx, sy);
    EXPECT_TRUE(std::equal(ref.begin(), ref.end(), grid.get_count()));
    EXPECT_TRUE(std::all_of(grid.get_count() + sx * sy, grid.get_count() + 50 * 50,
                            [](std::uint16_t c) { return c == 0xbeef; }));
    EXPECT_EQ(sink.got, with_end(progress_for(35, 34), 0));
}

TEST_P(WorkerThreads, FewerThanFiveRowsSendOneProgressMessage) {
    for (unsigned rows : {1u, 4u}) {
        std::vector<std::uint16_t> grid(10 * rows);
        test_sink sink;
        mandelbro w(Md_Rect{0.25L, 0.25L, -2.0L, -0.5L}, grid.data(), 100, working_precision::double_, 10,
                    rows, &sink, GetParam());
        run_to_end(w);
        EXPECT_EQ(sink.got, (std::vector<unsigned>{2, 0})) << rows;
    }
}

TEST_P(WorkerThreads, EmptyGridOnlyEnds) {
    test_sink sink;
    // With no rows there is no row 0 to report, so even code 2 is absent, and the null buffer has
    // no pixel to receive.
    mandelbro w(Md_Rect{0.25L, 0.25L, -2.0L, -0.5L}, nullptr, 100, working_precision::double_, 0, 0, &sink,
                GetParam());
    run_to_end(w);
    EXPECT_EQ(sink.got, (std::vector<unsigned>{0}));
}

TEST_P(WorkerThreads, CancelAtAProgressPointEndsWithOne) {
    plane_job job;
    test_sink sink;
    mandelbro w(job.inf, job.grid.get_count(), 500, working_precision::single, 500, 500, &sink, GetParam());
    // The sink needs the address of w.stop, so it is wired up after the worker is built but before
    // Start.
    sink.stop_target = &w.stop;
    sink.stop_on = 3;  // after row 5
    sink.stop_value = 1;
    run_to_end(w);
    // The stop is set while code 3 is being delivered, and the check for that same row follows the
    // message, so code 4 is never sent.
    EXPECT_EQ(sink.got, (std::vector<unsigned>{2, 3, 1}));
}

// stop = 1 while rows 6 and on are computed: the check at row 10 sees it. Every row of the cancelled job
// is either untouched or complete and right, and rows 0 to 10 are complete.
TEST_P(WorkerThreads, CancelWhileRowSevenIsComputed) {
    plane_job job;
    test_sink sink;
    mandelbro w(job.inf, job.grid.get_count(), 500, working_precision::single, 500, 500, &sink, GetParam());
    // The hook sets stop once row 5's check has passed. Row 10 therefore still sends code 4 before
    // its own check ends the run, one code more than when the sink sets the stop.
    stop_after_check hook{&w.stop, 5, 1};
    w.set_progress_hook(stop_after_check::hook, &hook);
    run_to_end(w);
    EXPECT_EQ(sink.got, (std::vector<unsigned>{2, 3, 4, 1}));
    const std::vector<std::uint16_t> ref = job.reference(working_precision::single);
    for (unsigned r = 0; r < 500; ++r) {
        const std::uint16_t* row = job.grid.get_count() + r * 500;
        const bool same = std::memcmp(row, ref.data() + r * 500, 1000) == 0;
        // Zero marks an untouched row because the grid starts out zeroed and a computed count is
        // at least 1. Rows past 10 may be complete, as other threads can be ahead of the check.
        const bool untouched = std::all_of(row, row + 500, [](std::uint16_t c) { return c == 0; });
        ASSERT_TRUE(same || untouched) << "row " << r;
        if (r <= 10) {
            ASSERT_TRUE(same) << "row " << r;
        }
    }
}

TEST_P(WorkerThreads, SilentStopSendsNoEndMessage) {
    plane_job job;
    test_sink sink;
    mandelbro w(job.inf, job.grid.get_count(), 500, working_precision::single, 500, 500, &sink, GetParam());
    sink.stop_target = &w.stop;
    sink.stop_on = 3;
    sink.stop_value = 2;
    run_to_end(w);
    EXPECT_EQ(sink.got, (std::vector<unsigned>{2, 3}));
}

TEST_P(WorkerThreads, SilentStopBeforeStartEndsAfterRowZero) {
    plane_job job;
    test_sink sink;
    mandelbro w(job.inf, job.grid.get_count(), 500, working_precision::single, 500, 500, &sink, GetParam());
    w.stop = 2;
    run_to_end(w);
    // Stop is looked at only after row 0 has been reported, so code 2 arrives even though the stop
    // was set before Start.
    EXPECT_EQ(sink.got, (std::vector<unsigned>{2}));
}

TEST_P(WorkerThreads, CancelAfterTheLastProgressPoint) {
    plane_job job;
    test_sink sink;
    mandelbro w(job.inf, job.grid.get_count(), 500, working_precision::single, 500, 500, &sink, GetParam());
    // Row 495 is the last progress point, so no later check can cut the rows short: 496 to 499 are
    // still computed, yet the closing code is 1 instead of 0.
    stop_after_check hook{&w.stop, 495, 1};
    w.set_progress_hook(stop_after_check::hook, &hook);
    run_to_end(w);
    EXPECT_EQ(sink.got, with_end(progress_for(500, 499), 1));
    const std::vector<std::uint16_t> ref = job.reference(working_precision::single);
    EXPECT_EQ(0, std::memcmp(ref.data(), job.grid.get_count(), ref.size() * 2));  // every row computed
}

TEST_P(WorkerThreads, SilentStopAfterTheLastProgressPoint) {
    plane_job job;
    test_sink sink;
    mandelbro w(job.inf, job.grid.get_count(), 500, working_precision::single, 500, 500, &sink, GetParam());
    stop_after_check hook{&w.stop, 495, 2};
    w.set_progress_hook(stop_after_check::hook, &hook);
    run_to_end(w);
    EXPECT_EQ(sink.got, progress_for(500, 499));
}

TEST(Worker, DestroyingARunningWorkerAfterSilentStop) {
    plane_job job(60000, 200);
    // Declared outside the inner block so that it outlives the worker and can be read once the
    // destructor has run.
    test_sink sink;
    {
        mandelbro w(job.inf, job.grid.get_count(), 60000, working_precision::single, 200, 200, &sink);
        w.Start();
        while (!w.finished()) w.stop = 2;  // what the view manager does when it is destroyed
    }
    ASSERT_FALSE(sink.got.empty());
    EXPECT_GE(sink.got.back(), 2u);  // progress only, never an end message
}

TEST(Worker, LimitIsClampedToSixteenBits) {
    std::vector<std::uint16_t> grid(4);
    test_sink sink;
    // c = -0.5 + 0i (inside): the count stops at the clamped limit instead of wrapping
    mandelbro w(Md_Rect{0.25L, 0.25L, -0.5L, 0.0L}, grid.data(), 100000, working_precision::single, 1, 1,
                &sink, 1);
    run_to_end(w);
    // Wrapping to 16 bits would have given 100000 - 65536 = 34464.
    EXPECT_EQ(grid[0], 65535);
}

TEST(Worker, PrecisionsDifferOnADeepRegion) {
    // about 64 x 64 pixels near -0.10109636384562 + 0.95628651080914i, 1e-14 wide normalised
    const long double cx = (-0.10109636384562L + 2) / 2.5L;
    // Inverts im = 1.25 - 2.5 * y; the vertical coordinate grows downwards while the imaginary
    // part grows upwards.
    const long double cy = (1.25L - 0.95628651080914L) / 2.5L;
    // The region is 2.5e-14 wide in the plane, about 4e-16 per pixel. That is only a few double
    // steps near 0.956 and far below the single step of about 6e-8, so the three precisions see
    // different points.
    const long double half = 5e-15L;
    show_obj grid(2000, 64, 0, 0);
    const Md_Rect inf = grid.get_inf(Md_Rect{cx - half, cy - half, cx + half, cy + half});
    const unsigned sx = grid.get_sizex(), sy = grid.get_sizey();
    std::vector<std::vector<std::uint16_t>> counts;
    for (working_precision precision :
         {working_precision::double_, working_precision::extended, working_precision::single}) {
        mandelbro w(inf, grid.get_count(), 2000, precision, sx, sy, nullptr);
        run_to_end(w);
        // Copied out because the next precision writes into the same grid. The order is double,
        // extended, single, which the indices in the final comparisons rely on.
        counts.emplace_back(grid.get_count(), grid.get_count() + sx * sy);
        std::vector<std::uint16_t> ref(sx * sy);
        literal_worker(inf, ref.data(), 2000, precision, sx, sy);
        EXPECT_EQ(counts.back(), ref) << precision_name(precision);
    }
    EXPECT_NE(counts[0], counts[1]);
    EXPECT_NE(counts[0], counts[2]);
    EXPECT_NE(counts[1], counts[2]);
}
