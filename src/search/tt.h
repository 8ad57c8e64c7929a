// Transposition table and pawn-hash memory.
#pragma once

// Empties the transposition table and the pawn hash.
void hash_clear();
void hash_new_search();
