# benchmarks of the worker: the worker alone, and the whole program's speed table
if(NOT TARGET benchmarks)
  add_custom_target(benchmarks)
endif()
add_library(zz_bench_rates STATIC EXCLUDE_FROM_ALL machine_peak.cpp rates.cpp)
target_include_directories(zz_bench_rates PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(zz_bench_rates PUBLIC zz_engine)

add_executable(worker_bench EXCLUDE_FROM_ALL worker_bench.cpp)
target_link_libraries(worker_bench PRIVATE zz_bench_rates)
add_dependencies(benchmarks worker_bench)

# the deep worker against the double worker (900 x 900, limit 60000, every core)
add_executable(deep_bench EXCLUDE_FROM_ALL deep_bench.cpp)
target_link_libraries(deep_bench PRIVATE zz_bench_rates)
add_dependencies(benchmarks deep_bench)

add_executable(program_bench EXCLUDE_FROM_ALL program_bench.cpp)
target_link_libraries(program_bench PRIVATE zz_bench_rates zz_logic)
target_compile_definitions(program_bench PRIVATE ZZ_CLI_PATH="$<TARGET_FILE:zizadoviva-cli>")
add_dependencies(program_bench zizadoviva-cli)
add_dependencies(benchmarks program_bench)
