#include "palette/count_map.h"

#include <algorithm>
#include <cmath>

#include "engine/show_obj.h"

float view_factor(int setting) {
    return static_cast<float>(static_cast<long double>(setting) * static_cast<long double>(0.01));
}

std::vector<std::uint8_t> set_pal(const std::uint16_t* counts, std::size_t npixels, int lim, bool contpal,
                                  float gfac, float wfac) {
    lim = std::clamp(lim, 0, 65535);
    const std::size_t top = static_cast<std::size_t>(lim);
    std::vector<std::uint8_t> cmap(top + 1, cmap_absent);
    // pixel totals per count; 64-bit so that no grid size can overflow them
    std::vector<std::int64_t> h(top + 1, 0);

    // 1. histogram; a count above lim (a damaged file) is counted as lim
    for (std::size_t i = 0; i < npixels; ++i) {
        const std::size_t c = counts[i];
        ++h[c < top ? c : top];
    }
    const std::int64_t outside = static_cast<std::int64_t>(npixels) - h[top];
    cmap[top] = cmap_black;
    h[top] = 0;
    h[0] = 0;
    int distinct = 0;
    for (int c = 1; c < lim; ++c)
        if (h[c] > 0) ++distinct;

    // 2. few counts
    if (distinct < 5) {
        static constexpr std::uint8_t few[4] = {32, cmap_black, 32, 31};
        int j = 0;
        for (int c = 1; c < lim && j < 4; ++c)
            if (h[c] > 0) cmap[c] = few[j++];
        return cmap;
    }

    // 3. split count k; the large-count rule applies from W 60 up
    const auto t = static_cast<std::int64_t>(static_cast<long double>(outside) * wfac);
    const bool large_rule = static_cast<double>(wfac) >= 0.6;
    int k = -1;
    int highest = 0;
    {
        std::int64_t run = 0;
        for (int c = 1; c < lim; ++c) {
            if (h[c] == 0) continue;
            highest = c;
            run += h[c];
            if (run > t && !(large_rule && h[c] >= t)) {
                k = c;
                break;
            }
        }
    }
    // no count qualifies: the highest present count is the split count
    if (k < 0) k = highest;

    // 4. totals
    int upper_n = 0;
    std::int64_t upper_sum = 0;
    for (int c = k; c < lim; ++c) {
        if (h[c] == 0) continue;
        ++upper_n;
        upper_sum += h[c];
    }
    const std::int64_t lower_sum = outside - upper_sum;

    // 5. top band; k is present, so the walk ends at k at the latest
    int e = k;
    int top_n = 0;
    std::int64_t top_sum = 0;
    for (int c = lim - 1; c >= k; --c) {
        if (h[c] == 0) continue;
        top_sum += h[c];
        ++top_n;
        if (10 * top_sum > upper_sum) {
            e = c;
            break;
        }
    }
    {
        int level = 0;
        int walked = 0;
        std::int64_t run = 0;
        for (int c = lim - 1; c >= e; --c) {
            if (h[c] == 0) continue;
            run += h[c];
            cmap[c] = static_cast<std::uint8_t>(31 - level);
            ++walked;
            if (run > top_sum / 32) {
                level = walked * 31 / top_n;
                run = 0;
            }
        }
    }

    // 6. rise above k along a square root
    const int m = upper_n - top_n;
    const int L = m >= 32 ? 16 : (m + 1) / 2;
    int g = 0;
    int cl = k;
    if (m > 0) {
        g = L;
        int j = 0;
        for (int c = k; c < e && j < g; ++c) {
            if (h[c] == 0) continue;
            cmap[c] = static_cast<std::uint8_t>(
                std::floor(31.0L * std::sqrt(static_cast<long double>(j) / static_cast<long double>(g))));
            cl = c;
            ++j;
        }
    }

    // 7. descent to the top band
    const int rest = m - g;
    if (rest > 0) {
        int j = 0;
        for (int c = cl; c < e; ++c) {
            if (h[c] == 0) continue;
            cmap[c] = static_cast<std::uint8_t>(31 - (j * 31) / rest);
            ++j;
        }
    }

    // 8. lower counts on gradients A and B
    const long double share = static_cast<long double>(lower_sum) * gfac;
    int d = 0;
    int split = 0;
    bool found = false;
    {
        std::int64_t run = 0;
        for (int c = 1; c < k; ++c) {
            if (h[c] == 0) continue;
            run += h[c];
            if (!found && static_cast<long double>(run) > share) {
                split = d;
                found = true;
            }
            ++d;
        }
    }
    if (found && split == 0 && d > 1) split = 1;
    int a;
    int b;
    if (contpal) {
        a = std::max(split, 1);
        b = std::max(d - split, 1);
    } else {
        a = std::max(d / 2, 1);
        b = std::max((d - split) / 2, 1);
    }
    const float step_a = 96.0f / static_cast<float>(a);
    const float step_b = 74.0f / static_cast<float>(b);
    float pa = 32.0f;
    float pb = 128.0f;
    const auto thr = static_cast<std::int64_t>(share);
    {
        int j = 0;
        std::int64_t run = 0;
        for (int c = 1; c <= k; ++c) {
            if (h[c] > 0) {
                ++j;
                run += h[c];
                const bool below = run <= thr;
                const bool odd = (j & 1) != 0;
                if (contpal ? below : odd) {
                    cmap[c] = static_cast<std::uint8_t>(static_cast<int>(pa));
                    pa += step_a;
                } else if (!contpal && below) {
                    cmap[c] = cmap_black;
                } else {
                    cmap[c] = static_cast<std::uint8_t>(static_cast<int>(pb));
                    pb += step_b;
                }
            }
            if (pa >= 128.0f) pa = 127.0f;
            if (pb >= 202.0f) pb = 201.0f;
        }
    }
    return cmap;
}

std::vector<std::uint8_t> set_pal(const show_obj& show, bool contpal, float gfac, float wfac) {
    const std::size_t bs = static_cast<std::size_t>(show.get_basesize() > 0 ? show.get_basesize() : 0);
    const std::size_t n = std::min(static_cast<std::size_t>(show.get_sizex()) * show.get_sizey(), bs * bs);
    return set_pal(show.get_count(), n, show.get_lim(), contpal, gfac, wfac);
}
