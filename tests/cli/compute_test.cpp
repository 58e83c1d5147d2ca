#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/deep_rect.h"
#include "engine/show_obj.h"
#include "files/deep_view_file.h"
#include "files/view_file.h"
#include "tests/cli/cli_runner.h"
#include "tests/files/temp_dir.h"

namespace {

// A view file with a 10 x 10 grid of the region r, every count 1.
void write_view(const std::string& path, const Md_Rect& r) {
    show_obj show(50, 10, 10, 10);
    for (int i = 0; i < 100; ++i) show.get_count()[i] = 1;
    ASSERT_EQ(write_view_file(path, show, r), view_file_result::ok);
}

TEST(cli_compute, bad_arguments_exit_2_with_one_line_and_no_output) {
    temp_dir dir;
    const std::string out = dir.file("out.viw");
    const std::string in = dir.file("in.viw");
    write_view(in, Md_Rect{0, 0, 1, 1});
    write_all(dir.file("bad.viw"), {0x3A, 1, 1, 0, 0, 'v', 'i', 'e', 'w'});
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--region", "0", "0", "1"},
        {"--region", "0", "0", "1", "x"},
        {"--region", "0", "0", "1", "1.5x"},
        {"--region", "0", "0", "inf", "1"},
        {"--region", "nan", "0", "1", "1"},
        {"--region", "0", "0", "1e999999", "1"},
        {"--region", "1", "0", "0", "1"},
        {"--region", "0.5", "0", "0.5", "1"},
        {"--region", "0", "1", "1", "0"},
        {"--region", "0", "0", "1", "1e-40"},  // no height left after the map to the plane
        {"--lim", "0"},
        {"--lim", "65536"},
        {"--lim", "12x"},
        {"--size", "0"},
        {"--size", "16385"},
        {"--size", "-3"},
        {"--threads", "0"},
        {"--precision", "quad"},
        {"--from", in},
        {"--sel", "0", "0", "5", "5"},
        {"--from", in, "--sel", "0", "0", "5"},
        {"--from", in, "--sel", "0", "0", "5", "five"},
        {"--from", in, "--sel", "0", "0", "2", "5"},
        {"--from", in, "--sel", "5", "5", "3", "0"},
        {"--from", dir.file("missing.viw"), "--sel", "0", "0", "5", "5"},
        {"--from", dir.file("bad.viw"), "--sel", "0", "0", "5", "5"},
        {"--from", dir.path(), "--sel", "0", "0", "5", "5"},
        {"--region", "0", "0", "1", "1", "--from", in, "--sel", "0", "0", "5", "5"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& a : c) line += a + " ";
        SCOPED_TRACE(line);
        const cli_result r = run_cli(with({"compute", "--size", "20", "--lim", "50", "-o", out}, c));
        EXPECT_EQ(r.status, 2);
        ASSERT_FALSE(r.errors.empty());
        EXPECT_EQ(r.errors.find('\n'), r.errors.size() - 1) << r.errors;  // one line
        EXPECT_EQ(r.errors.rfind("zizadoviva-cli: ", 0), 0u) << r.errors;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    EXPECT_EQ(dir.entries().size(), 2u);  // in.viw, bad.viw: nothing left behind
}

TEST(cli_compute, missing_output_or_unwritable_output) {
    temp_dir dir;
    EXPECT_EQ(run_cli({"compute", "--size", "20"}).status, 2);
    const cli_result r = run_cli({"compute", "--size", "20", "-o", dir.file("no/such/dir/out.viw")});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.errors.find("cannot write"), std::string::npos) << r.errors;
    EXPECT_EQ(run_cli({"compute", "--size", "20", "-o", dir.path()}).status, 2);
    EXPECT_TRUE(dir.entries().empty());
}

TEST(cli_compute, an_error_leaves_an_existing_output_alone) {
    temp_dir dir;
    const std::string out = dir.file("out.viw");
    write_all(out, {1, 2, 3});
    EXPECT_EQ(run_cli({"compute", "--lim", "0", "-o", out}).status, 2);
    EXPECT_EQ(read_all(out), (std::vector<unsigned char>{1, 2, 3}));
}

TEST(cli_compute, help_names_every_option) {
    const cli_result r = run_cli({"compute", "--help"});
    EXPECT_EQ(r.status, 0);
    // help goes to stdout; run it again capturing stdout through a shell-free pipe
    temp_dir dir;
    const std::string text_path = dir.file("help.txt");
    ASSERT_EQ(run_cli({"compute", "--help"}, text_path).status, 0);
    const auto bytes = read_all(text_path);
    const std::string text(bytes.begin(), bytes.end());
    for (const char* option :
         {"--region", "--from", "--sel", "--lim", "--size", "--precision", "--threads", "--out"})
        EXPECT_NE(text.find(option), std::string::npos) << option;
}

