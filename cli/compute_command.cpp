#include "cli/compute_command.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "cli/cli_error.h"
#include "cli/interrupt_guard.h"
#include "cli/view_input.h"
#include "engine/deep_rect.h"
#include "engine/deep_worker.h"
#include "engine/mandelbro.h"
#include "engine/md_rect.h"
#include "engine/precision.h"
#include "engine/notify_sink.h"
#include "engine/show_obj.h"
#include "engine/trect.h"
#include "files/deep_view_file.h"
#include "files/file_messages.h"
#include "files/ofpstream.h"
#include "files/save_file.h"
#include "files/view_file.h"

namespace {

struct compute_args {
    std::vector<std::string> region;  // LEFT TOP RIGHT BOTTOM, as typed
    std::string from;                 // view file the selection refers to
    std::vector<std::string> sel;     // L T R B in the view's image pixels, as typed
    std::vector<std::string> center;  // RE IM of a deep region's centre in the complex plane, as typed
    std::string width;                // its width (and height) in the complex plane, as typed
    int lim = 500;                    // iterations
    int size = 500;                   // pixels
    std::string precision;            // empty: single, or the zoom rule with --from; "deep": a deep view
    unsigned threads = 0;             // 0: all cores
    std::string out;
};

// Longest number --center and --width take, in characters.
constexpr std::size_t max_number_chars = 100000;

long double parse_real(const std::string& name, const std::string& text) {
    errno = 0;
    char* end = nullptr;
    const long double v = text.empty() || std::isspace(static_cast<unsigned char>(text[0]))
                              ? 0.0L
                              : std::strtold(text.c_str(), &end);
    if (end == nullptr || end == text.c_str() || *end != '\0')
        throw cli_error{name + ": " + in_quotes(text) + " is not a number"};
    if (!std::isfinite(v)) throw cli_error{name + ": " + in_quotes(text) + " is not a finite number"};
    return v;
}

int parse_pixel(const std::string& name, const std::string& text) {
    errno = 0;
    char* end = nullptr;
    const long v = text.empty() || std::isspace(static_cast<unsigned char>(text[0]))
                       ? 0
                       : std::strtol(text.c_str(), &end, 10);
    if (end == nullptr || end == text.c_str() || *end != '\0')
        throw cli_error{name + ": " + in_quotes(text) + " is not a whole number"};
    // far beyond any image, and small enough that widths cannot overflow
    constexpr long max_pixel = 1L << 28;
    if (errno == ERANGE || v < -max_pixel || v > max_pixel)
        throw cli_error{name + ": " + in_quotes(text) + " is out of range"};
    return static_cast<int>(v);
}

// One of the names --precision accepts.
working_precision precision_from_name(const std::string& name) {
    if (name == "double") return working_precision::double_;
    if (name == "extended") return working_precision::extended;
    return working_precision::single;
}

void check_region(const Md_Rect& r, const char* what) {
    if (!std::isfinite(r.left) || !std::isfinite(r.top) || !std::isfinite(r.right) ||
        !std::isfinite(r.bottom))
        throw cli_error{std::string(what) + " has a value that is not finite"};
    if (!(r.left < r.right)) throw cli_error{std::string(what) + ": LEFT must be less than RIGHT"};
    if (!(r.top < r.bottom)) throw cli_error{std::string(what) + ": TOP must be less than BOTTOM"};
}

// The image the grid would make of the region must be at least one pixel each way; a region that
// extended precision cannot tell apart from a line, or one far too elongated, makes none.
void check_image(const Md_Rect& region, int size) {
    if (!grid_fits(region, size))
        throw cli_error{
            "the region makes no image at this size (too small for extended precision, or too "
            "elongated)"};
}

// The worker's messages, queued for the main thread (posted from the worker thread).
class queue_sink : public notify_sink {
  public:
    void post(unsigned wparam) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(wparam);
        }
        ready_.notify_one();
    }
    // The next message, or nothing when none came within the timeout.
    std::optional<unsigned> wait(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!ready_.wait_for(lock, timeout, [this] { return !queue_.empty(); })) return std::nullopt;
        const unsigned w = queue_.front();
        queue_.pop_front();
        return w;
    }

  private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<unsigned> queue_;  // guarded by mutex_
};

