// Game output: board diagram, move announcement, game-end claims.
#pragma once

void display_board();
