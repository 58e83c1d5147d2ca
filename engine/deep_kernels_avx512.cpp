// Deep pixel loops for processors with AVX-512F: 8 doubles per vector, the orbit read with gathers. This
// file alone is built with -mavx512f; deep_kernels::avx512() hands these out only when the processor
// reports AVX-512F.
#include <immintrin.h>

#include "engine/deep_kernels.h"
#include "engine/deep_lanes.h"

namespace {

struct avx512_d8 {
    using vec = __m512d;
    using mask = __mmask8;
    using ivec = __m512i;
    static constexpr int width = 8;
    static constexpr bool fused = true;
    static vec fused_add(vec a, vec one, vec b) { return _mm512_fmadd_pd(a, one, b); }
    static vec opaque(vec v) {
        asm("" : "+v"(v));
        return v;
    }
    static vec splat(double x) { return _mm512_set1_pd(x); }
    static vec add(vec a, vec b) { return _mm512_add_pd(a, b); }
    static vec sub(vec a, vec b) { return _mm512_sub_pd(a, b); }
    static vec mul(vec a, vec b) { return _mm512_mul_pd(a, b); }
    static mask ge(vec a, vec b) { return _mm512_cmp_pd_mask(a, b, _CMP_GE_OQ); }
    static mask lt(vec a, vec b) { return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ); }
    static mask gt(vec a, vec b) { return _mm512_cmp_pd_mask(a, b, _CMP_GT_OQ); }
    static mask either(mask a, mask b) { return static_cast<mask>(a | b); }
    static int bits(mask m) { return static_cast<int>(m); }
    static void store(double* p, vec v) { _mm512_store_pd(p, v); }
    static vec load(const double* p) { return _mm512_load_pd(p); }
    static ivec iload(const long long* p) { return _mm512_load_si512(p); }
    static void istore(long long* p, ivec v) { _mm512_store_si512(p, v); }
    static ivec inc2(ivec v) { return _mm512_add_epi64(v, _mm512_set1_epi64(2)); }
    static vec gather(const double* base, ivec i) {
        return _mm512_mask_i64gather_pd(_mm512_setzero_pd(), 0xFF, i, base, 8);
    }
};

unsigned double_run(deep_feed& f) { return deep_lanes::run<avx512_d8, 3, false>(f); }
unsigned wide_run(deep_feed& f) { return deep_lanes::run<avx512_d8, 3, true>(f); }

}  // namespace

void zz_deep_avx512_kernels(deep_kernels& set) {
    set.double_run = double_run;
    set.wide_run = wide_run;
}
