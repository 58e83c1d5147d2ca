#include "cli/export_command.h"

std::function<int()> register_export(CLI::App& app) {
    app.add_subcommand("export", "not built yet");
    return [] { return 2; };
}
