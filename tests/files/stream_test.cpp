#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/ifpstream.h"
#include "files/ofpstream.h"
#include "tests/files/temp_dir.h"

namespace {

using bytes = std::vector<unsigned char>;

TEST(ofpstream, writes_version_record_then_blocks_back_to_back) {
    temp_dir dir;
    const std::string path = dir.file("a.pal");
    ofpstream out(path);
    ASSERT_EQ(out.rdstate(), 0);
    const unsigned char block1[3] = {1, 2, 3};
    const unsigned char block2[2] = {0xFE, 0xFF};
    out.writeBytes(block1, 3);
    out.writeBytes(block2, 0);  // nothing
    out.writeBytes(block2, 2);
    EXPECT_EQ(out.rdstate(), 0);
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(read_all(path), (bytes{0x3A, 0x01, 0x01, 0x00, 0x00, 1, 2, 3, 0xFE, 0xFF}));
    EXPECT_EQ(dir.entries().size(), 1u);  // no temporary file left
}

TEST(ofpstream, nothing_replaces_the_target_before_commit) {
    temp_dir dir;
    const std::string path = dir.file("a.pal");
    write_all(path, {9, 9, 9});
    {
        ofpstream out(path);
        const unsigned char block[4] = {1, 2, 3, 4};
        out.writeBytes(block, 4);
        EXPECT_EQ(read_all(path), (bytes{9, 9, 9}));
    }  // destroyed without commit
    EXPECT_EQ(read_all(path), (bytes{9, 9, 9}));
    EXPECT_EQ(dir.entries().size(), 1u);
}

TEST(ofpstream, cannot_open_sets_bad) {
    temp_dir dir;
    for (const std::string& path : {dir.file("no/such/folder/a.pal"), dir.path(), std::string()}) {
        SCOPED_TRACE(path);
        ofpstream out(path);
        EXPECT_EQ(out.rdstate(), ofpstream::badbit);
        EXPECT_TRUE(out.fail());
        const unsigned char block[1] = {1};
        out.writeBytes(block, 1);
        EXPECT_EQ(out.rdstate(), ofpstream::badbit);
        EXPECT_FALSE(out.commit());
    }
    EXPECT_TRUE(dir.entries().empty());
}

struct read_case {
    const char* name;
    bytes file;  // content; empty vector = empty file
    int state;   // after opening
    unsigned version;
    std::size_t first_read;  // bytes asked for by the first read
    bytes first_buffer;      // the buffer after it (starting as 0xAA each)
    int state_after;
};

class ifpstream_cases : public ::testing::TestWithParam<read_case> {};

TEST_P(ifpstream_cases, state_version_and_first_read) {
    const read_case& c = GetParam();
    temp_dir dir;
    const std::string path = dir.file("f");
    write_all(path, c.file);
    ifpstream in(path);
    EXPECT_EQ(in.rdstate(), c.state);
    EXPECT_EQ(in.fail(), (c.state & 0x86) != 0);
    EXPECT_EQ(in.version(), c.version);
    bytes buffer(c.first_read, 0xAA);
    in.readBytes(buffer.data(), buffer.size());
    EXPECT_EQ(buffer, c.first_buffer);
    EXPECT_EQ(in.rdstate(), c.state_after);
    // once the state is not clear, a further read leaves its buffer untouched
    if (in.rdstate() != 0) {
        unsigned char more[4] = {7, 7, 7, 7};
        in.readBytes(more, 4);
        EXPECT_EQ(more[0], 7);
        EXPECT_EQ(more[3], 7);
        EXPECT_EQ(in.rdstate(), c.state_after);
        EXPECT_EQ(in.remaining(), 0u);
    }
}

const unsigned char X = 0xAA;

INSTANTIATE_TEST_SUITE_P(
    rules, ifpstream_cases,
    ::testing::Values(
        read_case{"version_257", {0x3A, 1, 1, 0, 0, 5, 6}, 0, 257, 2, {5, 6}, 0},
        read_case{"any_version_number", {0x3A, 0x78, 0x56, 0x34, 0x12, 5}, 0, 0x12345678, 1, {5}, 0},
        read_case{"no_version_record_reads_from_offset_0", {'V', 'i', 'e'}, 0, 0, 3, {'V', 'i', 'e'}, 0},
        read_case{"empty_file_is_eof_not_failure", {}, 1, 0, 16, bytes(16, X), 1},
        read_case{"colon_alone_fails", {0x3A}, 2, 0, 1, {X}, 2},
        read_case{"colon_and_three_bytes_fails", {0x3A, 1, 1, 0}, 2, 0, 1, {X}, 2},
        read_case{"version_record_only_then_read_is_short", {0x3A, 1, 1, 0, 0}, 0, 257, 2, {X, X}, 2},
        read_case{"short_read_keeps_what_arrived", {0x3A, 1, 1, 0, 0, 1, 2}, 0, 257, 4, {1, 2, X, X}, 2},
        read_case{"zero_byte_read_changes_nothing", {0x3A, 1, 1, 0, 0}, 0, 257, 0, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ifpstream, cannot_open_sets_bad_and_reads_nothing) {
    temp_dir dir;
    for (const std::string& path :
         {dir.file("missing"), dir.path(), std::string("/dev/null"), std::string()}) {
        SCOPED_TRACE(path);
        ifpstream in(path);
        EXPECT_EQ(in.rdstate(), ifpstream::badbit);
        EXPECT_TRUE(in.fail());
        EXPECT_EQ(in.version(), 0u);
        unsigned char b[2] = {3, 3};
        in.readBytes(b, 2);
        EXPECT_EQ(b[0], 3);
        EXPECT_EQ(in.rdstate(), ifpstream::badbit);
    }
}

TEST(ifpstream, remaining_counts_bytes_after_the_read_position) {
    temp_dir dir;
    const std::string path = dir.file("f");
    write_all(path, {0x3A, 1, 1, 0, 0, 1, 2, 3, 4, 5});
    ifpstream in(path);
    EXPECT_EQ(in.remaining(), 5u);
    unsigned char b[2];
    in.readBytes(b, 2);
    EXPECT_EQ(in.remaining(), 3u);
    write_all(path, {'a', 'b'});
    ifpstream raw(path);
    EXPECT_EQ(raw.remaining(), 2u);  // no version record: nothing taken
}

TEST(streams, round_trip_of_a_large_block) {
    temp_dir dir;
    const std::string path = dir.file("big");
    bytes block(1 << 20);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<unsigned char>(i * 7 + 3);
    ofpstream out(path);
    out.writeBytes(block.data(), block.size());
    ASSERT_TRUE(out.commit());
    ifpstream in(path);
    bytes back(block.size());
    in.readBytes(back.data(), back.size());
    EXPECT_EQ(in.rdstate(), 0);
    EXPECT_EQ(back, block);
    EXPECT_EQ(in.remaining(), 0u);
}

}  // namespace
