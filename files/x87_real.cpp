#include "files/x87_real.h"

#include <cmath>
#include <limits>

namespace x87_real {

namespace {

constexpr int bias = 16383;
constexpr std::uint64_t integer_bit = std::uint64_t{1} << 63;

void put(unsigned char out[size], bool negative, unsigned exponent, std::uint64_t significand) {
    for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(significand >> (8 * i));
    const unsigned top = (negative ? 0x8000u : 0u) | (exponent & 0x7FFFu);
    out[8] = static_cast<unsigned char>(top);
    out[9] = static_cast<unsigned char>(top >> 8);
}

// Rounds a value in [0, 2^64] to the nearest integer, ties to even, independent of the rounding mode.
long double round_even(long double v) {
    const long double down = std::floor(v);
    const long double rest = v - down;
    if (rest > 0.5L) return down + 1;
    if (rest < 0.5L) return down;
    return std::fmod(down, 2.0L) == 0 ? down : down + 1;
}

}  // namespace

void store(long double v, unsigned char out[size]) {
    const bool negative = std::signbit(v);
    if (std::isnan(v)) {
        put(out, negative, 0x7FFF, integer_bit | (integer_bit >> 1));
        return;
    }
    const long double a = std::fabs(v);
    if (std::isinf(a)) {
        put(out, negative, 0x7FFF, integer_bit);
        return;
    }
    if (a == 0) {
        put(out, negative, 0, 0);
        return;
    }
    int e = 0;
    const long double m = std::frexp(a, &e);  // a = m * 2^e, m in [0.5, 1)
    int exponent = e - 1 + bias;              // of the form 1.xxx * 2^(e - 1)
    long double scaled;
    if (exponent >= 1) {
        scaled = round_even(std::ldexp(m, 64));
        if (scaled == std::ldexp(1.0L, 64)) {  // rounding carried into a new binary place
            scaled = std::ldexp(1.0L, 63);
            ++exponent;
        }
    } else {
        // below the normal range: significand * 2^(1 - bias - 63), exponent field 0
        scaled = round_even(std::ldexp(a, bias - 1 + 63));
        exponent = scaled == std::ldexp(1.0L, 63) ? 1 : 0;
    }
    if (exponent >= 0x7FFF) {
        put(out, negative, 0x7FFF, integer_bit);
        return;
    }
    // scaled < 2^64 holds 64 significant bits: split it so that no conversion can overflow
    const long double high = std::floor(std::ldexp(scaled, -32));
    const long double low = scaled - std::ldexp(high, 32);
    const std::uint64_t significand =
        (static_cast<std::uint64_t>(high) << 32) | static_cast<std::uint64_t>(low);
    put(out, negative, static_cast<unsigned>(exponent), significand);
}

long double load(const unsigned char in[size]) {
    std::uint64_t significand = 0;
    for (int i = 7; i >= 0; --i) significand = (significand << 8) | in[i];
    const unsigned top = static_cast<unsigned>(in[8]) | static_cast<unsigned>(in[9]) << 8;
    const bool negative = (top & 0x8000u) != 0;
    const int exponent = static_cast<int>(top & 0x7FFFu);
    long double value;
    if (exponent == 0x7FFF) {
        if (significand == integer_bit)
            value = std::numeric_limits<long double>::infinity();
        else
            value = std::numeric_limits<long double>::quiet_NaN();  // NaNs, pseudo-infinities, pseudo-NaNs
    } else if (exponent != 0 && (significand & integer_bit) == 0) {
        value = std::numeric_limits<long double>::quiet_NaN();  // unnormal
    } else {
        // denormals (and pseudo-denormals) use the exponent of the smallest normal
        const int e = (exponent == 0 ? 1 : exponent) - bias - 63;
        const long double high = static_cast<long double>(significand >> 32);
        const long double low = static_cast<long double>(significand & 0xFFFFFFFFu);
        value = std::ldexp(std::ldexp(high, 32) + low, e);
    }
    return negative ? -value : value;
}

}  // namespace x87_real
