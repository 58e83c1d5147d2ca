#pragma once

#include <string>
#include <string_view>

// The tool-tip text of a button from the text of the menu item with the same command: cut at a tab
// or backspace, trailing full stops removed, a trailing "(&x)" removed, the first remaining ampersand
// dropped, at most 50 bytes (cut on a UTF-8 character boundary). Any thread.
std::string tip_text(std::string_view menu_text);
