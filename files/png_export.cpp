#include "files/png_export.h"

#include <array>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <png.h>

#include "files/any_view_file.h"
#include "files/bmp_export.h"
#include "files/save_file.h"

namespace {

void write_fn(png_structp png, png_bytep data, png_size_t length) {
    auto* file = static_cast<save_file*>(png_get_io_ptr(png));
    if (!file->write(data, length)) png_error(png, "short write");
}

void flush_fn(png_structp) {}

[[noreturn]] void error_fn(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void warning_fn(png_structp, png_const_charp) {}

// The encoder's run into `file`; false on any error. The encoder's errors jump back here, so this
// frame holds nothing that needs a destructor.
bool encode(save_file& file, const dib8& image, const png_color* colours, png_text* texts, int text_count) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, error_fn, warning_fn);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &file, write_fn, flush_fn);
    // the encoder refuses sides above a million pixels unless told otherwise; a strip view's picture
    // may be wider, and the format holds sides up to 2^31 - 1
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()),
                 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, 256);
    png_set_text(png, info, texts, text_count);
    png_write_info(png, info);
    // the image holds its rows bottom-up, the file top row first
    for (int y = image.height() - 1; y >= 0; --y) png_write_row(png, image.row(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The image with its colours and text chunks (key, text) into the open save, which this commits.
bool write_png(save_file& file, const dib8& image, const pal_entry* palette, std::size_t count,
               std::vector<std::pair<std::string, std::string>> chunks) {
    const std::array<pal_entry, 256> table = export_colours(image, palette, count);
    png_color colours[256];
    for (std::size_t i = 0; i < 256; ++i) colours[i] = png_color{table[i].red, table[i].green, table[i].blue};
    std::vector<png_text> texts(chunks.size());
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        texts[i].compression = PNG_TEXT_COMPRESSION_NONE;
        texts[i].key = chunks[i].first.data();
        texts[i].text = chunks[i].second.data();
        texts[i].text_length = chunks[i].second.size();
    }
    if (!encode(file, image, colours, texts.data(), static_cast<int>(texts.size()))) return false;
    return file.commit();
}

}  // namespace

bool is_png_name(const std::string& path) { return has_extension(path, ".png"); }

std::string exact_text(long double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.21Lg", v);
    return buf;
}

bool png_export(const std::string& path, const dib8& image, const pal_entry* palette, std::size_t count,
                const picture_notes& notes) {
    save_file file(path);
    if (!file.open()) return false;
    return png_export(file, image, palette, count, notes);
}

bool png_export(save_file& file, const dib8& image, const pal_entry* palette, std::size_t count,
                const picture_notes& notes) {
    return write_png(file, image, palette, count,
                     {{"Software", "Zizadoviva"},
                      {"Comment",
                       "Left, Top, Right, Bottom: the region in normalised coordinates, "
                       "real = x * 2.5 - 2, imaginary = 1.25 - y * 2.5"},
                      {"Left", exact_text(notes.rect.left)},
                      {"Top", exact_text(notes.rect.top)},
                      {"Right", exact_text(notes.rect.right)},
                      {"Bottom", exact_text(notes.rect.bottom)},
                      {"Limit", std::to_string(notes.lim)},
                      {"Precision", precision_name(notes.precision)}});
}

bool png_export(const std::string& path, const dib8& image, const pal_entry* palette, std::size_t count,
                const deep_picture_notes& notes) {
    save_file file(path);
    if (!file.open()) return false;
    return png_export(file, image, palette, count, notes);
}

bool png_export(save_file& file, const dib8& image, const pal_entry* palette, std::size_t count,
                const deep_picture_notes& notes) {
    return write_png(file, image, palette, count,
                     {{"Software", "Zizadoviva"},
                      {"Comment",
                       "Real, Imaginary: the centre of the region in the complex plane; Width, Height: its "
                       "extents; each the exact decimal of a binary number"},
                      {"Real", notes.region.re.to_decimal()},
                      {"Imaginary", notes.region.im.to_decimal()},
                      {"Width", notes.region.width.to_decimal()},
                      {"Height", notes.region.height.to_decimal()},
                      {"Limit", std::to_string(notes.lim)},
                      {"Precision", "deep"}});
}
