#include "files/save_file.h"

#include <cerrno>
#include <cstdio>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

save_file::save_file(std::string target) : target_(std::move(target)) {}

save_file::~save_file() {
    if (!committed_) discard();
}

bool save_file::open() {
    if (fd_ >= 0 || committed_) return !failed_;
    // The rename would put a plain file in place of a device, pipe or socket, and would replace a file
    // that this user may not write: open such targets as the system opens them, i.e. refuse.
    struct stat target;
    if (::stat(target_.c_str(), &target) == 0 &&
        (!S_ISREG(target.st_mode) || ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0)) {
        failed_ = true;
        return false;
    }
    std::random_device rd;
    // a target name near the length limit leaves no room for the suffix: then a short name in its folder
    bool short_name = false;
    const std::string folder = target_.substr(0, target_.rfind('/') + 1);
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(rd()));
        std::string name = (short_name ? folder + ".zz" : target_) + suffix;
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_ = fd;
            temp_ = std::move(name);
            // a replaced file keeps its permission bits
            struct stat st;
            if (::stat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd_, st.st_mode & 07777);
            return true;
        }
        if (errno == ENAMETOOLONG && !short_name) {
            short_name = true;
            continue;
        }
        if (errno != EEXIST) break;
    }
    failed_ = true;
    return false;
}

bool save_file::write(const void* data, std::size_t count) {
    if (failed_ || fd_ < 0) {
        failed_ = true;
        return false;
    }
    const char* p = static_cast<const char*>(data);
    while (count > 0) {
        const ssize_t n = ::write(fd_, p, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = true;
            return false;
        }
        p += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

bool save_file::commit() {
    if (committed_) return true;
    if (failed_ || fd_ < 0) {
        failed_ = true;
        discard();
        return false;
    }
    bool ok = ::fsync(fd_) == 0;
    ok = (::close(fd_) == 0) && ok;
    fd_ = -1;
    if (ok) ok = ::rename(temp_.c_str(), target_.c_str()) == 0;
    if (!ok) {
        failed_ = true;
        discard();
        return false;
    }
    committed_ = true;
    temp_.clear();
    return true;
}

void save_file::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}
