# the command-line tool, run as a separate program
add_executable(cli_tests
  cli/cli_runner.h
  cli/cli_runner.cpp
  cli/compute_test.cpp
  cli/export_test.cpp
  cli/failure_test.cpp
  cli/deep_test.cpp
  engine/deep_reference.h
  engine/deep_reference.cpp
)
target_link_libraries(cli_tests PRIVATE zz_logic GTest::gtest_main)
target_compile_definitions(cli_tests PRIVATE ZZ_CLI_PATH="$<TARGET_FILE:zizadoviva-cli>")
add_dependencies(cli_tests zizadoviva-cli)
zz_add_gtests(cli_tests cli)
