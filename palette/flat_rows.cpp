#include "palette/flat_rows.h"

#include <algorithm>

#if defined(ZZ_HAVE_X86_WIDE_FLAT_ROWS)
void zz_flat_row_avx2(const std::uint16_t* in, std::uint8_t* out, std::size_t n, const std::uint8_t* table,
                      unsigned last);  // flat_rows_avx2.cpp
void zz_flat_row_avx512(const std::uint16_t* in, std::uint8_t* out, std::size_t n, const std::uint8_t* table,
                        unsigned last);  // flat_rows_avx512.cpp
#endif

namespace {

void scalar_row(const std::uint16_t* in, std::uint8_t* out, std::size_t n, const std::uint8_t* table,
                unsigned last) {
    for (std::size_t x = 0; x < n; ++x)
        out[x] = static_cast<std::uint8_t>(table[std::min<unsigned>(in[x], last)] + 10);
}

const flat_rows scalar_set{"scalar", scalar_row};

}  // namespace

const flat_rows& flat_rows::scalar() { return scalar_set; }

const flat_rows* flat_rows::avx2() {
#if defined(ZZ_HAVE_X86_WIDE_FLAT_ROWS)
    static const flat_rows set{"avx2", zz_flat_row_avx2};
    static const bool supported = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return supported ? &set : nullptr;
#else
    return nullptr;
#endif
}

const flat_rows* flat_rows::avx512() {
#if defined(ZZ_HAVE_X86_WIDE_FLAT_ROWS)
    static const flat_rows set{"avx512", zz_flat_row_avx512};
    static const bool supported = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") != 0;
    }();
    return supported ? &set : nullptr;
#else
    return nullptr;
#endif
}

const flat_rows& flat_rows::best() {
    if (const flat_rows* fast = avx512()) return *fast;
    if (const flat_rows* fast = avx2()) return *fast;
    return scalar();
}
