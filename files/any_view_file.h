#pragma once

#include <string>

#include "files/deep_view_file.h"
#include "files/view_file.h"

// A view file or a deep view file, told apart by the file's first bytes, as the program and the tool
// load them (any thread, one at a time per object).
struct any_view {
    bool is_deep = false;  // the file is a deep view file: `deep` holds it, else `flat`
    view_file_data flat;
    deep_view_data deep;

    // The grid of either kind, once read.
    const show_obj& grid() const { return is_deep ? *deep.show : *flat.show; }
};

// Reads the view file or deep view file at path into out.
view_file_result read_any_view(const std::string& path, any_view& out);

// True when the name ends in the extension (".viw", ".png"), in any case.
bool has_extension(const std::string& path, const std::string& ext);
