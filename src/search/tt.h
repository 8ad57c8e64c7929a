// Transposition table and pawn-hash memory.
#pragma once

// Empties the transposition table and the pawn hash.
void hash_clear();
void hash_new_search();

// Table sizes and counters (sizes in kbytes; a size that cannot be had ends the engine).
inline int hash_probes = 0, hash_hits = 0;
inline int pawn_probes = 0, pawn_hits = 0;
void hash_alloc_all();
int hash_set_size(int kbytes);
int pawn_hash_set_size(int kbytes);
void hash_free();
