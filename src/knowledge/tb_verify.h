// Checks of the tables against the engine's move generator (tests and the
// table tool).
#pragma once

#include "knowledge/tb_format.h"

// Sets up index idx of table t, side s to move, on the board (colours
// exchanged when swap is set); 0 when the index holds no legal position.
int tb_setup_index(int t, int s, tb_u32 idx, int swap);
// Why the board's value disagrees with its successors' values, or nullptr.
const char* tb_one_ply_problem();
