#include "engine/mp_real.h"

#include <gmp.h>

#include <algorithm>
#include <cctype>
#include <utility>

mp_real::mp_real(long bits) {
    mpfr_init2(value_, std::max<long>(bits, MPFR_PREC_MIN));
    mpfr_set_zero(value_, 1);
}

mp_real mp_real::of(long double v) {
    mp_real r(64);
    mpfr_set_ld(r.value_, v, MPFR_RNDN);
    return r;
}

mp_real::mp_real(const mp_real& other) {
    mpfr_init2(value_, mpfr_get_prec(other.value_));
    mpfr_set(value_, other.value_, MPFR_RNDN);
}

mp_real::mp_real(mp_real&& other) noexcept {
    // a moved-from number stays a valid zero of minimal precision
    mpfr_init2(value_, MPFR_PREC_MIN);
    mpfr_set_zero(value_, 1);
    mpfr_swap(value_, other.value_);
}

mp_real& mp_real::operator=(const mp_real& other) {
    if (this != &other) {
        mpfr_set_prec(value_, mpfr_get_prec(other.value_));
        mpfr_set(value_, other.value_, MPFR_RNDN);
    }
    return *this;
}

mp_real& mp_real::operator=(mp_real&& other) noexcept {
    mpfr_swap(value_, other.value_);
    return *this;
}

mp_real::~mp_real() { mpfr_clear(value_); }

void mp_real::set_bits(long bits) { mpfr_prec_round(value_, std::max<long>(bits, MPFR_PREC_MIN), MPFR_RNDN); }

void mp_real::trim() {
    if (!finite() || zero()) {
        set_bits(MPFR_PREC_MIN);
        return;
    }
    set_bits(static_cast<long>(mpfr_min_prec(value_)));
}

std::string mp_real::to_decimal() const {
    if (mpfr_nan_p(value_)) return "nan";
    if (mpfr_inf_p(value_)) return mpfr_sgn(value_) < 0 ? "-inf" : "inf";
    if (mpfr_zero_p(value_)) return "0";
    // value = m * 2^e exactly; for e < 0 that is m * 5^-e * 10^e, a finite decimal
    mpz_t m;
    mpz_init(m);
    long e = static_cast<long>(mpfr_get_z_2exp(m, value_));
    const bool negative = mpz_sgn(m) < 0;
    mpz_abs(m, m);
    long exp10 = 0;  // value = m * 10^exp10 once m is scaled
    if (e >= 0) {
        mpz_mul_2exp(m, m, static_cast<mp_bitcnt_t>(e));
    } else {
        mpz_t five;
        mpz_init(five);
        mpz_ui_pow_ui(five, 5, static_cast<unsigned long>(-e));
        mpz_mul(m, m, five);
        mpz_clear(five);
        exp10 = e;
    }
    std::string digits(mpz_sizeinbase(m, 10) + 2, '\0');
    mpz_get_str(digits.data(), 10, m);
    mpz_clear(m);
    digits.resize(digits.find('\0'));
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
        ++exp10;
    }
    // position of the leading digit as a power of ten
    const long lead = exp10 + static_cast<long>(digits.size()) - 1;
    std::string out = negative ? "-" : "";
    if (lead >= -6 && lead < 21) {
        if (lead < 0) {
            out += "0." + std::string(static_cast<std::size_t>(-lead - 1), '0') + digits;
        } else if (exp10 >= 0) {
            out += digits + std::string(static_cast<std::size_t>(exp10), '0');
        } else {
            const std::size_t whole = static_cast<std::size_t>(lead + 1);
            out += digits.substr(0, whole) + "." + digits.substr(whole);
        }
    } else {
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += "e" + std::to_string(lead);
    }
    return out;
}

bool mp_real::parse_exact(const std::string& text, mp_real& out, long min_bits, std::size_t max_chars) {
    if (text.empty() || text.size() > max_chars) return false;
    // MPFR would skip leading blanks and read "inf" or "nan"; only plain numbers are taken
    const unsigned char first = static_cast<unsigned char>(text[0]);
    if (!(std::isdigit(first) || first == '-' || first == '+' || first == '.')) return false;
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (!(std::isalnum(c) || c == '-' || c == '+' || c == '.')) return false;
    }
    // a binary fraction of n decimal or hexadecimal digits needs at most 4n bits
    mp_real v(std::min(std::max(4 * static_cast<long>(text.size()) + 64, min_bits), max_bits));
    char* end = nullptr;
    mpfr_strtofr(v.value_, text.c_str(), &end, 0, MPFR_RNDN);
    if (end != text.c_str() + text.size() || !v.finite()) return false;
    v.trim();
    out = std::move(v);
    return true;
}

mp_real mp_real::scaled(long num, long den, long bits) const {
    mp_real product(this->bits() + 64);
    mpfr_mul_si(product.get(), value_, num, MPFR_RNDN);  // exact
    mp_real out(bits);
    mpfr_div_si(out.get(), product.get(), den, MPFR_RNDN);
    return out;
}
