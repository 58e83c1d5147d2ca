// Deep views through the view manager: a selection below the extended limit, zooms from a deep view, the job
// cycle of a deep job, and a zoom from the overview to below 1e-100 whose every picture stays sharp.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "engine/deep_rect.h"
#include "engine/deep_worker.h"
#include "engine/mandelbro.h"
#include "engine/mp_real.h"
#include "tests/engine/deep_reference.h"
#include "tests/gui/views_fixture.h"
#include "views/command_ids.h"

using deep_reference::brute_count;
using deep_reference::deep_counts;
using deep_reference::pixel_at;

namespace {

std::string text_of(const deep_rect& r) {
    return r.re.to_decimal() + " " + r.im.to_decimal() + " " + r.width.to_decimal() + " " +
           r.height.to_decimal();
}

deep_rect typed(const char* re, const char* im, const char* width) {
    deep_rect r;
    EXPECT_TRUE(deep_rect::from_text(re, im, width, width, r));
    return r;
}

std::vector<std::uint16_t> counts_of(const TMandMDIChild* v) {
    const std::uint16_t* c = v->show->get_count();
    return std::vector<std::uint16_t>(
        c, c + static_cast<std::size_t>(v->show->get_sizex()) * v->show->get_sizey());
}

// The share of neighbouring row pairs and column pairs of an image that are identical. A picture whose
// neighbouring pixels share their coordinates repeats whole rows and columns; a sharp one rarely does.
double repeated_lines(const std::vector<std::uint16_t>& c, unsigned sx, unsigned sy) {
    unsigned same = 0;
    for (unsigned y = 0; y + 1 < sy; ++y)
        same += std::equal(c.begin() + y * sx, c.begin() + (y + 1) * sx, c.begin() + (y + 1) * sx);
    for (unsigned x = 0; x + 1 < sx; ++x) {
        bool equal = true;
        for (unsigned y = 0; y < sy && equal; ++y) equal = c[y * sx + x] == c[y * sx + x + 1];
        same += equal;
    }
    return static_cast<double>(same) / (sx + sy - 2);
}

using deep_views = views_test;

// An overview whose region is a square of the given normalised width around (0.8, 0.1), the point i.
TMandMDIChild* tiny(TMandMDIChild* v, long double width) {
    v->rect = Md_Rect{0.8L - width / 2, 0.1L - width / 2, 0.8L + width / 2, 0.1L + width / 2};
    return v;
}

TEST_F(deep_views, ASelectionBelowTheLimitWarnsAndComputesADeepViewOfTheExactRegion) {
    unsigned points = 0;
    client->set_progress_hook([](void* ctx, unsigned) { ++*static_cast<unsigned*>(ctx); }, &points);
    TMandMDIChild* o = tiny(open_overview(), 1e-16L);
    drag(o, 300, 300, 200, 200);  // 100 of 500 pixels: s = 2e-17 / 40 = 5e-19
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "精度の限界です");
    EXPECT_EQ(boxes[0].caption, "エラー");
    EXPECT_EQ(boxes[0].kind, message_box::icon::exclamation);
    EXPECT_TRUE(client->is_ready());
    EXPECT_TRUE(client->is_deep_next());
    deep_rect want;
    deep_rect::from_md_rect(o->rect).get_new_md(TRect{200, 200, 300, 300}, want, 500, 500);
    EXPECT_EQ(text_of(client->get_nextdeep()), text_of(want));
    Md_Rect plain;
    o->rect.get_new_md(TRect{200, 200, 300, 300}, plain, 500, 500);
    EXPECT_EQ(client->get_nextrect().left, plain.left);  // the ordinary region as before
    EXPECT_EQ(decide(CM_ABST), 1);

    client->CmAbst();
    ASSERT_TRUE(client->is_running());
    EXPECT_NE(client->get_deep_worker(), nullptr);
    EXPECT_EQ(client->get_worker(), nullptr);
    EXPECT_EQ(decide(CM_ABST), 0);
    EXPECT_EQ(decide(CM_CANCEL), 1);
    ASSERT_TRUE(wait_job_end());

