#include "files/view_file.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "files/count_grid.h"
#include "files/file_messages.h"
#include "files/ifpstream.h"
#include "files/ofpstream.h"
#include "files/x87_real.h"

namespace {

constexpr char magic_text[] = "View_Header";  // 11 characters and the NUL
constexpr std::size_t magic_size = 16;        // bytes, the last four are filler
constexpr std::size_t header_size = magic_size + 4 * 4 + 4 * x87_real::size;  // bytes after the version
using count_grid::get_u32;
using count_grid::put_u32;

std::int32_t as_signed(std::uint32_t v) {
    return static_cast<std::int32_t>(v);  // two's complement, as the file holds it
}

bool region_ok(const Md_Rect& r) {
    return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) &&
           std::isfinite(r.bottom) && r.left < r.right && r.top < r.bottom;
}

}  // namespace

const char* view_file_message(view_file_result result) {
    switch (result) {
        case view_file_result::ok:
            return "";
        case view_file_result::invalid_format:
            return file_msg_invalid;
        case view_file_result::cannot_open:
        case view_file_result::write_failed:
        case view_file_result::no_memory:
            break;
    }
    return file_msg_cannot_open;
}

view_file_result read_view_file(const std::string& path, view_file_data& out) {
    ifpstream in(path);
    if (in.fail()) return view_file_result::cannot_open;

    unsigned char header[header_size];
    if (in.remaining() < header_size) return view_file_result::invalid_format;
    in.readBytes(header, header_size);
    if (in.rdstate() != 0) return view_file_result::invalid_format;
    // the magic text up to its NUL; the filler after it is ignored
    if (std::memcmp(header, magic_text, sizeof magic_text) != 0) return view_file_result::invalid_format;

    const unsigned char* p = header + magic_size;
    const std::int32_t lim = as_signed(get_u32(p));
    const std::int32_t basesize = as_signed(get_u32(p + 4));
    const std::uint32_t sizex = get_u32(p + 8);
    const std::uint32_t sizey = get_u32(p + 12);
    Md_Rect rect;
    rect.left = x87_real::load(p + 16);
    rect.top = x87_real::load(p + 16 + x87_real::size);
    rect.right = x87_real::load(p + 16 + 2 * x87_real::size);
    rect.bottom = x87_real::load(p + 16 + 3 * x87_real::size);

    std::uint64_t cells = 0;
    if (!count_grid::fields_ok(lim, basesize, sizex, sizey, cells) || !region_ok(rect))
        return view_file_result::invalid_format;
    std::unique_ptr<show_obj> show;
    if (const view_file_result r = count_grid::read_counts(in, lim, basesize, sizex, sizey, show);
        r != view_file_result::ok)
        return r;

    out.lim = lim;
    out.basesize = basesize;
    out.sizex = sizex;
    out.sizey = sizey;
    out.rect = rect;
    out.show = std::move(show);
    return view_file_result::ok;
}

view_file_result write_view_file(const std::string& path, const show_obj& show, const Md_Rect& rect) {
    ofpstream file(path);
    if (file.fail()) return view_file_result::cannot_open;
    write_view_blocks(file, show, rect);
    return file.commit() ? view_file_result::ok : view_file_result::write_failed;
}

void write_view_blocks(ofpstream& file, const show_obj& show, const Md_Rect& rect) {
    unsigned char header[header_size] = {};
    std::memcpy(header, magic_text, sizeof magic_text);  // the filler stays zero
    unsigned char* p = header + magic_size;
    put_u32(p, static_cast<std::uint32_t>(show.get_lim()));
    put_u32(p + 4, static_cast<std::uint32_t>(show.get_basesize()));
    put_u32(p + 8, show.get_sizex());
    put_u32(p + 12, show.get_sizey());
    x87_real::store(rect.left, p + 16);
    x87_real::store(rect.top, p + 16 + x87_real::size);
    x87_real::store(rect.right, p + 16 + 2 * x87_real::size);
    x87_real::store(rect.bottom, p + 16 + 3 * x87_real::size);
    file.writeBytes(header, header_size);

    count_grid::write_counts(show, [&](const void* bytes, std::size_t n) { file.writeBytes(bytes, n); });
}
