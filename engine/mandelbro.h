#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/md_rect.h"
#include "engine/notify_sink.h"
#include "engine/precision.h"
#include "engine/row_kernels.h"
#include "engine/row_spread.h"
#include "engine/worker_thread.h"

struct mandelbro_job;

// The worker of one job: fills a grid's counts with the escape-time loop, rows spread over the pool's
// threads, and reports progress and its end through hwnd. Constructed, started, polled and destroyed by
// the owner's thread; the owner writes stop, the compute threads read it.
class mandelbro : public worker_thread {
  public:
    // inf: step-and-origin record from show_obj::get_inf; count: the grid's buffer (sizex * sizey used);
    // lim: 1..65535 (clamped); hwnd may be null (no messages); threads: compute threads, 0 = one per
    // core. Prepares the coordinates; does not start.
    mandelbro(Md_Rect inf, std::uint16_t* count, int lim, working_precision precision, unsigned sizex,
              unsigned sizey, notify_sink* hwnd, unsigned threads = 0);
    // Waits for the thread body to end if it was started; set stop = 2 first to make that quick.
    ~mandelbro() override;

    // 0 = run on, 1 = cancel (end message 1), 2 = end silently. Read at every progress point.
    std::atomic<int> stop{0};

    unsigned get_threads() const { return threads; }
    working_precision get_precision() const { return precision; }

    // Test seam, before Start: called on the job's thread with the row number right after each progress
    // message and the stop check that follows it (the check has not seen what the hook writes).
    using progress_hook_fn = row_spread::progress_hook_fn;
    void set_progress_hook(progress_hook_fn hook, void* ctx);
    // Test and benchmark seam, before Start: the set of row loops to use (default row_kernels::best()).
    void set_kernels(const row_kernels& kernels);

  protected:
    int Run() override;

  private:
    void post(unsigned wparam);

    Md_Rect inf;  // column step, row step, real part of column 0, imag. of row 0
    int lim;      // iterations
    working_precision precision;
    notify_sink* hwnd;                   // receives progress and end messages; may be null
    unsigned sizex;                      // pixels
    unsigned sizey;                      // pixels
    std::uint16_t* count;                // sizex * sizey counts, row 0 first; owned by the grid
    unsigned threads;                    // compute threads of this job
    std::shared_ptr<mandelbro_job> job;  // shared with the helper tasks, which may outlive this object
    progress_hook_fn progress_hook = nullptr;
    void* progress_ctx = nullptr;
};