// Progress bar on stderr, drawn only when stderr is a terminal.
class progress_bar {
  public:
    progress_bar() : shown_(::isatty(STDERR_FILENO) == 1) {}
    void show(int percent) {
        if (!shown_ || percent == last_) return;
        last_ = percent;
        constexpr int width = 40;
        const int filled = percent * width / 100;
        std::fprintf(stderr, "\rcomputing [%.*s%*s] %3d%%", filled,
                     "########################################", width - filled, "", percent);
        std::fflush(stderr);
    }
    void end() {
        if (shown_ && last_ >= 0) std::fputs("\r\033[K", stderr);
        last_ = -1;
    }

  private:
    bool shown_;
    int last_ = -1;  // percent drawn last
};

// The job's worker, ordinary or deep, run to its end with the progress bar; a signal ends the whole
// process, so nothing here asks it to stop.
template <class Worker>
void run_worker(Worker& worker, queue_sink& sink) {
    progress_bar bar;
    worker.Start();
    for (;;) {
        const std::optional<unsigned> message = sink.wait(std::chrono::milliseconds(50));
        if (!message) continue;
        if (*message < 2) break;
        bar.show(static_cast<int>(std::min(*message - 2, 100u)));
    }
    worker.wait_finished();
    bar.end();
}

// The region of --center RE IM --width W, a square in the complex plane.
deep_rect centre_region(const compute_args& args) {
    const char* names[3] = {"--center RE", "--center IM", "--width"};
    const std::string* texts[3] = {&args.center[0], &args.center[1], &args.width};
    for (int i = 0; i < 3; ++i) {
        mp_real v;
        if (texts[i]->size() > max_number_chars)
            throw cli_error{std::string(names[i]) + ": the number has more than " +
                            std::to_string(max_number_chars) + " characters"};
        if (!mp_real::parse_exact(*texts[i], v))
            throw cli_error{std::string(names[i]) + ": " + in_quotes(*texts[i]) + " is not a finite number"};
        if (i == 2 && v.sign() <= 0)
            throw cli_error{"--width: " + in_quotes(*texts[i]) + " must be above zero"};
    }
    deep_rect r;
    if (!deep_rect::from_text(args.center[0], args.center[1], args.width, args.width, r) || !r.valid())
        throw cli_error{
            "--center, --width: a deep region is from 2^-32768 (about 1e-9864) to 2^64 wide, and each part "
            "of "
            "its centre 0 or from 2^-33024 to 2^64 in magnitude"};
    return r;
}

