#include <cstring>

#include <QMdiSubWindow>

#include "tests/gui/views_fixture.h"

namespace {

using view_window = views_test;

// Sizes the view's frame so that its client area is w x h (scroll bars come and go with the ranges).
void set_client_size(TMandMDIChild* v, int w, int h) {
    const TRect r = v->GetWindowRect();
    int fw = w + TMDIChild::frame_width_allowance, fh = h + TMDIChild::frame_height_allowance;
    for (int i = 0; i < 4; ++i) {
        v->SetWindowPos(r.left, r.top, fw, fh);
        QApplication::processEvents();
        const TSize c = v->GetClientSize();
        if (c.cx == w && c.cy == h) return;
        fw += w - c.cx;
        fh += h - c.cy;
    }
}

TEST_F(view_window, ShowwinSizesTheFrameToTheImageFromItsCorner) {
    ASSERT_EQ(client->GetClientSize().cx, 1000);
    ASSERT_EQ(client->GetClientSize().cy, 800);
    TMandMDIChild* v = open_overview();
    // The first view is shown at (0, 0) of the empty area: its client area is the image.
    EXPECT_EQ(v->GetWindowRect().left, 0);
    EXPECT_EQ(v->GetWindowRect().top, 0);
    EXPECT_EQ(v->GetWindowRect().width(), 508);
    EXPECT_EQ(v->GetWindowRect().height(), 527);
    EXPECT_EQ(v->GetClientSize().cx, 500);
    EXPECT_EQ(v->GetClientSize().cy, 500);
    struct row {
        int x, y;           // corner before showwin
        int width, height;  // frame after it
    };
    const row rows[] = {{0, 0, 508, 527}, {30, 20, 478, 507}};
    for (const row& r : rows) {
        v->SetWindowPos(r.x, r.y, 100, 100);
        v->showwin(false);
        const TRect w = v->GetWindowRect();
        EXPECT_EQ(w.left, r.x);
        EXPECT_EQ(w.top, r.y);
        EXPECT_EQ(w.width(), r.width) << r.x;
        EXPECT_EQ(w.height(), r.height) << r.x;
    }
    EXPECT_TRUE(v->HasFocus());
    EXPECT_TRUE(v->IsWindowVisible());

    // A smaller client area caps the frame.
    client->resize(300, 200);
    QApplication::processEvents();
    const TSize area = client->GetClientSize();
    v->SetWindowPos(0, 0, 100, 100);
    v->showwin(false);
    EXPECT_EQ(v->GetWindowRect().width(), area.cx);
    EXPECT_EQ(v->GetWindowRect().height(), area.cy);
}

TEST_F(view_window, ScrollRangesAreTheHiddenPartInWholeUnits) {
    TMandMDIChild* v = open_overview();
    ASSERT_TRUE(v->HasFocus());
    struct row {
        int cw, ch;   // client area
        long xr, yr;  // ranges in 5-pixel units
    };
    const row rows[] = {{400, 300, 20, 40}, {496, 500, 0, 0}, {499, 451, 0, 9}};
    for (const row& r : rows) {
        set_client_size(v, r.cw, r.ch);
        ASSERT_EQ(v->GetClientSize().cx, r.cw);
        ASSERT_EQ(v->GetClientSize().cy, r.ch);
        v->adjust();
        EXPECT_EQ(v->Scroller->XRange(), r.xr) << r.cw << " x " << r.ch;
        EXPECT_EQ(v->Scroller->YRange(), r.yr) << r.cw << " x " << r.ch;
        EXPECT_EQ(v->Scroller->XUnit(), 5);
        EXPECT_FALSE(v->adjusting);
    }
}

TEST_F(view_window, OnlyTheFocusedViewFollowsResizesWithItsRanges) {
    TMandMDIChild* a = open_overview();
    TMandMDIChild* b = open_overview();
    ASSERT_TRUE(b->HasFocus());
    ASSERT_FALSE(a->HasFocus());
    const long xr = a->Scroller->XRange(), yr = a->Scroller->YRange();
    a->SetWindowPos(0, 0, 150, 150);
    QApplication::processEvents();
    EXPECT_EQ(a->Scroller->XRange(), xr);
    EXPECT_EQ(a->Scroller->YRange(), yr);

    a->SetFocus();
    ASSERT_TRUE(a->HasFocus());
    a->SetWindowPos(0, 0, 160, 160);
    QApplication::processEvents();
    EXPECT_EQ(a->Scroller->XRange(), (500 - a->GetClientSize().cx) / 5);
    EXPECT_EQ(a->Scroller->YRange(), (500 - a->GetClientSize().cy) / 5);
}

// A click on a view's title bar (to maximise it, say) gives the focus to its frame for a moment: the
// frame belongs to the view, so the resize still updates the ranges.
TEST_F(view_window, AViewWhoseFrameHoldsTheFocusFollowsAMaximise) {
    open_overview();
    TMandMDIChild* v = open_overview();
    v->SetWindowPos(69, 69, 300, 300);
    QApplication::processEvents();
    ASSERT_GT(v->Scroller->XRange(), 0);
    // The program is in the background (a message box was just closed) and the user clicks the
    // maximise button on the view's title bar: the frame takes the focus while it is maximised.
    QApplication::setActiveWindow(nullptr);
    QApplication::processEvents();
    v->frame()->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(v->window()->focusWidget(), v->frame());
    v->frame()->showMaximized();
    QApplication::processEvents();
    EXPECT_TRUE(v->HasFocus());
    ASSERT_TRUE(v->frame()->isMaximized());
    EXPECT_EQ(v->Scroller->XRange(), 0);
    EXPECT_EQ(v->Scroller->YRange(), 0);
}

// A view shown while another one is maximised comes up in the normal state, sized to its image with
// its caption, not maximised with the size of a normal window (a frame without caption).
TEST_F(view_window, AViewShownWhileAnotherIsMaximisedComesUpNormal) {
    TMandMDIChild* a = open_overview();
    a->frame()->showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(a->frame()->isMaximized());
    TMandMDIChild* b = open_overview();
    QApplication::processEvents();
    EXPECT_FALSE(b->frame()->isMaximized());
    EXPECT_EQ(client->GetActiveMDIChild(), b);
    const TRect w = b->GetWindowRect();
    EXPECT_EQ(w.width(), 508 - w.left);
    EXPECT_EQ(w.height(), 527 - w.top);
    EXPECT_TRUE(b->HasFocus());
    EXPECT_FALSE(a->frame()->isMaximized());  // restoring the active view restores them all
}

TEST_F(view_window, TheOverviewShowsThePictureWithItsOwnColourTable) {
    TMandMDIChild* v = open_overview();
    EXPECT_EQ(v->show, nullptr);
    EXPECT_EQ(v->sizex, 500);
    EXPECT_EQ(v->sizey, 500);
    EXPECT_EQ(v->rect.right, 1.0L);
    ASSERT_NE(v->dib, nullptr);
    EXPECT_FALSE(v->dib->IsPalIndices());
    ASSERT_NE(v->pal, nullptr);
    EXPECT_EQ(v->pal->GetNumEntries(), 256);
    EXPECT_EQ(v->get_dib(), v->dib.get());
    // Top-left screen pixel: the last stored row's first pixel, in the picture's own colour.
    const std::uint8_t value = v->dib->data().row(499)[0];
    const pal_entry e = v->dib->data().rgb_table()[value];
    EXPECT_EQ(v->ScreenImage().pixel(0, 0), qRgb(e.red, e.green, e.blue));
}

TEST_F(view_window, AComputedViewPaintsInItsOwnPaletteAndTakesNewSettingsOnlyWhenAsked) {
    client->CmAbst();
    ASSERT_TRUE(wait_job_end());
    client->CmAbst();
    ASSERT_TRUE(wait_job_end());
    ASSERT_EQ(client->get_kidcount(), 2);
    TMandMDIChild* a = client->get_view(0);
    TMandMDIChild* b = client->get_view(1);

    // Screen pixel (0, 0) is the top row's first pixel through the view's palette.
    const std::uint8_t value = b->dib->data().row(b->sizey - 1)[0];
    pal_entry e{};
    ASSERT_EQ(b->pal->GetPaletteEntries(value, 1, &e), 1);
    EXPECT_EQ(b->ScreenImage().pixel(0, 0), qRgb(e.red, e.green, e.blue));

    const std::vector<std::uint8_t> old_cmap = a->cmap;
    client->gval = 10;
    client->contpal = false;
    client->palcont.col[0] = pal_entry{1, 2, 3, 0};
    b->set_newpal();
    EXPECT_EQ(b->gfac, 0.1f);
    EXPECT_FALSE(b->contpal);
    EXPECT_EQ(b->palcont.col[0].blue, 3);
    EXPECT_EQ(a->gfac, 0.75f);  // the other view keeps its snapshot
    EXPECT_TRUE(a->contpal);
    EXPECT_EQ(a->cmap, old_cmap);
    EXPECT_NE(b->cmap, old_cmap);
}

}  // namespace

