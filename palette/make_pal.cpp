#include "palette/make_pal.h"

#include <cstdint>

view_palette make_pal(const Pal_Contents& palcont) {
    view_palette pal{};
    setpalrgb(pal.data(), palcont);
    for (int i = 0; i < 10; ++i) {
        const auto grey = static_cast<std::uint8_t>(15 * i);
        pal[i] = pal_entry{grey, grey, grey, pc_reserved};
    }
    return pal;
}