int run(const compute_args& args) {
    // from here on Ctrl-C and the other ending signals cancel, leaving no temporary file
    interrupt_guard guard;
    Md_Rect region{0, 0, 1, 1};
    working_precision precision = working_precision::single;
    // The exact region when the job computes a deep view.
    std::optional<deep_rect> deep;
    bool beyond_extended = false;  // the zoom rule found the region below the extended limit

    if (!args.center.empty()) {
        deep = centre_region(args);
    } else if (!args.from.empty()) {
        int v[4];
        for (int i = 0; i < 4; ++i) v[i] = parse_pixel("--sel", args.sel[static_cast<std::size_t>(i)]);
        const any_view view = read_view_input(args.from);
        TRect sel;
        sel.left = std::min(v[0], v[2]);
        sel.right = std::max(v[0], v[2]);
        sel.top = std::min(v[1], v[3]);
        sel.bottom = std::max(v[1], v[3]);
        if (sel.right - sel.left < 3 || sel.bottom - sel.top < 3)
            throw cli_error{"--sel: the selection is " + std::to_string(sel.right - sel.left) + " x " +
                            std::to_string(sel.bottom - sel.top) +
                            " pixels; it must be at least 3 pixels wide and high"};
        const int sx = static_cast<int>(view.grid().get_sizex()),
                  sy = static_cast<int>(view.grid().get_sizey());
        // the selection's region exactly, and as the ordinary worker takes it
        deep_rect next;
        const zoom_choice choice = zoom_selection(view.flat.rect, view.is_deep ? &view.deep.region : nullptr,
                                                  sel, sx, sy, args.size, region, next);
        precision = choice.precision;
        beyond_extended = choice.beyond_extended;
        // Below the limit the selection continues into a deep view, as in the program.
        if (beyond_extended || args.precision == "deep") deep = std::move(next);
    } else if (!args.region.empty()) {
        region.left = parse_real("--region LEFT", args.region[0]);
        region.top = parse_real("--region TOP", args.region[1]);
        region.right = parse_real("--region RIGHT", args.region[2]);
        region.bottom = parse_real("--region BOTTOM", args.region[3]);
        check_region(region, "--region");
    }
    if (args.precision == "deep") {
        if (!deep) deep = deep_rect::from_md_rect(region);
    } else if (!args.precision.empty()) {
        precision = precision_from_name(args.precision);
        deep.reset();
    }

    unsigned deep_x = 0, deep_y = 0;  // the deep grid's image size
    if (deep) {
        if (!deep_grid_size(*deep, args.size, deep_x, deep_y))
            throw cli_error{"the region makes no image at this size (too elongated, or too deep)"};
    } else {
        if (!(region.left < region.right) || !(region.top < region.bottom) || !std::isfinite(region.left) ||
            !std::isfinite(region.right) || !std::isfinite(region.top) || !std::isfinite(region.bottom))
            throw cli_error{"--sel: the selected region is too small to compute in extended precision"};
        check_image(region, args.size);
    }
    // The output's format follows the job; a name that says the other one is refused before any work.
    if (deep && has_extension(args.out, ".viw"))
        throw cli_error{"-o: " + in_quotes(args.out) +
                        " names a view file (.viw), but this region makes a deep view: name it OUT.dvw"};
    if (!deep && has_extension(args.out, ".dvw"))
        throw cli_error{"-o: " + in_quotes(args.out) +
                        " names a deep view file (.dvw), but this region makes an ordinary view: name it "
                        "OUT.viw, or add --precision deep"};

    // Opened before the work, so that an output that cannot be written fails at once. Until it is
    // committed the target is untouched; leaving early, or a signal, drops the temporary file.
    std::optional<ofpstream> out;
    std::optional<save_file> deep_out;
    {
        interrupt_guard::hold hold;
        if (deep) {
            deep_out.emplace(args.out);
            const bool opened = deep_out->open();
            guard.watch(deep_out->temp_path());
            if (!opened) throw cli_error::cannot_write(args.out);
        } else {
            out.emplace(args.out);
            guard.watch(out->temp_path());
        }
    }
    if (out && out->fail()) throw cli_error::cannot_write(args.out);

    if (beyond_extended)
        std::fprintf(stderr,
                     deep ? "zizadoviva-cli: 精度の限界です: one pixel is less than 1e-18 of the plane, "
                            "so the region is computed as a deep view\n"
                          : "zizadoviva-cli: warning: 精度の限界です (one pixel is less than 1e-18 of the "
                            "plane; neighbouring pixels may get the same count)\n");

    queue_sink sink;
    if (deep) {
        show_obj show(args.lim, args.size, deep_x, deep_y);
        {
            deep_worker worker(*deep, show.get_count(), args.lim, deep_x, deep_y, &sink, args.threads);
            run_worker(worker, sink);
        }
        if (!write_deep_view_bytes(*deep_out, show, *deep) || !deep_out->commit())
            throw cli_error::cannot_write(args.out, file_msg_disk_full);
        std::fprintf(stderr, "zizadoviva-cli: wrote %s: %u x %u pixels, limit %d, deep view\n",
                     args.out.c_str(), show.get_sizex(), show.get_sizey(), args.lim);
        return 0;
    }

    show_obj show(args.lim, args.size, 0, 0);
    const Md_Rect inf = show.get_inf(region);
    if (show.get_sizex() < 1 || show.get_sizey() < 1 ||
        static_cast<std::uint64_t>(show.get_sizex()) * show.get_sizey() >
            static_cast<std::uint64_t>(args.size) * static_cast<std::uint64_t>(args.size))
        throw cli_error{"the region is too elongated to make an image"};
    {
        mandelbro worker(inf, show.get_count(), args.lim, precision, show.get_sizex(), show.get_sizey(),
                         &sink, args.threads);
        run_worker(worker, sink);
    }
    write_view_blocks(*out, show, region);
    if (!out->commit()) throw cli_error::cannot_write(args.out, file_msg_disk_full);
    std::fprintf(stderr, "zizadoviva-cli: wrote %s: %u x %u pixels, limit %d, %s precision\n",
                 args.out.c_str(), show.get_sizex(), show.get_sizey(), args.lim, precision_name(precision));
    return 0;
}

}  // namespace

