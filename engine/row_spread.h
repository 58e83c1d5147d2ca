#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/notify_sink.h"

// The rows of one job handed out to its compute threads and tracked as written. Made before the helpers
// start; drive and start_helpers on the job's own thread, take, mark and a helper's enter, announce and
// leave on any compute thread.
class row_spread {
  public:
    // Called on the job's thread with the row number right after each progress message and the stop check
    // that follows it (the check has not seen what the hook writes).
    using progress_hook_fn = void (*)(void* ctx, unsigned row);

    // A grid without columns (sizex 0) has nothing to compute: its rows are complete from the start.
    row_spread(unsigned sizex, unsigned sizey);

    // A feed's take(): the next row nobody has taken (ctx: this); false when none is left or after quit.
    static bool take(void* ctx, unsigned* row);
    // Marks the n rows as written.
    void mark(const unsigned* rows, unsigned n);

    // Queues the helpers of a job of `threads` compute threads, the job's own among them and no more than
    // one per row, each running `help` on the pool.
    void start_helpers(unsigned threads, const std::function<void()>& help) const;
    // A helper's part: enter (false when the job is closed: then it must not compute), announce the rows
    // of each call that finished some, and leave once its feed is dry.
    bool enter();
    void announce(unsigned n);
    void leave();

    // The job's own thread: computes with run_own(own_ctx), which marks the rows it finishes and returns
    // how many (0 once its feed is dry), and then waits for the helpers. Posts progress p * 100 / sizey + 2
    // to hwnd (may be null) for rows p = 0, 5, 10, ... once rows 0..p are all written, reading stop right
    // after each such message. A stop of 1 or 2 ends it early: no further row is handed out, its own begun
    // rows are finished. Returns once every helper has left, with the stop value that ended it, or 0.
    int drive(notify_sink* hwnd, const std::atomic<int>& stop, progress_hook_fn hook, void* hook_ctx,
              unsigned (*run_own)(void* ctx), void* own_ctx);
    // The same with job.run(feed) as the job's own computing.
    template <class Job, class Feed>
    int drive(notify_sink* hwnd, const std::atomic<int>& stop, progress_hook_fn hook, void* hook_ctx,
              Job& job, Feed& feed) {
        struct own {
            Job& job;
            Feed& feed;
        } mine{job, feed};
        unsigned (*const run_own)(void* ctx) = [](void* ctx) -> unsigned {
            own& o = *static_cast<own*>(ctx);
            return o.job.run(o.feed);
        };
        return drive(hwnd, stop, hook, hook_ctx, run_own, &mine);
    }

  private:
    unsigned sizey;                                      // pixels
    std::unique_ptr<std::atomic<unsigned char>[]> done;  // per row: 1 once all its counts are written

    std::atomic<unsigned> next_row{0};   // the next row nobody has taken
    std::atomic<bool> quit{false};       // set by the job's own thread: take no further rows
    std::atomic<unsigned> completed{0};  // rows finished by helpers; waited on by the job's thread

    std::mutex mutex;
    std::condition_variable left;  // a helper left the job
    unsigned active = 0;           // helpers inside the job; guarded by mutex
    bool closed = false;           // no helper may enter any more; guarded by mutex
};
