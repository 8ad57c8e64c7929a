// The steps that the modern search profile adds to the classic tree: futility
// and late move pruning at frontier nodes, and late-move reductions. In the classic profile every test here answers "no", so the
// classic search runs exactly as before.
#include "board/board.h"
#include "eval/eval.h"
#include "search/search.h"

// Deepest remaining depth, in whole plies, at which frontier pruning applies.
constexpr int FRONTIER_PLIES = 3;
// Futility: a quiet move is skipped when the static score plus this margin
// (by remaining plies) does not reach alpha.
constexpr int FUTILITY_MARGIN[FRONTIER_PLIES + 1] = {0, 125, 250, 400};
// Late move pruning: quiet moves from this place in the list on are skipped.
constexpr int LATE_MOVE_COUNT[FRONTIER_PLIES + 1] = {0, 6, 10, 16};
// Ordering scores from the older killers up (killers, good captures and the
// moves that the table shows beating alpha) are never reduced or pruned.
constexpr int KILLER_BAND = 0xFFFFEC;

// Name of a profile as the setup file and the start-up message write it.
const char* profile_name(int profile) {
    return profile == PROFILE_MODERN ? "modern" : "classic";
}

// Static score of a quiet node for the frontier tests, or -MATE when the node
// does not qualify: classic profile, in check, a principal-variation node, a
// mate threat, mate bounds, or too much depth left.
int frontier_eval(int alpha, int beta, int depth, int was_in_check, int threat) {
    if (search_profile != PROFILE_MODERN) return -MATE;
    if (was_in_check || threat || first_line || beta - alpha != 1) return -MATE;
    if (alpha <= -30000 || beta >= 30000 || (depth >> 8) > FRONTIER_PLIES) return -MATE;
    return evaluate();
}

// Whether a quiet move late in the list is skipped at a frontier node: the
// static score plus the futility margin stays below alpha, or count moves of
// the node have already been tried.
int prune_late_quiet(int eval, int a, int depth, int count) {
    if (eval == -MATE) return 0;
    const int plies = depth >> 8;
    return eval + FUTILITY_MARGIN[plies] <= a || count > LATE_MOVE_COUNT[plies];
}

// Depth taken off a quiet move late in the list before its scout search: one
// ply from the fourth move on with three plies left, two plies far down the
// list of a deep scout node; 0 for no reduction.
int late_move_reduction(int depth, int count, int was_in_check, int alpha, int beta) {
    if (search_profile != PROFILE_MODERN || was_in_check) return 0;
    if (depth < 3 * 256 || count < 4) return 0;
    if (alpha <= -30000 || beta >= 30000) return 0;
    if (beta - alpha == 1 && count >= 9 && depth >= 6 * 256) return 512;
    return 256;
}

// Whether a made move is quiet: no capture, en passant or promotion, gives no
// check, earns no extension and is ordered below the killers.
int quiet_late_move(u32 move, int order_score, int extension) {
    return !(move_flags(move) & (F_CAPTURE | F_EP | F_PROMO)) && !in_check && extension == 0 &&
           order_score < KILLER_BAND;
}
