#include "engine/show_obj.h"

#include <cmath>
#include <cstddef>

show_obj::show_obj(int lim, int basesize, unsigned sizex, unsigned sizey)
    : sizex_(sizex),
      sizey_(sizey),
      basesize_(basesize),
      lim_(lim),
      count_(new std::uint16_t[static_cast<std::size_t>(basesize) * static_cast<std::size_t>(basesize)]()) {}

namespace {

// The region's edges on the complex plane: left real part a, bottom imaginary part d, width w, height h.
struct plane_box {
    long double a, d, w, h;
};

plane_box box_of(const Md_Rect& region) {
    const long double a = region.left * 2.5L - 2.0L;
    const long double b = region.right * 2.5L - 2.0L;
    const long double c = 1.25L - region.top * 2.5L;
    const long double d = 1.25L - region.bottom * 2.5L;
    return {a, d, fabsl(b - a), fabsl(c - d)};
}

}  // namespace

bool grid_fits(const Md_Rect& region, int basesize) {
    if (basesize < 1) return false;
    if (!std::isfinite(region.left) || !std::isfinite(region.top) || !std::isfinite(region.right) ||
        !std::isfinite(region.bottom))
        return false;
    const auto [a, d, w, h] = box_of(region);
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return false;
    unsigned sizex = 0, sizey = 0;
    return grid_size_for_aspect(h / w, basesize, sizex, sizey);
}

bool grid_size_for_aspect(long double r, int basesize, unsigned& sizex, unsigned& sizey) {
    if (basesize < 1) return false;
    // the same steps as get_inf
    const double root = std::sqrt(static_cast<double>(r));
    const double qx = static_cast<double>(basesize) / root;
    const double cells = static_cast<double>(basesize) * static_cast<double>(basesize);
    if (!(qx >= 1) || !(qx <= cells)) return false;
    const double fx = std::floor(qx);
    const double py = static_cast<double>(static_cast<long double>(fx) * r);
    if (!(py >= 1) || !(py <= cells)) return false;
    const double fy = std::floor(py);
    if (fx * fy > cells) return false;
    sizex = static_cast<unsigned>(fx);
    sizey = static_cast<unsigned>(fy);
    return true;
}

Md_Rect show_obj::get_inf(const Md_Rect& region) {
    const auto [a, d, w, h] = box_of(region);
    const long double r = h / w;
    // the sizes are fixed in double precision
    const double rd = static_cast<double>(r);
    const double root = std::sqrt(rd);
    const double qx = static_cast<double>(basesize_) / root;
    sizex_ = static_cast<unsigned>(std::floor(qx));
    const double py = static_cast<double>(static_cast<long double>(sizex_) * r);
    sizey_ = static_cast<unsigned>(std::floor(py));
    Md_Rect inf;
    inf.left = w / static_cast<long double>(sizex_);
    inf.top = h / static_cast<long double>(sizey_);
    inf.right = a;
    inf.bottom = d;
    return inf;
}
