// Row loops for processors with AVX-512F: 16 single or 8 double pixels per vector and 32 registers, so
// more vectors stay in flight. This file alone is built with -mavx512f; row_kernels::avx512() hands these
// out only when the processor reports AVX-512F.
#include <immintrin.h>

#include "engine/lane_loop.h"
#include "engine/row_kernels.h"

namespace {

struct avx512_f16 {
    using real = float;
    using vec = __m512;
    using mask = __mmask16;
    static constexpr int width = 16;
    static constexpr bool fused = true;
    static vec splat(float x) { return _mm512_set1_ps(x); }
    static vec add(vec a, vec b) { return _mm512_add_ps(a, b); }
    static vec sub(vec a, vec b) { return _mm512_sub_ps(a, b); }
    static vec mul(vec a, vec b) { return _mm512_mul_ps(a, b); }
    static vec fused_add(vec a, vec one, vec b) { return _mm512_fmadd_ps(a, one, b); }
    static mask ge(vec a, vec b) { return _mm512_cmp_ps_mask(a, b, _CMP_GE_OQ); }
    static mask nlt(vec a, vec b) { return _mm512_cmp_ps_mask(a, b, _CMP_NLT_UQ); }
    static int bits(mask m) { return static_cast<int>(m); }
    static void store(float* p, vec v) { _mm512_store_ps(p, v); }
    static vec load(const float* p) { return _mm512_load_ps(p); }
    static vec opaque(vec v) {
        asm("" : "+v"(v));
        return v;
    }
};

struct avx512_d8 {
    using real = double;
    using vec = __m512d;
    using mask = __mmask8;
    static constexpr int width = 8;
    static constexpr bool fused = true;
    static vec splat(double x) { return _mm512_set1_pd(x); }
    static vec add(vec a, vec b) { return _mm512_add_pd(a, b); }
    static vec sub(vec a, vec b) { return _mm512_sub_pd(a, b); }
    static vec mul(vec a, vec b) { return _mm512_mul_pd(a, b); }
    static vec fused_add(vec a, vec one, vec b) { return _mm512_fmadd_pd(a, one, b); }
    static mask ge(vec a, vec b) { return _mm512_cmp_pd_mask(a, b, _CMP_GE_OQ); }
    static mask nlt(vec a, vec b) { return _mm512_cmp_pd_mask(a, b, _CMP_NLT_UQ); }
    static int bits(mask m) { return static_cast<int>(m); }
    static void store(double* p, vec v) { _mm512_store_pd(p, v); }
    static vec load(const double* p) { return _mm512_load_pd(p); }
    static vec opaque(vec v) {
        asm("" : "+v"(v));
        return v;
    }
};

// Eight vectors in flight: their z fills the 32 registers with the temporaries, c comes from memory as
// an operand of the add, and the adds and multiplies of one vector hide the latency of the others
// better than with four or six.
unsigned single_run(lane_feed& feed) { return lane_loop::run<avx512_f16, 8>(feed); }
unsigned double_run(lane_feed& feed) { return lane_loop::run<avx512_d8, 8>(feed); }

}  // namespace

// The extended loop has no vector form; the portable one is used.
void zz_avx512_kernels(row_kernels& set) {
    set.single_run = single_run;
    set.double_run = double_run;
}
