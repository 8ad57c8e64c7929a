#include "search/search.h"
#include "shell/engine.h"

// Placeholders until the search lands: no move is found.
void think() { best_move = 0; }
int select_ponder_move() { return 0; }
void allocate_time() {}
void check_time() {}
void run_benchmark(int) {}
void run_test_suite(int, const char*) {}

#include "interface/game_output.h"
void print_kibitz() {}
