#pragma once

#include "engine/lane_feed.h"
#include "engine/precision.h"

// The loops of the worker for each precision, as one set per instruction set. A call computes pixels,
// taking rows from the feed as its lanes need them, until at least one row is complete (listed in
// feed.completed; returns how many) or nothing is left (returns 0). Every count is the literal loop's.
// Any compute thread; the sets are immutable.
struct row_kernels {
    using run_fn = unsigned (*)(lane_feed& feed);

    const char* name;  // "avx512", "avx2", "sse2", "lanes" or "scalar"
    run_fn single_run;
    run_fn double_run;
    run_fn extended_run;

    // The loop of precision p.
    run_fn run(working_precision p) const;

    // The fastest set this processor runs (AVX-512F, else AVX2, else portable; chosen at run time).
    static const row_kernels& best();
    // The set for every x86-64 (SSE2), or plain scalar lanes on other processors.
    static const row_kernels& portable();
    // One pixel after another, one row per call.
    static const row_kernels& scalar();
    // The AVX2 set (with FMA), or nullptr when this processor lacks them or the build has no AVX2 code.
    static const row_kernels* avx2();
    // The AVX-512F set, or nullptr when this processor lacks AVX-512F or the build has no such code.
    static const row_kernels* avx512();
};
