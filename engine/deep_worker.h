#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/deep_kernels.h"
#include "engine/deep_rect.h"
#include "engine/notify_sink.h"
#include "engine/row_spread.h"
#include "engine/worker_thread.h"

struct deep_job;

// The worker of one deep job: the reference orbit of the region's centre at high precision, then every
// pixel by perturbation from it, rows spread over the pool's threads. It looks to its owner like the
// ordinary worker: progress every five rows (wparam percent + 2), the end as 0 (finished) or 1
// (cancelled), stop 1 cancels and stop 2 ends silently. Constructed, started, polled and destroyed by the
// owner's thread; the owner writes stop, the compute threads read it.
class deep_worker : public worker_thread {
  public:
    // region: valid, sized for sizex x sizey pixels (deep_grid_size); count: the grid's buffer (sizex *
    // sizey used); lim: 1..65535 (clamped); hwnd may be null (no messages); threads: compute threads, 0 =
    // one per core. Prepares each column's and row's offset; does not start.
    deep_worker(const deep_rect& region, std::uint16_t* count, int lim, unsigned sizex, unsigned sizey,
                notify_sink* hwnd, unsigned threads = 0);
    // Waits for the thread body to end if it was started; set stop = 2 first to make that quick.
    ~deep_worker() override;

    // 0 = run on, 1 = cancel (end message 1), 2 = end silently. Read at every progress point; while the
    // reference orbit is computed, a non-zero value also cuts it short.
    std::atomic<int> stop{0};

    unsigned get_threads() const { return threads; }
    // True when the pixels take the wide loop: a pixel is finer than about 2^-480 (1e-144) in the plane.
    bool get_wide() const { return wide; }
    // Once finished: seconds spent on the reference orbit, and its length in steps.
    double orbit_seconds() const { return orbit_time; }
    unsigned orbit_length() const;

    // Test seam, before Start: as mandelbro's, called on the job's thread right after each progress
    // message and the stop check that follows it.
    using progress_hook_fn = row_spread::progress_hook_fn;
    void set_progress_hook(progress_hook_fn hook, void* ctx);
    // Test and benchmark seams, before Start: the set of pixel loops, and the wide loop at any depth.
    void set_kernels(const deep_kernels& kernels);
    void set_wide(bool on);
    // Test and benchmark seam, before Start: whether the double loop may take blocks of steps without
    // the tests where the orbit's bounds allow it (on by default; the counts are the same either way).
    void set_blocks(bool on);
    // Test seam, before Start: in the wide loop, reference values below 2^exponent in magnitude take the
    // exact out-of-line step (by default those below 2^-400, too small for the loop's tests).
    void set_exact_below(long exponent);

  protected:
    int Run() override;

  private:
    void post(unsigned wparam);

    deep_rect region;               // the job's region
    int lim;                        // iterations
    notify_sink* hwnd;              // receives progress and end messages; may be null
    unsigned sizex;                 // pixels
    unsigned sizey;                 // pixels
    unsigned threads;               // compute threads of this job
    bool wide;                      // the wide loop
    long exact_below;               // wide loop: reference values below 2^exact_below step exactly
    double orbit_time = 0;          // seconds
    std::shared_ptr<deep_job> job;  // shared with the helper tasks, which may outlive this object
    progress_hook_fn progress_hook = nullptr;
    void* progress_ctx = nullptr;
};
