#include "app/tmdiapp.h"

#include "app/main_window.h"
#include "platform/tdecoratedmdiframe.h"
#include "views/tmandmdiclient.h"

void TMDIApp::InitMainWindow() {
    // The view manager first: it reads the settings and the start-up palette before the frame exists.
    auto* client = new TMandMDIClient();
    SetMainWindow(build_main_window(client));
}
