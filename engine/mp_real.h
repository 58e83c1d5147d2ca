#pragma once

#include <mpfr.h>

#include <string>

// A binary real of any precision (an MPFR number) held by value: a copy has the same value at the same
// precision. Any thread; one object is used by one thread at a time.
class mp_real {
  public:
    // Zero at `bits` bits of precision (at least 2).
    explicit mp_real(long bits = 64);
    // Exactly v (64 bits hold every long double).
    static mp_real of(long double v);
    mp_real(const mp_real& other);
    mp_real(mp_real&& other) noexcept;
    mp_real& operator=(const mp_real& other);
    mp_real& operator=(mp_real&& other) noexcept;
    ~mp_real();

    mpfr_ptr get() { return value_; }
    mpfr_srcptr get() const { return value_; }
    long bits() const { return static_cast<long>(mpfr_get_prec(value_)); }
    // Changes the precision; widening keeps the value exactly, narrowing rounds to nearest.
    void set_bits(long bits);
    // Narrows the precision to the fewest bits that hold the value exactly (at least 2).
    void trim();

    bool finite() const { return mpfr_number_p(value_) != 0; }
    bool zero() const { return mpfr_zero_p(value_) != 0; }
    int sign() const { return mpfr_sgn(value_); }
    // The binary exponent e with value = m * 2^e and 0.5 <= |m| < 1; meaningful for finite non-zero values.
    long exponent() const { return static_cast<long>(mpfr_get_exp(value_)); }
    // This times num / den at `bits` bits, rounded once (the product is exact).
    mp_real scaled(long num, long den, long bits) const;
    // Rounded to nearest (0 or infinity outside the range of the type).
    long double to_ld() const { return mpfr_get_ld(value_, MPFR_RNDN); }
    double to_d() const { return mpfr_get_d(value_, MPFR_RNDN); }

    // The value's exact decimal expansion ("-0.375", "1.5e-300", "nan"): reading it back with
    // parse_exact gives the same value.
    std::string to_decimal() const;
    // Reads a decimal or hexadecimal ("0x...") number that fills all of `text`; at most max_chars
    // characters. The result holds the number exactly when it is a binary fraction of at most
    // max_bits bits (every text that to_decimal writes of such a number), otherwise it is rounded once
    // at four bits per character and 64 more, or at min_bits when that is more, and never more than
    // max_bits. False (and `out` unchanged) for anything else, or a value that is not finite.
    static bool parse_exact(const std::string& text, mp_real& out, long min_bits = 0,
                            std::size_t max_chars = 100000);

    // The most bits a parsed number keeps.
    static constexpr long max_bits = 65536;

  private:
    mpfr_t value_;
};