std::function<int()> register_compute(CLI::App& app) {
    auto args = std::make_shared<compute_args>();
    CLI::App* cmd = app.add_subcommand("compute",
                                       "Computes a region of the plane into a view file (.viw) or, at any "
                                       "depth, a deep view file (.dvw) that "
                                       "the desktop program can open");
    cmd->footer(
        "Regions are in normalised coordinates: the unit square 0 0 1 1 is the whole set (real = x * 2.5 - "
        "2,\n"
        "imaginary = 1.25 - y * 2.5). With --from the region is the selection's part of that view's region,\n"
        "and without --precision the precision follows the width of one pixel s = (RIGHT - LEFT) / SIZE:\n"
        "single above 1e-5, double down to 1e-13, extended below; below 1e-18 (精度の限界です) the region "
        "is\n"
        "computed exactly as a deep view, as in the program. --center and --width name a square region in "
        "the\n"
        "complex plane with any number of digits, at any depth, always as a deep view. A deep view is "
        "written\n"
        "as a .dvw file, any other view as a .viw file; an output name ending in the other kind's extension\n"
        "is refused before anything is computed.\n" +
        std::string(help_closing));
    CLI::Option* region =
        cmd->add_option("--region", args->region,
                        "region to compute: LEFT TOP RIGHT BOTTOM in normalised coordinates, "
                        "LEFT < RIGHT, TOP < BOTTOM (default: 0 0 1 1, the whole set)")
            ->expected(4)
            ->type_name("L T R B")
            ->allow_extra_args(false);
    CLI::Option* from =
        cmd->add_option("--from", args->from, "view file or deep view file to zoom into; needs --sel")
            ->type_name("IN.viw|IN.dvw");
    CLI::Option* sel =
        cmd->add_option("--sel", args->sel,
                        "selection in the pixels of the --from view's image: L T R B (any two "
                        "opposite corners), at least 3 pixels wide and high; may reach outside the image")
            ->expected(4)
            ->type_name("L T R B")
            ->allow_extra_args(false);
    CLI::Option* center =
        cmd->add_option("--center", args->center,
                        "centre of a deep view in the complex plane: the real and the imaginary part, "
                        "decimal (any number of digits, e.g. -0.75 or 1.5e-300) or hexadecimal (0x...); "
                        "needs --width")
            ->expected(2)
            ->type_name("RE IM")
            ->allow_extra_args(false);
    CLI::Option* width = cmd->add_option("--width", args->width,
                                         "width and height of that deep view in the complex plane, above "
                                         "zero, from about 1e-9864 to 2^64; needs --center")
                             ->type_name("W");
    region->excludes(from);
    region->excludes(sel);
    from->needs(sel);
    sel->needs(from);
    center->needs(width);
    width->needs(center);
    center->excludes(region);
    center->excludes(from);
    center->excludes(sel);
    cmd->add_option("--lim", args->lim, "iteration limit, 1 to 65535 (default: 500)")
        ->check(whole_number(1, 65535))
        ->type_name("N");
    cmd->add_option(
           "--size", args->size,
           "base size in pixels, 1 to " + std::to_string(max_view_basesize) +
               ": the image has about SIZE x SIZE pixels in the region's aspect ratio (default: 500)")
        ->check(whole_number(1, max_view_basesize))
        ->type_name("S");
    CLI::Option* precision =
        cmd->add_option("--precision", args->precision,
                        "arithmetic of the worker: single, double, extended, or deep for a deep view at any "
                        "depth (default: single; with --from it follows the zoom depth)")
            ->check(CLI::IsMember({"single", "double", "extended", "deep"}))
            ->type_name("P");
    center->excludes(precision);
    cmd->add_option("--threads", args->threads, "number of compute threads, 1 to 256 (default: all cores)")
        ->check(whole_number(1, 256))
        ->type_name("N");
    cmd->add_option(
           "-o,--output", args->out,
           "view file to write (a deep view file for a deep view); an existing file is replaced only "
           "on success")
        ->required()
        ->type_name("OUT.viw|OUT.dvw");

    return [args] {
        // the tool's own errors are reported by main; running out of memory here means the grid
        try {
            return run(*args);
        } catch (const std::bad_alloc&) {
            return print_error(cli_error::out_of_memory("a grid of that size").text);
        }
    };
}
