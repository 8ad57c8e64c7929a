// Thinking output of the search: principal-variation lines and root progress
// (the kibitz line is declared with the game output).
#pragma once

#include "board/board.h"

// Shows the principal variation of iteration depth with its score and mark.
void print_thinking(int depth, int score, char marker);
// Console progress line for the root move being searched.
void print_root_progress(int index, int count, u32 move);