namespace {

using palette_realisation = views_test;

// The emulated display keeps one system palette: a probe that realises view a's palette changes no
// entry exactly while a's palette is the one realised last.
TEST_F(palette_realisation, OnlyTheTopmostViewRealisesItsPaletteWhenItPaints) {
    client->CmAbst();
    ASSERT_TRUE(wait_job_end());
    client->palcont.col[0] = pal_entry{7, 8, 9, 0};  // the second view gets other colours
    client->CmAbst();
    ASSERT_TRUE(wait_job_end());
    TMandMDIChild* a = client->get_view(0);
    TMandMDIChild* b = client->get_view(1);

    a->BringWindowToTop();
    ASSERT_TRUE(a->IsTopmost());
    a->Invalidate(false);
    a->ScreenImage();
    TClientDC probe(*a);
    probe.SelectObject(*a->pal, false);
    EXPECT_EQ(probe.RealizePalette(), 0u);

    b->Invalidate(false);
    b->ScreenImage();  // not topmost: paints without realising
    EXPECT_EQ(probe.RealizePalette(), 0u);
    EXPECT_TRUE(b->EvQueryNewPalette());  // realises b's palette directly
    EXPECT_GT(probe.RealizePalette(), 0u);

    b->BringWindowToTop();
    b->Invalidate(false);
    b->ScreenImage();
    EXPECT_GT(probe.RealizePalette(), 0u);

    // A palette change named after the view itself does nothing; one from another window makes the
    // view realise its palette again.
    b->SendPaletteChanged(b->GetHandle());
    EXPECT_EQ(probe.RealizePalette(), 0u);
    b->SendPaletteChanged(a->GetHandle());
    EXPECT_GT(probe.RealizePalette(), 0u);
    probe.RestorePalette();
}

}  // namespace
