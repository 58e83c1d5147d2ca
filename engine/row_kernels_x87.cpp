// The extended-precision loop on x86-64: three pixels in flight on the x87 unit, whose eight registers
// hold the zr, zi of the three lanes and the temporaries of one lane's step. The x87 unit does one add
// or multiply per cycle with a latency of about seven, and a lane's step is a chain three deep, so one
// pixel after another leaves it idle most of the time while three keep it busy. Each lane's cr and ci
// come from memory as two doubles (a double load and an add, where an 80-bit load takes some fourteen
// cycles). A lane that leaves takes the next pixel at once, as the vector loops do.
//
// Most steps go in blocks without the escape test, as in the vector loops (lane_loop.h): when no lane
// may be outside the circle after a block, and every lane's |c|^2 is at most 3.9, no lane left inside
// it. Otherwise the block is done again from the state before it, with the test. The test runs on the
// SSE unit, on zr and zi rounded to double: it only decides whether a lane may be outside, and a lane
// that may have escaped at a step is tested again exactly by the caller.
//
// Every step is the literal loop's, in its order and in extended precision (x * 2 is x + x, and the
// sum hi + lo of a split coordinate is exact), so the counts are the same bytes.
#include <cstddef>
#include <cstring>

#include "engine/lane_loop.h"
#include "engine/row_kernels.h"

