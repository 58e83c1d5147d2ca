#include "bench/machine_peak.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "bench/rates.h"
#include "engine/worker_pool.h"

namespace {

// Every probe is timed by the processor time of its own thread, so that a share of the core taken by
// other programs does not count as slowness.
double now() { return cpu_seconds(CLOCK_THREAD_CPUTIME_ID); }

double seconds_since(double t0) { return now() - t0; }

// Seconds for n rounds of 8 dependent integer adds: 8n cycles.
double add_chain(long n) {
    long x = 0;
    const double t0 = now();
    for (long i = 0; i < n; ++i)
        asm volatile(
            "add $1, %0\n add $1, %0\n add $1, %0\n add $1, %0\n"
            "add $1, %0\n add $1, %0\n add $1, %0\n add $1, %0\n"
            : "+r"(x));
    return seconds_since(t0);
}

constexpr long chain_rounds = 5'000'000;  // 40 million cycles, about 12 ms

double clock_ghz(long rounds) {
    double best = 1e30;
    for (int r = 0; r < 10; ++r) best = std::min(best, add_chain(rounds));
    return 8.0 * static_cast<double>(rounds) / best / 1e9;
}

// The clock of each core while all of them run the chain at once; the mean over the cores.
double clock_all_cores(unsigned cores) {
    std::vector<double> ghz(cores);
    std::atomic<unsigned> ready{0};
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < cores; ++i)
        threads.emplace_back([&, i] {
            ready.fetch_add(1);
            while (ready.load() < cores) {
            }
            ghz[i] = clock_ghz(chain_rounds);
        });
    for (std::thread& t : threads) t.join();
    double sum = 0;
    for (double g : ghz) sum += g;
    return sum / cores;
}

// Independent accumulators of 1, half of them added 0 and half multiplied by 1 in each round (the adds
// first, then the multiplies), in registers of the given width; seconds for n rounds.
#define ZZ_OP(op, c, r, a) op " %%" r #c ", %%" r #a ", %%" r #a "\n"
#define ZZ_SIX(op, c, r, a, b, d, e, f, g) \
    ZZ_OP(op, c, r, a)                     \
    ZZ_OP(op, c, r, b) ZZ_OP(op, c, r, d) ZZ_OP(op, c, r, e) ZZ_OP(op, c, r, f) ZZ_OP(op, c, r, g)
#define ZZ_SET(mov, r, a, b, d, e, f, g) \
    ZZ_OP(mov, 1, r, a)                  \
    ZZ_OP(mov, 1, r, b) ZZ_OP(mov, 1, r, d) ZZ_OP(mov, 1, r, e) ZZ_OP(mov, 1, r, f) ZZ_OP(mov, 1, r, g)

const float ones[16] __attribute__((aligned(64))) = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// 24 accumulators in zmm2..zmm25; zmm0 holds 0, zmm1 holds 1
__attribute__((target("avx512f"))) double zmm_mix(long n) {
    const double t0 = now();
    asm volatile(
        "vxorps %%zmm0, %%zmm0, %%zmm0\n vbroadcastss %[one], %%zmm1\n"
        // vmovaps %zmm1, %zmmN is written as the three-operand vorps, to reuse the pattern
        ZZ_SET("vorps", "zmm", 2, 3, 4, 5, 6, 7) ZZ_SET("vorps", "zmm", 8, 9, 10, 11, 12, 13)
            ZZ_SET("vorps", "zmm", 14, 15, 16, 17, 18, 19) ZZ_SET(
                "vorps", "zmm", 20, 21, 22, 23, 24, 25) "1:\n" ZZ_SIX("vaddps", 0, "zmm", 2, 3, 4, 5, 6, 7)
                ZZ_SIX("vaddps", 0, "zmm", 8, 9, 10, 11, 12, 13)
                    ZZ_SIX("vmulps", 1, "zmm", 14, 15, 16, 17, 18, 19)
                        ZZ_SIX("vmulps", 1, "zmm", 20, 21, 22, 23, 24, 25) "dec %[n]\n jnz 1b\n vzeroupper\n"
        : [n] "+r"(n)
        : [one] "m"(ones[0])
        : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11",
          "xmm12", "xmm13", "xmm14", "xmm15", "xmm16", "xmm17", "xmm18", "xmm19", "xmm20", "xmm21", "xmm22",
          "xmm23", "xmm24", "xmm25", "cc");
    return seconds_since(t0);
}

