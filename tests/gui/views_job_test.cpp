#include <cmath>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include <QMdiSubWindow>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "engine/deep_rect.h"
#include "engine/mandelbro.h"
#include "files/getfile_n.h"
#include "palette/pal_file.h"
#include "tests/gui/views_fixture.h"
#include "views/command_ids.h"

namespace {

using job_cycle = views_test;

TEST_F(job_cycle, ZoomOnTheOverviewComputesANewViewThatTakesTheGrid) {
    TMandMDIChild* overview = open_overview();
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(overview->show, nullptr);
    EXPECT_FALSE(client->is_ready());

    drag(overview, 100, 50, 350, 300);  // 250 x 250 pixels of the 500 x 500 picture
    EXPECT_TRUE(client->is_ready());
    EXPECT_EQ(static_cast<int>(client->get_precision()), 2);
    EXPECT_NEAR(static_cast<double>(client->get_nextrect().left), 0.2, 1e-15);
    EXPECT_NEAR(static_cast<double>(client->get_nextrect().bottom), 0.6, 1e-15);

    client->CmAbst();
    ASSERT_TRUE(client->is_running());
    EXPECT_TRUE(client->is_ready());
    ASSERT_TRUE(wait_job_end());

    ASSERT_EQ(client->get_kidcount(), 2);
    TMandMDIChild* v = client->get_view(1);
    ASSERT_NE(v->show, nullptr);
    EXPECT_EQ(client->get_jobshow(), nullptr);
    EXPECT_EQ(v->sizex, 40);
    EXPECT_EQ(v->sizey, 40);
    EXPECT_EQ(v->rect.left, client->get_nextrect().left);
    EXPECT_EQ(v->rect.bottom, client->get_nextrect().bottom);
    ASSERT_NE(v->dib, nullptr);
    EXPECT_EQ(v->dib->Width(), 40);
    EXPECT_TRUE(v->dib->IsPalIndices());
    EXPECT_EQ(v->cmap.size(), 101u);
    ASSERT_NE(v->pal, nullptr);
    EXPECT_EQ(v->pal->GetNumEntries(), 212);
    // The first count is the first pixel of the bottom row.
    const std::uint16_t c0 = v->show->get_count()[0];
    EXPECT_EQ(v->dib->data().row(0)[0], static_cast<std::uint8_t>(v->cmap[c0] + 10));
    EXPECT_EQ(v->hwnd, v->GetHandle());
    EXPECT_EQ(v->frame()->windowTitle(), "Window");

    EXPECT_FALSE(client->is_ready());
    EXPECT_EQ(jobmeter->GetValue(), 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(job_cycle, ProgressMovesTheMeterAndTheEndResetsIt) {
    client->calc_end(2 + 37, 0);
    EXPECT_EQ(jobmeter->GetValue(), 37);
    client->CmAbst();
    ASSERT_TRUE(wait_job_end());
    EXPECT_EQ(jobmeter->GetValue(), 0);
    EXPECT_EQ(client->get_kidcount(), 1);  // the whole plane, computed
    EXPECT_EQ(client->get_jobrect().right, 1.0L);
}

TEST_F(job_cycle, CancelCreatesNoViewAndFreesTheGrid) {
    client->lim = 60000;
    client->basesize = 300;
    client->CmAbst();
    ASSERT_TRUE(client->is_running());
    client->CmCancel();
    EXPECT_EQ(client->get_worker()->stop.load(), 1);
    ASSERT_TRUE(wait_job_end());
    EXPECT_EQ(client->get_kidcount(), 0);
    EXPECT_EQ(client->get_jobshow(), nullptr);
    EXPECT_FALSE(client->is_ready());
    EXPECT_EQ(jobmeter->GetValue(), 0);
}

TEST_F(job_cycle, SelectionDuringAJobIsKeptButMustBeMadeAgain) {
    TMandMDIChild* overview = open_overview();
    drag(overview, 0, 0, 250, 250);
    client->lim = 3000;
    client->basesize = 120;
    client->CmAbst();
    ASSERT_TRUE(client->is_running());
    const Md_Rect running = client->get_jobrect();

    drag(overview, 400, 400, 300, 300);  // made while the job runs, drawn from bottom right
    EXPECT_EQ(client->get_nextrect().left, 0.6L);
    EXPECT_EQ(decide(CM_ABST), 0);
    EXPECT_EQ(decide(CM_CANCEL), 1);

    ASSERT_TRUE(wait_job_end());
    EXPECT_EQ(client->get_kidcount(), 2);
    EXPECT_EQ(client->get_view(1)->rect.right, running.right);  // the job's own region
    EXPECT_EQ(client->get_nextrect().left, 0.6L);               // the new selection stays ...
    EXPECT_FALSE(client->is_ready());                           // ... but is not ready any more
    EXPECT_EQ(decide(CM_ABST), 0);
    EXPECT_EQ(decide(CM_CANCEL), 0);
}

TEST_F(job_cycle, TwentyViewsAtMostAndAJobEndingThenLosesItsResult) {
    for (int i = 0; i < 20; ++i) client->CmFileNew();
    ASSERT_EQ(client->get_kidcount(), 20);
    EXPECT_TRUE(boxes.empty());

    client->CmFileNew();
    EXPECT_EQ(client->get_kidcount(), 20);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "ウィンドウが多すぎます。どれかを閉じてください。");
    EXPECT_EQ(boxes[0].caption, "guidance");
    EXPECT_EQ(boxes[0].kind, message_box::icon::exclamation);
    EXPECT_EQ(boxes[0].owner, client->GetHandle());

    drag(client->get_view(19), 10, 10, 60, 60);
    client->CmAbst();
    ASSERT_TRUE(wait_job_end());
    EXPECT_EQ(client->get_kidcount(), 20);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].caption, "guidance");
    EXPECT_EQ(client->get_jobshow(), nullptr);
    EXPECT_FALSE(client->is_ready());
    EXPECT_EQ(jobmeter->GetValue(), 0);
}

