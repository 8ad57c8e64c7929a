// Helper search threads: each searches the root position on its own board
// with its own records over the one shared transposition table; only the
// main thread reads commands and the clock, prints and chooses the move.
#pragma once

#include <atomic>

#include "shell/settings.h"


// Set for a helper's whole life; the main thread's stays 0.
inline thread_local int helper_thread = 0;
// Raised by the main thread to end the helpers' searches.
inline std::atomic<bool> helpers_stop{false};

// Number of search threads, the main one included (1: no helpers).
int search_threads();
// Starts or ends helpers so that n threads search (1 <= n <= MAX_SEARCH_THREADS).
void set_search_threads(int n);
// Starts the helpers on this thread's position (the root list made) and
// returns at once; stop_helpers ends their searches and waits for them.
void start_helpers();
void stop_helpers();
// xboard "memory N": N Mbytes for all hash tables, that is every thread's
// pawn table and the transposition table with the rest.
void set_table_memory(int mbytes);
// Zeroes this thread's statistics counters, and the helpers' node counts.
void reset_thread_counters();
void clear_helper_counts();
// Tells the helpers that the main thread emptied its tables.
void note_tables_cleared();
