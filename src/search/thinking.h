// Thinking output of the search: principal-variation lines, root progress
// and the kibitz line.
#pragma once

#include "board/board.h"

// Shows the principal variation of iteration depth with its score and mark.
void print_thinking(int depth, int score, char marker);
// Console progress line for the root move being searched.
void print_root_progress(int index, int count, u32 move);
// Win, draw and loss chances in per mille for a score of the side to move.
void score_to_wdl(int score, int& win, int& draw, int& loss);
// Server play: the search's line after an own move.
void print_kibitz();
