#pragma once

#include <cstdint>

// Converts between long double and the 10-byte x87 extended layout of the data files (8 bytes of
// significand with explicit integer bit, then sign and 15-bit exponent, little-endian), whatever
// layout the build's own long double has. Plain functions, any thread.
namespace x87_real {

constexpr int size = 10;  // bytes

// Writes v in the x87 layout. Where long double is wider, the value is rounded to nearest (even);
// beyond the x87 range it becomes infinity.
void store(long double v, unsigned char out[size]);

// Reads an x87 value. Encodings that the x87 unit rejects (unnormals, pseudo-infinities and
// pseudo-NaNs) read as a quiet NaN.
long double load(const unsigned char in[size]);

}  // namespace x87_real
