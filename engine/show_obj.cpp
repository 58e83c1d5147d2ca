#include "engine/show_obj.h"

#include <cmath>
#include <cstddef>

show_obj::show_obj(int lim, int basesize, unsigned sizex, unsigned sizey)
    : sizex_(sizex),
      sizey_(sizey),
      basesize_(basesize),
      lim_(lim),
      count_(new std::uint16_t[static_cast<std::size_t>(basesize) * static_cast<std::size_t>(basesize)]()) {}

Md_Rect show_obj::get_inf(const Md_Rect& region) {
    const long double a = region.left * 2.5L - 2.0L;
    const long double b = region.right * 2.5L - 2.0L;
    const long double c = 1.25L - region.top * 2.5L;
    const long double d = 1.25L - region.bottom * 2.5L;
    const long double w = fabsl(b - a);
    const long double h = fabsl(c - d);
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
