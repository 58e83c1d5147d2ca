#include "files/any_view_file.h"

#include <cctype>

view_file_result read_any_view(const std::string& path, any_view& out) {
    out.is_deep = has_deep_view_magic(path);
    return out.is_deep ? read_deep_view(path, out.deep) : read_view_file(path, out.flat);
}

bool has_extension(const std::string& path, const std::string& ext) {
    if (path.size() < ext.size()) return false;
    for (std::size_t i = 0; i < ext.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(path[path.size() - ext.size() + i])) !=
            std::tolower(static_cast<unsigned char>(ext[i])))
            return false;
    return true;
}