TEST_F(job_cycle, ClosingAViewShiftsTheLaterOnesDown) {
    TMandMDIChild* a = open_overview();
    TMandMDIChild* b = open_overview();
    TMandMDIChild* c = open_overview();
    HWND gone = b->GetHandle();
    b->frame()->close();  // the user closes the window
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(client->get_kidcount(), 2);
    EXPECT_EQ(client->get_view(0), a);
    EXPECT_EQ(client->get_view(1), c);
    EXPECT_EQ(client->find_id(gone), 2);
    EXPECT_EQ(client->find_id(c->GetHandle()), 1);
}

TEST_F(job_cycle, TheOverviewCommandResetsTheRegionButKeepsPrecisionAndReady) {
    TMandMDIChild* overview = open_overview();
    overview->rect = Md_Rect{0, 0, 1e-9L, 1e-9L};
    drag(overview, 0, 0, 500, 500);
    EXPECT_EQ(static_cast<int>(client->get_precision()), 0);
    client->CmFileNew();
    EXPECT_EQ(client->get_nextrect().right, 1.0L);
    EXPECT_EQ(client->get_nextrect().top, 0.0L);
    EXPECT_EQ(static_cast<int>(client->get_precision()), 0);
    EXPECT_TRUE(client->is_ready());
}

