#pragma once

#include <functional>

#include <CLI/CLI.hpp>

// Adds the "export" subcommand to the parser; the returned function runs it after parsing and
// gives the exit status (main thread).
std::function<int()> register_export(CLI::App& app);
