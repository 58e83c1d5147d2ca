#include "app/overview_bitmap.h"

#include <array>
#include <cstdint>
#include <cstring>

extern const int overview_side;
extern const std::uint8_t overview_table[256 * 3];
extern const std::uint8_t overview_bits[];

dib8 overview_bitmap() {
    dib8 d(overview_side, overview_side);
    for (int y = 0; y < overview_side; ++y)
        std::memcpy(d.row(y), overview_bits + static_cast<std::size_t>(y) * overview_side, overview_side);
    std::array<pal_entry, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = pal_entry{overview_table[3 * i], overview_table[3 * i + 1], overview_table[3 * i + 2], 0};
    d.set_rgb_table(table);
    return d;
}
