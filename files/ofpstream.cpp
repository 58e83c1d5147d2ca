#include "files/ofpstream.h"

#include <cstdint>

#include <sys/stat.h>

ofpstream::ofpstream(const std::string& path) : file_(path) {
    // a folder of that name can never be replaced by the file: refuse it now, not at commit
    struct stat st;
    if (path.empty() || (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) || !file_.open()) {
        setstate(badbit);
        return;
    }
    writeVersion();
}

void ofpstream::writeVersion() {
    if (state_ != 0) return;
    const unsigned char marker = 0x3A;
    if (!file_.write(&marker, 1)) {
        setstate(failbit);
        return;
    }
    const std::uint32_t version = 0x101;
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(version), static_cast<unsigned char>(version >> 8),
        static_cast<unsigned char>(version >> 16), static_cast<unsigned char>(version >> 24)};
    if (!file_.write(bytes, sizeof bytes)) setstate(failbit);
}

void ofpstream::writeBytes(const void* data, std::size_t count) {
    if (state_ != 0 || count == 0 || committed_) return;
    if (!file_.write(data, count)) setstate(failbit);
}

bool ofpstream::commit() {
    if (committed_) return commit_ok_;
    committed_ = true;
    // a failed stream is never renamed into place: save_file then drops its temporary file
    commit_ok_ = !fail() && file_.commit();
    if (!commit_ok_ && state_ == 0) setstate(failbit);
    return commit_ok_;
}
