// Search globals shared with the move generator and the rest of the engine.
#pragma once

#include "board/board.h"

// Killers and history (cleared at the start of every search).
inline u32 killer1[MAXPLY]{}, killer2[MAXPLY]{};
inline int mate_killer1[MAXPLY]{}, mate_killer2[MAXPLY]{};
inline int history[2][64][64]{};

inline u32 hash_move = 0;
inline u32 refutation_move = 0;
inline int root_depth = 0;
inline int searches_out_of_book = 0;

// Think driver (results in globals: best_move, expected_reply, root_score).
void think();
int select_ponder_move();
// Time management.
void allocate_time();
void check_time();

// Search results and statistics read by the command processors and the game
// output (zeroed by the think driver at the start of each search).
inline int search_aborted = 0;
inline u32 expected_reply = 0;
inline int pending_pong = -1;
inline int nodes = 0, qnodes = 0;
inline int fail_highs = 0, first_move_fail_highs = 0;
inline int etc_tries = 0, etc_cutoffs = 0;
inline int tb_probes = 0, tb_hits = 0;
// Console commands that run searches.
void run_benchmark(int level);
void run_test_suite(int seconds, const char* name);
// Root move being searched and the number of root moves (the "." status line).
inline int root_move_index = 0, root_move_count = 0;