TEST(cli_compute, default_and_region_forms_write_valid_files) {
    temp_dir dir;
    const std::string whole = dir.file("whole.viw");
    cli_result r = run_cli({"compute", "--size", "40", "--lim", "100", "--threads", "2", "-o", whole});
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(read_all(whole).size(), 77u + 2 * 40 * 40);
    view_file_data v;
    ASSERT_EQ(read_view_file(whole, v), view_file_result::ok);
    EXPECT_EQ(v.lim, 100);
    EXPECT_EQ(v.basesize, 40);
    EXPECT_EQ(v.sizex, 40u);
    EXPECT_EQ(v.sizey, 40u);
    EXPECT_EQ(v.rect.left, 0);
    EXPECT_EQ(v.rect.bottom, 1);
    EXPECT_EQ(v.show->get_count()[0], 1);  // the bottom-left corner escapes at once

    const std::string part = dir.file("part.viw");
    r = run_cli({"compute", "--region", "0.2", "0.1", "0.7", "0.35", "--precision", "extended", "--size",
                 "30", "-o", part});
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.errors.find("extended precision"), std::string::npos) << r.errors;
    ASSERT_EQ(read_view_file(part, v), view_file_result::ok);
    EXPECT_EQ(v.rect.left, 0.2L);  // read as long double, not through double
    EXPECT_EQ(v.rect.top, 0.1L);
    EXPECT_EQ(v.rect.right, 0.7L);
    EXPECT_EQ(v.rect.bottom, 0.35L);
    EXPECT_EQ(v.sizex, 42u);  // twice as wide as high: 30 / sqrt(0.5)
    EXPECT_EQ(v.sizey, 21u);
    EXPECT_EQ(v.lim, 500);
}

TEST(cli_compute, thread_count_does_not_change_the_file) {
    temp_dir dir;
    const std::string one = dir.file("one.viw"), many = dir.file("many.viw");
    const std::vector<std::string> job = {"compute", "--region", "0.3",   "0.3",  "0.5",         "0.45",
                                          "--size",  "60",       "--lim", "2000", "--precision", "double"};
    ASSERT_EQ(run_cli(with(job, {"--threads", "1", "-o", one})).status, 0);
    ASSERT_EQ(run_cli(with(job, {"-o", many})).status, 0);
    EXPECT_EQ(read_all(one), read_all(many));
}

TEST(cli_compute, from_a_view_file_zooms_into_the_normalised_selection) {
    temp_dir dir;
    const std::string in = dir.file("in.viw");
    write_view(in, Md_Rect{0, 0, 1, 1});
    const std::string a = dir.file("a.viw"), b = dir.file("b.viw");
    ASSERT_EQ(run_cli({"compute", "--from", in, "--sel", "2", "1", "7", "6", "--size", "20", "-o", a}).status,
              0);
    ASSERT_EQ(run_cli({"compute", "--from", in, "--sel", "7", "6", "2", "1", "--size", "20", "-o", b}).status,
              0);
    EXPECT_EQ(read_all(a), read_all(b));
    view_file_data v;
    ASSERT_EQ(read_view_file(a, v), view_file_result::ok);
    EXPECT_EQ(v.rect.left, 0.2L);
    EXPECT_EQ(v.rect.top, 0.1L);
    EXPECT_EQ(v.rect.right, 0.7L);
    EXPECT_EQ(v.rect.bottom, 0.6L);
    EXPECT_EQ(v.lim, 500);  // lim and size are not taken from the file
    EXPECT_EQ(v.basesize, 20);
    // exactly 3 x 3 pixels is the smallest selection
    EXPECT_EQ(run_cli({"compute", "--from", in, "--sel", "4", "4", "7", "7", "--size", "9", "-o", b}).status,
              0);
}

