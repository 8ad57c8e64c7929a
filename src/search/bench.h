// Benchmark and test-suite runs of the console ("bench N", "test N FILE").
#pragma once

// Searches the ten benchmark positions to depth level + 5 and sums the counters.
void run_benchmark(int level);
// Searches the current position to depth and plays the move found.
void bench_position(int depth);
// Runs a test file, searching every position for the given seconds.
void run_test_suite(int seconds, const char* name);

// Benchmark totals of the last run.
inline long bench_time = 0, bench_nodes = 0, bench_qnodes = 0;
inline long bench_scout_searches = 0, bench_scout_confirmed = 0;
inline long bench_fail_highs = 0, bench_first_fail_highs = 0;
inline long bench_etc_tries = 0, bench_etc_cutoffs = 0;
