// Transposition-table access at the current position, as the searches use it.
#pragma once

#include "search/search.h"
#include "search/tt.h"

// Entry of the current position, or nullptr.
inline HashEntry* probe_here() { return hash_probe(u32(Hashkey), u32(Hashkey >> 32)); }

// Starts loading the table bucket of the current position into the cache,
// so that the probe a little later does not wait for memory.
inline void prefetch_here() { hash_prefetch(u32(Hashkey)); }

// Stores a result for the current position.
inline void store_here(int score, int draft, u32 move, int bound, int threat) {
    hash_store(score, draft, u32(Hashkey), u32(Hashkey >> 32), move, bound, threat);
}

// Draft of an entry as the current search sees it.
inline int effective_draft(const HashEntry* h) { return hash_effective_draft(h); }

// Converts a stored score to the current ply (mates are stored relative to the entry).
inline int score_from_table(int s) { return hash_score_to_node(s); }