// s = |right - left| / basesize of the next region picks the precision.
TEST_F(job_cycle, PrecisionFollowsThePixelWidthAtTheBaseSize) {
    TMandMDIChild* v = open_overview();
    struct row {
        long double width;  // of the view's region; the selection covers all of it
        int basesize;
        int precision;
        bool warned;
    };
    const row rows[] = {
        {0.2L, 500, 2, false},  // 100 pixels of the overview: 4e-4
        {1e-5L, 1, 0, false},  {std::nextafter(1e-5L, 1.0L), 1, 2, false},
        {1e-13L, 1, 0, false}, {std::nextafter(1e-13L, 0.0L), 1, 1, false},
        {1e-18L, 1, 1, false}, {std::nextafter(1e-18L, 0.0L), 1, 1, true},
    };
    for (const row& r : rows) {
        boxes.clear();
        client->basesize = r.basesize;
        v->rect = Md_Rect{0, 0, r.width, r.width};
        v->sel = TRect{0, 0, 500, 500};
        client->NextView(v->hwnd);
        EXPECT_EQ(static_cast<int>(client->get_precision()), r.precision) << static_cast<double>(r.width);
        EXPECT_TRUE(client->is_ready());
        ASSERT_EQ(boxes.size(), r.warned ? 1u : 0u) << static_cast<double>(r.width);
        if (r.warned) {
            EXPECT_EQ(boxes[0].text, "精度の限界です");
            EXPECT_EQ(boxes[0].caption, "エラー");
            EXPECT_EQ(boxes[0].kind, message_box::icon::exclamation);
        }
    }
    // The first row again, through the overview's own region and a real drag.
    client->basesize = 500;
    v->rect = Md_Rect{0, 0, 1, 1};
    drag(v, 100, 100, 200, 200);
    EXPECT_EQ(static_cast<int>(client->get_precision()), 2);
}

// Closing the window during a job: the worker ends without a message and no view appears. It ends
// early (long before the image's last row) and does nothing after the window is gone.
TEST(views_shutdown, ClosingTheClientDuringAJobStopsTheWorkerSilently) {
    std::vector<message_box::record> boxes;
    message_box::hook old = message_box::set_hook([&](const message_box::record& r) { boxes.push_back(r); });
    job_trace trace;
    auto* client = new watched_client(trace);
    client->lim = 60000;
    client->basesize = 2000;  // a few seconds of work
    client->show();
    client->CmAbst();
    ASSERT_TRUE(client->is_running());
    const unsigned rows = client->get_jobshow()->get_sizey();
    EXPECT_EQ(rows, 2000u);
    QApplication::processEvents();
    delete client;
    QApplication::processEvents();  // nothing of the job is left in the queue
    EXPECT_TRUE(boxes.empty());
    trace.expect_stopped_early(rows);
    message_box::set_hook(old);
}

// Twenty views with their grids, images and palettes, and a running job, are all freed when the
// manager is destroyed: nothing is left for the leak checker to find.
TEST_F(job_cycle, TwentyViewsAndARunningJobLeaveNothingAllocated) {
    TMandMDIChild* overview = open_overview();
    ASSERT_NE(overview, nullptr);
    drag(overview, 100, 100, 300, 300);
    for (int i = 1; i < TMandMDIClient::max_kids; ++i) {
        client->CmAbst();
        ASSERT_TRUE(wait_job_end());
        ASSERT_EQ(client->get_kidcount(), i + 1);
        ASSERT_NE(client->get_view(i)->show, nullptr);
    }
    client->lim = 60000;
    client->basesize = 400;
    client->CmAbst();
    ASSERT_TRUE(client->is_running());
    delete client;
    client = nullptr;
    QApplication::processEvents();
    EXPECT_TRUE(boxes.empty());
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

}  // namespace