// 12 accumulators in ymm2..ymm13; ymm0 holds 0, ymm1 holds 1
__attribute__((target("avx2"))) double ymm_mix(long n) {
    const double t0 = now();
    asm volatile(
        "vxorps %%ymm0, %%ymm0, %%ymm0\n vbroadcastss %[one], %%ymm1\n" ZZ_SET("vorps", "ymm", 2, 3, 4, 5, 6,
                                                                               7)
            ZZ_SET("vorps", "ymm", 8, 9, 10, 11, 12, 13) "1:\n" ZZ_SIX("vaddps", 0, "ymm", 2, 3, 4, 5, 6, 7)
                ZZ_SIX("vmulps", 1, "ymm", 8, 9, 10, 11, 12, 13) "dec %[n]\n jnz 1b\n vzeroupper\n"
        : [n] "+r"(n)
        : [one] "m"(ones[0])
        : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11",
          "xmm12", "xmm13", "cc");
    return seconds_since(t0);
}

// the same with SSE's two-operand forms
#define ZZ_OP2(op, c, a) op " %%xmm" #c ", %%xmm" #a "\n"
#define ZZ_SIX2(op, c, a, b, d, e, f, g) \
    ZZ_OP2(op, c, a) ZZ_OP2(op, c, b) ZZ_OP2(op, c, d) ZZ_OP2(op, c, e) ZZ_OP2(op, c, f) ZZ_OP2(op, c, g)
double xmm_mix(long n) {
    const double t0 = now();
    asm volatile("xorps %%xmm0, %%xmm0\n movaps %[one], %%xmm1\n" ZZ_SIX2("movaps", 1, 2, 3, 4, 5, 6, 7)
                     ZZ_SIX2("movaps", 1, 8, 9, 10, 11, 12, 13) "1:\n" ZZ_SIX2("addps", 0, 2, 3, 4, 5, 6, 7)
                         ZZ_SIX2("mulps", 1, 8, 9, 10, 11, 12, 13) "dec %[n]\n jnz 1b\n"
                 : [n] "+r"(n)
                 : [one] "m"(ones[0])
                 : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10",
                   "xmm11", "xmm12", "xmm13", "cc");
    return seconds_since(t0);
}

// Seven x87 accumulators, each added 1 and multiplied by 1 per round (a latency of seven needs seven);
// seconds for n rounds of 14 operations.
double x87_mix(long n) {
    const double t0 = now();
    asm volatile(
        "fld1\n fld1\n fld1\n fld1\n fld1\n fld1\n fld1\n fld1\n"
        "1:\n"
        "fadd %%st, %%st(1)\n fmul %%st, %%st(2)\n fadd %%st, %%st(3)\n fmul %%st, %%st(4)\n"
        "fadd %%st, %%st(5)\n fmul %%st, %%st(6)\n fadd %%st, %%st(7)\n fmul %%st, %%st(1)\n"
        "fadd %%st, %%st(2)\n fmul %%st, %%st(3)\n fadd %%st, %%st(4)\n fmul %%st, %%st(5)\n"
        "fadd %%st, %%st(6)\n fmul %%st, %%st(7)\n"
        "dec %[n]\n jnz 1b\n"
        "fninit\n"
        : [n] "+r"(n)
        :
        : "cc", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
    return seconds_since(t0);
}

// G operations per second: ops operations per round.
double ops_rate(double (*probe)(long), int ops) {
    // many short runs, the best: on a shared machine some of them find the core's pipes to themselves
    constexpr long rounds = 1'000'000;
    double best = 1e30;
    for (int r = 0; r < 40; ++r) best = std::min(best, probe(rounds));
    return ops * static_cast<double>(rounds) / (best * 1e9);
}

}  // namespace

