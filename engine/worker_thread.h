#pragma once

#include <atomic>

// A thread of its own for one piece of work: Start runs Run on a pool thread; the owner polls finished().
// Start, finished and wait_finished are called by the owner's thread; Exit only from inside Run.
class worker_thread {
  public:
    worker_thread() = default;
    worker_thread(const worker_thread&) = delete;
    worker_thread& operator=(const worker_thread&) = delete;
    // Waits for the body to end if it was started.
    virtual ~worker_thread();

    // Starts the body; a second call does nothing.
    void Start();
    // True once the body has returned or left through Exit; after that the body touches nothing.
    bool finished() const { return finished_.load(std::memory_order_acquire); }
    // True once Start was called.
    bool started() const { return started_; }
    // The body's exit code; meaningful once finished.
    int exit_code() const { return exit_code_; }
    // Blocks until finished (returns at once when never started).
    void wait_finished() const;

  protected:
    // The thread body. Its return value is the thread's exit code.
    virtual int Run() = 0;
    // Ends the body at once from inside Run; nothing after it runs.
    [[noreturn]] void Exit(int code);

  private:
    struct exit_signal {
        int code;  // exit code
    };
    void body();

    bool started_ = false;               // owner's thread only
    std::atomic<bool> finished_{false};  // set by the body as its very last action
    int exit_code_ = 0;                  // written by the body, read after finished
};
