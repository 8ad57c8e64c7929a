// The steps that the modern search profile adds to the classic tree: no null
// move where the static score is below beta, futility and late move pruning at
// frontier nodes (a quiet move is tested before it is made, so that a pruned
// move is never played), late-move reductions that grow with depth and move
// number and follow each move's record and its reach to the opponent's king,
// counter moves and continuation history in the order, scout nodes without a
// table move searched a ply shallower, a table move that alone holds the
// node's score extended by a ply, a lazy stand pat in the quiescence search,
// reverse futility (neither
// it nor the shallower scout node right after a move that reached the king),
// and fewer memory accesses (no table below the quiescence search's first ply,
// no scan of the children's entries). In the classic profile every test here
// answers "no", so the classic search runs exactly as before.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "board/board.h"
#include "eval/eval.h"
#include "search/search.h"
#include "search/tt.h"
#include "shell/settings.h"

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

// Singular extension: the table move is tested from this many remaining plies
// on, when its entry is at most SINGULAR_DRAFT_SLACK plies shallower than the
// node; the other moves must fail low against the table score less
// SINGULAR_MARGIN centipawns per remaining ply.
constexpr int SINGULAR_MIN_PLIES = 6;
constexpr int SINGULAR_DRAFT_SLACK = 3;
constexpr int SINGULAR_MARGIN = 2;

// Reverse futility: a frontier node with at most REVERSE_FUTILITY_PLIES left
// whose static score beats beta by this margin per remaining ply returns
// the static score less the margin.
constexpr int REVERSE_FUTILITY_PLIES = 3;
constexpr int REVERSE_FUTILITY_MARGIN = 100;

// Lazy stand pat: a quiescence node whose base score beats beta by this
// margin stands pat without its full evaluation.
constexpr int LAZY_STAND_PAT_MARGIN = 200;

// Continuation history: a cutoff moves the entries of the cutoff move
// towards +CONT_HISTORY_LIMIT and those of the quiet moves tried before it
// towards the negative limit, by 32 x plies squared, at most 1536.
constexpr int CONT_HISTORY_BONUS = 32, CONT_HISTORY_BONUS_MAX = 1536;

// Ordering score of a counter move: below castling and the killers, above
// threat escapes and the history.
constexpr int COUNTER_MOVE_SCORE = 0x400000;

// A late move loses at most this many plies: deeper cuts hide the quiet
// follow-ups of sacrifices for more than they save.
constexpr int LMR_MAX_PLIES = 2;
// A move that never cut off, or one whose order score is below zero, is
// reduced a ply more only with this many plies left; nearer the frontier it
// keeps the table's reduction.
constexpr int LMR_RECORD_MIN_PLIES = 6;

// Reductions in 1/256 plies by remaining plies and move number (both capped
// at 63): 0.5 + ln(depth) * ln(count) / 2, so a long list deep in the tree
// is searched several plies shallower while early moves keep their depth.
static const std::array<std::array<int, 64>, 64> reduction_table = [] {
    std::array<std::array<int, 64>, 64> t{};
    for (int d = 1; d < 64; ++d)
        for (int m = 1; m < 64; ++m)
            t[d][m] = int(256.0 * (0.5 + std::log(double(d)) * std::log(double(m)) / 2.0));
    return t;
}();

// Name of a profile as the setup file and the start-up message write it.
const char* profile_name(int profile) {
    return profile == PROFILE_MODERN ? "modern" : "classic";
}

// Static score of a quiet scout node for the modern tests, or -MATE when the
// node does not qualify: classic profile, in check, a principal-variation
// node, a mate threat or mate bounds.
int frontier_eval(int alpha, int beta, int was_in_check, int threat) {
    if (search_profile != PROFILE_MODERN) return -MATE;
    if (was_in_check || threat || td.first_line || beta - alpha != 1) return -MATE;
    if (alpha <= -30000 || beta >= 30000) return -MATE;
    return evaluate();
}

