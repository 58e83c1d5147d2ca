#include "engine/worker_thread.h"

#include <chrono>
#include <thread>

#include "engine/worker_pool.h"

worker_thread::~worker_thread() { wait_finished(); }

void worker_thread::Start() {
    if (started_) return;
    started_ = true;
    worker_pool::instance().submit([this] { body(); });
}

void worker_thread::wait_finished() const {
    if (!started_) return;
    // The body sends its end notice just before it finishes, so this wait is short; the body never
    // touches this object after setting the flag, so nothing but the flag can be waited on.
    for (unsigned spins = 0; !finished(); ++spins) {
        if (spins < 1000)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

void worker_thread::Exit(int code) { throw exit_signal{code}; }

void worker_thread::body() {
    int code = 0;
    try {
        code = Run();
    } catch (const exit_signal& e) {
        code = e.code;
    }
    exit_code_ = code;
    finished_.store(true, std::memory_order_release);
}
