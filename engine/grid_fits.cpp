#include "engine/grid_fits.h"

#include <cmath>
#include <cstdint>

bool grid_fits(const Md_Rect& region, int basesize) {
    if (basesize < 1) return false;
    if (!std::isfinite(region.left) || !std::isfinite(region.top) || !std::isfinite(region.right) ||
        !std::isfinite(region.bottom))
        return false;
    // The same steps as get_inf.
    const long double a = region.left * 2.5L - 2.0L;
    const long double b = region.right * 2.5L - 2.0L;
    const long double c = 1.25L - region.top * 2.5L;
    const long double d = 1.25L - region.bottom * 2.5L;
    const long double w = fabsl(b - a);
    const long double h = fabsl(c - d);
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return false;
    const long double r = h / w;
    const double root = std::sqrt(static_cast<double>(r));
    const double qx = static_cast<double>(basesize) / root;
    const double cells = static_cast<double>(basesize) * static_cast<double>(basesize);
    if (!(qx >= 1) || !(qx <= cells)) return false;
    const double sizex = std::floor(qx);
    const double py = static_cast<double>(static_cast<long double>(sizex) * r);
    if (!(py >= 1) || !(py <= cells)) return false;
    return sizex * std::floor(py) <= cells;
}
