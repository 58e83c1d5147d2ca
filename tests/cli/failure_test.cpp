#include <chrono>
#include <csignal>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "effects/make3d.h"
#include "engine/show_obj.h"
#include "files/view_file.h"
#include "tests/cli/cli_runner.h"
#include "tests/files/temp_dir.h"

namespace {

// A view file whose image is w x h pixels at base size `base`, every count 1.
void write_strip(const std::string& path, int base, unsigned w, unsigned h) {
    show_obj show(50, base, w, h);
    std::fill_n(show.get_count(), static_cast<std::size_t>(w) * h, std::uint16_t{1});
    ASSERT_EQ(write_view_file(path, show, Md_Rect{0, 0.5L, 1, 0.50001L}), view_file_result::ok);
}

void expect_one_line(const cli_result& r) {
    EXPECT_EQ(r.status, 2) << r.errors;
    ASSERT_FALSE(r.errors.empty());
    EXPECT_EQ(r.errors.find('\n'), r.errors.size() - 1) << r.errors;
    EXPECT_EQ(r.errors.rfind("zizadoviva-cli: ", 0), 0u) << r.errors;
}

const std::vector<std::string> long_job = {"compute", "--lim",       "65535",   "--size",
                                           "3000",    "--precision", "extended"};

// A relief larger than the bound (and than a bitmap's header can describe) is refused before anything
// is allocated or created: one line, exit 2, no file.
TEST(cli_limits, relief_above_the_bound_is_refused_before_drawing) {
    temp_dir dir;
    struct strip {
        int base;
        unsigned w;
    };
    for (const strip& s : {strip{317, 100000}, strip{300, 90000}, strip{450, 202500}}) {
        SCOPED_TRACE(s.w);
        const std::string in = dir.file("in.viw");
        write_strip(in, s.base, s.w, 1);
        const cli_result r = run_cli({"export", in, "--quarter", "-o", dir.file("out.bmp")});
        expect_one_line(r);
        EXPECT_NE(r.errors.find(relief_too_large_message), std::string::npos) << r.errors;
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"in.viw"});
    }
}

// Errors about a file name the file in quotes and end with the program's own message; an output that
// can never be created (a name longer than the folder allows) fails before any work.
TEST(cli_limits, file_errors_share_one_style) {
    temp_dir dir;
    const std::string in = dir.file("in.viw");
    write_strip(in, 10, 10, 10);
    write_all(dir.file("bad.viw"), {0x3A, 1, 1, 0, 0, 'v', 'i', 'e', 'w'});
    write_all(dir.file("bad.pal"), {1, 2, 3});
    const std::string missing = dir.file("missing.viw");
    const std::string no_dir = dir.file("no/such/out");
    const std::string long_name = dir.file(std::string(300, 'n') + ".viw");
    const char* cannot_open = "(ファイルが開けません)\n";
    const char* invalid = "(無効なファイル形式)\n";
    struct row {
        std::vector<std::string> args;
        std::string file;  // named in the message
        const char* ending;
    };
    const std::vector<std::string> sel = {"--sel", "0", "0", "5", "5"};
    const std::vector<row> rows = {
        {with({"compute", "--from", missing, "-o", dir.file("o.viw")}, sel), missing, cannot_open},
        {with({"compute", "--from", dir.file("bad.viw"), "-o", dir.file("o.viw")}, sel), dir.file("bad.viw"),
         invalid},
        {{"compute", "--size", "20", "-o", no_dir}, no_dir, cannot_open},
        {{"compute", "--size", "400", "--lim", "65535", "-o", long_name}, long_name, cannot_open},
        {{"export", missing, "-o", dir.file("o.bmp")}, missing, cannot_open},
        {{"export", dir.file("bad.viw"), "-o", dir.file("o.bmp")}, dir.file("bad.viw"), invalid},
        {{"export", in, "--palette", dir.file("bad.pal"), "-o", dir.file("o.bmp")},
         dir.file("bad.pal"),
         invalid},
        {{"export", in, "--palette", dir.file("none.pal"), "-o", dir.file("o.bmp")},
         dir.file("none.pal"),
         cannot_open},
        {{"export", in, "-o", no_dir}, no_dir, cannot_open},
        {{"export", in, "--quarter", "-o", long_name}, long_name, cannot_open},
    };
    for (const row& r : rows) {
        std::string line;
        for (const auto& a : r.args) line += a.substr(0, 40) + " ";
        SCOPED_TRACE(line);
        const cli_result c = run_cli(r.args);
        expect_one_line(c);
        EXPECT_NE(c.errors.find("'" + r.file + "'"), std::string::npos) << c.errors;
        const std::string end = r.ending;
        EXPECT_TRUE(c.errors.size() >= end.size() &&
                    c.errors.compare(c.errors.size() - end.size(), end.size(), end) == 0)
            << c.errors;
        EXPECT_EQ(c.errors.find("disk may be full"), std::string::npos) << c.errors;
        EXPECT_EQ(dir.entries().size(), 3u);  // in.viw, bad.viw, bad.pal: nothing else created
    }
}

