// Deep views through the command-line tool: the direct form by centre and width, zooms from either kind of
// file, the export of a deep view file, and the refusals.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/deep_rect.h"
#include "engine/deep_worker.h"
#include "engine/show_obj.h"
#include "files/bmp_export.h"
#include "files/deep_view_file.h"
#include "files/view_file.h"
#include "palette/count_map.h"
#include "palette/flat_image.h"
#include "palette/make_pal.h"
#include "palette/pal_contents.h"
#include "tests/cli/cli_runner.h"
#include "tests/engine/deep_reference.h"
#include "tests/files/png_read.h"
#include "tests/files/temp_dir.h"

namespace {

void expect_same_region(const deep_rect& a, const deep_rect& b) {
    EXPECT_EQ(a.re.to_decimal(), b.re.to_decimal());
    EXPECT_EQ(a.im.to_decimal(), b.im.to_decimal());
    EXPECT_EQ(a.width.to_decimal(), b.width.to_decimal());
    EXPECT_EQ(a.height.to_decimal(), b.height.to_decimal());
}

std::vector<std::uint16_t> image_counts(const show_obj& show) {
    return std::vector<std::uint16_t>(
        show.get_count(), show.get_count() + static_cast<std::size_t>(show.get_sizex()) * show.get_sizey());
}

void expect_one_line(const cli_result& r) {
    EXPECT_EQ(r.status, 2) << r.errors;
    ASSERT_FALSE(r.errors.empty());
    EXPECT_EQ(r.errors.find('\n'), r.errors.size() - 1) << r.errors;
    EXPECT_EQ(r.errors.rfind("zizadoviva-cli: ", 0), 0u) << r.errors;
}

// A centre of more than 300 digits, whose last ones move the region by several widths at 1e-305.
const std::string long_re = "0." + std::string(299, '0') + "1234567";

// The direct form at any depth and with any number of digits (and --precision deep on an ordinary region)
// writes a deep view file of exactly the region typed, with the counts of the deep worker.
TEST(cli_deep, centre_and_width_name_the_region_exactly_at_any_depth) {
    temp_dir dir;
    struct row {
        std::vector<std::string> form;
        deep_rect want;
        int size, lim;
    };
    const auto typed = [](const std::string& re, const std::string& im, const std::string& w) {
        deep_rect r;
        EXPECT_TRUE(deep_rect::from_text(re, im, w, w, r));
        return r;
    };
    const std::vector<row> rows = {
        {{"--center", "-0.75", "0", "--width", "3"}, typed("-0.75", "0", "3"), 40, 200},  // the whole set
        {{"--center", "-0.1011", "0.9563", "--width", "1e-3"}, typed("-0.1011", "0.9563", "1e-3"), 30, 500},
        {{"--center", "0", "1", "--width", "1e-300"}, typed("0", "1", "1e-300"), 30, 2000},
        {{"--center", long_re, "1", "--width", "1e-305"}, typed(long_re, "1", "1e-305"), 20, 3000},
        {{"--center", "0x1.8p-3", "-0x1p-1", "--width", "0x1p-80"},
         typed("0x1.8p-3", "-0x1p-1", "0x1p-80"),
         20,
         300},
        {{"--region", "0.2", "0.1", "0.7", "0.6", "--precision", "deep"},
         deep_rect::from_md_rect(Md_Rect{0.2L, 0.1L, 0.7L, 0.6L}),
         30,
         300},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.form[1].substr(0, 30) + " " + r.form.back());
        const std::string out = dir.file("out.dvw");
        const cli_result c = run_cli(
            with({"compute", "--size", std::to_string(r.size), "--lim", std::to_string(r.lim), "-o", out},
                 r.form));
        ASSERT_EQ(c.status, 0) << c.errors;
        EXPECT_NE(c.errors.find("deep view"), std::string::npos) << c.errors;
        EXPECT_EQ(c.errors.find("精度の限界です"), std::string::npos) << c.errors;  // asked for, not warned
        deep_view_data v;
        ASSERT_EQ(read_deep_view(out, v), view_file_result::ok);
        expect_same_region(v.region, r.want);
        EXPECT_EQ(v.show->get_lim(), r.lim);
        EXPECT_EQ(v.show->get_basesize(), r.size);
        EXPECT_EQ(image_counts(*v.show), deep_reference::deep_counts(r.want, r.size, r.lim));
    }
    // every digit of the long centre is kept
    deep_view_data v;
    const std::string out = dir.file("long.dvw");
    ASSERT_EQ(
        run_cli({"compute", "--center", long_re, "1", "--width", "1e-305", "--size", "4", "-o", out}).status,
        0);
    ASSERT_EQ(read_deep_view(out, v), view_file_result::ok);
    deep_rect shorter = typed(long_re.substr(0, long_re.size() - 2), "1", "1e-305");
    EXPECT_NE(v.region.re.to_decimal(), shorter.re.to_decimal());
    mpfr_sub(shorter.re.get(), v.region.re.get(), shorter.re.get(), MPFR_RNDN);
    mpfr_div(shorter.re.get(), shorter.re.get(), v.region.width.get(), MPFR_RNDN);
    EXPECT_NEAR(shorter.re.to_d(), 6.7, 1e-9);  // 6.7e-305 apart: widths, not pixels
}

