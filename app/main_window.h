#pragma once

class TDecoratedMDIFrame;
class TMDIClient;

// Builds the main frame around `client` (owned by the frame): menu 8, the tool bar with its 21
// gadgets and the job meter (sets `jobmeter`), the small icon 401 (UI thread).
TDecoratedMDIFrame* build_main_window(TMDIClient* client);