namespace {

bool same_record(const Pal_Contents& a, const Pal_Contents& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A fresh view manager in a folder with or without "default.pal".
TEST(view_manager_start, DefaultsAndTheStartUpPalette) {
    char start[4096];
    ASSERT_NE(getcwd(start, sizeof start), nullptr);
    char dir[] = "/tmp/zz_views_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    ASSERT_EQ(chdir(dir), 0);

    {
        TMandMDIClient c;
        EXPECT_TRUE(c.contpal);
        EXPECT_EQ(static_cast<int>(c.get_precision()), 2);
        EXPECT_EQ(c.wval, 82);
        EXPECT_EQ(c.gval, 75);
        EXPECT_EQ(c.interval, 0);
        EXPECT_EQ(c.lim, 500);
        EXPECT_EQ(c.basesize, 500);
        EXPECT_EQ(c.height3d, 4);
        EXPECT_EQ(c.get_kidcount(), 0);
        EXPECT_FALSE(c.is_ready());
        EXPECT_FALSE(c.is_running());
        EXPECT_EQ(c.get_nextrect().left, 0.0L);
        EXPECT_EQ(c.get_nextrect().bottom, 1.0L);
        EXPECT_TRUE(same_record(c.palcont, Pal_Contents::built_in()));
        EXPECT_EQ(currentdir_, dir);
    }

    Pal_Contents mine = Pal_Contents::built_in();
    mine.col[0] = pal_entry{11, 22, 33, 0};
    mine.col[11] = pal_entry{44, 55, 66, 0};
    ASSERT_EQ(save_palette("default.pal", mine), pal_file_result::ok);
    {
        TMandMDIClient c;
        EXPECT_TRUE(same_record(c.palcont, mine));
        EXPECT_EQ(c.stockcol[0].green, 22);
        EXPECT_EQ(c.stockcol[6].red, mine.col[6].red);
        EXPECT_EQ(c.stockcol[7].blue, 66);
    }
    std::remove("default.pal");
    ASSERT_EQ(chdir(start), 0);
    rmdir(dir);
}

}  // namespace

namespace {

using degenerate_zoom = views_test;

// Regions that make no image are refused at "拡大" with a message; nothing else changes. A region thinner
// than extended precision resolves is no longer among them: it is computed as a deep view.
TEST_F(degenerate_zoom, RegionsWithoutAnImageAreNotComputed) {
    TMandMDIChild* v = open_overview();
    const long double ulp = std::ldexp(1.0L, -64);  // one unit in the last place just above 0.5
    deep_rect deep;
    ASSERT_TRUE(deep_rect::from_text("0", "1", "1e-30", "1e-30", deep));
    struct row {
        Md_Rect view;
        bool deep;  // the view is a deep view of `deep`
        TRect sel;
        const char* what;
    };
    const row rows[] = {
        {{0, 0, 1, 1}, false, {-1000000, 0, 1000000, 3}, "too elongated for one row"},
        {{0, 0, 1, 1}, false, {0, -1000000, 3, 1000000}, "too elongated for one column"},
        {{0, 0, 1, 1}, true, {-100000000, 0, 100000000, 3}, "a deep region too elongated for one row"},
    };
    for (const row& r : rows) {
        v->rect = r.view;
        if (r.deep) v->deep = deep;
        v->sel = r.sel;
        client->NextView(v->hwnd);
        v->deep.reset();
        ASSERT_TRUE(client->is_ready()) << r.what;
        EXPECT_EQ(client->is_deep_next(), r.deep) << r.what;
        boxes.clear();
        client->CmAbst();
        EXPECT_FALSE(client->is_running()) << r.what;
        EXPECT_EQ(client->get_jobshow(), nullptr) << r.what;
        EXPECT_TRUE(client->is_ready()) << r.what;
        ASSERT_EQ(boxes.size(), 1u) << r.what;
        EXPECT_EQ(boxes[0].text, "この領域は計算できません");
        EXPECT_EQ(boxes[0].caption, "エラー");
    }
    QApplication::processEvents();
    EXPECT_EQ(client->get_kidcount(), 1);

    // Thin but computable regions still run: one wide strip, and one far thinner than extended precision
    // tells apart from a point, which becomes a deep view.
    struct thin {
        Md_Rect view;
        TRect sel;
        bool deep;
    };
    for (const thin& t : {thin{{0, 0, 1, 1}, {-200, 0, 700, 3}, false},
                          thin{{0.5L, 0.5L, 0.5L + ulp, 0.5L + ulp}, {10, 10, 13, 13}, true}}) {
        v->rect = t.view;
        v->sel = t.sel;
        boxes.clear();
        client->NextView(v->hwnd);
        EXPECT_EQ(boxes.size(), t.deep ? 1u : 0u);  // the warning
        boxes.clear();
        client->CmAbst();
        EXPECT_TRUE(boxes.empty());
        ASSERT_TRUE(wait_job_end());
        ASSERT_EQ(client->get_kidcount(), 2);
        TMandMDIChild* made = client->get_view(1);
        EXPECT_EQ(made->deep.has_value(), t.deep);
        made->Destroy(0);
        delete made;
    }
}

}  // namespace
