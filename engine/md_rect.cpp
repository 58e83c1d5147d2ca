#include "engine/md_rect.h"

void Md_Rect::get_new_md(const TRect& sel, Md_Rect& out, int width, int height) const {
    const long double w = width;
    const long double h = height;
    const long double ey = bottom - top;
    const long double ex = right - left;
    // quotient first, then times the extent, then plus the origin
    long double q = static_cast<long double>(sel.top) / h;
    long double p = q * ey;
    out.top = top + p;
    q = static_cast<long double>(sel.bottom) / h;
    p = q * ey;
    out.bottom = top + p;
    q = static_cast<long double>(sel.left) / w;
    p = q * ex;
    out.left = left + p;
    q = static_cast<long double>(sel.right) / w;
    p = q * ex;
    out.right = left + p;
}
