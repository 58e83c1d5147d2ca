#pragma once

#include <cstdint>

// The per-row loops of the worker for each precision, as one set per instruction set. A kernel computes
// the sizex counts of one row from the prepared column real parts and the row's imaginary part, exactly
// as the literal loop does. Called by any compute thread; the sets are immutable.
struct row_kernels {
    const char* name;  // "avx2", "sse2" or "scalar"
    void (*single_row)(const float* cols, float ci, unsigned sizex, int lim, std::uint16_t* out);
    void (*double_row)(const double* cols, double ci, unsigned sizex, int lim, std::uint16_t* out);
    void (*extended_row)(const long double* cols, long double ci, unsigned sizex, int lim,
                         std::uint16_t* out);

    // The fastest set this processor runs (AVX2 when present, chosen at run time).
    static const row_kernels& best();
    // The set for every x86-64 (SSE2), or the scalar set on other processors.
    static const row_kernels& portable();
    // One pixel at a time.
    static const row_kernels& scalar();
    // The AVX2 set, or nullptr when this processor lacks AVX2 or the build has no AVX2 code.
    static const row_kernels* avx2();
};
