#include "interface/game_output.h"

// Placeholder until the game output lands.
void display_board() {}