// --from zooms into a view file or a deep view file: below the limit, and always from a deep view, the next
// region is the selection's part of the view's region exactly; above the limit again it is an ordinary view.
TEST(cli_deep, from_either_file_continues_the_zoom_exactly) {
    temp_dir dir;
    const std::string a = dir.file("a.dvw"), b = dir.file("b.dvw"), up = dir.file("up.viw");
    ASSERT_EQ(run_cli({"compute", "--center", "0", "1", "--width", "1e-40", "--size", "30", "--lim", "800",
                       "-o", a})
                  .status,
              0);
    deep_view_data first;
    ASSERT_EQ(read_deep_view(a, first), view_file_result::ok);

    // a tenfold zoom off the centre, drawn from its bottom right corner
    cli_result c = run_cli(
        {"compute", "--from", a, "--sel", "20", "12", "17", "9", "--size", "25", "--lim", "800", "-o", b});
    ASSERT_EQ(c.status, 0) << c.errors;
    EXPECT_NE(c.errors.find("精度の限界です"), std::string::npos) << c.errors;
    deep_view_data next;
    ASSERT_EQ(read_deep_view(b, next), view_file_result::ok);
    deep_rect want;
    first.region.get_new_md(TRect{17, 9, 20, 12}, want, 30, 30);
    expect_same_region(next.region, want);
    EXPECT_EQ(image_counts(*next.show), deep_reference::deep_counts(want, 25, 800));

    // from a shallow deep view, a selection above the limit makes an ordinary view of the region rounded
    const std::string shallow = dir.file("shallow.dvw");
    ASSERT_EQ(
        run_cli({"compute", "--center", "0", "1", "--width", "1e-12", "--size", "30", "-o", shallow}).status,
        0);
    deep_view_data s;
    ASSERT_EQ(read_deep_view(shallow, s), view_file_result::ok);
    c = run_cli({"compute", "--from", shallow, "--sel", "-30", "-30", "60", "60", "--size", "20", "-o", up});
    ASSERT_EQ(c.status, 0) << c.errors;
    EXPECT_NE(c.errors.find("extended precision"), std::string::npos) << c.errors;
    EXPECT_EQ(c.errors.find("精度の限界です"), std::string::npos) << c.errors;
    view_file_data flat;
    ASSERT_EQ(read_view_file(up, flat), view_file_result::ok);
    s.region.get_new_md(TRect{-30, -30, 60, 60}, want, 30, 30);
    const Md_Rect rounded = want.to_md_rect();
    EXPECT_EQ(flat.rect.left, rounded.left);
    EXPECT_EQ(flat.rect.top, rounded.top);
    EXPECT_EQ(flat.rect.right, rounded.right);
    EXPECT_EQ(flat.rect.bottom, rounded.bottom);
}

