#include "files/deep_view_file.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "files/count_grid.h"
#include "files/ifpstream.h"

namespace {

constexpr char magic[8] = {'Z', 'Z', 'D', 'V', 'I', 'E', 'W', '\0'};
constexpr std::uint32_t format_version = 1;
constexpr std::size_t header_size = 32;  // bytes before the region text
const char* const keys[4] = {"re", "im", "width", "height"};

using count_grid::get_u32;
using count_grid::put_u32;

std::string region_text(const deep_rect& r) {
    return std::string(keys[0]) + " " + r.re.to_decimal() + "\n" + keys[1] + " " + r.im.to_decimal() + "\n" +
           keys[2] + " " + r.width.to_decimal() + "\n" + keys[3] + " " + r.height.to_decimal() + "\n";
}

// The four values of a region text: each line its key, one space, the number and a line feed.
bool parse_region(const std::string& text, deep_rect& out) {
    std::string values[4];
    std::size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        const std::string key = std::string(keys[i]) + " ";
        if (text.compare(at, key.size(), key) != 0) return false;
        at += key.size();
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) return false;
        values[i] = text.substr(at, end - at);
        at = end + 1;
    }
    if (at != text.size()) return false;
    deep_rect r;
    if (!deep_rect::from_text(values[0], values[1], values[2], values[3], r) || !r.valid()) return false;
    out = std::move(r);
    return true;
}

}  // namespace

bool has_deep_view_magic(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char head[sizeof magic] = {};
    const bool ours =
        std::fread(head, 1, sizeof head, f) == sizeof head && std::memcmp(head, magic, sizeof magic) == 0;
    std::fclose(f);
    return ours;
}

view_file_result read_deep_view(const std::string& path, deep_view_data& out) {
    ifpstream in(path);
    // a file that opens but begins like another data file's version record is just not ours
    if (in.fail())
        return (in.rdstate() & ifpstream::badbit) ? view_file_result::cannot_open
                                                  : view_file_result::invalid_format;
    // the magic does not begin with ':', so the stream reads the file from its first byte
    unsigned char header[header_size];
    if (in.version() != 0 || in.remaining() < header_size) return view_file_result::invalid_format;
    in.readBytes(header, header_size);
    if (in.rdstate() != 0 || std::memcmp(header, magic, sizeof magic) != 0 ||
        get_u32(header + 8) != format_version)
        return view_file_result::invalid_format;

    const std::uint32_t lim = get_u32(header + 12);
    const std::uint32_t basesize = get_u32(header + 16);
    const std::uint32_t sizex = get_u32(header + 20);
    const std::uint32_t sizey = get_u32(header + 24);
    const std::uint32_t text_size = get_u32(header + 28);
    std::uint64_t cells = 0;
    if (!count_grid::fields_ok(lim, basesize, sizex, sizey, cells)) return view_file_result::invalid_format;
    if (text_size < 1 || text_size > max_deep_text || in.remaining() < text_size)
        return view_file_result::invalid_format;
    // the whole file is exactly the header, the text and the grid's counts
    if (in.remaining() - text_size != cells * sizeof(std::uint16_t)) return view_file_result::invalid_format;

    std::string text(text_size, '\0');
    in.readBytes(text.data(), text_size);
    deep_rect region;
    if (in.rdstate() != 0 || !parse_region(text, region)) return view_file_result::invalid_format;

    std::unique_ptr<show_obj> show;
    if (const view_file_result r = count_grid::read_counts(in, static_cast<int>(lim),
                                                           static_cast<int>(basesize), sizex, sizey, show);
        r != view_file_result::ok)
        return r;
    out.region = std::move(region);
    out.show = std::move(show);
    return view_file_result::ok;
}

bool write_deep_view_bytes(save_file& file, const show_obj& show, const deep_rect& region) {
    const std::string text = region_text(region);
    unsigned char header[header_size] = {};
    std::memcpy(header, magic, sizeof magic);
    put_u32(header + 8, format_version);
    put_u32(header + 12, static_cast<std::uint32_t>(show.get_lim()));
    put_u32(header + 16, static_cast<std::uint32_t>(show.get_basesize()));
    put_u32(header + 20, show.get_sizex());
    put_u32(header + 24, show.get_sizey());
    put_u32(header + 28, static_cast<std::uint32_t>(text.size()));
    if (!file.write(header, header_size) || !file.write(text.data(), text.size())) return false;

    return count_grid::write_counts(show,
                                    [&](const void* bytes, std::size_t n) { return file.write(bytes, n); });
}

view_file_result write_deep_view(const std::string& path, const show_obj& show, const deep_rect& region) {
    save_file file(path);
    if (!file.open()) return view_file_result::cannot_open;
    if (!write_deep_view_bytes(file, show, region)) return view_file_result::write_failed;
    return file.commit() ? view_file_result::ok : view_file_result::write_failed;
}
