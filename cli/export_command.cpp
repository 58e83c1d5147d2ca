#include "cli/export_command.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "cli/cli_error.h"
#include "cli/interrupt_guard.h"
#include "cli/view_input.h"
#include "effects/make3d.h"
#include "engine/precision.h"
#include "files/bmp_export.h"
#include "files/file_messages.h"
#include "files/png_export.h"
#include "files/save_file.h"
#include "files/view_file.h"
#include "palette/count_map.h"
#include "palette/flat_image.h"
#include "palette/make_pal.h"
#include "palette/pal_file.h"

namespace {

// Options of one export run.
struct export_options {
    std::string input;
    std::string palette;
    bool palette_given = false;  // --palette was named, even with an empty path
    std::string output;
    int gval = 75;  // G setting
    int wval = 82;  // W setting
    bool every_other = false;
    bool quarter = false;
    int height3d = 4;  // quarter-view height divisor
};

int run_export(const export_options& opt) {
    interrupt_guard guard;
    Pal_Contents palcont = Pal_Contents::built_in();
    if (opt.palette_given) {
        const pal_file_result r = load_palette(opt.palette, palcont);
        if (r == pal_file_result::invalid) throw cli_error::invalid(opt.palette, "palette file");
        if (r != pal_file_result::ok) throw cli_error::cannot_open(opt.palette);
    }
    const any_view view = read_view_input(opt.input);
    const show_obj& grid = view.grid();

    // The picture's size is known before it is drawn: refuse what cannot be drawn or written first.
    const unsigned w = grid.get_sizex();
    const unsigned h = grid.get_sizey();
    if (opt.quarter && !relief_fits(w, h, opt.height3d))
        throw cli_error{"--quarter: " + std::string(relief_too_large_message) + " (the relief of a " +
                        std::to_string(w) + " x " + std::to_string(h) + " image would have more than " +
                        std::to_string(max_relief_pixels) + " pixels)"};
    const TSize size =
        opt.quarter ? relief_size(w, h, opt.height3d) : TSize{static_cast<int>(w), static_cast<int>(h)};
    // A name ending in ".png" gets a PNG with the region, limit and the precision a zoom there uses (a
    // deep view's PNG: its exact region).
    const bool png = is_png_name(opt.output);
    if (!png && !bmp_fits(size.cx, size.cy))
        throw cli_error::cannot_write(opt.output, "too large for a bitmap");

    // Opened before the picture is drawn, so that an output that cannot be written fails at once.
    save_file out(opt.output);
    {
        interrupt_guard::hold hold;
        const bool opened = out.open();
        guard.watch(out.temp_path());
        if (!opened) throw cli_error::cannot_write(opt.output);
    }
    try {
        const std::vector<std::uint8_t> cmap =
            set_pal(grid, !opt.every_other, view_factor(opt.gval), view_factor(opt.wval));
        const view_palette pal = make_pal(palcont);
        const dib8 image = opt.quarter ? make3d(grid, cmap, opt.height3d) : make_flat(grid, cmap);
        bool written = false;
        if (!png)
            written = bmp_export(out, image, pal.data(), pal.size());
        else if (view.is_deep)
            written = png_export(out, image, pal.data(), pal.size(),
                                 deep_picture_notes{view.deep.region, grid.get_lim()});
        else
            written = png_export(out, image, pal.data(), pal.size(),
                                 picture_notes{view.flat.rect, view.flat.lim,
                                               zoom_precision(view.flat.rect, view.flat.basesize).precision});
        if (!written) throw cli_error::cannot_write(opt.output, file_msg_disk_full);
    } catch (const std::bad_alloc&) {
        throw cli_error::out_of_memory("an image of " + std::to_string(size.cx) + " x " +
                                       std::to_string(size.cy) + " pixels");
    }
    return 0;
}

}  // namespace

std::function<int()> register_export(CLI::App& app) {
    auto opt = std::make_shared<export_options>();
    CLI::App* sub = app.add_subcommand("export",
                                       "Writes the image of a view file or deep view file as an 8-bit BMP, "
                                       "or PNG for a name ending in .png, "
                                       "coloured as the desktop program colours a new view");
    sub->footer(
        "The colours follow the palette record, G, W and the palette kind, as in the settings dialog.\n"
        "A PNG holds where the picture was made in text chunks: Left, Top, Right, Bottom, Limit and\n"
        "Precision, or for a deep view Real, Imaginary, Width, Height (exact decimals), Limit and "
        "Precision.\n"
        "--quarter draws the relief instead of the flat image; a relief of more than " +
        std::to_string(max_relief_pixels) + " pixels is refused.\n" + std::string(help_closing));
    sub->add_option("input", opt->input, "view file or deep view file to export")
        ->required()
        ->type_name("IN.viw|IN.dvw");
    CLI::Option* palette =
        sub->add_option("--palette", opt->palette, "palette file (default: the built-in palette)")
            ->type_name("FILE.pal");
    sub->add_option("--g", opt->gval, "G setting, 0 to 100 (default: 75)")
        ->check(whole_number(0, 100))
        ->type_name("G");
    sub->add_option("--w", opt->wval, "W setting, 0 to 99 (default: 82)")
        ->check(whole_number(0, 99))
        ->type_name("W");
    sub->add_flag("--every-other", opt->every_other,
                  "every other palette entry instead of the continuous palette");
    CLI::Option* quarter =
        sub->add_flag("--quarter", opt->quarter, "the quarter view (relief) instead of the flat image");
    sub->add_option("--height3d", opt->height3d, "relief height divisor, 2 to 8 (default: 4)")
        ->check(whole_number(2, 8))
        ->needs(quarter)
        ->type_name("H");
    sub->add_option("-o,--output", opt->output,
                    "picture file to write: .bmp, or .png for a PNG; an existing file is replaced only on "
                    "success")
        ->required()
        ->type_name("OUT.bmp");
    return [opt, palette] {
        opt->palette_given = palette->count() > 0;
        return run_export(*opt);
    };
}
