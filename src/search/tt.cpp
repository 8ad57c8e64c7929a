#include "search/tt.h"

// Placeholder until the transposition table lands.
void hash_clear() {}
void hash_new_search() {}
void hash_alloc_all() {}
int hash_set_size(int) { return 1; }
int pawn_hash_set_size(int) { return 1; }
void hash_free() {}
