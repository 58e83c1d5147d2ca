#include <gtest/gtest.h>

#include <cstddef>

#include "engine/show_obj.h"

TEST(ShowObj, BufferIsBasesizeSquaredAndZeroFilled) {
    show_obj grid(500, 37, 0, 0);
    EXPECT_EQ(grid.get_lim(), 500);
    EXPECT_EQ(grid.get_basesize(), 37);
    for (std::size_t i = 0; i < 37u * 37u; ++i) ASSERT_EQ(grid.get_count()[i], 0) << i;
}

struct inf_case {
    const char* name;
    Md_Rect region;
    int basesize;
    unsigned sizex, sizey;
};

class GetInf : public ::testing::TestWithParam<inf_case> {};

TEST_P(GetInf, SizesStepsAndOrigin) {
    const inf_case& c = GetParam();
    show_obj grid(500, c.basesize, 0, 0);
    const Md_Rect inf = grid.get_inf(c.region);
    EXPECT_EQ(grid.get_sizex(), c.sizex);
    EXPECT_EQ(grid.get_sizey(), c.sizey);
    EXPECT_LE(static_cast<long>(grid.get_sizex()) * grid.get_sizey(),
              static_cast<long>(c.basesize) * c.basesize);
    const long double a = c.region.left * 2.5L - 2.0L;
    const long double b = c.region.right * 2.5L - 2.0L;
    const long double top = 1.25L - c.region.top * 2.5L;
    const long double d = 1.25L - c.region.bottom * 2.5L;
    EXPECT_EQ(inf.right, a);  // origin: left edge, bottom edge
    EXPECT_EQ(inf.bottom, d);
    EXPECT_EQ(inf.left, (b - a) / grid.get_sizex());
    EXPECT_EQ(inf.top, (top - d) / grid.get_sizey());
    // the floored sizes make the steps cover the region exactly
    EXPECT_NEAR(static_cast<double>(inf.left * grid.get_sizex()), static_cast<double>(b - a), 1e-15);
    EXPECT_NEAR(static_cast<double>(inf.top * grid.get_sizey()), static_cast<double>(top - d), 1e-15);
}

INSTANTIATE_TEST_SUITE_P(
    Regions, GetInf,
    ::testing::Values(inf_case{"whole", {0, 0, 1, 1}, 500, 500, 500},
                      inf_case{"square900", {0.25L, 0.25L, 0.5L, 0.5L}, 900, 900, 900},
                      inf_case{"wide", {0.0L, 0.25L, 0.5L, 0.5L}, 500, 707, 353},
                      inf_case{"tall", {0.25L, 0.0L, 0.5L, 0.5L}, 500, 353, 706},
                      inf_case{"thin", {0.0L, 0.5L, 1.0L, 0.5L + 1.0L / 1024}, 500, 16000, 15}),
    [](const ::testing::TestParamInfo<inf_case>& info) { return std::string(info.param.name); });

TEST(ShowObj, WholePlaneStepsAreFiveThousandths) {
    show_obj grid(500, 500, 0, 0);
    const Md_Rect inf = grid.get_inf(Md_Rect{0, 0, 1, 1});
    EXPECT_EQ(inf.left, 2.5L / 500);
    EXPECT_EQ(inf.top, 2.5L / 500);
    EXPECT_NEAR(static_cast<double>(inf.left), 0.005, 1e-18);
    EXPECT_EQ(inf.right, -2.0L);
    EXPECT_EQ(inf.bottom, -1.25L);
}
