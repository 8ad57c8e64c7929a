// Several lines of analysis: the best N root moves of every iteration, each
// searched to the iteration's depth by its own pass over the root, with the
// first moves of the lines already found left out.
#pragma once

#include "board/board.h"

constexpr int MULTIPV_MAX = 64;
// Lines wanted (1: the plain search, untouched).
inline int multipv_lines = 1;

// Root moves the running root search leaves out: the first moves of the
// lines this iteration has already found.
inline u32 root_excluded[MULTIPV_MAX]{};
inline int root_excluded_count = 0;
inline bool root_move_excluded(u32 move) {
    for (int i = 0; i < root_excluded_count; ++i)
        if (root_excluded[i] == move) return true;
    return false;
}

// Number of the line a thinking line shows (1 = best), 0 with a single line;
// the passes after the first are silent until the iteration is complete.
inline int multipv_shown = 0;
inline int multipv_silent = 0;

// Lines a search of the current root list gives: the lines wanted, at most
// one per legal root move.
int multipv_count();
// One iteration at depth d as multipv_count() passes of one_pass (the
// aspiration search of one line); leaves the best line in best_move, pv and
// expected_reply and returns its score.
int search_lines(int d, int (*one_pass)(int));
// Shows every line of the last iteration, best first.
void print_lines(int d);
// After an abandoned search: when the passes had gone beyond the first, the
// lines they finished become the result (and are shown with `show`).
void multipv_abandoned(bool show);
// The lines of the last complete iteration, for a pick among them: their
// number (0 after multipv_forget until an iteration of several lines ends),
// the score of line k (best first) and line k made the search result.
void multipv_forget();
int multipv_last_count();
int multipv_last_score(int k);
void multipv_take_last(int k);