namespace {

constexpr int lane_count = 3;
constexpr int block = 128;  // steps of an untested block at most (each block stores and loads z in full)

// The lanes' state between calls, kept in lane_feed::state.
struct x87_lanes {
    long double z[2 * lane_count];  // zr, zi of lane 0, then lane 1, lane 2 (the asm reads them at 16 * i)
    struct coordinates {
        double cr_hi, cr_lo, ci_hi, ci_lo;
    } c[lane_count];              // the lanes' c (the asm reads lane k's at 32 * k)
    double zd[2 * lane_count];    // z rounded to double, for the asm's escape test
    long long start[lane_count];  // the step at which the lane's pixel began; its count is step - start
    std::size_t pix[lane_count];  // index of the pixel in the grid
    int slot[lane_count];         // feed slot of its row, or -1 for a lane with no pixel
    long long step;               // steps taken so far
    long long tested_until;       // the steps before this one are taken with the test (a block again)
    int busy;                     // lanes with a pixel
    unsigned fresh;               // lanes (bits 0..2) whose z is 0, loaded without reading z
    unsigned far;                 // lanes (bits 0..2) whose |c|^2 is above 3.9: every step is tested
    bool tested;                  // every lane's escape test at `step` is made: its step comes next
};
static_assert(sizeof(long double) == 16 && sizeof(x87_lanes::coordinates) == 32, "layout the asm assumes");
static_assert(sizeof(x87_lanes) <= lane_feed::state_bytes, "lane state too large");
static_assert(lane_count + 1 <= lane_feed::max_slots && lane_count <= lane_feed::max_completed);

using lane_loop::idle_start;  // a lane with no pixel never reaches the limit

// Puts the next pixel into lane k, starting at step `at`; a lane left without one iterates c = 0 from
// z = 0, which stays 0 and never escapes.
void feed_lane(lane_feed& f, x87_lanes& s, int k, long long at) {
    unsigned row = 0, col = 0;
    int slot = 0;
    s.z[2 * k] = 0;
    s.z[2 * k + 1] = 0;
    s.fresh |= 1u << k;
    s.far &= ~(1u << k);
    if (!supply::next_pixel(f, &row, &col, &slot)) {
        s.slot[k] = -1;
        s.c[k] = {0, 0, 0, 0};
        s.start[k] = idle_start;
        return;
    }
    s.pix[k] = static_cast<std::size_t>(row) * f.sizex + col;
    s.slot[k] = slot;
    s.c[k] = {f.cols_split[col].hi, f.cols_split[col].lo, f.rows_split[row].hi, f.rows_split[row].lo};
    const long double cr = static_cast<const long double*>(f.cols)[col];
    const long double ci = static_cast<const long double*>(f.rows)[row];
    if (!(cr * cr + ci * ci <= static_cast<long double>(lane_loop::near_bound))) s.far |= 1u << k;
    s.start[k] = at;
    ++s.busy;
}

long long limit_step(const x87_lanes& s, int lim) {
    long long first = idle_start;
    for (int k = 0; k < lane_count; ++k) first = s.start[k] < first ? s.start[k] : first;
    return first + lim;
}

// Loads the lanes' z from s.z (a fresh lane's z is 0: fldz, as 80-bit loads are slow), leaving the stack
// zr0 zi0 zr1 zi1 zr2 zi2, top first.
#define ZZ_X87_LOAD               \
    "test $4, %[fresh]\n"         \
    "jnz 20f\n"                   \
    "fldt 80(%[z])\n"             \
    "fldt 64(%[z])\n"             \
    "jmp 21f\n"                   \
    "20:\n"                       \
    "fldz\n"                      \
    "fldz\n"                      \
    "21:\n" /* zr2 zi2 */         \
    "test $2, %[fresh]\n"         \
    "jnz 22f\n"                   \
    "fldt 48(%[z])\n"             \
    "fldt 32(%[z])\n"             \
    "jmp 23f\n"                   \
    "22:\n"                       \
    "fldz\n"                      \
    "fldz\n"                      \
    "23:\n" /* zr1 zi1 zr2 zi2 */ \
    "test $1, %[fresh]\n"         \
    "jnz 24f\n"                   \
    "fldt 16(%[z])\n"             \
    "fldt 0(%[z])\n"              \
    "jmp 25f\n"                   \
    "24:\n"                       \
    "fldz\n"                      \
    "fldz\n"                      \
    "25:\n" /* zr0 zi0 zr1 zi1 zr2 zi2 */

// The step of the three lanes: a = zr + zi, b = zr - zi from copies, ab = a * b, p = zr * zi in zr's
// register, zr' = ab + cr, zi' = (p + p) + ci. ZR0 .. ZI2 follow each new value (empty, or an instruction
// that stores it as a double). The stack at the start and the end: zr0 zi0 zr1 zi1 zr2 zi2, top first.
#define ZZ_X87_STEP(ZR0, ZI0, ZR1, ZI1, ZR2, ZI2)               \
    "fld %%st(0)\n"         /* zr0 zr0 zi0 zr1 zi1 zr2 zi2 */   \
    "fadd %%st(2), %%st\n"  /* a zr0 zi0 zr1 zi1 zr2 zi2 */     \
    "fld %%st(1)\n"         /* zr0 a zr0 zi0 zr1 zi1 zr2 zi2 */ \
    "fsub %%st(3), %%st\n"  /* b a zr0 zi0 zr1 zi1 zr2 zi2 */   \
    "fmulp %%st, %%st(1)\n" /* ab zr0 zi0 zr1 zi1 zr2 zi2 */    \
    "fxch %%st(1)\n"        /* zr0 ab zi0 zr1 zi1 zr2 zi2 */    \
    "fmul %%st(2), %%st\n"  /* p ab zi0 zr1 zi1 zr2 zi2 */      \
    "fxch %%st(2)\n"        /* zi0 ab p zr1 zi1 zr2 zi2 */      \
    "fstp %%st(0)\n"        /* ab p zr1 zi1 zr2 zi2 */          \
    "fldl 0(%[c])\n"        /* cr.hi ab p zr1 zi1 zr2 zi2 */    \
    "faddl 8(%[c])\n"       /* cr ab p zr1 zi1 zr2 zi2 */       \
    "faddp %%st, %%st(1)\n" /* zr' p zr1 zi1 zr2 zi2 */         \
    "fxch %%st(1)\n"        /* p zr' zr1 zi1 zr2 zi2 */         \
    "fadd %%st(0), %%st\n"  /* p2 zr' zr1 zi1 zr2 zi2 */        \
    "fldl 16(%[c])\n"       /* ci.hi p2 zr' zr1 zi1 zr2 zi2 */  \
    "faddl 24(%[c])\n"      /* ci p2 zr' zr1 zi1 zr2 zi2 */     \
    "faddp %%st, %%st(1)\n" /* zi' zr' zr1 zi1 zr2 zi2 */       \
        ZI0                 /* zi0 zr0 zr1 zi1 zr2 zi2 */       \
    "fxch %%st(1)\n"        /* zr0 zi0 zr1 zi1 zr2 zi2 */       \
        ZR0                 /* zr0 zi0 zr1 zi1 zr2 zi2 */       \
    "fld %%st(2)\n"         /* zr1 zr0 zi0 zr1 zi1 zr2 zi2 */   \
    "fadd %%st(4), %%st\n"  /* a zr0 zi0 zr1 zi1 zr2 zi2 */     \
    "fld %%st(3)\n"         /* zr1 a zr0 zi0 zr1 zi1 zr2 zi2 */ \
    "fsub %%st(5), %%st\n"  /* b a zr0 zi0 zr1 zi1 zr2 zi2 */   \
    "fmulp %%st, %%st(1)\n" /* ab zr0 zi0 zr1 zi1 zr2 zi2 */    \
    "fxch %%st(3)\n"        /* zr1 zr0 zi0 ab zi1 zr2 zi2 */    \
    "fmul %%st(4), %%st\n"  /* p zr0 zi0 ab zi1 zr2 zi2 */      \
    "fxch %%st(4)\n"        /* zi1 zr0 zi0 ab p zr2 zi2 */      \
    "fstp %%st(0)\n"        /* zr0 zi0 ab p zr2 zi2 */          \
    "fldl 32(%[c])\n"       /* cr.hi zr0 zi0 ab p zr2 zi2 */    \
    "faddl 40(%[c])\n"      /* cr zr0 zi0 ab p zr2 zi2 */       \
    "faddp %%st, %%st(3)\n" /* zr0 zi0 zr' p zr2 zi2 */         \
    "fxch %%st(3)\n"        /* p zi0 zr' zr0 zr2 zi2 */         \
    "fadd %%st(0), %%st\n"  /* p2 zi0 zr' zr0 zr2 zi2 */        \
    "fldl 48(%[c])\n"       /* ci.hi p2 zi0 zr' zr0 zr2 zi2 */  \
    "faddl 56(%[c])\n"      /* ci p2 zi0 zr' zr0 zr2 zi2 */     \
    "faddp %%st, %%st(1)\n" /* zi' zi0 zr' zr0 zr2 zi2 */       \
        ZI1                 /* zi1 zi0 zr1 zr0 zr2 zi2 */       \
    "fxch %%st(2)\n"        /* zr1 zi0 zi1 zr0 zr2 zi2 */       \
        ZR1                 /* zr1 zi0 zi1 zr0 zr2 zi2 */       \
    "fld %%st(4)\n"         /* zr2 zr1 zi0 zi1 zr0 zr2 zi2 */   \
    "fadd %%st(6), %%st\n"  /* a zr1 zi0 zi1 zr0 zr2 zi2 */     \
    "fld %%st(5)\n"         /* zr2 a zr1 zi0 zi1 zr0 zr2 zi2 */ \
    "fsub %%st(7), %%st\n"  /* b a zr1 zi0 zi1 zr0 zr2 zi2 */   \
    "fmulp %%st, %%st(1)\n" /* ab zr1 zi0 zi1 zr0 zr2 zi2 */    \
    "fxch %%st(5)\n"        /* zr2 zr1 zi0 zi1 zr0 ab zi2 */    \
    "fmul %%st(6), %%st\n"  /* p zr1 zi0 zi1 zr0 ab zi2 */      \
    "fxch %%st(6)\n"        /* zi2 zr1 zi0 zi1 zr0 ab p */      \
    "fstp %%st(0)\n"        /* zr1 zi0 zi1 zr0 ab p */          \
    "fldl 64(%[c])\n"       /* cr.hi zr1 zi0 zi1 zr0 ab p */    \
    "faddl 72(%[c])\n"      /* cr zr1 zi0 zi1 zr0 ab p */       \
    "faddp %%st, %%st(5)\n" /* zr1 zi0 zi1 zr0 zr' p */         \
    "fxch %%st(5)\n"        /* p zi0 zi1 zr0 zr' zr1 */         \
    "fadd %%st(0), %%st\n"  /* p2 zi0 zi1 zr0 zr' zr1 */        \
    "fldl 80(%[c])\n"       /* ci.hi p2 zi0 zi1 zr0 zr' zr1 */  \
    "faddl 88(%[c])\n"      /* ci p2 zi0 zi1 zr0 zr' zr1 */     \
    "faddp %%st, %%st(1)\n" /* zi' zi0 zi1 zr0 zr' zr1 */       \
        ZI2                 /* zi2 zi0 zi1 zr0 zr2 zr1 */       \
    "fxch %%st(4)\n"        /* zr2 zi0 zi1 zr0 zi2 zr1 */       \
        ZR2                 /* zr2 zi0 zi1 zr0 zi2 zr1 */       \
    "fxch %%st(4)\n"        /* zi2 zi0 zi1 zr0 zr2 zr1 */       \
    "fxch %%st(5)\n"        /* zr1 zi0 zi1 zr0 zr2 zi2 */       \
    "fxch %%st(2)\n"        /* zi1 zi0 zr1 zr0 zr2 zi2 */       \
    "fxch %%st(3)\n"        /* zr0 zi0 zr1 zi1 zr2 zi2 */

// Below this the double test proves m < 4 in extended precision: rounding zr and zi to double, their
// squares and the sum err by less than 2^-50 relative, and an overflow or NaN shows as inf or NaN
// (NaN, from a NaN zr or zi, never escapes).
const double surely_inside = 4.0 * (1.0 - 0x1p-48);

// Steps all lanes from s.step on (when s.tested, first that step without its test). Returns 0 when
// s.step reaches at_limit, or the lanes (bits 0..2) whose m may be 4 or more at s.step; either way before
// that step's test, with z as it was there.
unsigned run_steps(x87_lanes& s, long long at_limit) {
    long long step = s.step;
    unsigned char e0, e1, e2, any;
    // The register stack at the top of the loop holds zr0 zi0 zr1 zi1 zr2 zi2, top first, and zd those
    // values as doubles. Comments show the stack after each instruction.
    asm volatile(
        ZZ_X87_LOAD
        "fstl 0(%[d])\n"   // zr0 zi0 zr1 zi1 zr2 zi2
        "fxch %%st(1)\n"   // zi0 zr0 zr1 zi1 zr2 zi2
        "fstl 8(%[d])\n"   // zi0 zr0 zr1 zi1 zr2 zi2
        "fxch %%st(2)\n"   // zr1 zr0 zi0 zi1 zr2 zi2
        "fstl 16(%[d])\n"  // zr1 zr0 zi0 zi1 zr2 zi2
        "fxch %%st(3)\n"   // zi1 zr0 zi0 zr1 zr2 zi2
        "fstl 24(%[d])\n"  // zi1 zr0 zi0 zr1 zr2 zi2
        "fxch %%st(4)\n"   // zr2 zr0 zi0 zr1 zi1 zi2
        "fstl 32(%[d])\n"  // zr2 zr0 zi0 zr1 zi1 zi2
        "fxch %%st(5)\n"   // zi2 zr0 zi0 zr1 zi1 zr2
        "fstl 40(%[d])\n"  // zi2 zr0 zi0 zr1 zi1 zr2
        "fxch %%st(5)\n"   // zr2 zr0 zi0 zr1 zi1 zi2
        "fxch %%st(4)\n"   // zi1 zr0 zi0 zr1 zr2 zi2
        "fxch %%st(3)\n"   // zr1 zr0 zi0 zi1 zr2 zi2
        "fxch %%st(2)\n"   // zi0 zr0 zr1 zi1 zr2 zi2
        "fxch %%st(1)\n"   // zr0 zi0 zr1 zi1 zr2 zi2
        // the tests of this step made by the caller: its step first
        "test %[tested], %[tested]\n"
        "jnz 2f\n"
        "1:\n"
        "cmp %[limit], %[step]\n"
        "je 8f\n"
        // the escape test of every lane: e = m >= surely_inside (false for NaN)
        "movsd 0(%[d]), %%xmm0\n"
        "mulsd %%xmm0, %%xmm0\n"
        "movsd 8(%[d]), %%xmm1\n"
        "mulsd %%xmm1, %%xmm1\n"
        "addsd %%xmm1, %%xmm0\n"
        "ucomisd %[inside], %%xmm0\n"
        "setae %[e0]\n"
        "movsd 16(%[d]), %%xmm2\n"
        "mulsd %%xmm2, %%xmm2\n"
        "movsd 24(%[d]), %%xmm3\n"
        "mulsd %%xmm3, %%xmm3\n"
        "addsd %%xmm3, %%xmm2\n"
        "ucomisd %[inside], %%xmm2\n"
        "setae %[e1]\n"
        "movsd 32(%[d]), %%xmm4\n"
        "mulsd %%xmm4, %%xmm4\n"
        "movsd 40(%[d]), %%xmm5\n"
        "mulsd %%xmm5, %%xmm5\n"
        "addsd %%xmm5, %%xmm4\n"
        "ucomisd %[inside], %%xmm4\n"
        "setae %[e2]\n"
        "mov %[e0], %[any]\n"
        "or %[e1], %[any]\n"
        "or %[e2], %[any]\n"
        "jnz 9f\n"
        // the step of every lane, each storing its new z as doubles for the next test
        "2:\n"
        ZZ_X87_STEP("fstl 0(%[d])\n", "fstl 8(%[d])\n", "fstl 16(%[d])\n", "fstl 24(%[d])\n", "fstl 32(%[d])\n",
                    "fstl 40(%[d])\n")
        "inc %[step]\n"
        "jmp 1b\n"
        "8:\n"
        "movb $0, %[e0]\n"
        "movb $0, %[e1]\n"
        "movb $0, %[e2]\n"
        "9:\n"
        "fstpt 0(%[z])\n"
        "fstpt 16(%[z])\n"
        "fstpt 32(%[z])\n"
        "fstpt 48(%[z])\n"
        "fstpt 64(%[z])\n"
        "fstpt 80(%[z])\n"
        : [step] "+r"(step), [e0] "=&q"(e0), [e1] "=&q"(e1), [e2] "=&q"(e2), [any] "=&q"(any)
        : [limit] "r"(at_limit), [z] "r"(s.z), [c] "r"(s.c), [d] "r"(s.zd), [inside] "m"(surely_inside),
          [fresh] "r"(s.fresh), [tested] "r"(static_cast<unsigned>(s.tested))
        : "cc", "memory", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "st", "st(1)", "st(2)", "st(3)",
          "st(4)", "st(5)", "st(6)", "st(7)");
    s.step = step;
    s.fresh = 0;
    s.tested = false;
    return static_cast<unsigned>(e0) | static_cast<unsigned>(e1) << 1 | static_cast<unsigned>(e2) << 2;
}

// n untested steps of all lanes from s.step (n >= 1), from the state in s; the state after them goes to
// `after`, and rounded to double into s.zd.
void block_steps(x87_lanes& s, long n, long double* after) {
    asm volatile(
        ZZ_X87_LOAD
        "1:\n"
        ZZ_X87_STEP(, , , , , )
        "dec %[n]\n"
        "jnz 1b\n"
        "fstl 0(%[d])\n"
        "fstpt 0(%[after])\n"
        "fstl 8(%[d])\n"
        "fstpt 16(%[after])\n"
        "fstl 16(%[d])\n"
        "fstpt 32(%[after])\n"
        "fstl 24(%[d])\n"
        "fstpt 48(%[after])\n"
        "fstl 32(%[d])\n"
        "fstpt 64(%[after])\n"
        "fstl 40(%[d])\n"
        "fstpt 80(%[after])\n"
        : [n] "+r"(n)
        : [z] "r"(s.z), [c] "r"(s.c), [d] "r"(s.zd), [after] "r"(after), [fresh] "r"(s.fresh)
        : "cc", "memory", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
}

// Whether some lane may be outside the circle, from z rounded to double in s.zd (true for inf and NaN).
bool may_be_outside(const x87_lanes& s) {
    for (int k = 0; k < lane_count; ++k) {
        const double zr = s.zd[2 * k], zi = s.zd[2 * k + 1];
        if (!(zr * zr + zi * zi < surely_inside)) return true;
    }
    return false;
}

// The literal loop's escape test of lane k, compiled.
bool escapes(const x87_lanes& s, int k) {
    const long double zr = s.z[2 * k], zi = s.z[2 * k + 1];
    return zr * zr + zi * zi >= 4;
}

}  // namespace

// Needs f.cols_split and f.rows_split; otherwise the contract of the other row loops.
unsigned zz_x87_extended_run(lane_feed& f) {
    x87_lanes s;
    f.ncompleted = 0;
    if (!f.started) {
        f.started = true;
        s.busy = 0;
        s.step = 0;
        s.tested_until = 0;
        s.fresh = 0;
        s.far = 0;
        s.tested = false;
        for (int k = 0; k < lane_count; ++k) feed_lane(f, s, k, 0);
    } else {
        std::memcpy(&s, f.state, sizeof s);
    }
    long long at_limit = limit_step(s, f.lim);
    while (s.busy > 0) {
        if (!s.tested && s.step == at_limit) {
            // lanes whose count has reached the limit leave without a further escape test
            for (int k = 0; k < lane_count; ++k)
                if (s.slot[k] >= 0 && s.step - s.start[k] == f.lim) {
                    supply::write_count(f, s.pix[k], s.slot[k], f.lim);
                    --s.busy;
                    feed_lane(f, s, k, s.step);
                }
            at_limit = limit_step(s, f.lim);
            if (f.ncompleted > 0 || s.busy == 0) break;
        }
        // A block of untested steps, up to the limit step at most (every lane's pixel began at this step
        // or before, so a pixel taken inside it cannot reach the limit there); kept when no lane may be
        // outside after it, else taken again with the test.
        const bool blocks = s.far == 0;
        if (blocks && s.step >= s.tested_until) {
            const long long room = at_limit - s.step;
            const int n = room < block ? static_cast<int>(room) : block;
            long double after[2 * lane_count];
            block_steps(s, n, after);
            if (!may_be_outside(s)) {
                std::memcpy(s.z, after, sizeof after);
                s.step += n;
                s.fresh = 0;
                s.tested = false;
                continue;
            }
            s.tested_until = s.step + n;
        }
        const unsigned maybe = run_steps(s, blocks && s.tested_until < at_limit ? s.tested_until : at_limit);
        if (maybe == 0) continue;  // at the limit, or at the end of a block taken again
        // The lanes that may have escaped are tested exactly; those that did take the next pixel, which
        // starts at this step (its first test, at z = 0, passes). This step comes next, without tests.
        for (int k = 0; k < lane_count; ++k)
            if ((maybe >> k & 1) && s.slot[k] >= 0 && escapes(s, k)) {
                supply::write_count(f, s.pix[k], s.slot[k], s.step - s.start[k]);
                --s.busy;
                feed_lane(f, s, k, s.step);
            }
        s.tested = true;
        at_limit = limit_step(s, f.lim);
        if (f.ncompleted > 0) break;
    }
    std::memcpy(f.state, &s, sizeof s);
    return f.ncompleted;
}
