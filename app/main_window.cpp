#include "app/main_window.h"

#include "app/app_resources.h"
#include "app/menu8.h"
#include "platform/jobmeter.h"
#include "platform/tbuttongadget.h"
#include "platform/tcontrolbar.h"
#include "platform/tcontrolgadget.h"
#include "platform/tdecoratedmdiframe.h"
#include "platform/tgauge.h"
#include "platform/tseparatorgadget.h"
#include "views/command_ids.h"

TDecoratedMDIFrame* build_main_window(TMDIClient* client) {
    register_app_resources();
    auto* frame = new TDecoratedMDIFrame("Zizadoviva", menu8(), client, false);
    auto* bar = new TControlBar(*frame, 10);
    auto button = [&](unsigned cmd) { bar->Insert(new TButtonGadget(static_cast<int>(cmd), cmd)); };
    auto gap = [&] { bar->Insert(new TSeparatorGadget(0, 0)); };

    button(CM_FILENEW);
    gap();
    button(CM_BMPSAVE);
    gap();
    button(CM_LDVIEW);
    button(CM_SVVIEW);
    button(CM_PALETTELD);
    button(CM_PALETTESV);
    gap();
    button(CM_CHOOSEPAL);
    gap();
    button(CM_ANIMATION);
    button(CM_ANIMATIONN);
    gap();
    button(CM_ON3D);
    gap();
    button(CM_ABST);
    gap();

    auto* gauge = new TGauge("", 31, 0, 2, 100, 0, true, 1);
    jobmeter = gauge;
    gauge->SetRange(0, 100);
    gauge->SetNativeUse(false);
    bar->Insert(new TControlGadget(*gauge, false));
    gap();
    button(CM_CANCEL);

    frame->Insert(*bar, TDecoratedMDIFrame::location::top);
    frame->SetIconSm(401);
    return frame;
}