    ASSERT_EQ(client->get_kidcount(), 2);
    TMandMDIChild* v = client->get_view(1);
    ASSERT_TRUE(v->deep.has_value());
    EXPECT_EQ(text_of(*v->deep), text_of(want));
    EXPECT_FALSE(v->precision.has_value());
    const Md_Rect rounded = want.to_md_rect();
    EXPECT_EQ(v->rect.left, rounded.left);
    EXPECT_EQ(v->rect.bottom, rounded.bottom);
    unsigned sx = 0, sy = 0;  // the edges' last places differ, so the region is not quite square
    ASSERT_TRUE(deep_grid_size(want, 40, sx, sy));
    EXPECT_EQ(v->sizex, static_cast<int>(sx));
    EXPECT_EQ(v->sizey, static_cast<int>(sy));
    EXPECT_EQ(counts_of(v), deep_counts(want, 40, 100));
    EXPECT_EQ(v->dib->data().row(0)[0], static_cast<std::uint8_t>(v->cmap[v->show->get_count()[0]] + 10));
    EXPECT_EQ(v->pal->GetNumEntries(), 212);
    EXPECT_GE(points, 8u);  // a progress point every five rows
    EXPECT_EQ(client->get_jobshow(), nullptr);
    EXPECT_FALSE(client->is_ready());
    EXPECT_EQ(jobmeter->GetValue(), 0);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(decide(CM_ABST), 0);
    EXPECT_EQ(decide(CM_CANCEL), 0);
    for (unsigned id : {CM_ANIMATION, CM_ANIMATIONN, CM_BMPSAVE, CM_PALETTESV, CM_SVVIEW, CM_ON3D})
        EXPECT_EQ(decide(id), 1) << id;
}

// A deep view's next region is its own region's part exactly, as deep_rect zooms it; a zoom that comes back
// above the limit is an ordinary view of that region rounded to extended precision.
TEST_F(deep_views, ADeepViewZoomsFurtherExactlyAndBackAboveTheLimitAsAnOrdinaryView) {
    TMandMDIChild* o = open_overview();
    select_deep(*client, o, typed("-1.5436890126920764", "0", "1e-30"));
    client->CmAbst();
    ASSERT_TRUE(wait_job_end());
    TMandMDIChild* v = client->get_view(1);
    ASSERT_TRUE(v->deep.has_value());

    boxes.clear();
    drag(v, 11, 35, 7, 31);
    ASSERT_EQ(boxes.size(), 1u);
    deep_rect want;
    v->deep->get_new_md(TRect{7, 31, 11, 35}, want, 40, 40);
    EXPECT_TRUE(client->is_deep_next());
    EXPECT_EQ(text_of(client->get_nextdeep()), text_of(want));
    EXPECT_EQ(client->get_nextrect().right, want.to_md_rect().right);
    client->CmAbst();
    ASSERT_TRUE(wait_job_end());
    TMandMDIChild* w = client->get_view(2);
    ASSERT_TRUE(w->deep.has_value());
    EXPECT_EQ(text_of(*w->deep), text_of(want));
    EXPECT_EQ(counts_of(w), deep_counts(want, 40, 100));

    // out of a deep view just below the limit (a pixel of 5e-19 at the base size): above it again
    select_deep(*client, o, typed("0", "1", "5e-17"));
    client->CmAbst();
    ASSERT_TRUE(wait_job_end());
    TMandMDIChild* shallow = client->get_view(3);
    ASSERT_TRUE(shallow->deep.has_value());
    boxes.clear();
    shallow->sel = TRect{-40, -40, 80, 80};
    client->NextView(shallow->hwnd);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(client->is_deep_next());
    EXPECT_EQ(client->get_precision(), working_precision::extended);
    shallow->deep->get_new_md(TRect{-40, -40, 80, 80}, want, 40, 40);
    EXPECT_EQ(text_of(client->get_nextdeep()), text_of(want));
    const Md_Rect rounded = want.to_md_rect();
    EXPECT_EQ(client->get_nextrect().left, rounded.left);
    EXPECT_EQ(client->get_nextrect().top, rounded.top);
    client->CmAbst();
    EXPECT_NE(client->get_worker(), nullptr);
    ASSERT_TRUE(wait_job_end());
    TMandMDIChild* flat = client->get_view(4);
    EXPECT_FALSE(flat->deep.has_value());
    EXPECT_EQ(flat->precision, working_precision::extended);
    EXPECT_EQ(flat->rect.right, rounded.right);

    // the overview command resets the region and keeps the kind of job: a deep view of the whole plane
    select_deep(*client, o, typed("0", "1", "1e-40"));
    client->CmFileNew();
    EXPECT_TRUE(client->is_deep_next());
    EXPECT_EQ(text_of(client->get_nextdeep()), text_of(deep_rect::from_md_rect(Md_Rect{0, 0, 1, 1})));
}