double machine_peak::one_core(working_precision p) const {
    switch (p) {
        case working_precision::single:
            return lanes_single * vector_rate * 1e9 / vector_ops_per_iteration;
        case working_precision::double_:
            return lanes_double * vector_rate * 1e9 / vector_ops_per_iteration;
        case working_precision::extended:
            return x87_rate * 1e9 / x87_ops_per_iteration;
    }
    return 0;
}

machine_peak machine_peak::measure(const row_kernels& kernels) {
    machine_peak m;
    m.cores = worker_pool::core_count();
    m.set = kernels.name;
    m.clock_one = clock_ghz(chain_rounds);
    double (*probe)(long) = nullptr;
    if (std::strcmp(kernels.name, "avx512") == 0) {
        m.lanes_single = 16;
        m.lanes_double = 8;
        probe = zmm_mix;
    } else if (std::strcmp(kernels.name, "avx2") == 0) {
        m.lanes_single = 8;
        m.lanes_double = 4;
        probe = ymm_mix;
    } else if (std::strcmp(kernels.name, "sse2") == 0) {
        m.lanes_single = 4;
        m.lanes_double = 2;
        probe = xmm_mix;
    }
    // scalar loops: one pixel per operation, at the rate of SSE's operations
    m.vector_rate = probe == zmm_mix ? ops_rate(zmm_mix, 24) : ops_rate(probe ? probe : xmm_mix, 12);
    m.x87_rate = ops_rate(x87_mix, 14);
    m.clock_all = clock_all_cores(m.cores);
    return m;
}

void machine_peak::refine(const row_kernels& kernels) {
    const machine_peak m = measure(kernels);
    clock_one = std::max(clock_one, m.clock_one);
    clock_all = std::max(clock_all, m.clock_all);
    vector_rate = std::max(vector_rate, m.vector_rate);
    x87_rate = std::max(x87_rate, m.x87_rate);
}

void machine_peak::print() const {
    std::printf(
        "machine: %u cores, row loops \"%s\"; clock %.2f GHz on one core, %.2f GHz per core on all %u\n",
        cores, set, clock_one, clock_all, cores);
    std::printf("  (clock: a chain of dependent integer adds, one per cycle)\n");
    std::printf("  vector: %.2f adds and multiplies per cycle (%d-lane single, %d-lane double), x87: %.2f\n",
                vector_ops(), lanes_single, lanes_double, x87_ops());
    std::printf(
        "  peak per core and cycle: single %d x %.2f / %d = %.3f it, double %d x %.2f / %d = %.3f it,\n",
        lanes_single, vector_ops(), vector_ops_per_iteration, per_cycle(working_precision::single),
        lanes_double, vector_ops(), vector_ops_per_iteration, per_cycle(working_precision::double_));
    std::printf("  extended %.2f / %d = %.3f it (an iteration: 3 multiplies and 4 adds; the escape test\n",
                x87_ops(), x87_ops_per_iteration, per_cycle(working_precision::extended));
    std::printf("  comes once per block of steps and is left out)\n");
    std::printf(
        "  peak: single %.2f, double %.2f, extended %.3f G it/s per core; on all cores %.1f, %.1f, %.2f\n",
        one_core(working_precision::single) / 1e9, one_core(working_precision::double_) / 1e9,
        one_core(working_precision::extended) / 1e9, all_cores(working_precision::single) / 1e9,
        all_cores(working_precision::double_) / 1e9, all_cores(working_precision::extended) / 1e9);
}
