#include "search/tt.h"

// Placeholder until the transposition table lands.
void hash_clear() {}
void hash_new_search() {}
