#include "platform/tip_text.h"

std::string tip_text(std::string_view menu_text) {
    std::string s(menu_text.substr(0, menu_text.find_first_of("\t\b")));
    while (!s.empty() && s.back() == '.') s.pop_back();
    // A trailing "(&x)": four characters, x being one character (one to four UTF-8 bytes).
    if (s.size() >= 4 && s.back() == ')') {
        std::size_t x = s.size() - 2;  // last byte of the character before ')'
        while (x > 0 && (static_cast<unsigned char>(s[x]) & 0xC0) == 0x80) --x;
        if (x >= 2 && s[x - 1] == '&' && s[x - 2] == '(') s.erase(x - 2);
    }
    std::size_t amp = s.find('&');
    if (amp != std::string::npos) s.erase(amp, 1);
    if (s.size() > 50) {
        std::size_t cut = 50;
        while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
        s.erase(cut);
    }
    return s;
}
