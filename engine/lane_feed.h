#pragma once

#include <cstdint>

// An extended-precision coordinate as two doubles whose sum is exactly the coordinate, for a loop that
// loads it with two fast loads where one 80-bit load would be slow.
struct split_coordinate {
    double hi;  // the coordinate rounded to double
    double lo;  // the rest, exact
};

// What one compute thread of a job works from and reports to: the prepared coordinates, the grid, the
// supply of rows, and the loop's own state between calls. One per compute thread; only that thread uses it.
struct lane_feed {
    static constexpr int max_slots = 130;       // rows one thread can have in flight
    static constexpr int max_completed = 1200;  // rows one call can finish
    static constexpr int state_bytes = 8192;    // room for the lanes' saved state

    // fixed for the job
    const void* cols = nullptr;  // sizex column real parts in the working precision
    const void* rows = nullptr;  // row imaginary parts in the working precision
    // Extended precision only: the same coordinates split in two, or null when one does not split exactly.
    const split_coordinate* cols_split = nullptr;
    const split_coordinate* rows_split = nullptr;
    unsigned sizex = 0;                                // pixels, at least 1
    int lim = 1;                                       // iterations, 1..65535
    std::uint16_t* count = nullptr;                    // the grid, row after row
    bool (*take)(void* ctx, unsigned* row) = nullptr;  // hands out the next row; false when none is left
    void* take_ctx = nullptr;

    // filled by each call
    unsigned completed[max_completed];  // rows whose counts are all written
    unsigned ncompleted = 0;

    // the loop's state between calls
    bool started = false;
    bool exhausted = false;  // take() has said no
    bool has_row = false;    // cur_row still has columns nobody took
    unsigned cur_row = 0;
    unsigned next_col = 0;
    int cur_slot = 0;
    unsigned slot_row[max_slots] = {};   // row held by each slot
    unsigned slot_left[max_slots] = {};  // pixels of that row not yet written; 0 = slot free
    alignas(64) unsigned char state[state_bytes];
};
