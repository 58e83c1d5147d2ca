#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/mp_real.h"
#include "engine/wide_real.h"

// The reference orbit of a deep job: Z_0 = 0, Z_{m+1} = Z_m^2 + C at high precision, rounded for the
// pixel loops. Built once by the job's thread before any pixel; read-only after that (any compute thread).
class deep_orbit {
  public:
    // Iterates from C = (re, im) at `bits` bits until |Z_n|^2 >= 4 exactly, or n = lim (at least one step).
    // With `wide`, values below 2^tiny_below in magnitude become special too (the wide loop cannot use
    // them in double). `stop`, when given, is read every 256 steps: a non-zero value ends the orbit there
    // (pixels then rebase sooner, which changes no count).
    void compute(const mp_real& re, const mp_real& im, long bits, int lim, bool wide,
                 const std::atomic<int>* stop = nullptr, long tiny_below = default_tiny_below);

    static constexpr long default_tiny_below = -400;

    // Index of the orbit's last value: a pixel that reaches it rebases to the start.
    unsigned length() const { return n_; }
    // (re, im) of Z_0 .. Z_n as doubles, then NaN up to index lim + 1 for idle lanes to read. A special
    // index holds a value so large that every escape test there fails over to the exact step.
    const double* table() const { return table_.data(); }
    // 2 Z_m in the same layout (exact: doubling a double is); empty for a wide orbit.
    const double* doubled() const { return doubled_.data(); }
    // True for the last index and, in a wide orbit, for values below 2^tiny_below.
    bool special(std::uint64_t m) const { return m < flags_.size() && flags_[m] != 0; }
    // The value at index m (any index up to length()) in two parts, Z = hi + lo: hi in double (0 for
    // parts below 2^-1000), lo the rest at 53 bits with a wide exponent.
    double hi_re(std::uint64_t m) const { return exact_[m].hi_re; }
    double hi_im(std::uint64_t m) const { return exact_[m].hi_im; }
    wide_real lo_re(std::uint64_t m) const { return exact_[m].lo_re; }
    wide_real lo_im(std::uint64_t m) const { return exact_[m].lo_im; }
    // The value at 53 bits with a wide exponent.
    wide_real re_at(std::uint64_t m) const { return wide_real::of(exact_[m].hi_re) + exact_[m].lo_re; }
    wide_real im_at(std::uint64_t m) const { return wide_real::of(exact_[m].hi_im) + exact_[m].lo_im; }

    // For the double loop's blocks of `block` steps without the tests (at most 64): 2 (length() + 1)
    // entries, of which 2m and 2m + 1 (the layout of table()) hold the largest |dz|^2 at orbit index m from
    // which `block` steps, with every |dc| at most `dc_max`, can neither escape nor ask for a rebase, or -1
    // where some can (Z near 0 or 2, the end of the orbit). Computed from the doubles of table().
    std::vector<double> untested_bounds(int block, double dc_max) const;

    // Sentinel real part at special indices.
    static constexpr double sentinel = 0x1p200;

  private:
    struct point {
        double hi_re, hi_im;
        wide_real lo_re, lo_im;
    };
    unsigned n_ = 0;
    std::vector<double> table_;         // 2 (lim + 2) doubles
    std::vector<double> doubled_;       // the same, times 2
    std::vector<unsigned char> flags_;  // n_ + 1 entries
    std::vector<point> exact_;          // n_ + 1 entries
};
