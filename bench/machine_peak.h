#pragma once

#include "engine/precision.h"
#include "engine/row_kernels.h"

// What this machine can do, measured in the run, and the peak rate of the escape-time loop that follows
// from it. Any thread; the measurement takes about a second and keeps every core busy for part of it.
struct machine_peak {
    unsigned cores = 1;      // processors this process may run on
    double clock_one = 0;    // GHz, one core busy (a chain of dependent integer adds, one per cycle)
    double clock_all = 0;    // GHz per core, every core busy with the same chain
    const char* set = "";    // the row loops' name
    int lanes_single = 1;    // single-precision pixels per vector of those loops
    int lanes_double = 1;    // double-precision pixels per vector
    double vector_rate = 0;  // G vector adds and multiplies per second and core, of that width (an even mix)
    double x87_rate = 0;     // G x87 adds and multiplies per second and core

    // Operations of one iteration, as the loops take most of them, in blocks without the escape test:
    // (zr + zi) * (zr - zi) + cr and zr * zi * 2 + ci, 3 multiplies (or 2 and the doubling as an add) and
    // 4 adds or subtractions. The test (2 multiplies, an add and the comparison) comes once per block of
    // up to 16 steps (128 on the x87 unit) and is left out, as are the two adds with which the x87 loop
    // forms each step's cr and ci from two doubles.
    static constexpr int vector_ops_per_iteration = 7;
    static constexpr int x87_ops_per_iteration = 7;

    // Iterations per second and core at the peak: lanes x vector_rate / 7, or x87_rate / 7.
    double one_core(working_precision p) const;
    // The same on every core, each at clock_all.
    double all_cores(working_precision p) const { return one_core(p) * cores * clock_all / clock_one; }
    // Operations per cycle, and iterations per cycle at the peak (at clock_one).
    double vector_ops() const { return vector_rate / clock_one; }
    double x87_ops() const { return x87_rate / clock_one; }
    double per_cycle(working_precision p) const { return one_core(p) / (clock_one * 1e9); }

    // Measures the machine for the row loops `kernels`.
    static machine_peak measure(const row_kernels& kernels);
    // Measures again and keeps the higher of each figure (clocks and rates): on a shared machine some
    // measurements find the core less disturbed than others.
    void refine(const row_kernels& kernels);
    // Prints the figures and how each peak is derived, a few lines on stdout.
    void print() const;
};
