add_executable(engine_tests
  engine/md_rect_test.cpp
)
target_link_libraries(engine_tests PRIVATE zz_engine GTest::gtest_main)
add_test(NAME engine_tests COMMAND engine_tests)
