add_executable(engine_tests
  engine/md_rect_test.cpp
  engine/show_obj_test.cpp
  engine/mandelbro_test.cpp
  engine/fast_worker_test.cpp
  engine/deep_accuracy_test.cpp
  engine/deep_rect_test.cpp
  engine/deep_worker_test.cpp
  engine/deep_reference.h
  engine/deep_reference.cpp
)
target_include_directories(engine_tests PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(engine_tests PRIVATE zz_engine GTest::gtest_main)
zz_add_gtests(engine_tests engine)
