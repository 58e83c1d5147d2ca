#include "engine/row_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/lane_loop.h"

#if defined(ZZ_HAVE_X86_WIDE_KERNELS)
void zz_avx2_kernels(row_kernels& set);         // row_kernels_avx2.cpp
void zz_avx512_kernels(row_kernels& set);       // row_kernels_avx512.cpp
unsigned zz_x87_extended_run(lane_feed& feed);  // row_kernels_x87.cpp
#endif

namespace {

// One row per call, one pixel after another, written as the literal loop.
template <class P>
unsigned scalar_run(lane_feed& f) {
    f.ncompleted = 0;
    unsigned row = 0;
    if (f.exhausted || !f.take(f.take_ctx, &row)) {
        f.exhausted = true;
        return 0;
    }
    const P* cols = static_cast<const P*>(f.cols);
    const P ci = static_cast<const P*>(f.rows)[row];
    std::uint16_t* out = f.count + static_cast<unsigned long>(row) * f.sizex;
    const std::uint16_t limit = static_cast<std::uint16_t>(f.lim);
    for (unsigned j = 0; j < f.sizex; ++j) {
        const P cr = cols[j];
        P zr = 0;
        P zi = 0;
        std::uint16_t n = 0;
        for (;;) {
            if (zr * zr + zi * zi >= 4) break;
            const P t = (zr + zi) * (zr - zi) + cr;
            zi = zr * zi * 2 + ci;
            zr = t;
            ++n;
            if (n == limit) break;
        }
        out[j] = n;
    }
    f.completed[0] = row;
    f.ncompleted = 1;
    return 1;
}

// Extended precision runs on the x87 unit. On x86-64 a hand-scheduled loop keeps three pixels on its
// register stack when every coordinate splits into two doubles; otherwise (coordinates beyond the range
// of double) the compiled loop runs two pixels in flight to hide the unit's latency.
unsigned extended_run(lane_feed& f) {
#if defined(ZZ_HAVE_X86_WIDE_KERNELS)
    if (f.cols_split && f.rows_split) return zz_x87_extended_run(f);
#endif
    return lane_loop::run<lane_loop::scalar_lanes<long double>, 2>(f);
}

#if defined(__SSE2__)
struct sse_f4 {
    using real = float;
    using vec = __m128;
    using mask = __m128;
    static constexpr int width = 4;
    static constexpr bool fused = false;
    static vec splat(float x) { return _mm_set1_ps(x); }
    static vec add(vec a, vec b) { return _mm_add_ps(a, b); }
    static vec sub(vec a, vec b) { return _mm_sub_ps(a, b); }
    static vec mul(vec a, vec b) { return _mm_mul_ps(a, b); }
    static vec fused_add(vec a, vec, vec b) { return _mm_add_ps(a, b); }
    static mask ge(vec a, vec b) { return _mm_cmpge_ps(a, b); }
    static mask nlt(vec a, vec b) { return _mm_cmpnlt_ps(a, b); }
    static int bits(mask m) { return _mm_movemask_ps(m); }
    static void store(float* p, vec v) { _mm_store_ps(p, v); }
    static vec load(const float* p) { return _mm_load_ps(p); }
    static vec opaque(vec v) {
        asm("" : "+x"(v));
        return v;
    }
};

struct sse_d2 {
    using real = double;
    using vec = __m128d;
    using mask = __m128d;
    static constexpr int width = 2;
    static constexpr bool fused = false;
    static vec splat(double x) { return _mm_set1_pd(x); }
    static vec add(vec a, vec b) { return _mm_add_pd(a, b); }
    static vec sub(vec a, vec b) { return _mm_sub_pd(a, b); }
    static vec mul(vec a, vec b) { return _mm_mul_pd(a, b); }
    static vec fused_add(vec a, vec, vec b) { return _mm_add_pd(a, b); }
    static mask ge(vec a, vec b) { return _mm_cmpge_pd(a, b); }
    static mask nlt(vec a, vec b) { return _mm_cmpnlt_pd(a, b); }
    static int bits(mask m) { return _mm_movemask_pd(m); }
    static void store(double* p, vec v) { _mm_store_pd(p, v); }
    static vec load(const double* p) { return _mm_load_pd(p); }
    static vec opaque(vec v) {
        asm("" : "+x"(v));
        return v;
    }
};

// Six vectors in flight, as in the AVX2 loops.
unsigned sse_single_run(lane_feed& f) { return lane_loop::run<sse_f4, 6>(f); }
unsigned sse_double_run(lane_feed& f) { return lane_loop::run<sse_d2, 6>(f); }

const row_kernels portable_set{
    .name = "sse2", .single_run = sse_single_run, .double_run = sse_double_run, .extended_run = extended_run};
#else
unsigned lanes_single_run(lane_feed& f) { return lane_loop::run<lane_loop::scalar_lanes<float>, 4>(f); }
unsigned lanes_double_run(lane_feed& f) { return lane_loop::run<lane_loop::scalar_lanes<double>, 4>(f); }

const row_kernels portable_set{.name = "lanes",
                               .single_run = lanes_single_run,
                               .double_run = lanes_double_run,
                               .extended_run = extended_run};
#endif

const row_kernels scalar_set{.name = "scalar",
                             .single_run = scalar_run<float>,
                             .double_run = scalar_run<double>,
                             .extended_run = scalar_run<long double>};

const row_kernels* make_avx2() {
#if defined(ZZ_HAVE_X86_WIDE_KERNELS)
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) return nullptr;
    static row_kernels set = portable_set;
    set.name = "avx2";
    zz_avx2_kernels(set);
    return &set;
#else
    return nullptr;
#endif
}

const row_kernels* make_avx512() {
#if defined(ZZ_HAVE_X86_WIDE_KERNELS)
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx512f")) return nullptr;
    static row_kernels set = portable_set;
    set.name = "avx512";
    zz_avx512_kernels(set);
    return &set;
#else
    return nullptr;
#endif
}

}  // namespace

row_kernels::run_fn row_kernels::run(working_precision p) const {
    switch (p) {
        case working_precision::double_:
            return double_run;
        case working_precision::extended:
            return extended_run;
        case working_precision::single:
            return single_run;
    }
    return single_run;  // every value has its case above
}

const row_kernels& row_kernels::scalar() { return scalar_set; }
const row_kernels& row_kernels::portable() { return portable_set; }

const row_kernels* row_kernels::avx2() {
    static const row_kernels* const set = make_avx2();
    return set;
}

const row_kernels* row_kernels::avx512() {
    static const row_kernels* const set = make_avx512();
    return set;
}

const row_kernels& row_kernels::best() {
    if (const row_kernels* fast = avx512()) return *fast;
    if (const row_kernels* fast = avx2()) return *fast;
    return portable();
}
