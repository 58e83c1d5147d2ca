#include <gtest/gtest.h>

#include "engine/md_rect.h"
#include "engine/show_obj.h"

TEST(MdRect, WholeImageReproducesParent) {
    const Md_Rect whole{0, 0, 1, 1};
    Md_Rect out;
    whole.get_new_md(TRect{0, 0, 500, 500}, out, 500, 500);
    EXPECT_EQ(out.left, 0.0L);
    EXPECT_EQ(out.top, 0.0L);
    EXPECT_EQ(out.right, 1.0L);
    EXPECT_EQ(out.bottom, 1.0L);
}

TEST(ShowObj, WholePlaneSizes) {
    show_obj grid(500, 500, 0, 0);
    const Md_Rect inf = grid.get_inf(Md_Rect{0, 0, 1, 1});
    EXPECT_EQ(grid.get_sizex(), 500u);
    EXPECT_EQ(grid.get_sizey(), 500u);
    EXPECT_EQ(inf.right, -2.0L);
    EXPECT_EQ(inf.bottom, -1.25L);
}
