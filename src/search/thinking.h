// Thinking output of the search: principal-variation lines, root progress,
// the kibitz line and the statistics block after an own move.
#pragma once

#include "board/board.h"

// Shows the principal variation of iteration depth with its score and mark.
void print_thinking(int depth, int score, char marker);
// Console progress line for the root move being searched.
void print_root_progress(int index, int count, u32 move);
// Server kibitz line of the last own-move search.
void print_kibitz();
// Node, table and cutoff statistics of the last search.
void print_search_statistics();