// Stand-pat score of a quiescence node not in check: the modern profile
// takes the base score less the lazy margin when that alone reaches beta.
int stand_pat_score(int beta) {
    if (search_profile != PROFILE_MODERN) return evaluate();
    return evaluate_at_least(beta, LAZY_STAND_PAT_MARGIN);
}

// Whether the null move is worth trying at all: the modern profile tries it
// only when the static score (where known) reaches beta.
int null_move_hopeful(int eval, int beta) {
    return search_profile != PROFILE_MODERN || eval == -MATE || eval >= beta;
}

// Null move: the modern profile reduces by NULL_BASE_PLIES, a ply more per
// NULL_DEPTH_DIVISOR plies of depth and a ply more per NULL_EVAL_STEP
// centipawns by which the static score beats beta, up to NULL_EVAL_PLIES.
constexpr int NULL_BASE_PLIES = 3, NULL_DEPTH_DIVISOR = 6, NULL_EVAL_STEP = 200, NULL_EVAL_PLIES = 2;

int null_move_reduction(int depth, int eval, int beta) {
    int r;
    if (search_profile == PROFILE_MODERN) {
        r = (NULL_BASE_PLIES + (depth >> 8) / NULL_DEPTH_DIVISOR) * 256;
        if (eval != -MATE) r += std::min((eval - beta) / NULL_EVAL_STEP, NULL_EVAL_PLIES) * 256;
    } else {
        r = depth - 256 <= 2048 ? 512 : 768;
    }
    if (piece_count - pawn_count < 5) r -= 256;
    return r;
}

// Whether the opponent's last move brought its man to bear on the king of the
// side to move. There the static score, a piece up after a sacrifice, says
// least about the threats that follow.
static bool last_move_reaches_king() {
    if (hply == 0) return false;
    const u32 m = game_history[hply - 1].move;
    if (m == NOMOVE || (move_flags(m) & F_NULL)) return false;
    const int k = side == WHITE ? white_king_sq : black_king_sq;
    return k >= 0 && attacks_king_zone(move_to(m) & 63, k);
}

// Only a side with a piece besides its pawns may stand on its static score:
// with pawns alone zugzwang is too common. Nor may a side whose king the
// opponent's last move has reached.
int reverse_futility(int eval, int beta, int depth) {
    const int plies = depth >> 8;
    if (eval == -MATE || plies > REVERSE_FUTILITY_PLIES) return -MATE;
    if (piece_mat[side == WHITE ? EVAL_LIGHT : EVAL_DARK] == 0) return -MATE;
    const int margin = REVERSE_FUTILITY_MARGIN * plies;
    if (eval - margin < beta || last_move_reaches_king()) return -MATE;
    return eval - margin;
}

// The children's table entries cost a probe each; the modern tree, narrower
// at every node, gains less from them than the probes cost.
int etc_wanted() {
    return search_profile != PROFILE_MODERN;
}

// The modern profile keeps the table for the horizon nodes only: a probe
// deeper in the quiescence search costs more than the cutoffs it finds.
int quiesce_uses_table(int qply) {
    return search_profile != PROFILE_MODERN || qply == 0;
}

// Whether a quiet move late in the list is skipped at a frontier node: the
// static score plus the futility margin stays below alpha, or count moves of
// the node have already been tried.
int prune_late_quiet(int eval, int a, int depth, int count) {
    const int plies = depth >> 8;
    if (eval == -MATE || plies > FRONTIER_PLIES) return 0;
    return eval + FUTILITY_MARGIN[plies] <= a || count > LATE_MOVE_COUNT[plies];
}

