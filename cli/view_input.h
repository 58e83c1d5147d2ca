#pragma once

#include <string>

#include "files/any_view_file.h"

// Reads the view file or deep view file at path; throws the tool's error for a file that cannot be read,
// is no valid file of either kind, or holds more than memory takes (main thread).
any_view read_view_input(const std::string& path);
