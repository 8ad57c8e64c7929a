// Strength levels: the rating's budget, cap and candidate lines around one
// search, and the pick among the candidates.
#include "search/strength.h"

#include <algorithm>
#include <cmath>

#include "eval/nnue.h"
#include "search/multipv.h"
#include "search/search.h"
#include "search/timeman.h"
#include "shell/engine.h"

namespace {

// The plan of the running search and what it changed.
struct StrengthRun {
    bool active = false;
    StrengthPlan plan{};
    int saved_lines = 1;
};
StrengthRun run;

// Candidates and their spread end here: above it only the budget and the cap weaken the play.
constexpr int PICK_ELO_LIMIT = 1800;
// Node budget at the pivot rating.
constexpr int BUDGET_PIVOT = 1900;
constexpr double BUDGET_AT_PIVOT = 27000.0;
// Per 100 points: above the pivot Stockfish's scale climbs faster than a
// tripled budget buys (2200 scored about -120 with it, the network on);
// below, the pick takes its share of the weakening.
constexpr double BUDGET_STEP_ABOVE = 3.7, BUDGET_STEP_BELOW = 1.45;

// splitmix64: a small generator whose sequence a test can fix by its seed.
std::uint64_t next_random() {
    std::uint64_t z = (strength_seed += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

}  // namespace

StrengthPlan strength_plan(int elo) {
    elo = std::clamp(elo, STRENGTH_ELO_MIN, STRENGTH_ELO_MAX);
    StrengthPlan p{};
    // The budget grows by a factor per 100 points; the cap keeps the weakest
    // levels from seeing deep in simple positions.
    const double above = std::max(0, elo - BUDGET_PIVOT) / 100.0, below = std::max(0, BUDGET_PIVOT - elo) / 100.0;
    p.nodes = long(BUDGET_AT_PIVOT * std::pow(BUDGET_STEP_ABOVE, above) / std::pow(BUDGET_STEP_BELOW, below));
    p.depth = 4 + (elo - STRENGTH_ELO_MIN) / 100;
    if (elo < PICK_ELO_LIMIT) {
        p.lines = 3;
        p.spread = (PICK_ELO_LIMIT - elo) / 6;
        p.max_loss = (PICK_ELO_LIMIT - elo) / 3;
    } else {
        p.lines = 1;
    }
    return p;
}

void set_strength(int elo) { strength_elo = elo <= 0 ? 0 : std::clamp(elo, STRENGTH_ELO_MIN, STRENGTH_ELO_MAX); }

bool strength_begin() {
    if (strength_elo <= 0 || strength_analysis || (engine_state != STATE_THINK && engine_state != STATE_PONDER))
        return false;
    run.active = true;
    run.plan = strength_plan(strength_elo);
    run.saved_lines = multipv_lines;
    multipv_lines = std::max(multipv_lines, run.plan.lines);
    depth_limit = std::max(FIRST_ITERATION, std::min(depth_limit, run.plan.depth));
    strength_stop_nodes = run.plan.nodes;
    multipv_forget();
    nnue_use_levels_network(true);
    return true;
}

void strength_end() {
    if (!run.active) return;
    run.active = false;
    nnue_use_levels_network(false);
    strength_stop_nodes = LONG_MAX;
    multipv_lines = run.saved_lines;
    // A book move stays; candidates come only from a complete iteration.
    if (book_move_played || run.plan.lines < 2) return;
    const int n = multipv_last_count();
    if (n < 2) return;
    int scores[MULTIPV_MAX];
    for (int k = 0; k < n; ++k) scores[k] = multipv_last_score(k);
    multipv_take_last(strength_pick(scores, n, run.plan));
}

int strength_pick(const int* scores, int n, const StrengthPlan& plan) {
    if (n < 2 || plan.spread <= 0) return 0;
    double weight[MULTIPV_MAX];
    double total = 0;
    for (int k = 0; k < n; ++k) {
        const int loss = scores[0] - scores[k];
        weight[k] = loss > plan.max_loss ? 0.0 : std::exp(-double(loss) / plan.spread);
        total += weight[k];
    }
    double r = double(next_random() >> 11) * 0x1.0p-53 * total;
    for (int k = 0; k < n; ++k) {
        if (r < weight[k]) return k;
        r -= weight[k];
    }
    return 0;
}