// Depth taken off a quiet move late in the list before its null-window
// search, from the table by depth and move number, one ply less at
// principal-variation nodes, at most LMR_MAX_PLIES; the move keeps at least
// one ply. 0 for none.
int late_move_reduction(int depth, int new_depth, int count, int was_in_check, int alpha, int beta, u32 move,
                        int order_score) {
    if (search_profile != PROFILE_MODERN || was_in_check) return 0;
    if (depth < 3 * 256 || count < 3) return 0;
    if (alpha <= -30000 || beta >= 30000) return 0;
    int r = reduction_table[std::min(depth >> 8, 63)][std::min(count, 63)];
    if (beta - alpha > 1) r -= 256;
    // The move is made: the mover is the side not to move. A move ordered at
    // or above the counter moves (a counter move or castling) is reduced a
    // ply less; away from the frontier, a move that never cut off, or one
    // whose order score is below zero (its continuation history), a ply more,
    // and one that brought its man to bear on the opponent's king a ply less:
    // the quiet follow-up of an attack seldom has a record yet.
    if (order_score >= COUNTER_MOVE_SCORE) r -= 256;
    else if (depth >= LMR_RECORD_MIN_PLIES * 256 &&
             (order_score < 0 || history_entry(side == WHITE ? 1 : 0, move) == 0))
        r += 256;
    if (depth >= LMR_RECORD_MIN_PLIES * 256 && last_move_reaches_king()) r -= 256;
    r = std::min({r & ~255, LMR_MAX_PLIES * 256, new_depth - 256});
    return r > 0 ? r : 0;
}

// Whether a made move is quiet: no capture, en passant or promotion, gives no
// check, earns no extension and is ordered below the killers.
int quiet_late_move(u32 move, int order_score, int extension) {
    return !(move_flags(move) & (F_CAPTURE | F_EP | F_PROMO)) && !in_check && extension == 0 &&
           order_score < KILLER_BAND;
}

// Whether the picker may hand quiet moves over unmade: a frontier node with a
// static score, whose moves get no extension from the node itself (the
// search asks only when the next quiet move would be pruned).
int frontier_defers(int eval, int depth, int e) {
    return eval != -MATE && e == 0 && (depth >> 8) <= FRONTIER_PLIES;
}

// Only a move that quiet_late_move would call quiet once made may wait: its
// extension is zero because the node's base is zero, it gives no check and,
// for a pawn, it is not passed on arrival.
int frontier_unmade(u32 move, int order_score) {
    const u32 flags = move_flags(move);
    if ((flags & (F_CAPTURE | F_EP | F_PROMO | F_CASTLE)) || order_score >= KILLER_BAND) return 0;
    if (!quiet_move_legal(move)) return -1;
    if (quiet_move_checks(move)) return 0;
    if ((flags & F_PAWN) && passed_pawn_extension_unmade(move)) return 0;
    return 1;
}

// The slot of the move that led to this node, or null after a null move or
// at the start of the game record.
static u32* counter_slot() {
    if (hply == 0) return nullptr;
    const u32 last = game_history[hply - 1].move;
    if (last == NOMOVE || (move_flags(last) & F_NULL)) return nullptr;
    return &td.counter_move[side == WHITE ? 0 : 1][move_from(last) & 63][move_to(last) & 63];
}

// Raises the counter move of the opponent's last move, when it is a quiet
// move of the list ordered below it, to just below the killers.
void order_counter_move() {
    if (search_profile != PROFILE_MODERN) return;
    const u32* slot = counter_slot();
    if (!slot || *slot == NOMOVE) return;
    const int i = find_in_list(*slot);
    if (i < 0 || (move_flags(*slot) & (F_CAPTURE | F_EP | F_PROMO))) return;
    if (move_stack[i].score < COUNTER_MOVE_SCORE) move_stack[i].score += COUNTER_MOVE_SCORE;
}

// Records a quiet move that cut off as the counter to the opponent's last move.
void record_counter_move(u32 move) {
    if (search_profile != PROFILE_MODERN) return;
    if (u32* slot = counter_slot()) *slot = move;
}

