// The flat image's loop for processors with AVX2: 8 pixels per gather. This file alone is built with
// -mavx2; flat_rows::avx2() hands it out only when the processor reports AVX2.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <immintrin.h>

void zz_flat_row_avx2(const std::uint16_t* in, std::uint8_t* out, std::size_t n, const std::uint8_t* table,
                      unsigned last) {
    // A gather reads four bytes from each position. Positions past last - 3 read from last - 3 instead
    // and shift the wanted byte down, so nothing past table[last] is touched (the table has at least
    // four entries).
    const __m256i top = _mm256_set1_epi32(static_cast<int>(last));
    const __m256i safe = _mm256_set1_epi32(static_cast<int>(last - 3));
    const __m256i low = _mm256_set1_epi32(0xff);
    const __m128i ten = _mm_set1_epi8(10);
    const int* base = reinterpret_cast<const int*>(table);
    std::size_t x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i c = _mm256_min_epu32(
            _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x))), top);
        const __m256i at = _mm256_min_epu32(c, safe);
        const __m256i shift = _mm256_slli_epi32(_mm256_sub_epi32(c, at), 3);
        const __m256i four = _mm256_i32gather_epi32(base, at, 1);
        const __m256i v = _mm256_and_si256(_mm256_srlv_epi32(four, shift), low);
        // eight values of 0..255 in 32-bit lanes down to eight bytes
        const __m128i w = _mm_packus_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
        const __m128i b = _mm_add_epi8(_mm_packus_epi16(w, w), ten);
        const std::uint64_t eight = static_cast<std::uint64_t>(_mm_cvtsi128_si64(b));
        std::memcpy(out + x, &eight, 8);
    }
    for (; x < n; ++x) out[x] = static_cast<std::uint8_t>(table[std::min<unsigned>(in[x], last)] + 10);
}
