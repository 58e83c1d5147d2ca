#include "palette/flat_image.h"

#include <algorithm>

#include "engine/show_obj.h"
#include "palette/band_runner.h"

dib8 make_flat(const std::uint16_t* counts, unsigned sizex, unsigned sizey, const std::vector<std::uint8_t>& cmap) {
    return make_flat_in_bands(counts, sizex, sizey, cmap,
                              bands_for(static_cast<long long>(sizex) * sizey * 3));
}

dib8 make_flat_in_bands(const std::uint16_t* counts, unsigned sizex, unsigned sizey,
                        const std::vector<std::uint8_t>& cmap, int bands) {
    dib8 img(static_cast<int>(sizex), static_cast<int>(sizey));
    if (cmap.empty() || sizey == 0) return img;
    // the table as pixel values for every 16-bit count, so that each pixel is one lookup
    const std::size_t top = cmap.size() - 1;
    std::vector<std::uint8_t> pix(65536, static_cast<std::uint8_t>(cmap[top] + 10));
    for (std::size_t c = 0; c < top && c < pix.size(); ++c) pix[c] = static_cast<std::uint8_t>(cmap[c] + 10);
    const std::uint8_t* lut = pix.data();
    bands = std::clamp(bands, 1, static_cast<int>(sizey));
    run_bands(bands, [&](int band) {
        const unsigned y0 = static_cast<unsigned>(static_cast<unsigned long long>(sizey) * band / bands);
        const unsigned y1 = static_cast<unsigned>(static_cast<unsigned long long>(sizey) * (band + 1) / bands);
        // locals, so that the byte stores (which may alias anything) force no reloads
        const std::uint8_t* const table = lut;
        const unsigned w = sizex;
        const std::ptrdiff_t stride = img.row_bytes();
        std::uint8_t* out = img.row(static_cast<int>(y0));
        const std::uint16_t* in = counts + static_cast<std::size_t>(y0) * w;
        for (unsigned y = y0; y < y1; ++y, out += stride, in += w)
            for (unsigned x = 0; x < w; ++x) out[x] = table[in[x]];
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
