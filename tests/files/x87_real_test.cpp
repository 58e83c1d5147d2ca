#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "files/x87_real.h"

namespace {

using raw = std::vector<unsigned char>;

raw stored(long double v) {
    unsigned char out[x87_real::size];
    x87_real::store(v, out);
    return raw(out, out + x87_real::size);
}

TEST(x87_real, known_layouts) {
    struct row {
        long double value;
        raw bytes;
    };
    const std::vector<row> rows = {
        {1.0L, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
        {0.75L, {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFE, 0x3F}},
        {0.0L, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {-0.0L, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}},
        {-2.0L, {0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0}},
        {0.5L, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0x3F}},
        {std::numeric_limits<long double>::infinity(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(static_cast<double>(r.value));
        EXPECT_EQ(stored(r.value), r.bytes);
        const long double back = x87_real::load(r.bytes.data());
        EXPECT_EQ(back, r.value);
        EXPECT_EQ(std::signbit(back), std::signbit(r.value));
    }
}

TEST(x87_real, nan_stores_as_quiet_nan) {
    const raw b = stored(std::numeric_limits<long double>::quiet_NaN());
    EXPECT_EQ(b[7], 0xC0);
    EXPECT_EQ(b[8], 0xFF);
    EXPECT_EQ(b[9] & 0x7F, 0x7F);
    EXPECT_TRUE(std::isnan(x87_real::load(b.data())));
}

TEST(x87_real, encodings_the_x87_rejects_read_as_nan) {
    const std::vector<raw> rows = {
        {0, 0, 0, 0, 0, 0, 0, 0x40, 0xFF, 0x3F},  // unnormal: integer bit clear
        {0, 0, 0, 0, 0, 0, 0, 0x00, 0xFF, 0x7F},  // pseudo-infinity
        {1, 0, 0, 0, 0, 0, 0, 0x00, 0xFF, 0x7F},  // pseudo-NaN
        {1, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F},  // signalling NaN
    };
    for (const raw& r : rows) EXPECT_TRUE(std::isnan(x87_real::load(r.data())));
}

TEST(x87_real, full_significand_survives_a_round_trip) {
    // values with all 64 significand bits in use, small and large exponents
    const std::vector<long double> values = {1.0L / 3.0L,
                                             0.2L,
                                             0.7L,
                                             -123456.789L,
                                             std::ldexp(1.0L / 3.0L, -16000),
                                             std::ldexp(0.9L, 16000),
                                             std::numeric_limits<long double>::min(),
                                             std::numeric_limits<long double>::max(),
                                             std::numeric_limits<long double>::denorm_min(),
                                             std::numeric_limits<long double>::epsilon()};
    for (long double v : values) {
        SCOPED_TRACE(static_cast<double>(v));
        const raw b = stored(v);
        EXPECT_EQ(x87_real::load(b.data()), v);
    }
}

#if LDBL_MANT_DIG == 64 && (defined(__x86_64__) || defined(__i386__))
// where long double is the x87 type itself, the stored bytes are its memory image
TEST(x87_real, matches_the_native_memory_layout) {
    for (long double v :
         {1.0L / 3.0L, -0.1L, 1e-4000L, 3e4000L, std::numeric_limits<long double>::denorm_min()}) {
        unsigned char native[sizeof(long double)] = {};
        std::memcpy(native, &v, sizeof v);
        EXPECT_EQ(stored(v), raw(native, native + x87_real::size));
    }
}
#endif

}  // namespace
