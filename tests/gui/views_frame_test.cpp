#include <map>

#include <QMenu>
#include <QMenuBar>

#include "app/main_window.h"
#include "platform/tbuttongadget.h"
#include "platform/tcontrolbar.h"
#include "platform/tdecoratedmdiframe.h"
#include "tests/gui/views_fixture.h"
#include "views/command_ids.h"

namespace {

// The program's own frame around a view manager: menus and tool-bar buttons are enabled by the
// same rules.
class frame_enabling : public ::testing::Test {
  protected:
    void SetUp() override {
        old_hook_ = message_box::set_hook([this](const message_box::record& r) { boxes.push_back(r); });
        client = new TMandMDIClient;
        client->lim = 100;
        client->basesize = 40;
        frame = build_main_window(client);
        frame->resize(1100, 900);
        frame->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        delete frame;
        jobmeter = nullptr;
        message_box::set_hook(old_hook_);
    }

    // One enabling pass as the program makes it: the tool bar at idle, every menu as it opens.
    void pass() {
        frame->idle_action();
        for (QAction* top : frame->menuBar()->actions())
            if (QMenu* m = top->menu()) frame->enable_menu(*m);
    }
    TButtonGadget* button(unsigned id) const {
        for (QToolBar* tb : frame->findChildren<QToolBar*>())
            if (auto* bar = dynamic_cast<TControlBar*>(tb))
                for (const auto& g : bar->gadgets())
                    if (auto* b = dynamic_cast<TButtonGadget*>(g.get()); b && b->GetId() == id) return b;
        return nullptr;
    }
    // Menu item and tool-bar button agree; returns the state.
    bool enabled(unsigned id) const {
        QAction* a = frame->menu_action(id);
        EXPECT_NE(a, nullptr) << id;
        if (TButtonGadget* b = button(id)) {
            EXPECT_EQ(b->GetEnabled(), a->isEnabled()) << id;
        }
        return a && a->isEnabled();
    }

    TMandMDIClient* client = nullptr;
    TDecoratedMDIFrame* frame = nullptr;
    std::vector<message_box::record> boxes;

  private:
    message_box::hook old_hook_;
};

const unsigned grid_ids[] = {CM_ANIMATION, CM_ANIMATIONN, CM_BMPSAVE, CM_PALETTESV, CM_SVVIEW, CM_ON3D};
const unsigned always_ids[] = {CM_CHOOSEPAL, CM_FILENEW, CM_LDVIEW, CM_PALETTELD, CM_HELPINDEX, CM_ABOUT};

TEST_F(frame_enabling, MenusAndButtonsFollowTheJobAndTheActiveView) {
    pass();
    for (unsigned id : always_ids) EXPECT_TRUE(enabled(id)) << id;
    for (unsigned id : grid_ids) EXPECT_FALSE(enabled(id)) << id;
    EXPECT_FALSE(enabled(CM_ABST));
    EXPECT_FALSE(enabled(CM_CANCEL));

    frame->send_command(CM_FILENEW);
    ASSERT_EQ(client->get_kidcount(), 1);
    TMandMDIChild* overview = client->get_view(0);
    ASSERT_NE(overview->dib, nullptr);  // the program's own picture
    EXPECT_EQ(overview->dib->Width(), 500);
    views_test::drag(overview, 100, 100, 300, 300);
    pass();
    for (unsigned id : grid_ids) EXPECT_FALSE(enabled(id)) << id;
    EXPECT_TRUE(enabled(CM_ABST));
    EXPECT_FALSE(enabled(CM_CANCEL));

    frame->send_command(CM_ABST);
    pass();
    EXPECT_FALSE(enabled(CM_ABST));
    EXPECT_TRUE(enabled(CM_CANCEL));

    ASSERT_TRUE(views_test::wait_for([this] { return !client->is_running(); }));
    pass();
    EXPECT_FALSE(enabled(CM_ABST));
    EXPECT_FALSE(enabled(CM_CANCEL));
    for (unsigned id : grid_ids) EXPECT_TRUE(enabled(id)) << id;
    EXPECT_FALSE(frame->menu_action(CM_ON3D)->isChecked());
    EXPECT_EQ(button(CM_ON3D)->GetCheck(), 0);

    client->get_kid()->on3d = 1;
    pass();
    EXPECT_TRUE(frame->menu_action(CM_ON3D)->isChecked());
    EXPECT_EQ(button(CM_ON3D)->GetCheck(), 1);
    EXPECT_EQ(jobmeter->GetValue(), 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(frame_enabling, ClosingTheFrameDuringAJobEndsItSilently) {
    // the program's frame around a manager that records its job
    delete frame;
    job_trace trace;
    client = new watched_client(trace);
    frame = build_main_window(client);
    frame->show();
    client->lim = 60000;
    client->basesize = 2000;  // a few seconds of work
    frame->send_command(CM_FILENEW);
    views_test::drag(client->get_view(0), 100, 100, 300, 300);
    frame->send_command(CM_ABST);
    ASSERT_TRUE(client->is_running());
    const unsigned rows = client->get_jobshow()->get_sizey();
    frame->send_command(CM_FILENEW);
    frame->close();
    delete frame;  // views, then the worker, then the grid
    frame = nullptr;
    QApplication::processEvents();
    EXPECT_TRUE(boxes.empty());
    trace.expect_stopped_early(rows);
}

}  // namespace
