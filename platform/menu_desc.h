#pragma once

#include <string>
#include <vector>

// A menu resource: items of the bar in order, each a pull-down (with items) or a command of its own.
// Plain data (any thread).
struct menu_desc {
    struct item {
        std::string text;  // UTF-8, "&" before the mnemonic letter, "&&" for one ampersand
        unsigned id = 0;   // command number; 0 for a separator or a pull-down
        std::vector<item> popup;
        bool separator = false;
    };
    std::vector<item> bar;

    static item command(std::string text, unsigned id) { return item{std::move(text), id, {}, false}; }
    static item separator_line() { return item{{}, 0, {}, true}; }
    static item pull_down(std::string text, std::vector<item> items) {
        return item{std::move(text), 0, std::move(items), false};
    }
};
