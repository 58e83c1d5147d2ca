#include "cli/view_input.h"

#include "cli/cli_error.h"

any_view read_view_input(const std::string& path) {
    any_view in;
    switch (read_any_view(path, in)) {
        case view_file_result::ok:
            return in;
        case view_file_result::invalid_format:
            throw cli_error::invalid(path, in.is_deep ? "deep view file" : "view file");
        case view_file_result::no_memory:
            throw cli_error::out_of_memory("the grid of " + in_quotes(path));
        case view_file_result::cannot_open:
        case view_file_result::write_failed:
            break;
    }
    throw cli_error::cannot_open(path);
}