// Ctrl-C, termination, a closed terminal and a broken pipe all end a job without leaving its
// temporary file, and the process ends by that signal.
TEST(cli_limits, signals_during_a_job_leave_no_temporary_file) {
    for (int sig : {SIGHUP, SIGTERM, SIGPIPE, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        temp_dir dir;
        int err_fd = -1;
        const pid_t pid = spawn_cli(with(long_job, {"-o", dir.file("big.viw")}), err_fd);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(dir.wait_for_entries(1));  // the temporary output
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ::kill(pid, sig);
        const cli_result r = finish_cli(pid, err_fd);
        EXPECT_EQ(r.status, 128 + sig) << r.errors;
        EXPECT_TRUE(dir.entries().empty());
    }
    // the export holds its output open while it draws the picture
    temp_dir dir;
    const std::string in = dir.file("in.viw");
    write_strip(in, 127, 16000, 1);
    int err_fd = -1;
    const pid_t pid =
        spawn_cli({"export", in, "--quarter", "--height3d", "2", "-o", dir.file("q.bmp")}, err_fd);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(dir.wait_for_entries(2));
    ::kill(pid, SIGTERM);
    const cli_result r = finish_cli(pid, err_fd);
    EXPECT_EQ(r.status, 128 + SIGTERM) << r.errors;
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"in.viw"});
}

// A job killed outright leaves its temporary file; the next save to the same name removes it once it
// is older than a minute.
TEST(cli_limits, next_save_removes_what_a_killed_job_left) {
    temp_dir dir;
    const std::string out = dir.file("out.viw");
    int err_fd = -1;
    const pid_t pid = spawn_cli(with(long_job, {"-o", out}), err_fd);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(dir.wait_for_entries(1));
    ::kill(pid, SIGKILL);
    EXPECT_EQ(finish_cli(pid, err_fd).status, 128 + SIGKILL);
    const std::vector<std::string> left = dir.entries();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].rfind("out.viw.", 0), 0u);
    const std::time_t then = std::time(nullptr) - 120;
    const timespec times[2] = {{then, 0}, {then, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.file(left[0]).c_str(), times, 0), 0);
    const cli_result r = run_cli({"compute", "--size", "20", "-o", out});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.viw"});
}

// Running out of memory is one line like any other error, never the library's bare exception text.
TEST(cli_limits, out_of_memory_is_one_line) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#endif
    temp_dir dir;
    const std::string in = dir.file("in.viw");
    write_strip(in, 127, 16000, 1);  // a relief of 111 M pixels, within the bound
    const cli_result r =
        run_cli_limited({"export", in, "--quarter", "--height3d", "2", "-o", dir.file("q.bmp")}, 96u << 20);
    expect_one_line(r);
    EXPECT_NE(r.errors.find("not enough memory"), std::string::npos) << r.errors;
    EXPECT_EQ(r.errors.find("bad_alloc"), std::string::npos) << r.errors;
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"in.viw"});
}

// Both subcommands' help texts: a sentence, every option with its value's name, and the same closing
// lines on errors.
TEST(cli_limits, help_texts_share_one_style) {
    temp_dir dir;
    struct row {
        const char* command;
        std::vector<std::string> options;
    };
    for (const row& r :
         {row{"compute", {"--region L T R B", "--lim N", "--size S", "-o,--output OUT.viw"}},
          row{"export",
              {"IN.viw", "--palette FILE.pal", "--g G", "--w W", "--height3d H", "-o,--output OUT.bmp"}}}) {
        SCOPED_TRACE(r.command);
        const std::string path = dir.file(std::string(r.command) + ".txt");
        ASSERT_EQ(run_cli({r.command, "--help"}, path).status, 0);
        const auto bytes = read_all(path);
        const std::string text(bytes.begin(), bytes.end());
        ASSERT_FALSE(text.empty());
        EXPECT_TRUE(text[0] >= 'A' && text[0] <= 'Z') << text;
        for (const std::string& o : r.options) EXPECT_NE(text.find(o), std::string::npos) << o;
        EXPECT_EQ(text.find("(default "), std::string::npos) << text;
        EXPECT_EQ(text.find(" INT"), std::string::npos) << text;
        EXPECT_EQ(text.find(" TEXT"), std::string::npos) << text;
        EXPECT_NE(text.find("Errors: one line on standard error, exit status 2, no output file."),
                  std::string::npos)
            << text;
    }
}

}  // namespace
