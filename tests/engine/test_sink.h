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
