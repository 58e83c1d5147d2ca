#include "tests/gui/views_fixture.h"

namespace {

using zoom_selection = views_test;

// Same size and the same colour in every pixel.
bool same_pixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
}

// Drags of the table on the overview (not scrolled): which are taken and what `sel` becomes.
TEST_F(zoom_selection, ThreePixelRuleAndNormalisedSelections) {
    TMandMDIChild* v = open_overview();
    struct row {
        int x0, y0, x1, y1;
        bool taken;
        TRect sel;
    };
    const row rows[] = {
        {50, 50, 50, 50, false, {}},               // a click
        {50, 50, 52, 150, false, {}},              // 2 x 100
        {50, 50, 150, 52, false, {}},              // 100 x 2
        {50, 50, 48, 150, false, {}},              // 2 x 100, leftwards
        {10, 10, 13, 13, true, {10, 10, 13, 13}},  // exactly 3 x 3
        {100, 50, 350, 300, true, {100, 50, 350, 300}},
        {350, 300, 100, 50, true, {100, 50, 350, 300}},  // from bottom right
        {350, 50, 100, 300, true, {100, 50, 350, 300}},  // from top right
    };
    for (const row& r : rows) {
        const TRect before{1, 2, 3, 4};
        v->sel = before;
        client->init_prim();
        const Md_Rect whole = client->get_nextrect();
        drag(v, r.x0, r.y0, r.x1, r.y1);
        EXPECT_EQ(v->dragdc, nullptr);
        EXPECT_EQ(v->dragorg, nullptr);
        EXPECT_FALSE(v->HasCapture());
        const TRect want = r.taken ? r.sel : before;
        EXPECT_EQ(v->sel.left, want.left) << r.x0 << "," << r.y0 << " -> " << r.x1 << "," << r.y1;
        EXPECT_EQ(v->sel.top, want.top) << r.x0 << "," << r.y0 << " -> " << r.x1 << "," << r.y1;
        EXPECT_EQ(v->sel.right, want.right) << r.x0 << "," << r.y0 << " -> " << r.x1 << "," << r.y1;
        EXPECT_EQ(v->sel.bottom, want.bottom) << r.x0 << "," << r.y0 << " -> " << r.x1 << "," << r.y1;
        if (!r.taken) {
            EXPECT_EQ(client->get_nextrect().right, whole.right);  // NextView was not called
            EXPECT_FALSE(client->is_ready());
        } else {
            EXPECT_TRUE(client->is_ready());
        }
    }
}

TEST_F(zoom_selection, ADiscardedClickRaisesTheViewAndKeepsReady) {
    TMandMDIChild* a = open_overview();
    drag(a, 10, 10, 100, 100);
    ASSERT_TRUE(client->is_ready());
    TMandMDIChild* b = open_overview();
    ASSERT_TRUE(b->IsTopmost());
    press(a, 20, 20);
    release(a, 20, 20);
    EXPECT_TRUE(a->IsTopmost());
    EXPECT_EQ(client->get_kid(), a);
    EXPECT_TRUE(client->is_ready());
}

TEST_F(zoom_selection, ScrollOffsetAndSelectionsBeyondTheEdge) {
    TMandMDIChild* v = open_overview();
    v->SetWindowPos(0, 0, 200 + TMDIChild::frame_width_allowance, 200 + TMDIChild::frame_height_allowance);
    QApplication::processEvents();
    v->adjust();
    ASSERT_GE(v->Scroller->XRange(), 4);
    v->Scroller->ScrollTo(4, 0);
    drag(v, 10, 10, 50, 50);
    EXPECT_EQ(v->sel.left, 30);
    EXPECT_EQ(v->sel.top, 10);
    EXPECT_EQ(v->sel.right, 70);
    EXPECT_EQ(v->sel.bottom, 50);

    // While the mouse is captured the pointer may leave the window on any side.
    v->Scroller->ScrollTo(0, 0);
    drag(v, 100, 100, -40, 700);
    EXPECT_EQ(v->sel.left, -40);
    EXPECT_EQ(v->sel.top, 100);
    EXPECT_EQ(v->sel.right, 100);
    EXPECT_EQ(v->sel.bottom, 700);
    EXPECT_LT(client->get_nextrect().left, 0.0L);  // the region reaches outside the view's own
    EXPECT_GT(client->get_nextrect().bottom, 1.0L);
    EXPECT_TRUE(client->is_ready());
}

TEST_F(zoom_selection, NoDragWhileTheQuarterViewIsShown) {
    TMandMDIChild* v = open_overview();
    v->on3d = 1;
    const TRect before = v->sel;
    press(v, 10, 10);
    EXPECT_EQ(v->dragdc, nullptr);
    EXPECT_FALSE(v->HasCapture());
    move(v, 100, 100);
    release(v, 100, 100);  // only repaints
    EXPECT_EQ(v->sel.right, before.right);
    EXPECT_FALSE(client->is_ready());
}

TEST_F(zoom_selection, TheBandInvertsAndStaysAsAMarkAfterASelection) {
    TMandMDIChild* v = open_overview();
    const QImage clean = v->ScreenImage().copy();
    press(v, 20, 20);
    EXPECT_NE(v->dragdc, nullptr);
    EXPECT_TRUE(v->HasCapture());
    EXPECT_TRUE(same_pixels(v->ScreenImage(), clean));  // nothing drawn at button down
    move(v, 120, 90);
    const QImage at_c = v->ScreenImage().copy();
    EXPECT_FALSE(same_pixels(at_c, clean));
    move(v, 60, 200);
    EXPECT_FALSE(same_pixels(v->ScreenImage(), at_c));
    move(v, 120, 90);  // the band at (60, 200) is gone again
    EXPECT_TRUE(same_pixels(v->ScreenImage(), at_c));
    release(v, 120, 90);
    EXPECT_TRUE(same_pixels(v->ScreenImage(), at_c));  // the last band marks the selection

    // A band that is too small is taken away and the view repainted.
    v->Invalidate(false);
    ASSERT_TRUE(same_pixels(v->ScreenImage(), clean));
    press(v, 20, 20);
    move(v, 22, 80);
    release(v, 22, 80);
    EXPECT_TRUE(same_pixels(v->ScreenImage(), clean));
}

}  // namespace
