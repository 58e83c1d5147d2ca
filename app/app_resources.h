#pragma once

// Registers the program's resources with the window layer: bitmap 1 (overview picture), the
// tool-bar glyphs 10 to 28 and the icons 401 and 402, all of our own drawing (UI thread; idempotent).
void register_app_resources();
