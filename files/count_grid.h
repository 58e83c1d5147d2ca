#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/show_obj.h"
#include "files/ifpstream.h"
#include "files/view_file.h"

// The parts the two view files share: their little-endian header fields, the checks of a grid's
// limit and sizes, and the grid's counts, read and written (any thread, one file at a time).
namespace count_grid {

constexpr std::int64_t max_lim = 65535;  // iterations: the counts are 16-bit

inline std::uint32_t get_u32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline void put_u32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Whether a file may describe this grid: lim 1..max_lim, basesize 1..max_view_basesize, sizex, sizey
// at least 1 with sizex * sizey within basesize². `cells` gets basesize², the counts the file holds.
bool fields_ok(std::int64_t lim, std::int64_t basesize, std::uint32_t sizex, std::uint32_t sizey,
               std::uint64_t& cells);

// Reads the basesize² counts after the header into a new grid, each used one 1..lim: ok, no_memory
// for a grid this machine cannot hold, invalid_format for a short file or a count out of range. The
// fields must have passed fields_ok.
view_file_result read_counts(ifpstream& in, int lim, int basesize, std::uint32_t sizex, std::uint32_t sizey,
                             std::unique_ptr<show_obj>& out);

// The grid's basesize² counts as the file holds them, little-endian, handed to write(pointer, bytes)
// in one piece; its result.
template <class Write>
auto write_counts(const show_obj& show, Write&& write) {
    const std::size_t cells = show.get_basesize() > 0 ? static_cast<std::size_t>(show.get_basesize()) *
                                                            static_cast<std::size_t>(show.get_basesize())
                                                      : 0;
    const std::uint16_t* count = show.get_count();
    if constexpr (std::endian::native == std::endian::little) {
        return write(static_cast<const void*>(count), cells * sizeof(std::uint16_t));
    } else {
        std::vector<unsigned char> bytes(cells * 2);
        for (std::size_t i = 0; i < cells; ++i) {
            bytes[2 * i] = static_cast<unsigned char>(count[i]);
            bytes[2 * i + 1] = static_cast<unsigned char>(count[i] >> 8);
        }
        return write(static_cast<const void*>(bytes.data()), bytes.size());
    }
}

}  // namespace count_grid