// The continuation history row for colour c of the move made `back` plies
// ago (1 or 2), by its piece and its square, or null after a null move or
// before the game record. The piece of the move two plies back stands on its
// square unless the last move took it there.
static std::int16_t* continuation_row(int c, int back) {
    if (hply < back) return nullptr;
    const u32 m = game_history[hply - back].move;
    if (m == NOMOVE || (move_flags(m) & F_NULL)) return nullptr;
    const int to = move_to(m) & 63;
    int man = std::abs(int(board[to]));
    const u32 last = game_history[hply - 1].move;
    if (back == 2 && !(move_flags(last) & F_NULL) && (move_to(last) & 63) == to)
        man = std::abs(int(game_history[hply - 1].captured));
    if (man == 0 || man > KING) return nullptr;
    return &td.cont_history[c][man][to][0][0];
}

void generate_search_moves() {
    if (search_profile == PROFILE_MODERN) {
        const int c = side == WHITE ? 0 : 1;
        td.cont_rows[0] = continuation_row(c, 1);
        td.cont_rows[1] = continuation_row(c, 2);
    }
    generate_moves();
    score_moves();
    td.cont_rows[0] = td.cont_rows[1] = nullptr;
}

// Moves an entry by `bonus` and a share of its distance from the limit, so
// that entries saturate instead of overflowing.
static void nudge(std::int16_t& entry, int bonus) {
    const int v = entry + bonus - entry * std::abs(bonus) / CONT_HISTORY_LIMIT;
    entry = std::int16_t(std::clamp(v, -CONT_HISTORY_LIMIT, CONT_HISTORY_LIMIT));
}

void credit_continuation(u32 cutoff_move, const u32* quiets, int n, int depth) {
    if (search_profile != PROFILE_MODERN) return;
    const int c = side == WHITE ? 0 : 1;
    const int p = depth >> 8;
    const int bonus = std::min(CONT_HISTORY_BONUS * p * p, CONT_HISTORY_BONUS_MAX);
    auto index = [](u32 m) { return std::abs(int(board[move_from(m) & 63])) * 64 + (move_to(m) & 63); };
    for (std::int16_t* row : {continuation_row(c, 1), continuation_row(c, 2)}) {
        if (!row) continue;
        nudge(row[index(cutoff_move)], bonus);
        for (int i = 0; i < n; ++i)
            if (quiets[i] != cutoff_move) nudge(row[index(quiets[i])], -bonus);
    }
}

// Whether the node is a null-window node of the modern profile.
static bool modern_scout(int alpha, int beta) {
    return search_profile == PROFILE_MODERN && beta - alpha == 1;
}

// Modern profile: a scout node with no move from the table is searched one
// ply shallower instead of ordering its moves by reduced searches (the
// picker skips internal iterative deepening at every modern scout node; in
// check the evasions keep their depth and their order; after a move that
// reached the king the node keeps its depth too).
int iterative_reduction(int alpha, int beta, int depth, int was_in_check) {
    if (!modern_scout(alpha, beta) || was_in_check || td.stack[ply].tt_move != NOMOVE) return 0;
    return depth >= engine_settings.iidmindepth && !last_move_reaches_king() ? 256 : 0;
}

// Whether the picker orders a node without a table move by reduced searches.
int iid_wanted(int alpha, int beta) {
    return !modern_scout(alpha, beta);
}

// Whether the table move of a node of the modern profile is tested for being
// singular: not at the root, in check or on the first line; a deep enough
// lower or exact bound from the table, and no mate score.
int singular_wanted(int depth, int tt_draft, int tt_bound, int tt_score, int was_in_check) {
    if (search_profile != PROFILE_MODERN || ply == 0 || was_in_check || td.first_line) return 0;
    if (depth < SINGULAR_MIN_PLIES * 256 || td.stack[ply].tt_move == NOMOVE) return 0;
    if (tt_bound != BOUND_LOWER && tt_bound != BOUND_EXACT) return 0;
    if (tt_draft < depth - SINGULAR_DRAFT_SLACK * 256) return 0;
    return tt_score > -30000 && tt_score < 30000;
}

// The bound that every other move must stay below for the table move to be singular.
int singular_bound(int tt_score, int depth) {
    return tt_score - SINGULAR_MARGIN * (depth >> 8);
}
