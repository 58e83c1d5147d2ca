#include "engine/row_kernels.h"

namespace {

template <class P>
void scalar_row(const P* cols, P ci, unsigned sizex, int lim, std::uint16_t* out) {
    const std::uint16_t limit = static_cast<std::uint16_t>(lim);
    for (unsigned j = 0; j < sizex; ++j) {
        const P cr = cols[j];
        P zr = 0;
        P zi = 0;
        std::uint16_t n = 0;
        for (;;) {
            if (zr * zr + zi * zi >= 4) break;
            const P t = (zr + zi) * (zr - zi) + cr;
            zi = zr * zi * 2 + ci;
            zr = t;
            ++n;
            if (n == limit) break;
        }
        out[j] = n;
    }
}

const row_kernels scalar_set{"scalar", scalar_row<float>, scalar_row<double>, scalar_row<long double>};

}  // namespace

const row_kernels& row_kernels::scalar() { return scalar_set; }
const row_kernels& row_kernels::portable() { return scalar_set; }
const row_kernels* row_kernels::avx2() { return nullptr; }

const row_kernels& row_kernels::best() {
    const row_kernels* fast = avx2();
    return fast ? *fast : portable();
}
