// The speed table, in one run: the whole program (zizadoviva-cli compute of the whole plane at size
// 1500, limit 60000, on every core; iterations per second from the counts of the view file it writes,
// timed from start to exit) and the worker on one thread (the same region at size 300), each against
// the literal loop's iterations per second on that region at size 300, measured in the same run, and
// each beside its share of the machine's peak (see machine_peak.h, measured again after each row; the
// table comes at the end). Best of several runs each. The
// program is timed by the wall clock, the literal loop and the worker on one thread by processor time.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/machine_peak.h"
#include "bench/rates.h"
#include "engine/row_kernels.h"
#include "engine/show_obj.h"
#include "engine/worker_pool.h"
#include "files/view_file.h"

extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

constexpr int lim = 60000;
constexpr int program_size = 1500;
constexpr int literal_size = 300;

// Runs the command-line tool to compute the whole plane into `out`; seconds from start to exit, or a
// negative value when it failed.
double run_program(const std::string& cli, const char* precision, const std::string& out) {
    const std::string size = std::to_string(program_size), limit = std::to_string(lim);
    std::vector<std::string> args = {cli,   "compute",     "--size",  size, "--lim",
                                     limit, "--precision", precision, "-o", out};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto t0 = clock_type::now();
    pid_t pid = 0;
    const int started = posix_spawn(&pid, cli.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    const double s = std::chrono::duration<double>(clock_type::now() - t0).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
}

struct row {
    working_precision precision;
    int program_runs;  // runs of the program; the best counts
    int worker_runs;   // runs of the worker on one thread; the best counts
};

}  // namespace

// usage: program_bench [PATH-OF-zizadoviva-cli]
int main(int argc, char** argv) {
    const std::string cli = argc > 1 ? argv[1] : ZZ_CLI_PATH;
    char dir[] = "/tmp/zz_program_bench_XXXXXX";
    if (!mkdtemp(dir)) {
        std::perror("program_bench: mkdtemp");
        return 1;
    }
    const row_kernels& set = row_kernels::best();
    worker_pool::instance();
    machine_peak peak = machine_peak::measure(set);

    show_obj grid(lim, literal_size, 0, 0);
    const Md_Rect inf = grid.get_inf(Md_Rect{0, 0, 1, 1});
    const unsigned sx = grid.get_sizex(), sy = grid.get_sizey();
    const row rows[] = {{working_precision::single, 5, 7},
                        {working_precision::double_, 5, 7},
                        {working_precision::extended, 2, 3}};
    double literal[3], program[3], one[3];
    int failed = 0;
    for (int i = 0; i < 3; ++i) {
        const row& r = rows[i];
        const char* name = precision_name(r.precision);
        const std::string out = std::string(dir) + "/" + name + ".viw";
        double best = 1e300;
        for (int run = 0; run < r.program_runs; ++run) {
            const double s = run_program(cli, name, out);
            if (s < 0) {
                std::fprintf(stderr, "program_bench: %s compute --precision %s failed\n", cli.c_str(), name);
                std::remove(out.c_str());
                rmdir(dir);
                return 1;
            }
            best = std::min(best, s);
        }
        view_file_data view;
        if (read_view_file(out, view) != view_file_result::ok) {
            std::fprintf(stderr, "program_bench: cannot read %s\n", out.c_str());
            std::remove(out.c_str());
            rmdir(dir);
            return 1;
        }
        std::remove(out.c_str());
        program[i] = static_cast<double>(iterations(view.show->get_count(),
                                                    static_cast<std::size_t>(view.sizex) * view.sizey)) /
                     best;

        std::vector<std::uint16_t> lit(static_cast<std::size_t>(sx) * sy);
        // the literal loop too is the better of two runs: a disturbed one is seconds long
        literal[i] = std::max(literal_rate(inf, lit.data(), lim, r.precision, sx, sy, 1),
                              literal_rate(inf, lit.data(), lim, r.precision, sx, sy, 1));
        one[i] = worker_rate(set, inf, grid.get_count(), lim, r.precision, sx, sy, 1, r.worker_runs);
        if (!std::equal(lit.begin(), lit.end(), grid.get_count())) {
            std::printf("MISMATCH: the worker's %s counts differ from the literal loop's\n", name);
            failed = 1;
        }
        peak.refine(set);
    }

    std::printf("speed table: zizadoviva-cli compute of the whole plane, size %d, limit %d, all %u cores,\n",
                program_size, lim, peak.cores);
    std::printf("and the worker on one thread at size %d, against the literal loop at size %d (one thread)\n",
                literal_size, literal_size);
    std::printf("(the program: wall clock; the literal loop and the worker on one thread: processor time)\n");
    peak.print();
    std::printf("\n%-9s %9s | %-26s | %-26s\n", "", "literal", "whole program, all cores",
                "worker, one thread");
    std::printf("%-9s %9s | %9s %7s %8s | %9s %7s %8s\n", "precision", "G it/s", "G it/s", "ratio", "of peak",
                "G it/s", "ratio", "of peak");
    for (int i = 0; i < 3; ++i) {
        const working_precision p = rows[i].precision;
        std::printf("%-9s %9.3f | %9.2f %6.1fx %7.0f%% | %9.3f %6.1fx %7.0f%%\n", precision_name(p),
                    literal[i] / 1e9, program[i] / 1e9, program[i] / literal[i],
                    100 * program[i] / peak.all_cores(p), one[i] / 1e9, one[i] / literal[i],
                    100 * one[i] / peak.one_core(p));
    }
    rmdir(dir);
    return failed;
}
