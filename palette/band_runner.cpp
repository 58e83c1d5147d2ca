#include "palette/band_runner.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "engine/worker_pool.h"

namespace {

// Shared by the caller and the helpers; a helper that starts after the last band was taken
// finds nothing to do and never touches `band`.
struct band_state {
    const std::function<void(int)>* band = nullptr;
    int bands = 0;
    std::atomic<int> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    int done = 0;  // guarded by mutex

    void work() {
        for (;;) {
            const int i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= bands) return;
            (*band)(i);
            std::lock_guard<std::mutex> lock(mutex);
            if (++done == bands) finished.notify_all();
        }
    }
};

}  // namespace

void run_bands(int bands, const std::function<void(int)>& band) {
    if (bands <= 0) return;
    if (bands == 1) {
        band(0);
        return;
    }
    auto state = std::make_shared<band_state>();
    state->band = &band;
    state->bands = bands;
    worker_pool& pool = worker_pool::instance();
    const int helpers = std::min<int>(bands - 1, static_cast<int>(worker_pool::core_count()) - 1);
    for (int i = 0; i < helpers; ++i) pool.submit([state] { state->work(); });
    state->work();
    std::unique_lock<std::mutex> lock(state->mutex);
    state->finished.wait(lock, [&] { return state->done == state->bands; });
}

int bands_for(long long bytes) {
    if (bytes < (256 << 10)) return 1;
    const long long cores = worker_pool::core_count();
    return static_cast<int>(std::clamp<long long>(bytes / (128 << 10), 1, std::min<long long>(cores * 2, 32)));
}
