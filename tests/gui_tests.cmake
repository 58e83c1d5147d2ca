include(gui_platform_tests.cmake)
include(gui_views_tests.cmake)
