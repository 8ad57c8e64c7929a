// Game output: banner, board diagram, move announcement, game-end claims
// and the statistics block after an own move.
#pragma once

#include <cstdint>

void print_banner();
void announce_move(std::uint32_t move);
// After every move made on the board; claims a result and, after an own
// move, prints the statistics block.
void check_game_end();
void print_statistics();
// Server play: the search's line after an own move (written with the search output).
void print_kibitz();
// The console prompt: side and move number while idle, "E> " in edit mode.
void show_prompt();
