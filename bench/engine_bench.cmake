# benchmarks of the worker
