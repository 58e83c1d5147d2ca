#pragma once

#include "engine/row_supply.h"
#include "engine/wide_real.h"

class deep_orbit;

// What the pixel loops of a deep job read: the reference orbit and each column's and row's offset from
// the reference point. Fixed before the loops start; read by every compute thread.
struct deep_tables {
    const double* z = nullptr;            // (re, im) of the orbit, deep_orbit::table()
    const double* z2 = nullptr;           // the same doubled, deep_orbit::doubled()
    const deep_orbit* orbit = nullptr;    // its exact values and special indices
    unsigned n = 0;                       // index of the orbit's last value
    const double* col_re = nullptr;       // double loop: real offset of each column
    const double* row_im = nullptr;       // double loop: imaginary offset of each row
    const wide_real* col_wide = nullptr;  // wide loop: the same with a wide exponent
    const wide_real* row_wide = nullptr;
    // double loop: deep_orbit::untested_bounds for blocks of long_block and of short_block steps, or
    // null for none
    const double* untested = nullptr;
    const double* untested_short = nullptr;
    long long untested_last = 0;           // their last entry, 2 n: idle groups, whose index runs on, read it
    static constexpr int long_block = 16;  // steps
    static constexpr int short_block = 4;  // steps
};

// What one compute thread of a deep job works from and reports to: the tables, the grid, the supply of
// rows and the loop's own state between calls. One per compute thread; only that thread uses it. Up to
// 72 rows are in flight on one thread, and one call can finish up to 72.
struct deep_feed : row_supply<72, 72> {
    static constexpr int state_bytes = 12288;  // room for the lanes' saved state

    // fixed for the job
    deep_tables tab;

    // the loop's state between calls
    alignas(64) unsigned char state[state_bytes];
};
