# tests of the view manager and the view windows
add_executable(views_tests
  gui/views_main.cpp
  gui/views_fixture.h
  gui/views_job_test.cpp
  gui/views_enable_test.cpp
  gui/views_window_test.cpp
  gui/views_zoom_test.cpp
  gui/views_frame_test.cpp
  gui/views_files_test.cpp
  gui/views_effects_test.cpp
  gui/views_settings_test.cpp
  gui/views_deep_test.cpp
  engine/deep_reference.h
  engine/deep_reference.cpp
)
target_link_libraries(views_tests PRIVATE zz_gui Qt6::Test GTest::gtest)
zz_add_gtests(views_tests gui ENVIRONMENT QT_QPA_PLATFORM=offscreen)
