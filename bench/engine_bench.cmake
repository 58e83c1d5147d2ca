# benchmarks of the worker
add_executable(worker_bench EXCLUDE_FROM_ALL worker_bench.cpp)
target_link_libraries(worker_bench PRIVATE zz_engine)
if(NOT TARGET benchmarks)
  add_custom_target(benchmarks)
endif()
add_dependencies(benchmarks worker_bench)
