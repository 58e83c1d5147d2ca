// Iterations per second of the deep worker at 1e-30 and 1e-100 (and, for information, 1e-300 in the wide
// loop) against the ordinary worker in double precision on a shallow boundary region (the edge of seahorse
// valley, 0.02 wide), side by side in one run: 900 x 900 pixels, limit 60000, every core. Each line gives
// the deep job's best time of three, its iterations (the sum of the counts) and their rate, the double
// worker's best rate of three runs made between the deep ones, the ratio of the two, and the reference
// orbit's share of the deep job's time. The machine's load average is printed before and after every case:
// on a busy machine the rates say little, though the ratio holds better; rerun it on a quiet one.
//
// usage: deep_bench [SIZE [LIM [avx512|avx2|sse2|scalar]]]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/deep_kernels.h"
#include "engine/deep_rect.h"
#include "engine/deep_worker.h"
#include "engine/mandelbro.h"
#include "engine/show_obj.h"
#include "engine/worker_pool.h"
#include "bench/rates.h"

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point t0) {
    return std::chrono::duration<double>(clock_type::now() - t0).count();
}

std::string load_average() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one.empty() ? "unknown" : one + " " + five + " " + fifteen;
}

// A point reached from the seahorse valley by zooming ten times at a time onto the pixel at the 90th
// percentile of the counts (100 x 100 images, limit 60000) down to 1e-300: every view around it down to
// that depth shows bands of escaping orbits some thousands of iterations long.
const char* const path_re =
    "-0.7436438868607452771368117911931390583478456215935579664546694658078391852803857721348727693999916747"
    "5922937711415080415245081079794780081402355639157069165667764114162262896842981059511816085722600855416"
    "7764131531071418123871713680120062630787644828791448403072089293424119914382830258100150698974577390";
const char* const path_im =
    "0.13182590841675522351320558300020341236162227893681010580879966759878525939141533621643829498338243996"
    "4277264669324030963322000154004028395981697885556286524161847719204513308805021380380501131857112921035"
    "2243139711395446973736403014307656895832735516256406100478951212770667391725098409144213123526858625";

struct deep_case {
    const char* name;
    const char* re;
    const char* im;
    const char* width;
};

const deep_case deep_cases[] = {
    {"path 1e-30", path_re, path_im, "1e-30"},
    // a classic deep-zoom target: orbits of 30000 to 60000 iterations around a tiny minibrot
    {"seahorse 1e-30", "-0.743643887037158704752191506114774", "0.131825904205311970493132056385139",
     "1e-30"},
    {"path 1e-100", path_re, path_im, "1e-100"},
    {"path 1e-300", path_re, path_im, "1e-300"},
};

}  // namespace

int main(int argc, char** argv) {
    const int size = argc > 1 ? std::atoi(argv[1]) : 900;
    const int lim = argc > 2 ? std::atoi(argv[2]) : 60000;
    const deep_kernels* set = &deep_kernels::best();
    if (argc > 3) {
        const std::string want = argv[3];
        set = want == "avx512"   ? deep_kernels::avx512()
              : want == "avx2"   ? deep_kernels::avx2()
              : want == "sse2"   ? &deep_kernels::portable()
              : want == "scalar" ? &deep_kernels::scalar()
                                 : nullptr;
        if (!set) {
            std::fprintf(stderr, "pixel loops \"%s\" not available here\n", argv[3]);
            return 2;
        }
    }
    const int runs = 3;
    const unsigned cores = worker_pool::core_count();
    worker_pool::instance();  // start the threads before anything is timed

    std::printf("deep worker benchmark: %u cores, deep loops \"%s\", %dx%d, limit %d\n", cores, set->name,
                size, size, lim);
    std::printf(
        "each case runs three times, each run followed by one of the double worker on the shallow region;\n"
        "the best of each are compared, so that both see the same load\n\n");
    std::printf("%-16s %-12s %9s %14s %9s %10s %8s %8s  %s\n", "region", "deep loop", "seconds", "iterations",
                "G/s", "double G/s", "ratio", "orbit", "load before / after");

    // the edge of seahorse valley around -0.745 + 0.112i, 0.02 wide, as the worker benchmark has it
    show_obj grid(lim, size, 0, 0);
    const Md_Rect inf = grid.get_inf(Md_Rect{(-0.755L + 2) / 2.5L, (1.25L - 0.122L) / 2.5L,
                                             (-0.735L + 2) / 2.5L, (1.25L - 0.102L) / 2.5L});
    const std::uint64_t plain_it = [&] {
        mandelbro plain(inf, grid.get_count(), lim, working_precision::double_, grid.get_sizex(),
                        grid.get_sizey(), nullptr);
        plain.Start();
        plain.wait_finished();
        return iterations(grid.get_count(), static_cast<std::size_t>(grid.get_sizex()) * grid.get_sizey());
    }();
    const auto time_plain = [&] {
        mandelbro plain(inf, grid.get_count(), lim, working_precision::double_, grid.get_sizex(),
                        grid.get_sizey(), nullptr);
        const auto t0 = clock_type::now();
        plain.Start();
        plain.wait_finished();
        return seconds_since(t0);
    };

    for (const deep_case& c : deep_cases) {
        deep_rect region;
        if (!deep_rect::from_text(c.re, c.im, c.width, c.width, region)) return 1;
        unsigned sx = 0, sy = 0;
        if (!deep_grid_size(region, size, sx, sy)) return 1;
        std::vector<std::uint16_t> counts(static_cast<std::size_t>(sx) * sy);
        const std::string before = load_average();
        double s = 1e300, orbit_s = 0, plain_s = 1e300;
        bool wide = false;
        for (int rep = 0; rep < runs; ++rep) {
            deep_worker w(region, counts.data(), lim, sx, sy, nullptr);
            w.set_kernels(*set);
            const auto t0 = clock_type::now();
            w.Start();
            w.wait_finished();
            const double took = seconds_since(t0);
            if (took < s) {
                s = took;
                orbit_s = w.orbit_seconds();
            }
            wide = w.get_wide();
            plain_s = std::min(plain_s, time_plain());
        }
        const std::uint64_t it = iterations(counts.data(), counts.size());
        const double rate = static_cast<double>(it) / s;
        const double plain_rate = static_cast<double>(plain_it) / plain_s;
        char orbit[32];
        std::snprintf(orbit, sizeof orbit, "%.1f %%", 100.0 * orbit_s / s);
        std::printf("%-16s %-12s %9.3f %14llu %9.3f %10.3f %7.2fx %8s  %s / %s\n", c.name,
                    wide ? "wide" : "double", s, static_cast<unsigned long long>(it), rate / 1e9,
                    plain_rate / 1e9, plain_rate / rate, orbit, before.c_str(), load_average().c_str());
        std::fflush(stdout);
    }
    std::printf("ratio: the double worker's rate over the deep worker's (the goal is at most 3)\n");
    return 0;
}
