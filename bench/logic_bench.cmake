# benchmarks of the colour pipeline
