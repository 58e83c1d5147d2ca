#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Input stream of a data file: reads the version record when opened (a file without one is read
// from its first byte), then the caller's raw blocks. Used on one thread.
class ifpstream {
  public:
    static constexpr int eofbit = 1;       // the file is empty
    static constexpr int failbit = 2;      // a read moved fewer bytes than asked
    static constexpr int badbit = 4;       // the file cannot be opened (or is no regular file)
    static constexpr int hardfail = 0x80;  // part of the failure mask only

    // Opens `path` and reads the version record.
    explicit ifpstream(const std::string& path);
    ~ifpstream();
    ifpstream(const ifpstream&) = delete;
    ifpstream& operator=(const ifpstream&) = delete;

    // On a clear state with count > 0 reads count bytes into buffer. A short read leaves the
    // bytes that arrived in the buffer, keeps the rest of it and sets failbit.
    void readBytes(void* buffer, std::size_t count);

    // The number in the version record, 0 when there is none.
    unsigned version() const { return version_; }
    // Bytes between the read position and the end of the file (0 once the state is not clear).
    std::uint64_t remaining() const;

    int rdstate() const { return state_; }
    // failbit, badbit or hardfail set; the end-of-file bit alone is no failure
    bool fail() const { return (state_ & 0x86) != 0; }

  private:
    void readVersion();
    void setstate(int bit) { state_ = (state_ & hardfail) | bit; }
    // Reads up to count bytes at the read position; returns how many arrived.
    std::size_t readAt(void* buffer, std::size_t count, bool advance);

    int fd_ = -1;
    int state_ = 0;
    unsigned version_ = 0;
    std::uint64_t pos_ = 0;   // bytes
    std::uint64_t size_ = 0;  // bytes, when opened
};
