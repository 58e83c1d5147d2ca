#include "engine/row_spread.h"

#include <algorithm>

#include "engine/worker_pool.h"

row_spread::row_spread(unsigned sizex, unsigned sizey)
    : sizey(sizey), done(std::make_unique<std::atomic<unsigned char>[]>(sizey)) {
    for (unsigned r = 0; r < sizey; ++r) done[r].store(sizex == 0 ? 1 : 0, std::memory_order_relaxed);
    if (sizex == 0) next_row.store(sizey, std::memory_order_relaxed);
}

bool row_spread::take(void* ctx, unsigned* row) {
    auto* s = static_cast<row_spread*>(ctx);
    if (s->quit.load(std::memory_order_acquire)) return false;
    const unsigned r = s->next_row.fetch_add(1, std::memory_order_relaxed);
    if (r >= s->sizey) return false;
    *row = r;
    return true;
}

void row_spread::mark(const unsigned* rows, unsigned n) {
    for (unsigned i = 0; i < n; ++i) done[rows[i]].store(1, std::memory_order_release);
}

void row_spread::start_helpers(unsigned threads, const std::function<void()>& help) const {
    const unsigned helpers = std::min(threads, std::max(sizey, 1u)) - 1;
    if (helpers == 0) return;
    worker_pool& pool = worker_pool::instance();
    pool.reserve(helpers + 1);
    pool.submit_copies(helpers, help);
}

bool row_spread::enter() {
    std::lock_guard<std::mutex> lock(mutex);
    if (closed) return false;
    ++active;
    return true;
}

void row_spread::announce(unsigned n) {
    completed.fetch_add(n, std::memory_order_release);
    completed.notify_one();
}

void row_spread::leave() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        --active;
    }
    left.notify_all();
}

int row_spread::drive(notify_sink* hwnd, const std::atomic<int>& stop, progress_hook_fn hook, void* hook_ctx,
                      unsigned (*run_own)(void* ctx), void* own_ctx) {
    bool fed_out = false;        // this thread's feed has nothing left
    unsigned frontier = 0;       // rows 0..frontier-1 are written
    unsigned next_progress = 0;  // the next row that earns a progress message
    int noticed = 0;             // the stop value that ended the loop early, or 0
    for (;;) {
        const unsigned seen = completed.load(std::memory_order_acquire);
        while (frontier < sizey && done[frontier].load(std::memory_order_acquire)) ++frontier;
        while (next_progress < frontier) {
            const auto percent =
                static_cast<unsigned>(static_cast<unsigned long long>(next_progress) * 100 / sizey);
            if (hwnd) hwnd->post(percent + 2);
            const int s = stop.load(std::memory_order_acquire);
            if (hook) hook(hook_ctx, next_progress);
            if (s == 1 || s == 2) {
                noticed = s;
                break;
            }
            next_progress += 5;
        }
        if (noticed != 0 || frontier == sizey) break;
        if (!fed_out) {
            if (run_own(own_ctx) == 0) fed_out = true;
            continue;
        }
        completed.wait(seen, std::memory_order_acquire);  // the rest is in the helpers' hands
    }

    // No row is taken from here on; finish the rows this thread has begun and wait until every helper
    // has left the grid.
    quit.store(true, std::memory_order_release);
    while (!fed_out && run_own(own_ctx) != 0) {
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        closed = true;
        left.wait(lock, [&] { return active == 0; });
    }
    return noticed;
}
