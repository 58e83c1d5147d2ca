#include <gtest/gtest.h>

#include "engine/md_rect.h"

TEST(MdRect, WholeImageReproducesParent) {
    const Md_Rect whole{0, 0, 1, 1};
    Md_Rect out;
    whole.get_new_md(TRect{0, 0, 500, 500}, out, 500, 500);
    EXPECT_EQ(out.left, 0.0L);
    EXPECT_EQ(out.top, 0.0L);
    EXPECT_EQ(out.right, 1.0L);
    EXPECT_EQ(out.bottom, 1.0L);
}

TEST(MdRect, InnerSelectionIsQuotientTimesExtentPlusOrigin) {
    const Md_Rect whole{0, 0, 1, 1};
    Md_Rect out;
    whole.get_new_md(TRect{100, 50, 350, 300}, out, 500, 500);
    EXPECT_EQ(out.left, 100.0L / 500.0L);
    EXPECT_EQ(out.top, 50.0L / 500.0L);
    EXPECT_EQ(out.right, 350.0L / 500.0L);
    EXPECT_EQ(out.bottom, 300.0L / 500.0L);
    EXPECT_NEAR(static_cast<double>(out.left), 0.2, 1e-18);
    EXPECT_NEAR(static_cast<double>(out.bottom), 0.6, 1e-18);

    // a parent that is not the unit square: origin + (p / size) * extent, in that order
    const Md_Rect parent{0.25L, 0.5L, 0.375L, 0.5625L};
    parent.get_new_md(TRect{7, 3, 300, 211}, out, 333, 251);
    EXPECT_EQ(out.left, 0.25L + (7.0L / 333.0L) * 0.125L);
    EXPECT_EQ(out.right, 0.25L + (300.0L / 333.0L) * 0.125L);
    EXPECT_EQ(out.top, 0.5L + (3.0L / 251.0L) * 0.0625L);
    EXPECT_EQ(out.bottom, 0.5L + (211.0L / 251.0L) * 0.0625L);
}

TEST(MdRect, SelectionOutsideTheImageIsNotClamped) {
    const Md_Rect parent{0.5L, 0.25L, 0.75L, 0.5L};
    Md_Rect out;
    parent.get_new_md(TRect{-100, -50, 600, 550}, out, 500, 500);
    EXPECT_LT(out.left, parent.left);
    EXPECT_LT(out.top, parent.top);
    EXPECT_GT(out.right, parent.right);
    EXPECT_GT(out.bottom, parent.bottom);
    EXPECT_EQ(out.left, 0.5L + (-100.0L / 500.0L) * 0.25L);
    EXPECT_EQ(out.bottom, 0.25L + (550.0L / 500.0L) * 0.25L);
}

TEST(MdRect, DegenerateSelectionGivesEmptyRegionAndLeavesParent) {
    const Md_Rect parent{0, 0, 1, 1};
    Md_Rect out;
    parent.get_new_md(TRect{120, 40, 120, 40}, out, 500, 500);
    EXPECT_EQ(out.left, out.right);
    EXPECT_EQ(out.top, out.bottom);
    EXPECT_EQ(parent.right, 1.0L);  // the record it is called on is unchanged
}
