#pragma once

#include "palette/pal_contents.h"

// The palette and effect settings a view takes from the view manager when it is created and in
// set_newpal; each view keeps its own copy (UI thread).
struct view_settings {
    bool contpal = true;   // true = continuous palette, false = every other entry
    Pal_Contents palcont;  // the view's own record
    float gfac = 0.75f;    // G setting * 0.01
    float wfac = 0.82f;    // W setting * 0.01
    int interval = 0;      // milliseconds between animation steps; 0 = automatic
    int height3d = 4;      // quarter-view height divisor, 2..8

    // The snapshot of the manager's settings (gval 0..100, wval 0..99 as integers).
    static view_settings snapshot(bool contpal, const Pal_Contents& palcont, int gval, int wval, int interval,
                                  int height3d);
};
