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
