// The flat image's loop for processors with AVX-512F: 16 pixels per gather. This file alone is built
// with -mavx512f; flat_rows::avx512() hands it out only when the processor reports AVX-512F.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include <immintrin.h>

void zz_flat_row_avx512(const std::uint16_t* in, std::uint8_t* out, std::size_t n, const std::uint8_t* table,
                        unsigned last) {
    // A gather reads four bytes from each position. Positions past last - 3 read from last - 3 instead
    // and shift the wanted byte down, so nothing past table[last] is touched (the table has at least
    // four entries).
    const __m512i top = _mm512_set1_epi32(static_cast<int>(last));
    const __m512i safe = _mm512_set1_epi32(static_cast<int>(last - 3));
    const __m128i ten = _mm_set1_epi8(10);
    std::size_t x = 0;
    for (; x + 16 <= n; x += 16) {
        const __m512i c = _mm512_min_epu32(
            _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x))), top);
        const __m512i at = _mm512_min_epu32(c, safe);
        const __m512i shift = _mm512_slli_epi32(_mm512_sub_epi32(c, at), 3);
        const __m512i four = _mm512_i32gather_epi32(at, table, 1);
        const __m128i bytes = _mm512_cvtepi32_epi8(_mm512_srlv_epi32(four, shift));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_add_epi8(bytes, ten));
    }
    for (; x < n; ++x) out[x] = static_cast<std::uint8_t>(table[std::min<unsigned>(in[x], last)] + 10);
}
