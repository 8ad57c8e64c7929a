// Evaluation entry: the draw recogniser, the three-check shortcut and the
// conversion of the score to the side to move's view.
#include "eval/eval.h"
#include "eval/eval_tables.h"
#include "eval/eval_view.h"
#include "interface/protocol.h"
#include "shell/settings.h"

int evaluate() {
    // 1. Sets for the quiescence search
    pinned_pieces = pinning_pieces = discovered_check_candidates = 0;
    const EvalViewScope views;
    // 2-3. Dead draws, graded by material
    const int flags = win_chances();
    if (flags == 0) {
        const int m = evaluate_material() * side;
        return m > 100 ? 1 : m < -100 ? -1 : 0;
    }
    // 4. Base score
    eval_count++;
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
    // 7. Full evaluation, clamped for a side that cannot win
    const int s = full_evaluation(base);
    if (!(flags & 1) && s > 0) return side;
    if (!(flags & 2) && s < 0) return xside;
    if (s == 0) return 2;
    const int r = side * s;
    return r > 0 ? r + 1 : r - 1;
}
