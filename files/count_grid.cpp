#include "files/count_grid.h"

#include <new>

namespace count_grid {

bool fields_ok(std::int64_t lim, std::int64_t basesize, std::uint32_t sizex, std::uint32_t sizey,
               std::uint64_t& cells) {
    if (lim < 1 || lim > max_lim) return false;
    if (basesize < 1 || basesize > max_view_basesize) return false;
    // each factor is below 2^32, so the products fit in 64 bits
    cells = static_cast<std::uint64_t>(basesize) * static_cast<std::uint64_t>(basesize);
    const std::uint64_t used = static_cast<std::uint64_t>(sizex) * sizey;
    return sizex >= 1 && sizey >= 1 && used <= cells;
}

view_file_result read_counts(ifpstream& in, int lim, int basesize, std::uint32_t sizex, std::uint32_t sizey,
                             std::unique_ptr<show_obj>& out) {
    const std::uint64_t cells = static_cast<std::uint64_t>(basesize) * static_cast<std::uint64_t>(basesize);
    const std::uint64_t used = static_cast<std::uint64_t>(sizex) * sizey;
    if (in.remaining() < cells * sizeof(std::uint16_t)) return view_file_result::invalid_format;
    std::unique_ptr<show_obj> show;
    try {
        show = std::make_unique<show_obj>(lim, basesize, sizex, sizey);
    } catch (const std::bad_alloc&) {
        return view_file_result::no_memory;  // a whole file, but more than this machine can hold
    }
    std::uint16_t* count = show->get_count();
    in.readBytes(count, static_cast<std::size_t>(cells) * sizeof(std::uint16_t));
    if (in.rdstate() != 0) return view_file_result::invalid_format;
    if constexpr (std::endian::native == std::endian::big) {
        for (std::uint64_t i = 0; i < cells; ++i)
            count[i] = static_cast<std::uint16_t>((count[i] >> 8) | (count[i] << 8));
    }
    for (std::uint64_t i = 0; i < used; ++i)
        if (count[i] < 1 || count[i] > lim) return view_file_result::invalid_format;
    out = std::move(show);
    return view_file_result::ok;
}

}  // namespace count_grid
