#pragma once

#include <cstddef>
#include <cstdint>

// The loop of the flat image for each instruction set: out[x] = (table[min(in[x], last)] + 10) mod 256
// for x < n, reading nothing outside table[0 .. last]. Every set gives the same bytes. Any thread; the
// sets are immutable.
struct flat_rows {
    const char* name;  // "avx512", "avx2" or "scalar"
    void (*run)(const std::uint16_t* in, std::uint8_t* out, std::size_t n, const std::uint8_t* table,
                unsigned last);

    // The fastest set this processor runs (AVX-512F, else AVX2, else scalar; chosen at run time).
    static const flat_rows& best();
    // One pixel after another.
    static const flat_rows& scalar();
    // The AVX2 set, or nullptr when this processor lacks AVX2 or the build has no AVX2 code.
    static const flat_rows* avx2();
    // The AVX-512F set, or nullptr when this processor lacks AVX-512F or the build has no such code.
    static const flat_rows* avx512();

    // A vector loop reads the four table bytes from min(index, last - 3) on, so it needs a table of at
    // least this many entries; shorter tables go to the scalar loop.
    static constexpr unsigned min_vector_table = 4;
};
