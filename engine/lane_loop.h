#pragma once

#include <cstdint>

// The escape-time loop of one row spread over the lanes of K independent vectors of W pixels. A lane
// that leaves the loop writes its count and takes the next pixel of the row at once, so every lane stays
// busy until the row runs out. Each lane does exactly the operations of the literal loop in the same
// order and precision (x * 2 is written x + x, which rounds the same), so the counts are the same bytes.
//
// V supplies the vector type and its operations:
//   real, vec, mask, width; splat, add, sub, mul, ge (ordered a >= b), eq (ordered), either, bits,
//   store, load; counts are held in a vec of the same width (exact small integers).
// Included only by the translation units that instantiate it with their own V.
namespace lane_loop {

template <class V, int K>
inline void row(const typename V::real* cols, typename V::real ci_value, unsigned sizex, int lim,
                std::uint16_t* out) {
    using R = typename V::real;
    using vec = typename V::vec;
    using mask = typename V::mask;
    constexpr int W = V::width;
    const R idle_count = static_cast<R>(-1e30);  // a lane with no pixel: never reaches the limit
    const R idle_z = static_cast<R>(__builtin_nan(""));  // ... and never passes the escape test

    const vec four = V::splat(4);
    const vec one = V::splat(1);
    const vec limit = V::splat(static_cast<R>(lim));
    const vec ci = V::splat(ci_value);
    vec zr[K], zi[K], cr[K], n[K];
    int pix[K][W];  // the pixel each lane works on, or -1
    unsigned next = 0;  // the next pixel no lane has taken
    int busy = 0;       // lanes with a pixel

    alignas(64) R a_zr[W], a_zi[W], a_cr[W], a_n[W];
    for (int k = 0; k < K; ++k) {
        for (int l = 0; l < W; ++l) {
            if (next < sizex) {
                pix[k][l] = static_cast<int>(next);
                a_cr[l] = cols[next];
                a_zr[l] = 0;
                a_zi[l] = 0;
                a_n[l] = 0;
                ++next;
                ++busy;
            } else {
                pix[k][l] = -1;
                a_cr[l] = idle_z;
                a_zr[l] = idle_z;
                a_zi[l] = idle_z;
                a_n[l] = idle_count;
            }
        }
        zr[k] = V::load(a_zr);
        zi[k] = V::load(a_zi);
        cr[k] = V::load(a_cr);
        n[k] = V::load(a_n);
    }

    while (busy > 0) {
        // One iteration of every lane: the escape and limit tests on the state before it, then the step.
        // Lanes that were done take a step too; they are reset below before anything reads them.
        int done[K];
        int any = 0;
        for (int k = 0; k < K; ++k) {
            const vec x2 = V::mul(zr[k], zr[k]);
            const vec y2 = V::mul(zi[k], zi[k]);
            const mask leave = V::either(V::ge(V::add(x2, y2), four), V::eq(n[k], limit));
            done[k] = V::bits(leave);
            any |= done[k];
            const vec t = V::add(V::mul(V::add(zr[k], zi[k]), V::sub(zr[k], zi[k])), cr[k]);
            const vec p = V::mul(zr[k], zi[k]);
            zi[k] = V::add(V::add(p, p), ci);
            zr[k] = t;
            n[k] = V::add(n[k], one);
        }
        if (!any) continue;
        for (int k = 0; k < K; ++k) {
            if (!done[k]) continue;
            V::store(a_zr, zr[k]);
            V::store(a_zi, zi[k]);
            V::store(a_cr, cr[k]);
            V::store(a_n, n[k]);
            for (int l = 0; l < W; ++l) {
                if (!((done[k] >> l) & 1)) continue;
                // the count before this step's increment
                out[pix[k][l]] = static_cast<std::uint16_t>(static_cast<int>(a_n[l]) - 1);
                if (next < sizex) {
                    pix[k][l] = static_cast<int>(next);
                    a_cr[l] = cols[next];
                    a_zr[l] = 0;
                    a_zi[l] = 0;
                    a_n[l] = 0;
                    ++next;
                } else {
                    pix[k][l] = -1;
                    a_cr[l] = idle_z;
                    a_zr[l] = idle_z;
                    a_zi[l] = idle_z;
                    a_n[l] = idle_count;
                    --busy;
                }
            }
            zr[k] = V::load(a_zr);
            zi[k] = V::load(a_zi);
            cr[k] = V::load(a_cr);
            n[k] = V::load(a_n);
        }
    }
}

// One pixel per "vector": the plain scalar type of any precision.
template <class R>
struct scalar_lanes {
    using real = R;
    using vec = R;
    using mask = bool;
    static constexpr int width = 1;
    static vec splat(R x) { return x; }
    static vec add(vec a, vec b) { return a + b; }
    static vec sub(vec a, vec b) { return a - b; }
    static vec mul(vec a, vec b) { return a * b; }
    static mask ge(vec a, vec b) { return a >= b; }
    static mask eq(vec a, vec b) { return a == b; }
    static mask either(mask a, mask b) { return a | b; }
    static int bits(mask m) { return m ? 1 : 0; }
    static void store(R* p, vec v) { *p = v; }
    static vec load(const R* p) { return *p; }
};

}  // namespace lane_loop
