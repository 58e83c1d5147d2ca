#pragma once

#include <cstddef>

#include "engine/lane_feed.h"

// The escape-time loop spread over the lanes of K independent vectors of W pixels each. A lane that
// leaves the loop writes its count and takes the next pixel at once (the next column of its row, or of
// the next row it takes from the feed), so every lane stays busy even when a row holds a few slow
// pixels. Each lane does exactly the operations of the literal loop in the same order and precision
// (x * 2 is written x + x in some places, and x + y as the fused x * 1 + y in some vectors: each rounds
// the same), so the counts are the same bytes.
//
// Most steps go without the escape test, in blocks of up to B steps. A lane whose |c|^2 is at most 3.9
// (|c| < 1.975) cannot come back inside the circle of radius 2 once it has left it: from |z|^2 >= 4 in
// the working precision, |z'| >= |z|^2 - |c| less a few roundings is beyond 2.02, and from there |z|
// grows at every step until it overflows to inf or NaN, which stay so. So when no lane is outside after
// a block (not m < 4, true for inf and NaN as well), no lane left inside it either. A vector with a lane
// outside, or with a lane whose c is too far out for that argument, does the block again from the state
// saved before it, with the test before every step as the literal loop makes it.
//
// Counts are not held per lane: a lane records the step at which its pixel began, and its count is the
// number of steps since. The limit is checked only at the step where the oldest lane reaches it; no
// block runs past that step.
//
// V supplies the vector type and its operations:
//   real, vec, mask, width, fused; splat, add, sub, mul, fused_add (a * 1 + b on the multiply pipes, when
//   fused), ge (ordered a >= b), nlt (not a < b: true for NaN), bits, store, load (aligned),
//   opaque (the value, hidden from the compiler, which would otherwise turn x * 2 into x + x).
// Included only by the translation units that instantiate it with their own V. Those are built for
// different instruction sets, so everything here has internal linkage: the linker must never pick one
// file's copy for another.
namespace lane_loop {
namespace {

template <class R, int K, int W>
struct lanes {
    alignas(64) R zr[K][W];
    alignas(64) R zi[K][W];
    alignas(64) R cr[K][W];
    alignas(64) R ci[K][W];
    long long start[K][W];  // the step at which the lane's pixel began; its count is step - start
    std::size_t pix[K][W];  // index of the pixel in the grid
    int slot[K][W];         // feed slot of its row, or -1 for a lane with no pixel
    unsigned far[K];        // per vector, the lanes (bit l) whose |c| may be too large for untested steps
    long long step;         // steps taken so far
    int busy;               // lanes with a pixel
};

constexpr long long idle_start = 1LL << 62;  // a lane with no pixel never reaches the limit

// |c|^2 up to this (in the working precision) lets a lane take steps without the escape test: |c| is
// then below 1.975, and an orbit outside the circle of radius 2 stays outside by a wide margin.
constexpr double near_bound = 3.9;

// Puts the next pixel into lane (k, l), starting at step `at`, or leaves it idle when there is none.
template <class R, int K, int W>
inline void feed_lane(lane_feed& f, lanes<R, K, W>& s, int k, int l, long long at) {
    unsigned row = 0, col = 0;
    int slot = 0;
    s.zr[k][l] = 0;
    s.zi[k][l] = 0;
    s.far[k] &= ~(1u << l);
    if (!supply::next_pixel(f, &row, &col, &slot)) {
        // z stays 0 at c = 0 and never escapes
        s.slot[k][l] = -1;
        s.cr[k][l] = s.ci[k][l] = 0;
        s.start[k][l] = idle_start;
        return;
    }
    const R cr = static_cast<const R*>(f.cols)[col];
    const R ci = static_cast<const R*>(f.rows)[row];
    s.pix[k][l] = static_cast<std::size_t>(row) * f.sizex + col;
    s.slot[k][l] = slot;
    s.cr[k][l] = cr;
    s.ci[k][l] = ci;
    if (!(cr * cr + ci * ci <= static_cast<R>(near_bound))) s.far[k] |= 1u << l;
    s.start[k][l] = at;
    ++s.busy;
}

// Writes the count of lane (k, l) and frees it.
template <class R, int K, int W>
inline void finish_lane(lane_feed& f, lanes<R, K, W>& s, int k, int l, long long count) {
    supply::write_count(f, s.pix[k][l], s.slot[k][l], count);
    --s.busy;
}

// The first step at which some lane reaches the limit.
template <class R, int K, int W>
inline long long limit_step(const lanes<R, K, W>& s, int lim) {
    long long first = idle_start;
    for (int k = 0; k < K; ++k)
        for (int l = 0; l < W; ++l) first = s.start[k][l] < first ? s.start[k][l] : first;
    return first + lim;
}

// Vector k again from its state at step `from` (in s), n steps with the escape test before each, as the
// literal loop; lanes that leave write their count and take the next pixel. Leaves the state after the
// n steps in s. No lane reaches the limit within them.
template <class V, int K>
__attribute__((noinline)) void exact_steps(lane_feed& f, lanes<typename V::real, K, V::width>& s, int k,
                                           long long from, int n) {
    using vec = typename V::vec;
    const vec four = V::splat(4);
    vec zr = V::load(s.zr[k]), zi = V::load(s.zi[k]);
    vec cr = V::load(s.cr[k]), ci = V::load(s.ci[k]);
    for (long long step = from; step < from + n; ++step) {
        const vec x2 = V::mul(zr, zr);
        const vec y2 = V::mul(zi, zi);
        const int done = V::bits(V::ge(V::add(x2, y2), four));
        const vec t = V::add(V::mul(V::add(zr, zi), V::sub(zr, zi)), cr);
        const vec p = V::mul(zr, zi);
        zi = V::add(V::add(p, p), ci);
        zr = t;
        if (!done) continue;
        V::store(s.zr[k], zr);
        V::store(s.zi[k], zi);
        for (int l = 0; l < V::width; ++l) {
            if (!((done >> l) & 1)) continue;
            finish_lane(f, s, k, l, step - s.start[k][l]);
            feed_lane(f, s, k, l, step + 1);
        }
        zr = V::load(s.zr[k]);
        zi = V::load(s.zi[k]);
        cr = V::load(s.cr[k]);
        ci = V::load(s.ci[k]);
    }
    V::store(s.zr[k], zr);
    V::store(s.zi[k], zi);
}

template <class V, int K, int B = 16>
inline unsigned run(lane_feed& f) {
    using R = typename V::real;
    using vec = typename V::vec;
    constexpr int W = V::width;
    using state = lanes<R, K, W>;
    static_assert(sizeof(state) <= sizeof(f.state), "lane state too large");
    // a block's exact steps can finish a pixel every other step in each lane, each of them a row
    static_assert(K * W + 1 <= lane_feed::max_slots && K * W * (B / 2 + 1) <= lane_feed::max_completed,
                  "too many lanes");

    alignas(64) state s;
    f.ncompleted = 0;
    if (!f.started) {
        f.started = true;
        s.busy = 0;
        s.step = 0;
        for (int k = 0; k < K; ++k) {
            s.far[k] = 0;
            for (int l = 0; l < W; ++l) feed_lane(f, s, k, l, 0);
        }
    } else {
        __builtin_memcpy(&s, f.state, sizeof(state));
    }

    const vec four = V::splat(4);
    const vec two = V::opaque(V::splat(2));
    const vec one = V::opaque(V::splat(1));
    vec zr[K], zi[K], cr[K], ci[K];
#pragma GCC unroll 16
    for (int k = 0; k < K; ++k) {
        zr[k] = V::load(s.zr[k]);
        zi[k] = V::load(s.zi[k]);
        cr[k] = V::load(s.cr[k]);
        ci[k] = V::load(s.ci[k]);
    }
    long long step = s.step;
    long long at_limit = limit_step(s, f.lim);

    while (s.busy > 0) {
        if (step == at_limit) {
            // Lanes whose count has reached the limit leave without a further escape test.
#pragma GCC unroll 16
            for (int k = 0; k < K; ++k) {
                V::store(s.zr[k], zr[k]);
                V::store(s.zi[k], zi[k]);
            }
            for (int k = 0; k < K; ++k)
                for (int l = 0; l < W; ++l)
                    if (s.slot[k][l] >= 0 && step - s.start[k][l] == f.lim) {
                        finish_lane(f, s, k, l, f.lim);
                        feed_lane(f, s, k, l, step);
                    }
#pragma GCC unroll 16
            for (int k = 0; k < K; ++k) {
                zr[k] = V::load(s.zr[k]);
                zi[k] = V::load(s.zi[k]);
                cr[k] = V::load(s.cr[k]);
                ci[k] = V::load(s.ci[k]);
            }
            at_limit = limit_step(s, f.lim);
            if (f.ncompleted > 0 || s.busy == 0) break;
        }
        // A block: n untested steps of every vector, up to the limit step at most, the state before them
        // kept in s. Every lane's pixel began at this step or before, so n is at most the limit, and a
        // pixel that a lane takes inside the block cannot reach the limit there.
        const long long room = at_limit - step;
        const int n = room < B ? static_cast<int>(room) : B;
#pragma GCC unroll 16
        for (int k = 0; k < K; ++k) {
            V::store(s.zr[k], zr[k]);
            V::store(s.zi[k], zi[k]);
        }
        for (int i = 0; i < n; ++i) {
#pragma GCC unroll 16
            for (int k = 0; k < K; ++k) {
                const vec ab = V::mul(V::add(zr[k], zi[k]), V::sub(zr[k], zi[k]));
                // on processors with separate add and multiply pipes, half the vectors do their add of cr
                // as a fused x * 1 + y there, so that both kinds of pipe are equally busy
                const vec t = (V::fused && (k & 1)) ? V::fused_add(ab, one, cr[k]) : V::add(ab, cr[k]);
                zi[k] = V::add(V::mul(V::mul(zr[k], zi[k]), two), ci[k]);
                zr[k] = t;
            }
        }
        // the vectors with a lane outside the circle now (or with a lane too far out to tell) do the
        // block again with the test
        unsigned outside[K];
        unsigned again = 0;
#pragma GCC unroll 16
        for (int k = 0; k < K; ++k) {
            const vec m = V::add(V::mul(zr[k], zr[k]), V::mul(zi[k], zi[k]));
            outside[k] = static_cast<unsigned>(V::bits(V::nlt(m, four))) | s.far[k];
            again |= outside[k];
        }
        const long long from = step;
        step += n;
        if (!again) continue;
#pragma GCC unroll 16
        for (int k = 0; k < K; ++k) {
            if (!outside[k]) continue;
            exact_steps<V, K>(f, s, k, from, n);
            zr[k] = V::load(s.zr[k]);
            zi[k] = V::load(s.zi[k]);
            cr[k] = V::load(s.cr[k]);
            ci[k] = V::load(s.ci[k]);
        }
        at_limit = limit_step(s, f.lim);
        if (f.ncompleted > 0) break;
    }

#pragma GCC unroll 16
    for (int k = 0; k < K; ++k) {
        V::store(s.zr[k], zr[k]);
        V::store(s.zi[k], zi[k]);
    }
    s.step = step;
    __builtin_memcpy(f.state, &s, sizeof(state));
    return f.ncompleted;
}

// One pixel per "vector": the plain scalar type of any precision.
template <class R>
struct scalar_lanes {
    using real = R;
    using vec = R;
    using mask = bool;
    static constexpr int width = 1;
    static constexpr bool fused = false;
    static vec splat(R x) { return x; }
    static vec add(vec a, vec b) { return a + b; }
    static vec sub(vec a, vec b) { return a - b; }
    static vec mul(vec a, vec b) { return a * b; }
    static vec fused_add(vec a, vec, vec b) { return a + b; }
    static mask ge(vec a, vec b) { return a >= b; }
    static mask nlt(vec a, vec b) { return !(a < b); }
    static int bits(mask m) { return m ? 1 : 0; }
    static void store(R* p, vec v) { *p = v; }
    static vec load(const R* p) { return *p; }
    static vec opaque(vec v) { return v; }
};

}  // namespace
}  // namespace lane_loop