// A deep view file exports through the program's colour pipeline: BMP bytes as the view would show them,
// and a PNG with the same pixels and colours whose text chunks hold the region exactly.
TEST(cli_deep, export_of_a_deep_view_file_to_bmp_and_png) {
    temp_dir dir;
    const std::string in = dir.file("in.dvw");
    ASSERT_EQ(run_cli({"compute", "--center", "-1.5436890126920764", "0", "--width", "1e-60", "--size", "36",
                       "--lim", "1500", "-o", in})
                  .status,
              0);
    deep_view_data v;
    ASSERT_EQ(read_deep_view(in, v), view_file_result::ok);
    const auto cmap = set_pal(*v.show, true, view_factor(75), view_factor(82));
    const view_palette pal = make_pal(Pal_Contents::built_in());
    const std::vector<std::uint8_t> bmp = bmp_bytes(make_flat(*v.show, cmap), pal.data(), pal.size());

    ASSERT_EQ(run_cli({"export", in, "-o", dir.file("out.bmp")}).status, 0);
    const std::vector<unsigned char> written = read_all(dir.file("out.bmp"));
    EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.end()), bmp);

    ASSERT_EQ(run_cli({"export", in, "-o", dir.file("out.png")}).status, 0);
    const read_png png = decode_png(dir.file("out.png"));
    ASSERT_TRUE(png.ok);
    const unsigned w = v.show->get_sizex(), h = v.show->get_sizey();
    ASSERT_EQ(png.width, w);
    ASSERT_EQ(png.height, h);
    ASSERT_EQ(png.palette.size(), 256u);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(png.palette[i].blue, bmp[54 + 4 * i]) << i;
        EXPECT_EQ(png.palette[i].red, bmp[54 + 4 * i + 2]) << i;
    }
    const unsigned row_bytes = (w + 3) / 4 * 4;
    for (unsigned y = 0; y < h; ++y) {
        const std::uint8_t* stored = bmp.data() + 1078 + (h - 1 - y) * row_bytes;
        EXPECT_EQ(png.rows[y], std::vector<std::uint8_t>(stored, stored + w)) << y;
    }
    EXPECT_EQ(png.text.at("Real"), v.region.re.to_decimal());
    EXPECT_EQ(png.text.at("Imaginary"), "0");
    EXPECT_EQ(png.text.at("Width"), v.region.width.to_decimal());
    EXPECT_EQ(png.text.at("Height"), v.region.height.to_decimal());
    EXPECT_EQ(png.text.at("Limit"), "1500");
    EXPECT_EQ(png.text.at("Precision"), "deep");
    EXPECT_EQ(png.text.count("Left"), 0u);
    deep_rect back;
    ASSERT_TRUE(deep_rect::from_text(png.text.at("Real"), png.text.at("Imaginary"), png.text.at("Width"),
                                     png.text.at("Height"), back));
    expect_same_region(back, v.region);
}

