#pragma once

#include "engine/row_supply.h"

// An extended-precision coordinate as two doubles whose sum is exactly the coordinate, for a loop that
// loads it with two fast loads where one 80-bit load would be slow.
struct split_coordinate {
    double hi;  // the coordinate rounded to double
    double lo;  // the rest, exact
};

// What one compute thread of a job works from and reports to: the prepared coordinates, the grid, the
// supply of rows, and the loop's own state between calls. One per compute thread; only that thread uses it.
// Up to 130 rows are in flight on one thread, and one call can finish up to 1200.
struct lane_feed : row_supply<130, 1200> {
    static constexpr int state_bytes = 8192;  // room for the lanes' saved state

    // fixed for the job
    const void* cols = nullptr;  // sizex column real parts in the working precision
    const void* rows = nullptr;  // row imaginary parts in the working precision
    // Extended precision only: the same coordinates split in two, or null when one does not split exactly.
    const split_coordinate* cols_split = nullptr;
    const split_coordinate* rows_split = nullptr;

    // the loop's state between calls
    alignas(64) unsigned char state[state_bytes];
};
