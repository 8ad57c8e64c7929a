// Evaluation entry: the draw recogniser, the three-check shortcut and the
// conversion of the score to the side to move's view.
#include "eval/eval.h"
#include "eval/eval_tables.h"
#include "eval/eval_view.h"
#include "eval/nnue.h"
#include "shell/settings.h"

// Salts of the cache key: the board key leaves out the side to move; the
// king phases follow the game's captures one step at a time, so the same men
// can stand with other phases; and the epoch tells the cache's fillings apart.
constexpr u64 BLACK_TO_MOVE_SALT = 0x9E3779B97F4A7C15ULL;
constexpr u64 KING_PHASE_SALT = 0xC2B2AE3D27D4EB4FULL;
constexpr u64 EPOCH_SALT = 0xD6E8FEB86659FD93ULL;

void eval_cache_clear() { eval_cache_epoch++; }

// White's score s as the side to move's, clamped for a side that cannot win
// (its best is the draw-ish 1 or -1), 0 moved to 2 and the rest one away
// from the drawn scores; entered into the cache.
static inline int clamped_score(int s, int flags, EvalCacheEntry& e, u64 key) {
    int r;
    if (!(flags & 1) && s > 0)
        r = side;
    else if (!(flags & 2) && s < 0)
        r = xside;
    else if (s == 0)
        r = 2;
    else
        r = side * s > 0 ? side * s + 1 : side * s - 1;
    e = {key, pinned_pieces, pinning_pieces, discovered_check_candidates, r};
    return r;
}

// The network's score (modern profile), clamped as the full evaluation's;
// kept out of line so that the hand-written path stays as it was.
[[gnu::noinline]] static int network_score(int flags, EvalCacheEntry& e, u64 key) {
    nnue_pin_sets();
    const int s = side * nnue_evaluate();
    return clamped_score(s, flags, e, key);
}

// The evaluation; with `lazy`, a position out of the cache that every side
// can still win answers its base score less `margin` as soon as that reaches
// `bound`, without the full evaluation and without entering the cache.
static int evaluate_with(bool lazy, int bound, int margin) {
    // A position already evaluated in full is taken from the cache (only the
    // full evaluation below stores there)
    const u64 key = (Hashkey ^ (side == WHITE ? 0 : BLACK_TO_MOVE_SALT)) +
                    KING_PHASE_SALT * u64(4 * king_phase[0] + king_phase[1]) + EPOCH_SALT * eval_cache_epoch;
    EvalCacheEntry& e = eval_cache[key & (EVAL_CACHE_SIZE - 1)];
    if (e.key == key) {
        eval_count++;
        pinned_pieces = e.pinned;
        pinning_pieces = e.pinning;
        discovered_check_candidates = e.discovered;
        return e.score;
    }
    // 1. Sets for the quiescence search
    pinned_pieces = pinning_pieces = discovered_check_candidates = 0;
    const EvalViewScope views;
    // 2-3. Dead draws, graded by material
    const int flags = win_chances();
    if (flags == 0) {
        const int m = evaluate_material() * side;
        return m > 100 ? 1 : m < -100 ? -1 : 0;
    }
    eval_count++;
    // The modern profile's network replaces everything below but the clamp.
    if (nnue_active && variant != VARIANT_3CHECK && !engine_settings.patzer) [[unlikely]]
        return network_score(flags, e, key);
    // 4. Base score
    const int base = evaluate_base();
    // 5. The patzer setting knows nothing
    if (engine_settings.patzer) return 0;
    // 6. Three-check: checks given instead of the piece evaluation
    if (variant == VARIANT_3CHECK) {
        const int s = base + CHECK_BONUS[std::min(checks_given[0], 3)] - CHECK_BONUS[std::min(checks_given[1], 3)];
        if (s == 0) return 2;
        const int r = side * s;
        return r > 0 ? r + 1 : r - 1;
    }
    // Lazy answer (0, 1, -1 and 2 stay the scores of drawn and drawish positions)
    if (lazy && flags == CAN_WIN_ALL) {
        const int low = side * base - margin;
        if (low >= bound && (low > 2 || low < -1)) return low;
    }
    // 7. Full evaluation, clamped for a side that cannot win
    const int s = full_evaluation(base);
    return clamped_score(s, flags, e, key);
}

int evaluate() { return evaluate_with(false, 0, 0); }

int evaluate_at_least(int bound, int margin) { return evaluate_with(true, bound, margin); }
