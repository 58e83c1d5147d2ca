#pragma once

#include "platform/menu_desc.h"

// Menu 8, the frame's menu bar (any thread; plain data).
menu_desc menu8();
