#pragma once

#include <atomic>
#include <vector>

#include "engine/notify_sink.h"

// Records every message a worker posts; can write a stop value into the worker when it sees a given
// message. post() runs on the worker's thread; read `got` only once the worker has finished.
class test_sink : public notify_sink {
  public:
    void post(unsigned wparam) override {
        got.push_back(wparam);
        if (stop_target && wparam == stop_on) stop_target->store(stop_value);
    }

    std::vector<unsigned> got;                // messages in the order posted
    std::atomic<int>* stop_target = nullptr;  // the worker's stop, when set
    unsigned stop_on = 0;                     // message that triggers the write
    int stop_value = 0;                       // value written into stop
};

// The progress messages a worker sends for `rows` rows up to `up_to_row`: one per fifth row from row 0,
// wparam percent + 2.
inline std::vector<unsigned> progress_for(unsigned rows, unsigned up_to_row) {
    std::vector<unsigned> v;
    for (unsigned r = 0; r < rows && r <= up_to_row; r += 5) v.push_back(r * 100 / rows + 2);
    return v;
}

inline std::vector<unsigned> with_end(std::vector<unsigned> v, unsigned end) {
    v.push_back(end);
    return v;
}

// Writes `value` into a worker's stop right after its check at progress row `row`, so that the next
// check is the first to see it (a worker's progress hook; runs on the job's thread).
struct stop_after_check {
    std::atomic<int>* stop;
    unsigned row;
    int value;
    static void hook(void* ctx, unsigned r) {
        auto* self = static_cast<stop_after_check*>(ctx);
        if (r == self->row) self->stop->store(self->value);
    }
};
