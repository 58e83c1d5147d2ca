#include <cstdio>
#include <exception>

#include <CLI/CLI.hpp>

#include "cli/compute_command.h"
#include "cli/export_command.h"

int main(int argc, char** argv) {
    CLI::App app{"zizadoviva-cli: computes and exports views of the Zizadoviva set without a window"};
    app.require_subcommand(1);
    auto compute = register_compute(app);
    auto exporter = register_export(app);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "zizadoviva-cli: %s\n", e.what());
        return 2;
    }
    try {
        if (app.got_subcommand("compute")) return compute();
        if (app.got_subcommand("export")) return exporter();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zizadoviva-cli: %s\n", e.what());
        return 2;
    }
    return 2;
}
