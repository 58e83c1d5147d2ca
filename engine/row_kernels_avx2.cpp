// Row loops for processors with AVX2: 8 single or 4 double pixels per vector. This file alone is built
// with -mavx2 -mfma; row_kernels::avx2() hands these out only when the processor reports both.
#include <immintrin.h>

#include "engine/lane_loop.h"
#include "engine/row_kernels.h"

namespace {

struct avx_f8 {
    using real = float;
    using vec = __m256;
    using mask = __m256;
    static constexpr int width = 8;
    static constexpr bool fused = true;
    static vec splat(float x) { return _mm256_set1_ps(x); }
    static vec add(vec a, vec b) { return _mm256_add_ps(a, b); }
    static vec sub(vec a, vec b) { return _mm256_sub_ps(a, b); }
    static vec mul(vec a, vec b) { return _mm256_mul_ps(a, b); }
    static vec fused_add(vec a, vec one, vec b) { return _mm256_fmadd_ps(a, one, b); }
    static mask ge(vec a, vec b) { return _mm256_cmp_ps(a, b, _CMP_GE_OQ); }
    static mask nlt(vec a, vec b) { return _mm256_cmp_ps(a, b, _CMP_NLT_UQ); }
    static int bits(mask m) { return _mm256_movemask_ps(m); }
    static void store(float* p, vec v) { _mm256_store_ps(p, v); }
    static vec load(const float* p) { return _mm256_load_ps(p); }
    static vec opaque(vec v) {
        asm("" : "+x"(v));
        return v;
    }
};

struct avx_d4 {
    using real = double;
    using vec = __m256d;
    using mask = __m256d;
    static constexpr int width = 4;
    static constexpr bool fused = true;
    static vec splat(double x) { return _mm256_set1_pd(x); }
    static vec add(vec a, vec b) { return _mm256_add_pd(a, b); }
    static vec sub(vec a, vec b) { return _mm256_sub_pd(a, b); }
    static vec mul(vec a, vec b) { return _mm256_mul_pd(a, b); }
    static vec fused_add(vec a, vec one, vec b) { return _mm256_fmadd_pd(a, one, b); }
    static mask ge(vec a, vec b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
    static mask nlt(vec a, vec b) { return _mm256_cmp_pd(a, b, _CMP_NLT_UQ); }
    static int bits(mask m) { return _mm256_movemask_pd(m); }
    static void store(double* p, vec v) { _mm256_store_pd(p, v); }
    static vec load(const double* p) { return _mm256_load_pd(p); }
    static vec opaque(vec v) {
        asm("" : "+x"(v));
        return v;
    }
};

// Six vectors in flight: their z and the temporaries of the untested steps fill the 16 registers and c
// comes from memory; they cover the latency of the adds and multiplies better than four or five.
unsigned single_run(lane_feed& feed) { return lane_loop::run<avx_f8, 6>(feed); }
unsigned double_run(lane_feed& feed) { return lane_loop::run<avx_d4, 6>(feed); }

}  // namespace

// The extended loop has no vector form; the portable one is used.
void zz_avx2_kernels(row_kernels& set) {
    set.single_run = single_run;
    set.double_run = double_run;
}
