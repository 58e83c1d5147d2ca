#include "effects/pal_anim.h"

#include <cmath>

namespace {

std::uint8_t* channel(pal_entry& e, int ch) { return ch == 0 ? &e.red : ch == 1 ? &e.green : &e.blue; }

// Fills q[from + k] for k = 1 .. len-1 from a toward b: k * slope + a, truncated.
void fill_segment(pal_entry* q, int from, int len, int ch) {
    const int a = *channel(q[from], ch);
    const int b = *channel(q[from + len], ch);
    const float slope = static_cast<float>(static_cast<long double>(b - a) / len);
    for (int k = 1; k < len; ++k) {
        const long double v = static_cast<long double>(k) * slope + a;
        *channel(q[from + k], ch) = static_cast<std::uint8_t>(static_cast<int>(v));
    }
}

}  // namespace

pal_anim::pal_anim(const std::vector<std::uint8_t>& cmap) {
    const std::size_t lim = cmap.empty() ? 0 : cmap.size() - 1;
    for (std::size_t c = 0; c < lim; ++c)
        if (cmap[c] < axis_positions) used_[cmap[c]] = true;
    for (int p = 0; p < axis_positions; ++p)
        if (used_[p]) order_[n_++] = p;
    q_.assign(static_cast<std::size_t>(2 * n_ + 1), pal_entry{0, 0, 0, pc_reserved});
}

int pal_anim::auto_interval(int n) {
    if (n > 130) return 1;
    const long double arg = static_cast<long double>(n) * static_cast<long double>(3.14) * (1.0L / 130.0L);
    return static_cast<int>(std::floor(std::cos(arg) * 50.0L + 50.0L)) + 1;
}

void pal_anim::start(int mode, anim_rand& rng) {
    if (!enough()) return;
    mode_ = mode;
    pal_entry& s = q_[n_];
    pal_entry& e = q_[2 * n_];
    for (int ch = 0; ch < 3; ++ch) {
        *channel(s, ch) = static_cast<std::uint8_t>(rng.random_in(1, 255));
        *channel(e, ch) = static_cast<std::uint8_t>(rng.random_in(1, 255));
    }
    anime_sub(q_.data(), n_, mode_, rng);
}

void pal_anim::pass(anim_rand& rng) {
    if (!enough()) return;
    for (int i = 0; i <= n_; ++i) q_[i] = q_[i + n_];
    pal_entry& e = q_[2 * n_];
    for (int ch = 0; ch < 3; ++ch) *channel(e, ch) = static_cast<std::uint8_t>(rng.random_in(1, 255));
    anime_sub(q_.data(), n_, mode_, rng);
}

void pal_anim::fill_step(int s, pal_entry* entries) const {
    if (s < 0 || s >= n_) return;
    for (int k = 0; k < n_; ++k) {
        pal_entry e = q_[s + k];
        e.flags = pc_reserved;
        entries[axis_first_entry + order_[k]] = e;
    }
}

void pal_anim::anime_sub(pal_entry* q, int n, int mode, anim_rand& rng) {
    const int t = n / 3;
    pal_entry& a = q[n + t];
    pal_entry& b = q[n + 2 * t];
    for (int ch = 0; ch < 3; ++ch) {
        for (pal_entry* anchor : {&a, &b}) {
            int v;
            if (mode == 0)
                v = rng.random_in(1, 255);
            else if (ch == mode - 1)
                v = rng.random_in(128, 255);
            else
                v = rng.random_in(1, 200);
            *channel(*anchor, ch) = static_cast<std::uint8_t>(v);
        }
    }
    for (int ch = 0; ch < 3; ++ch) {
        fill_segment(q, n, t, ch);
        fill_segment(q, n + t, t, ch);
        fill_segment(q, n + 2 * t, n - 2 * t, ch);
    }
    for (int i = n; i <= 2 * n; ++i) q[i].flags = pc_reserved;
}

bool anime_cnv(const std::array<bool, 202>& used, const pal_entry* palette, Pal_Contents& view_palcont,
               Pal_Contents& manager_palcont, pal_entry stockcol[8]) {
    static constexpr int range_first[3] = {0, 32, 128};
    static constexpr int range_last[3] = {31, 127, 201};
    int low[3];
    int high[3];
    for (int r = 0; r < 3; ++r) {
        low[r] = high[r] = -1;
        for (int p = range_first[r]; p <= range_last[r]; ++p) {
            if (!used[p]) continue;
            if (low[r] < 0) low[r] = p;
            high[r] = p;
        }
        // a range without colours: neither the view nor the manager changes
        if (low[r] < 0) return false;
    }
    auto shown = [&](int p) {
        pal_entry e = palette[axis_first_entry + p];
        e.flags = 0;
        return e;
    };
    Pal_Contents& pc = view_palcont;
    for (auto& p : pc.pos) p = 0;
    pc.pos[0] = 32;
    pc.pos[1] = 128;
    pc.pos[10] = 128;
    pc.pos[11] = 202;
    pc.ext[0] = shown(low[0]);
    pc.ext[1] = shown(high[0]);
    pc.col[0] = shown(low[1]);
    pc.col[1] = shown(high[1]);
    pc.col[10] = shown(low[2]);
    pc.col[11] = shown(high[2]);
    stockcol[0] = pc.col[0];
    stockcol[1] = pc.col[1];
    stockcol[2] = pc.col[10];
    stockcol[3] = pc.col[11];
    stockcol[4] = pc.ext[0];
    stockcol[5] = pc.ext[1];
    manager_palcont = pc;
    return true;
}
