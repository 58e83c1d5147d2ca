#include "engine/deep_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/deep_lanes.h"

#if defined(ZZ_HAVE_X86_WIDE_KERNELS)
void zz_deep_avx2_kernels(deep_kernels& set);    // deep_kernels_avx2.cpp
void zz_deep_avx512_kernels(deep_kernels& set);  // deep_kernels_avx512.cpp
#endif

namespace {

unsigned scalar_double_run(deep_feed& f) { return deep_lanes::run<deep_lanes::scalar_lanes, 1, false>(f); }
unsigned scalar_wide_run(deep_feed& f) { return deep_lanes::run<deep_lanes::scalar_lanes, 1, true>(f); }

#if defined(__SSE2__)
struct sse_d2 {
    using vec = __m128d;
    using mask = __m128d;
    using ivec = __m128i;
    static constexpr int width = 2;
    static constexpr bool fused = false;
    static vec fused_add(vec a, vec, vec b) { return _mm_add_pd(a, b); }
    static vec opaque(vec v) { return v; }
    static vec splat(double x) { return _mm_set1_pd(x); }
    static vec add(vec a, vec b) { return _mm_add_pd(a, b); }
    static vec sub(vec a, vec b) { return _mm_sub_pd(a, b); }
    static vec mul(vec a, vec b) { return _mm_mul_pd(a, b); }
    static mask ge(vec a, vec b) { return _mm_cmpge_pd(a, b); }
    static mask lt(vec a, vec b) { return _mm_cmplt_pd(a, b); }
    static mask gt(vec a, vec b) { return _mm_cmpgt_pd(a, b); }
    static mask either(mask a, mask b) { return _mm_or_pd(a, b); }
    static int bits(mask m) { return _mm_movemask_pd(m); }
    static void store(double* p, vec v) { _mm_store_pd(p, v); }
    static vec load(const double* p) { return _mm_load_pd(p); }
    static ivec iload(const long long* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }
    static void istore(long long* p, ivec v) { _mm_store_si128(reinterpret_cast<__m128i*>(p), v); }
    static ivec inc2(ivec v) { return _mm_add_epi64(v, _mm_set1_epi64x(2)); }
    static vec gather(const double* base, ivec i) {
        const long long i0 = _mm_cvtsi128_si64(i);
        const long long i1 = _mm_cvtsi128_si64(_mm_unpackhi_epi64(i, i));
        return _mm_loadh_pd(_mm_load_sd(base + i0), base + i1);
    }
};

unsigned sse_double_run(deep_feed& f) { return deep_lanes::run<sse_d2, 3, false>(f); }
unsigned sse_wide_run(deep_feed& f) { return deep_lanes::run<sse_d2, 3, true>(f); }

const deep_kernels portable_set{"sse2", sse_double_run, sse_wide_run};
#else
unsigned lanes_double_run(deep_feed& f) { return deep_lanes::run<deep_lanes::scalar_lanes, 4, false>(f); }
unsigned lanes_wide_run(deep_feed& f) { return deep_lanes::run<deep_lanes::scalar_lanes, 4, true>(f); }

const deep_kernels portable_set{"lanes", lanes_double_run, lanes_wide_run};
#endif

const deep_kernels scalar_set{"scalar", scalar_double_run, scalar_wide_run};

const deep_kernels* make_avx2() {
#if defined(ZZ_HAVE_X86_WIDE_KERNELS)
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) return nullptr;
    static deep_kernels set = portable_set;
    set.name = "avx2";
    zz_deep_avx2_kernels(set);
    return &set;
#else
    return nullptr;
#endif
}

const deep_kernels* make_avx512() {
#if defined(ZZ_HAVE_X86_WIDE_KERNELS)
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx512f")) return nullptr;
    static deep_kernels set = portable_set;
    set.name = "avx512";
    zz_deep_avx512_kernels(set);
    return &set;
#else
    return nullptr;
#endif
}

}  // namespace

const deep_kernels& deep_kernels::scalar() { return scalar_set; }
const deep_kernels& deep_kernels::portable() { return portable_set; }

const deep_kernels* deep_kernels::avx2() {
    static const deep_kernels* const set = make_avx2();
    return set;
}

const deep_kernels* deep_kernels::avx512() {
    static const deep_kernels* const set = make_avx512();
    return set;
}

const deep_kernels& deep_kernels::best() {
    if (const deep_kernels* fast = avx512()) return *fast;
    if (const deep_kernels* fast = avx2()) return *fast;
    return portable();
}
