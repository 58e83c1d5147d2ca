#include "cli/compute_command.h"

std::function<int()> register_compute(CLI::App& app) {
    app.add_subcommand("compute", "not built yet");
    return [] { return 2; };
}