// A deep job is cancelled, loses its result with twenty views open and ends silently with the manager, as
// an ordinary one does.
TEST_F(deep_views, CancelTheTwentyViewLimitAndClosingDuringADeepJob) {
    const deep_rect inside = typed("-0.1", "0.1", "1e-40");  // every pixel runs to the limit
    TMandMDIChild* o = open_overview();
    client->lim = 60000;
    client->basesize = 300;
    select_deep(*client, o, inside);
    client->CmAbst();
    ASSERT_NE(client->get_deep_worker(), nullptr);
    client->CmCancel();
    EXPECT_EQ(client->get_deep_worker()->stop.load(), 1);
    ASSERT_TRUE(wait_job_end());
    EXPECT_EQ(client->get_kidcount(), 1);
    EXPECT_EQ(client->get_jobshow(), nullptr);
    EXPECT_FALSE(client->is_ready());
    EXPECT_EQ(jobmeter->GetValue(), 0);

    client->lim = 100;
    client->basesize = 40;
    for (int i = 1; i < TMandMDIClient::max_kids; ++i) client->CmFileNew();
    ASSERT_EQ(client->get_kidcount(), 20);
    select_deep(*client, o, typed("0", "1", "1e-40"));
    boxes.clear();
    client->CmAbst();
    ASSERT_TRUE(wait_job_end());
    EXPECT_EQ(client->get_kidcount(), 20);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "guidance");
    EXPECT_EQ(client->get_jobshow(), nullptr);

    job_trace trace;
    auto* other = new watched_client(trace);
    other->lim = 60000;
    other->basesize = 2000;
    other->show();
    other->CmFileNew();
    select_deep(*other, other->get_view(0), inside);
    other->CmAbst();
    ASSERT_TRUE(other->is_running());
    QApplication::processEvents();
    delete other;
    QApplication::processEvents();
    EXPECT_EQ(trace.ends, 0);
    EXPECT_LT(trace.points.load() * 5, 1000u);
}

