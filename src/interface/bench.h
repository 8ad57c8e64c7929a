// The console commands that run searches (bench N, test N FILE), the
// benchmark's totals and the search of one benchmark position.
#pragma once

#include "search/search.h"

void run_benchmark(int level);
void run_test_suite(int seconds, const char* name);
// Searches the current position to depth and plays the move found.
void bench_position(int depth);

// Benchmark totals of the last run.
inline long bench_time = 0, bench_nodes = 0, bench_qnodes = 0;
inline long bench_scout_searches = 0, bench_scout_confirmed = 0;
inline long bench_fail_highs = 0, bench_first_fail_highs = 0;
inline long bench_etc_tries = 0, bench_etc_cutoffs = 0;
