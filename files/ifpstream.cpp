#include "files/ifpstream.h"

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ifpstream::ifpstream(const std::string& path) {
    fd_ = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat st;
    // only regular files: a folder, a pipe or a device is no data file (and a pipe could block)
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd_);
        fd_ = -1;
    }
    if (fd_ < 0) {
        setstate(badbit);
    } else {
        size_ = static_cast<std::uint64_t>(st.st_size);
    }
    readVersion();
}

ifpstream::~ifpstream() {
    if (fd_ >= 0) ::close(fd_);
}

std::size_t ifpstream::readAt(void* buffer, std::size_t count, bool advance) {
    char* p = static_cast<char*>(buffer);
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd_, p + got, count - got, static_cast<off_t>(pos_ + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (advance) pos_ += got;
    return got;
}

void ifpstream::readVersion() {
    version_ = 0;
    if (state_ != 0) return;
    unsigned char marker = 0;
    if (readAt(&marker, 1, false) == 0) {
        setstate(eofbit);
        return;
    }
    // a file without version record is read from its first byte
    if (marker != 0x3A) return;
    pos_ += 1;
    unsigned char bytes[4];
    if (readAt(bytes, sizeof bytes, true) < sizeof bytes) {
        setstate(failbit);
        return;
    }
    version_ = static_cast<unsigned>(bytes[0]) | static_cast<unsigned>(bytes[1]) << 8 |
               static_cast<unsigned>(bytes[2]) << 16 | static_cast<unsigned>(bytes[3]) << 24;
}

void ifpstream::readBytes(void* buffer, std::size_t count) {
    if (state_ != 0 || count == 0) return;
    if (readAt(buffer, count, true) < count) setstate(failbit);
}

std::uint64_t ifpstream::remaining() const {
    if (state_ != 0 || pos_ >= size_) return 0;
    return size_ - pos_;
}
