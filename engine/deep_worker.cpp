#include "engine/deep_worker.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "engine/deep_orbit.h"
#include "engine/row_spread.h"
#include "engine/worker_pool.h"

namespace {

// Below a pixel step of 2^-480 the squares of the double loop would reach subnormal numbers, which cost
// the processor many times a normal operation; the wide loop keeps clear of them.
constexpr long wide_below = -480;

// dc of column (or row) i of n: extent * (2 i - n) / (2 n), rounded once to 53 bits.
mp_real offset(const mp_real& extent, unsigned i, unsigned n) {
    return extent.scaled(2 * static_cast<long>(i) - static_cast<long>(n), 2 * static_cast<long>(n), 53);
}

// The binary exponent of extent / n.
long step_exponent(const mp_real& extent, unsigned n) {
    mp_real q(53);
    mpfr_div_ui(q.get(), extent.get(), std::max(n, 1u), MPFR_RNDN);
    return q.exponent();
}

}  // namespace

// What the compute threads of one deep job share. Everything but `spread` is fixed before the helpers
// start.
struct deep_job {
    deep_job(unsigned sizex, unsigned sizey) : sizex(sizex), spread(sizex, sizey) {}

    unsigned sizex;                         // pixels
    int lim = 1;                            // iterations
    bool wide = false;                      // the wide loop
    std::uint16_t* count = nullptr;         // the grid
    const deep_kernels* kernels = nullptr;  // loops
    long orbit_bits = 64;                   // precision of the reference orbit
    deep_orbit orbit;
    std::vector<double> col_re, row_im;            // offsets from the centre, double loop
    std::vector<wide_real> col_wide, row_wide;     // the same, wide loop
    std::vector<double> untested, untested_short;  // double loop: deep_orbit::untested_bounds
    bool blocks = true;                            // the double loop may take steps without the tests
    deep_tables tab;
    row_spread spread;  // the grid's rows, handed out and tracked

    void init_feed(deep_feed& f) {
        f.tab = tab;
        f.sizex = sizex;
        f.lim = lim;
        f.count = count;
        f.take = row_spread::take;
        f.take_ctx = &spread;
    }

    // Computes until at least one row is complete and marks it; 0 when the feed has nothing left.
    unsigned run(deep_feed& f) {
        const unsigned n = wide ? kernels->wide_run(f) : kernels->double_run(f);
        spread.mark(f.completed, n);
        return n;
    }

    // A helper thread's part: rows until none is left, each finished row announced to the job's thread.
    void help() {
        if (!spread.enter()) return;
        {
            auto feed = std::make_unique<deep_feed>();
            init_feed(*feed);
            while (const unsigned n = run(*feed)) spread.announce(n);
        }
        spread.leave();
    }
};

deep_worker::deep_worker(const deep_rect& region, std::uint16_t* count, int lim, unsigned sizex,
                         unsigned sizey, notify_sink* hwnd, unsigned threads)
    : region(region),
      lim(std::clamp(lim, 1, 65535)),
      hwnd(hwnd),
      sizex(sizex),
      sizey(sizey),
      threads(std::min(threads == 0 ? worker_pool::core_count() : threads, worker_pool::max_threads)),
      wide(false),
      exact_below(deep_orbit::default_tiny_below),
      job(std::make_shared<deep_job>(sizex, sizey)) {
    deep_job& j = *job;
    j.lim = this->lim;
    j.count = count;
    j.kernels = &deep_kernels::best();

    const long ex = step_exponent(region.width, sizex), ey = step_exponent(region.height, sizey);
    wide = std::min(ex, ey) <= wide_below;
    // local rounding of the orbit stays 2^-50 below a pixel, so it never shows in a count
    j.orbit_bits = std::max<long>(64, 64 - std::min(ex, ey));
    j.col_wide.resize(sizex);
    j.row_wide.resize(sizey);
    for (unsigned c = 0; c < sizex; ++c) j.col_wide[c] = wide_real::of(offset(region.width, c, sizex));
    for (unsigned r = 0; r < sizey; ++r) j.row_wide[r] = wide_real::of(offset(region.height, r, sizey));
}

deep_worker::~deep_worker() { wait_finished(); }

unsigned deep_worker::orbit_length() const { return job->orbit.length(); }

void deep_worker::set_progress_hook(progress_hook_fn hook, void* ctx) {
    progress_hook = hook;
    progress_ctx = ctx;
}

void deep_worker::set_kernels(const deep_kernels& kernels) { job->kernels = &kernels; }

void deep_worker::set_wide(bool on) { wide = on || wide; }

void deep_worker::set_blocks(bool on) { job->blocks = on; }

void deep_worker::set_exact_below(long exponent) { exact_below = exponent; }

void deep_worker::post(unsigned wparam) {
    if (hwnd) hwnd->post(wparam);
}

int deep_worker::Run() {
    deep_job& j = *job;
    j.wide = wide;
    if (sizex > 0 && sizey > 0) {
        const auto t0 = std::chrono::steady_clock::now();
        j.orbit.compute(region.re, region.im, j.orbit_bits, lim, wide, &stop, exact_below);
        orbit_time = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    if (!wide) {
        j.col_re.resize(sizex);
        j.row_im.resize(sizey);
        for (unsigned c = 0; c < sizex; ++c) j.col_re[c] = j.col_wide[c].to_double();
        for (unsigned r = 0; r < sizey; ++r) j.row_im[r] = j.row_wide[r].to_double();
        if (j.blocks) {
            double re_max = 0, im_max = 0;
            for (double v : j.col_re) re_max = std::max(re_max, std::fabs(v));
            for (double v : j.row_im) im_max = std::max(im_max, std::fabs(v));
            const double dc_max = std::hypot(re_max, im_max);
            j.untested = j.orbit.untested_bounds(deep_tables::long_block, dc_max);
            j.untested_short = j.orbit.untested_bounds(deep_tables::short_block, dc_max);
        }
    }
    j.tab.z = j.orbit.table();
    j.tab.z2 = j.orbit.doubled();
    j.tab.orbit = &j.orbit;
    j.tab.n = j.orbit.length();
    j.tab.col_re = j.col_re.data();
    j.tab.row_im = j.row_im.data();
    j.tab.col_wide = j.col_wide.data();
    j.tab.row_wide = j.row_wide.data();
    j.tab.untested = j.untested.empty() ? nullptr : j.untested.data();
    j.tab.untested_short = j.untested_short.empty() ? nullptr : j.untested_short.data();
    j.tab.untested_last = 2 * static_cast<long long>(j.orbit.length());

    j.spread.start_helpers(threads, [shared = job] { shared->help(); });
    // This thread computes too.
    auto feed = std::make_unique<deep_feed>();
    j.init_feed(*feed);
    const int noticed = j.spread.drive(hwnd, stop, progress_hook, progress_ctx, j, *feed);
    const int s = stop.load(std::memory_order_acquire);
    if (s == 2) Exit(0);
    post(noticed == 1 || s == 1 ? 1 : 0);
    return 0;
}
