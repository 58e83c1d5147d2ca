#pragma once

class TGauge;

// The job meter on the tool bar: set once while the frame is built, never reset; only the view
// manager writes its value (UI thread). Null until the frame exists.
extern TGauge* jobmeter;
