// Playing strength for people: a rating below full strength turns into a
// node budget and a depth cap per own move, and at the lower ratings into a
// pick among the best few root moves weighted by their scores, so that the
// engine misses tactics and plays weaker plans a person can exploit while it
// keeps its clock handling and never plays an illegal move.
#pragma once

#include <climits>
#include <cstdint>

#include "board/board.h"

constexpr int STRENGTH_ELO_MIN = 1200, STRENGTH_ELO_MAX = 2600;
constexpr int STRENGTH_ELO_DEFAULT = 1500;

// The rating played (0: full strength); set by the setup file's "elo" key,
// the console command "elo" and UCI_LimitStrength with UCI_Elo.
inline int strength_elo = 0;
// UCI_Elo as last set; takes effect while UCI_LimitStrength is on.
inline int strength_uci_elo = STRENGTH_ELO_DEFAULT;
// State of the pick's generator; fixed by tests, seeded from the clock at start-up.
inline std::uint64_t strength_seed = 0x9e3779b97f4a7c15ULL;
// Set for a UCI "go infinite": an analysis, never limited.
inline bool strength_analysis = false;
// The search of a limited own move ends at this node count once its first
// iteration is complete; LONG_MAX when unlimited.
inline long strength_stop_nodes = LONG_MAX;

// What a rating turns into.
struct StrengthPlan {
    long nodes;     // node budget per move
    int depth;      // deepest iteration
    int lines;      // root candidates searched (1: no pick)
    int spread;     // centipawns of score difference that divide a candidate's weight by e
    int max_loss;   // a candidate this much below the best is never picked
};
StrengthPlan strength_plan(int elo);

// Sets the rating: 0 (or below) is full strength, others are clamped to the range.
void set_strength(int elo);
// Arms the budget, cap and candidate lines before an own move or ponder
// search; false (nothing changed) at full strength.
bool strength_begin();
// After the search: drops the budget and, when candidates were searched,
// replaces the result by the pick among them.
void strength_end();
// The pick among n candidates (scores best first) for a plan; draws from strength_seed.
int strength_pick(const int* scores, int n, const StrengthPlan& plan);
