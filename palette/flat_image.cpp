#include "palette/flat_image.h"

#include <algorithm>

#include "engine/show_obj.h"
#include "engine/worker_pool.h"
#include "palette/band_runner.h"

dib8 make_flat(const std::uint16_t* counts, unsigned sizex, unsigned sizey, const std::vector<std::uint8_t>& cmap) {
    // small bands, several per core, so that no thread waits long for the slowest
    const long long pixels = static_cast<long long>(sizex) * sizey;
    const int bands = pixels < (128 << 10) ? 1
                                           : static_cast<int>(std::min<long long>(
                                                 3LL * worker_pool::core_count(), std::max(1u, sizey / 8)));
    return make_flat_in_bands(counts, sizex, sizey, cmap, bands);
}

dib8 make_flat_in_bands(const std::uint16_t* counts, unsigned sizex, unsigned sizey,
                        const std::vector<std::uint8_t>& cmap, int bands) {
    dib8 img(static_cast<int>(sizex), static_cast<int>(sizey));
    if (cmap.empty() || sizey == 0) return img;
    // counts above lim are shown as lim; the table holds positions, a pixel is the position + 10 mod 256
    const unsigned top = static_cast<unsigned>(cmap.size() - 1);
    bands = std::clamp(bands, 1, static_cast<int>(sizey));
    run_bands(bands, [&](int band) {
        const unsigned y0 = static_cast<unsigned>(static_cast<unsigned long long>(sizey) * band / bands);
        const unsigned y1 = static_cast<unsigned>(static_cast<unsigned long long>(sizey) * (band + 1) / bands);
        // locals, so that the byte stores (which may alias anything) force no reloads
        const std::uint8_t* const table = cmap.data();
        const unsigned last = top;
        const unsigned w = sizex;
        const std::ptrdiff_t stride = img.row_bytes();
        std::uint8_t* out = img.row(static_cast<int>(y0));
        const std::uint16_t* in = counts + static_cast<std::size_t>(y0) * w;
        for (unsigned y = y0; y < y1; ++y, out += stride, in += w)
            for (unsigned x = 0; x < w; ++x)
                out[x] = static_cast<std::uint8_t>(table[std::min<unsigned>(in[x], last)] + 10);
    });
    return img;
}

dib8 make_flat(const show_obj& show, const std::vector<std::uint8_t>& cmap) {
    unsigned sx = show.get_sizex();
    unsigned sy = show.get_sizey();
    const std::size_t bs = static_cast<std::size_t>(show.get_basesize() > 0 ? show.get_basesize() : 0);
    // never read past the grid's buffer
    if (static_cast<std::size_t>(sx) * sy > bs * bs) sx = sy = 0;
    return make_flat(show.get_count(), sx, sy, cmap);
}
