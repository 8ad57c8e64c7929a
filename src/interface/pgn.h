// Saving the game as PGN.
#pragma once

// Appends the current game to the named file.
void save_game(const char* name);
