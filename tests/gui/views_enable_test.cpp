#include "tests/gui/views_fixture.h"
#include "views/command_ids.h"

namespace {

using command_enabling = views_test;

const unsigned always[] = {CM_CHOOSEPAL, CM_FILENEW, CM_LDVIEW, CM_PALETTELD, CM_HELPINDEX, CM_ABOUT};
const unsigned need_grid[] = {CM_ANIMATION, CM_ANIMATIONN, CM_BMPSAVE, CM_PALETTESV, CM_SVVIEW, CM_ON3D};

TEST_F(command_enabling, JobStatesDecideZoomAndCancel) {
    // Idle at start.
    EXPECT_EQ(decide(CM_ABST), 0);
    EXPECT_EQ(decide(CM_CANCEL), 0);
    for (unsigned id : always) EXPECT_EQ(decide(id), 1) << id;
    for (unsigned id : need_grid) EXPECT_EQ(decide(id), 0) << id;

    // Selected.
    TMandMDIChild* overview = open_overview();
    drag(overview, 10, 10, 200, 200);
    EXPECT_EQ(decide(CM_ABST), 1);
    EXPECT_EQ(decide(CM_CANCEL), 0);

    // Running: zoom off even though a rectangle is chosen.
    client->CmAbst();
    EXPECT_EQ(decide(CM_ABST), 0);
    EXPECT_EQ(decide(CM_CANCEL), 1);
    for (unsigned id : always) EXPECT_EQ(decide(id), 1) << id;

    // Idle again after the end, with the new view active.
    ASSERT_TRUE(wait_job_end());
    EXPECT_EQ(decide(CM_ABST), 0);
    EXPECT_EQ(decide(CM_CANCEL), 0);
}

TEST_F(command_enabling, GridCommandsFollowTheActiveViewAndTheQuarterViewCheck) {
    TMandMDIChild* overview = open_overview();
    ASSERT_EQ(client->get_kid(), overview);
    int check = -1;
    for (unsigned id : need_grid) EXPECT_EQ(decide(id, &check), 0) << id;
    EXPECT_EQ(check, -1);  // a disabled 26 leaves its check state alone

    client->CmAbst();  // the whole plane
    ASSERT_TRUE(wait_job_end());
    TMandMDIChild* computed = client->get_view(1);
    ASSERT_EQ(client->get_kid(), computed);
    for (unsigned id : need_grid) EXPECT_EQ(decide(id), 1) << id;
    EXPECT_EQ(decide(CM_ON3D, &check), 1);
    EXPECT_EQ(check, 0);
    computed->on3d = 1;
    EXPECT_EQ(decide(CM_ON3D, &check), 1);
    EXPECT_EQ(check, 1);

    // The overview active again: everything that needs a grid is off.
    overview->BringWindowToTop();
    ASSERT_EQ(client->get_kid(), overview);
    for (unsigned id : need_grid) EXPECT_EQ(decide(id, &check), 0) << id;
    EXPECT_EQ(check, -1);
}

}  // namespace
