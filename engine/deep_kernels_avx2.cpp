// Deep pixel loops for processors with AVX2: 4 doubles per vector, the orbit read with gathers. This file
// alone is built with -mavx2 -mfma; deep_kernels::avx2() hands these out only when the processor reports AVX2
// and FMA.
#include <immintrin.h>

#include "engine/deep_kernels.h"
#include "engine/deep_lanes.h"

namespace {

struct avx_d4 {
    using vec = __m256d;
    using mask = __m256d;
    using ivec = __m256i;
    static constexpr int width = 4;
    static constexpr bool fused = true;
    static vec fused_add(vec a, vec one, vec b) { return _mm256_fmadd_pd(a, one, b); }
    static vec opaque(vec v) {
        asm("" : "+x"(v));
        return v;
    }
    static vec splat(double x) { return _mm256_set1_pd(x); }
    static vec add(vec a, vec b) { return _mm256_add_pd(a, b); }
    static vec sub(vec a, vec b) { return _mm256_sub_pd(a, b); }
    static vec mul(vec a, vec b) { return _mm256_mul_pd(a, b); }
    static mask ge(vec a, vec b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
    static mask lt(vec a, vec b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
    static mask gt(vec a, vec b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
    static mask either(mask a, mask b) { return _mm256_or_pd(a, b); }
    static int bits(mask m) { return _mm256_movemask_pd(m); }
    static void store(double* p, vec v) { _mm256_store_pd(p, v); }
    static vec load(const double* p) { return _mm256_load_pd(p); }
    static ivec iload(const long long* p) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(p)); }
    static void istore(long long* p, ivec v) { _mm256_store_si256(reinterpret_cast<__m256i*>(p), v); }
    static ivec inc2(ivec v) { return _mm256_add_epi64(v, _mm256_set1_epi64x(2)); }
    static vec gather(const double* base, ivec i) { return _mm256_i64gather_pd(base, i, 8); }
};

unsigned double_run(deep_feed& f) { return deep_lanes::run<avx_d4, 3, false>(f); }
unsigned wide_run(deep_feed& f) { return deep_lanes::run<avx_d4, 3, true>(f); }

}  // namespace

void zz_deep_avx2_kernels(deep_kernels& set) {
    set.double_run = double_run;
    set.wide_run = wide_run;
}
