#include "engine/worker_pool.h"

#include <algorithm>
#include <cfenv>
#include <utility>

worker_pool& worker_pool::instance() {
    static worker_pool pool;
    return pool;
}

unsigned worker_pool::core_count() {
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : n;
}

worker_pool::worker_pool() { reserve(core_count()); }

worker_pool::~worker_pool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        shutdown_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void worker_pool::reserve(unsigned n) {
    n = std::min(n, max_threads);
    std::lock_guard<std::mutex> lock(mutex_);
    while (threads_.size() < n && !shutdown_) threads_.emplace_back([this] { loop(); });
}

unsigned worker_pool::size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<unsigned>(threads_.size());
}

void worker_pool::submit(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void worker_pool::loop() {
    // A thread inherits the floating-point modes of the thread that started it; the workers' results
    // depend on round-to-nearest without flush-to-zero, so start from the defaults whoever that was.
    std::fesetenv(FE_DFL_ENV);
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return shutdown_ || !queue_.empty(); });
            if (shutdown_) return;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        task();
    }
}
