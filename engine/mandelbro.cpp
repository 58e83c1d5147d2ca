#include "engine/mandelbro.h"

#include <algorithm>
#include <vector>

#include "engine/row_spread.h"
#include "engine/worker_pool.h"

// What the compute threads of one job share. Everything but `spread` is fixed before Start.
struct mandelbro_job {
    mandelbro_job(unsigned sizex, unsigned sizey) : sizex(sizex), spread(sizex, sizey) {}

    unsigned sizex;  // pixels
    int lim = 1;     // iterations
    working_precision precision = working_precision::single;
    std::uint16_t* count = nullptr;        // the grid
    const row_kernels* kernels = nullptr;  // loops
    // Column real parts and row imaginary parts in the working precision, each made by repeated
    // addition exactly as the sequential loop advances them; only the vectors of `precision` are filled.
    std::vector<float> cols_f, rows_f;
    std::vector<double> cols_d, rows_d;
    std::vector<long double> cols_e, rows_e;
    // Extended precision: the same coordinates split into two doubles, empty unless every one splits.
    std::vector<split_coordinate> cols_s, rows_s;
    row_spread spread;  // the grid's rows, handed out and tracked

    template <class P>
    static void prepare(const Md_Rect& inf, unsigned sizex, unsigned sizey, std::vector<P>& cols,
                        std::vector<P>& rows) {
        const P dx = static_cast<P>(inf.left);
        const P dy = static_cast<P>(inf.top);
        const P re0 = static_cast<P>(inf.right);
        P ci = static_cast<P>(inf.bottom - inf.top);
        cols.resize(sizex);
        rows.resize(sizey);
        for (unsigned r = 0; r < sizey; ++r) {
            ci = dy + ci;
            rows[r] = ci;
        }
        P cr = re0 - dx;
        for (unsigned j = 0; j < sizex; ++j) {
            cr = dx + cr;
            cols[j] = cr;
        }
    }

    // Fills `out` with the coordinates split into two doubles whose sum in extended precision is the
    // coordinate again; false (and `out` empty) when some coordinate does not split so, as beyond the
    // range of double.
    static bool split(const std::vector<long double>& v, std::vector<split_coordinate>& out) {
        out.resize(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            const double hi = static_cast<double>(v[i]);
            const double lo = static_cast<double>(v[i] - hi);
            if (!(static_cast<long double>(hi) + static_cast<long double>(lo) == v[i])) {
                out.clear();
                return false;
            }
            out[i] = {hi, lo};
        }
        return true;
    }

    void init_feed(lane_feed& f) {
        f.sizex = sizex;
        f.lim = lim;
        f.count = count;
        f.take = row_spread::take;
        f.take_ctx = &spread;
        switch (precision) {
            case working_precision::double_:
                f.cols = cols_d.data();
                f.rows = rows_d.data();
                break;
            case working_precision::extended:
                f.cols = cols_e.data();
                f.rows = rows_e.data();
                if (!cols_s.empty() && !rows_s.empty()) {
                    f.cols_split = cols_s.data();
                    f.rows_split = rows_s.data();
                }
                break;
            case working_precision::single:
                f.cols = cols_f.data();
                f.rows = rows_f.data();
                break;
        }
    }

    // Computes until at least one row is complete and marks it; 0 when the feed has nothing left.
    unsigned run(lane_feed& f) {
        const unsigned n = kernels->run(precision)(f);
        spread.mark(f.completed, n);
        return n;
    }

    // A helper thread's part: rows until none is left, each finished row announced to the job's thread.
    void help() {
        if (!spread.enter()) return;
        lane_feed feed;
        init_feed(feed);
        while (const unsigned n = run(feed)) spread.announce(n);
        spread.leave();
    }
};

mandelbro::mandelbro(Md_Rect inf, std::uint16_t* count, int lim, working_precision precision, unsigned sizex,
                     unsigned sizey, notify_sink* hwnd, unsigned threads)
    : inf(inf),
      lim(std::clamp(lim, 1, 65535)),
      precision(precision),
      hwnd(hwnd),
      sizex(sizex),
      sizey(sizey),
      count(count),
      threads(std::min(threads == 0 ? worker_pool::core_count() : threads, worker_pool::max_threads)),
      job(std::make_shared<mandelbro_job>(sizex, sizey)) {
    mandelbro_job& j = *job;
    j.lim = this->lim;
    j.precision = precision;
    j.count = count;
    j.kernels = &row_kernels::best();
    switch (precision) {
        case working_precision::double_:
            mandelbro_job::prepare(inf, sizex, sizey, j.cols_d, j.rows_d);
            break;
        case working_precision::extended:
            mandelbro_job::prepare(inf, sizex, sizey, j.cols_e, j.rows_e);
            if (!mandelbro_job::split(j.cols_e, j.cols_s) || !mandelbro_job::split(j.rows_e, j.rows_s)) {
                j.cols_s.clear();
                j.rows_s.clear();
            }
            break;
        case working_precision::single:
            mandelbro_job::prepare(inf, sizex, sizey, j.cols_f, j.rows_f);
            break;
    }
}

mandelbro::~mandelbro() { wait_finished(); }

void mandelbro::set_progress_hook(progress_hook_fn hook, void* ctx) {
    progress_hook = hook;
    progress_ctx = ctx;
}

void mandelbro::set_kernels(const row_kernels& kernels) { job->kernels = &kernels; }

void mandelbro::post(unsigned wparam) {
    if (hwnd) hwnd->post(wparam);
}

int mandelbro::Run() {
    mandelbro_job& j = *job;
    j.spread.start_helpers(threads, [shared = job] { shared->help(); });
    // This thread computes too.
    lane_feed feed;
    j.init_feed(feed);
    const int noticed = j.spread.drive(hwnd, stop, progress_hook, progress_ctx, j, feed);
    const int s = stop.load(std::memory_order_acquire);
    if (s == 2) Exit(0);
    post(noticed == 1 || s == 1 ? 1 : 0);
    return 0;
}