// Every refusal of the deep forms is one line, exit status 2, before any file is made.
TEST(cli_deep, refusals_are_one_line_and_leave_no_file) {
    temp_dir dir;
    const std::string view = dir.file("in.viw");
    {
        show_obj show(50, 10, 10, 10);
        for (int i = 0; i < 100; ++i) show.get_count()[i] = 1;
        ASSERT_EQ(write_view_file(view, show, Md_Rect{0, 0, 1, 1}), view_file_result::ok);
    }
    const std::string deep = dir.file("in.dvw");
    ASSERT_EQ(
        run_cli({"compute", "--center", "0", "1", "--width", "1e-30", "--size", "10", "-o", deep}).status, 0);
    write_all(dir.file("bad.dvw"), {'Z', 'Z', 'D', 'V', 'I', 'E', 'W', 0, 1, 0, 0, 0});
    const std::string out = dir.file("out.dvw");
    struct row {
        std::vector<std::string> args;
        const char* says;
    };
    const std::vector<row> rows = {
        {{"--center", "0", "1"}, "--width"},
        {{"--width", "1e-30"}, "--center"},
        {{"--center", "0", "--width", "1e-30"}, "--center"},
        {{"--center", "0", "x", "--width", "1e-30"}, "--center IM"},
        {{"--center", "nan", "0", "--width", "1e-30"}, "--center RE"},
        {{"--center", " 1", "0", "--width", "1e-30"}, "--center RE"},
        {{"--center", std::string(100001, '1'), "0", "--width", "1e-30"}, "100000 characters"},
        {{"--center", "0", "1", "--width", "0"}, "above zero"},
        {{"--center", "0", "1", "--width", "-1e-30"}, "above zero"},
        {{"--center", "0", "1", "--width", "1e-10000"}, "2^-32768"},
        {{"--center", "0", "1", "--width", "1e30"}, "2^64"},
        {{"--center", "1e30", "1", "--width", "1"}, "2^64"},
        {{"--center", "0", "1", "--width", "1e-30", "--region", "0", "0", "1", "1"}, "excludes"},
        {{"--center", "0", "1", "--width", "1e-30", "--from", view, "--sel", "0", "0", "5", "5"}, "excludes"},
        {{"--center", "0", "1", "--width", "1e-30", "--precision", "double"}, "excludes"},
        {{"--center", "0", "1", "--width", "1e-30", "-o", dir.file("out.viw")}, "OUT.dvw"},
        {{"--center", "0", "1", "--width", "1e-30", "-o", dir.file("out.VIW")}, "OUT.dvw"},
        {{"--from", view, "--sel", "0", "0", "5", "5"}, "OUT.viw"},  // an ordinary view named .dvw
        {{"--from", deep, "--sel", "0", "0", "5", "5", "-o", dir.file("out.viw")}, "OUT.dvw"},
        {{"--from", dir.file("bad.dvw"), "--sel", "0", "0", "5", "5"}, "not a valid deep view file"},
        {{"--from", deep, "--sel", "0", "0", "2", "5"}, "at least 3 pixels"},
        {{"--from", deep, "--sel", "-100000000", "0", "100000000", "3"}, "no image"},
    };
    for (const row& r : rows) {
        std::string line;
        for (const auto& a : r.args) line += a.substr(0, 30) + " ";
        SCOPED_TRACE(line);
        std::vector<std::string> args = with({"compute", "--size", "10", "--lim", "50"}, r.args);
        if (std::find(args.begin(), args.end(), "-o") == args.end()) args = with(args, {"-o", out});
        const cli_result c = run_cli(args);
        expect_one_line(c);
        EXPECT_NE(c.errors.find(r.says), std::string::npos) << c.errors;
        EXPECT_EQ(dir.entries().size(), 3u);  // in.viw, in.dvw, bad.dvw: nothing else made
    }
    for (const char* bad : {"bad.dvw", "none.dvw"}) {
        const cli_result c = run_cli({"export", dir.file(bad), "-o", dir.file("o.png")});
        expect_one_line(c);
        EXPECT_EQ(dir.entries().size(), 3u);
    }
}

// Ctrl-C during a deep job ends it at once and leaves no temporary file.
TEST(cli_deep, ctrl_c_cancels_a_deep_job_and_writes_nothing) {
    temp_dir dir;
    int err_fd = -1;
    // inside the set: every pixel runs to the limit
    const pid_t pid = spawn_cli({"compute", "--center", "-0.1", "0.1", "--width", "1e-50", "--size", "3000",
                                 "--lim", "65535", "-o", dir.file("big.dvw")},
                                err_fd);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(dir.wait_for_entries(1));  // the temporary output
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(pid, SIGINT);
    const cli_result r = finish_cli(pid, err_fd);
    EXPECT_EQ(r.status, 130) << r.errors;
    EXPECT_NE(r.errors.find("cancelled"), std::string::npos) << r.errors;
    EXPECT_TRUE(dir.entries().empty());
}

}  // namespace