// From the overview to a width below 1e-100 by selections of 3 pixels (13-fold) around the point i, through
// the real mouse handlers and the zoom command: every step's picture is sharp. Sharp means the counts agree
// with the escape-time loop run in MPFR on a lattice of pixels, and the picture does not repeat its rows and
// columns as one made of blocks does: the extended worker just below its limit repeats most of them.
TEST_F(deep_views, ZoomingFromTheOverviewToBelow1e100StaysSharpAtEveryStep) {
    client->lim = 2000;
    const int lim = client->lim;
    TMandMDIChild* v = open_overview();
    // the overview selection: 50 of its 500 pixels around i at (400, 50)
    TRect sel{375, 25, 425, 75};
    mp_real target_re(64), target_im(64);
    mpfr_set_ui(target_im.get(), 1, MPFR_RNDN);
    double worst_repeats = 0;
    int deep_steps = 0;
    for (int step = 0;; ++step) {
        SCOPED_TRACE(step);
        boxes.clear();
        drag(v, sel.left, sel.top, sel.right, sel.bottom);
        ASSERT_TRUE(client->is_ready());
        const bool deep = client->is_deep_next();
        EXPECT_EQ(boxes.size(), deep ? 1u : 0u);  // the warning, below the limit only
        client->CmAbst();
        ASSERT_TRUE(wait_job_end());
        TMandMDIChild* next = client->get_view(client->get_kidcount() - 1);
        ASSERT_NE(next, v);
        if (v->show) {
            v->Destroy(0);
            delete v;
        }
        v = next;
        ASSERT_EQ(v->deep.has_value(), deep);
        deep_steps += deep;
        const unsigned sx = v->show->get_sizex(), sy = v->show->get_sizey();
        ASSERT_GE(sx, 39u);  // rounded edges leave an ordinary region not quite square
        ASSERT_GE(sy, 39u);
        const std::vector<std::uint16_t> counts = counts_of(v);

        // the region in the complex plane, exactly for a deep view
        const deep_rect region = deep ? *v->deep : deep_rect::from_md_rect(v->rect);
        const long bits = 64 - std::min(region.width.exponent(), region.height.exponent()) + 64;
        int agree = 0, total = 0;
        for (unsigned y = 2; y < sy; y += 9)
            for (unsigned x = 4; x < sx; x += 9) {
                ++total;
                agree += brute_count(pixel_at(region.re, region.width, x, sx, bits),
                                     pixel_at(region.im, region.height, y, sy, bits), lim,
                                     bits) == counts[y * sx + x];
            }
        EXPECT_GE(agree, total - 1) << "width " << region.width.to_d();
        const double repeats = repeated_lines(counts, sx, sy);
        EXPECT_LT(repeats, 0.4) << "width " << region.width.to_d();
        worst_repeats = std::max(worst_repeats, repeats);
        EXPECT_GE(std::set<std::uint16_t>(counts.begin(), counts.end()).size(), 12u);
        if (region.width.exponent() < -336) break;  // below 2^-336, about 1.4e-101

        // a zoom of more than tenfold: 3 of the 39 or 40 pixels, around i
        mp_real t(region.re.bits() + region.width.bits() + 64);
        mpfr_sub(t.get(), target_re.get(), region.re.get(), MPFR_RNDN);
        mpfr_div(t.get(), t.get(), region.width.get(), MPFR_RNDN);
        const long px = std::lround((t.to_d() + 0.5) * sx - 1.5);
        mpfr_sub(t.get(), region.im.get(), target_im.get(), MPFR_RNDN);
        mpfr_div(t.get(), t.get(), region.height.get(), MPFR_RNDN);
        const long py = std::lround((t.to_d() + 0.5) * sy - 1.5);  // rows run downwards
        sel = TRect{static_cast<int>(px), static_cast<int>(py), static_cast<int>(px) + 3,
                    static_cast<int>(py) + 3};
        ASSERT_LT(step, 200);
    }
    EXPECT_GE(deep_steps, 70);
    std::printf("deep zoom: %d deep steps, at most %.0f %% of neighbouring rows and columns repeated\n",
                deep_steps, 100 * worst_repeats);

    // The same measure of a picture that dissolves into blocks: the extended worker on a region just
    // below its limit.
    const Md_Rect blocky_region{0.8L, 0.1L, 0.8L + 4e-20L, 0.1L + 4e-20L};
    show_obj grid(lim, 40, 0, 0);
    ASSERT_TRUE(grid_fits(blocky_region, 40));
    const Md_Rect inf = grid.get_inf(blocky_region);
    mandelbro blocky(inf, grid.get_count(), lim, working_precision::extended, grid.get_sizex(),
                     grid.get_sizey(), nullptr);
    blocky.Start();
    blocky.wait_finished();
    const std::uint16_t* b = grid.get_count();
    const double blocky_repeats =
        repeated_lines(std::vector<std::uint16_t>(b, b + grid.get_sizex() * grid.get_sizey()),
                       grid.get_sizex(), grid.get_sizey());
    std::printf("blocky extended picture: %.0f %% repeated\n", 100 * blocky_repeats);
    EXPECT_GT(blocky_repeats, 0.7);
}

}  // namespace
