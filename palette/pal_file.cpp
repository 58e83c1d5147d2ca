#include "palette/pal_file.h"

#include "files/file_messages.h"
#include "files/ifpstream.h"
#include "files/ofpstream.h"

namespace {

// Reads the record; ok only when all 168 bytes arrived and both groups are well formed.
pal_file_result read_record(const std::string& path, Pal_Contents& out) {
    ifpstream in(path);
    if (in.fail()) return pal_file_result::cannot_open;
    // an empty file or one shorter than the record delivers no whole record
    if (in.rdstate() != 0 || in.remaining() < sizeof(Pal_Contents)) return pal_file_result::invalid;
    Pal_Contents pc{};
    in.readBytes(&pc, sizeof pc);
    if (in.rdstate() != 0) return pal_file_result::invalid;
    out = pc;
    return pal_file_result::ok;
}

bool point_flags_clear(const Pal_Contents& pc) {
    for (const pal_entry& c : pc.col)
        if (c.flags != 0) return false;
    return true;
}

}  // namespace

const char* pal_file_message(pal_file_result result) {
    switch (result) {
        case pal_file_result::ok:
            return "";
        case pal_file_result::cannot_open:
            return file_msg_cannot_open;
        case pal_file_result::invalid:
            return file_msg_invalid;
    }
    return file_msg_invalid;
}

pal_file_result load_palette(const std::string& path, Pal_Contents& out) {
    Pal_Contents pc{};
    const pal_file_result r = read_record(path, pc);
    if (r != pal_file_result::ok) return r;
    if (!point_flags_clear(pc) || !pc.valid()) return pal_file_result::invalid;
    out = pc;
    return pal_file_result::ok;
}

pal_file_result save_palette(const std::string& path, const Pal_Contents& pc) {
    ofpstream out(path);
    if (out.fail()) return pal_file_result::cannot_open;
    out.writeBytes(&pc, sizeof pc);
    if (out.fail() || !out.commit()) return pal_file_result::cannot_open;
    return pal_file_result::ok;
}

Pal_Contents startup_palette(const std::string& path) {
    Pal_Contents pc{};
    if (read_record(path, pc) == pal_file_result::ok && pc.valid()) return pc;
    return Pal_Contents::built_in();
}

void startup_swatches(const Pal_Contents& pc, pal_entry stockcol[8]) {
    for (int i = 0; i < 7; ++i) stockcol[i] = pc.col[i];
    stockcol[7] = pc.col[11];
}
