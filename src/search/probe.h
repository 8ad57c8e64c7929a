// Transposition-table access at the current position, as the searches use it.
#pragma once

#include "search/search.h"
#include "search/tt.h"

// Entry of the current position, or nullptr.
inline HashEntry* probe_here() { return hash_probe(u32(Hashkey), u32(Hashkey >> 32)); }

// Stores a result for the current position.
inline void store_here(int score, int draft, u32 move, int bound, int threat) {
    hash_store(score, draft, u32(Hashkey), u32(Hashkey >> 32), move, bound, threat);
}

// Draft of an entry weakened by half a ply per game ply since it was written.
inline int effective_draft(const HashEntry* h) {
    int now = hash_age, age = h->age;
    int d;
    if (now >= age)
        d = h->draft - 128 * (now - age);
    else if (age <= now + 10)
        d = h->draft;
    else
        d = h->draft - 128 * (now + 256 - age);
    return d < 0 ? 0 : d;
}

// Converts a stored score to the current ply (mates are stored relative to the entry).
inline int score_from_table(int s) {
    if (s > MATE_THRESHOLD) return s - ply;
    if (s < -MATE_THRESHOLD) return s + ply;
    return s;
}