TEST(cli_compute, from_picks_the_precision_from_the_pixel_width) {
    temp_dir dir;
    const std::string in = dir.file("in.viw");
    struct row {
        long double width;  // of the region; one pixel at size 10 is a tenth of it
        const char* made;   // as the tool reports it
        bool warns;
    };
    for (const row& r : {row{1e-3L, "single precision", false}, row{1e-4L, "double precision", false},
                         row{1e-11L, "double precision", false}, row{1e-13L, "extended precision", false},
                         row{1e-16L, "extended precision", false}, row{1e-18L, "deep view", true}}) {
        SCOPED_TRACE(static_cast<double>(r.width));
        write_view(in, Md_Rect{0.25L, 0.25L, 0.25L + r.width, 0.25L + r.width});
        // below the limit the selection continues into a deep view
        const std::string out = dir.file(r.warns ? "out.dvw" : "out.viw");
        const cli_result c = run_cli({"compute", "--from", in, "--sel", "0", "0", "10", "10", "--size", "10",
                                      "--lim", "50", "-o", out});
        ASSERT_EQ(c.status, 0) << c.errors;
        EXPECT_NE(c.errors.find(r.made), std::string::npos) << c.errors;
        EXPECT_EQ(c.errors.find("精度の限界です") != std::string::npos, r.warns) << c.errors;
    }
    // --precision overrides the rule, also below the limit
    const std::string out = dir.file("out.viw");
    for (const char* p : {"single", "extended"}) {
        const cli_result c = run_cli({"compute", "--from", in, "--sel", "0", "0", "10", "10", "--size", "10",
                                      "--lim", "50", "--precision", p, "-o", out});
        EXPECT_NE(c.errors.find(std::string(p) + " precision"), std::string::npos) << c.errors;
    }
}

// A part of a region that extended precision cannot resolve is no longer refused: it continues into a
// deep view of exactly that part, and an output named as a view file is refused before any work.
TEST(cli_compute, selection_below_extended_precision_continues_into_a_deep_view) {
    temp_dir dir;
    const std::string in = dir.file("in.viw"), out = dir.file("out.viw"), deep = dir.file("out.dvw");
    // a region one unit of the last place wide and high: a 3-pixel part of it rounds to nothing
    const long double left = 0.75L, top = 0.25L;
    const Md_Rect r{left, top, std::nextafter(left, 1.0L), std::nextafter(top, 1.0L)};
    write_view(in, r);
    const std::vector<std::string> job = {"compute", "--from", in,  "--sel",  "0",
                                          "0",       "3",      "3", "--size", "9"};
    cli_result c = run_cli(with(job, {"-o", out}));
    EXPECT_EQ(c.status, 2);
    EXPECT_NE(c.errors.find("OUT.dvw"), std::string::npos) << c.errors;
    EXPECT_EQ(c.errors.find('\n'), c.errors.size() - 1) << c.errors;  // one line: no warning before it
    EXPECT_FALSE(std::filesystem::exists(out));

    c = run_cli(with(job, {"-o", deep}));
    ASSERT_EQ(c.status, 0) << c.errors;
    EXPECT_NE(c.errors.find("deep view"), std::string::npos) << c.errors;
    deep_view_data v;
    ASSERT_EQ(read_deep_view(deep, v), view_file_result::ok);
    deep_rect want;
    deep_rect::from_md_rect(r).get_new_md(TRect{0, 0, 3, 3}, want, 10, 10);
    EXPECT_EQ(v.region.re.to_decimal(), want.re.to_decimal());
    EXPECT_EQ(v.region.im.to_decimal(), want.im.to_decimal());
    EXPECT_EQ(v.region.width.to_decimal(), want.width.to_decimal());
    EXPECT_EQ(v.region.height.to_decimal(), want.height.to_decimal());
    unsigned sx = 0, sy = 0;  // the extents differ: 0.75 has a coarser last place than 0.25
    ASSERT_TRUE(deep_grid_size(want, 9, sx, sy));
    EXPECT_EQ(v.show->get_sizex(), sx);
    EXPECT_EQ(v.show->get_sizey(), sy);
    EXPECT_EQ(sx, 2 * sy);
}

TEST(cli_compute, region_too_elongated_for_an_image_is_refused) {
    temp_dir dir;
    const std::string out = dir.file("out.viw");
    const cli_result c = run_cli({"compute", "--region", "0", "0", "1e-12", "1", "-o", out});
    EXPECT_EQ(c.status, 2);
    EXPECT_NE(c.errors.find("elongated"), std::string::npos) << c.errors;
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(cli_compute, ctrl_c_cancels_and_writes_nothing) {
    temp_dir dir;
    const std::string out = dir.file("big.viw");
    int err_fd = -1;
    const pid_t pid = spawn_cli(
        {"compute", "--lim", "65535", "--size", "3000", "--precision", "extended", "-o", out}, err_fd);
    ASSERT_GT(pid, 0);
    // the temporary output appears once the job is about to run
    ASSERT_TRUE(dir.wait_for_entries(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(pid, SIGINT);
    const cli_result r = finish_cli(pid, err_fd);
    EXPECT_EQ(r.status, 130) << r.errors;
    EXPECT_NE(r.errors.find("cancelled"), std::string::npos) << r.errors;
    EXPECT_TRUE(dir.entries().empty());
}

}  // namespace
