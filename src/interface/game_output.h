// Game output: banner, board diagram, move announcement, game-end claims
// and the statistics block after an own move.
#pragma once

#include <cstdint>

void print_banner();
void announce_move(std::uint32_t move);
// After every move made on the board; claims a result and, after an own
// move, prints the statistics block.
void check_game_end();
// The side to move has a legal move (the ply's list generated).
int has_legal_move();
// Only the kings, or the kings and one knight or bishop.
int insufficient_material();
void print_statistics();
// The console prompt: side and move number while idle, "E> " in edit mode;
// none before the first line of a session that no person types.
void show_prompt();
