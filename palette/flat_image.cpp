#include "palette/flat_image.h"

#include "engine/show_obj.h"

dib8 make_flat(const std::uint16_t* counts, unsigned sizex, unsigned sizey, const std::vector<std::uint8_t>& cmap) {
    dib8 img(static_cast<int>(sizex), static_cast<int>(sizey));
    if (cmap.empty()) return img;
    // the table as pixel values, so that each pixel is one lookup
    const std::size_t top = cmap.size() - 1;
    std::vector<std::uint8_t> pix(65536);
    for (std::size_t c = 0; c < pix.size(); ++c)
        pix[c] = static_cast<std::uint8_t>(cmap[c < top ? c : top] + 10);
    const std::uint8_t* lut = pix.data();
    for (unsigned y = 0; y < sizey; ++y) {
        std::uint8_t* out = img.row(static_cast<int>(y));
        const std::uint16_t* in = counts + static_cast<std::size_t>(y) * sizex;
        for (unsigned x = 0; x < sizex; ++x) out[x] = lut[in[x]];
    }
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
