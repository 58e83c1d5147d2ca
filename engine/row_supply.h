#pragma once

#include <cstddef>
#include <cstdint>

// What a compute thread's loops take pixels from and write counts to: the grid, the supply of rows and
// the rows in flight between calls, shared by the feeds of every loop. One per compute thread; only that
// thread uses it. Slots: rows one thread can have in flight; Completed: rows one call can finish.
template <int Slots, int Completed>
struct row_supply {
    static constexpr int max_slots = Slots;
    static constexpr int max_completed = Completed;

    // fixed for the job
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
};

// The operations on a supply, for the loops. Those are built for different instruction sets, so these have
// internal linkage: the linker must never pick one file's copy for another.
namespace supply {
namespace {

// The next pixel for a lane: the next column of the row being handed out, or column 0 of the next row
// take() gives (which gets a free slot); false when there is nothing left.
template <int S, int C>
inline bool next_pixel(row_supply<S, C>& f, unsigned* row, unsigned* col, int* slot) {
    if (!f.has_row || f.next_col == f.sizex) {
        f.has_row = false;
        unsigned r = 0;
        if (f.exhausted || !f.take(f.take_ctx, &r)) {
            f.exhausted = true;
            return false;
        }
        int free_slot = 0;
        while (f.slot_left[free_slot] != 0) ++free_slot;  // in flight: a row per lane and this one
        f.slot_row[free_slot] = r;
        f.slot_left[free_slot] = f.sizex;
        f.cur_slot = free_slot;
        f.cur_row = r;
        f.next_col = 0;
        f.has_row = true;
    }
    *row = f.cur_row;
    *col = f.next_col++;
    *slot = f.cur_slot;
    return true;
}

// Writes the count of pixel `pix` of the row in `slot`; a row whose last count this is becomes complete.
template <int S, int C>
inline void write_count(row_supply<S, C>& f, std::size_t pix, int slot, long long count) {
    f.count[pix] = static_cast<std::uint16_t>(count);
    if (--f.slot_left[slot] == 0) f.completed[f.ncompleted++] = f.slot_row[slot];
}

}  // namespace
}  // namespace supply
