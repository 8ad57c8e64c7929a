// Move picker with hash move and internal iterative deepening, and the
// killer and history memory of good quiet moves.
#include <utility>

#include "search/search.h"
#include "search/threads.h"
#include "shell/output.h"
#include "shell/settings.h"

constexpr int HISTORY_LIMIT = 524288;

// Index of a move in the list of the current ply, or -1.
int find_in_list(u32 move) {
    for (int i = first_move[ply]; i < first_move[ply + 1]; ++i)
        if (move_stack[i].move == move) return i;
    return -1;
}

// Removes entry i from the current list (the last entry takes its place).
static MoveEntry take_entry(int i) {
    const MoveEntry e = move_stack[i];
    move_stack[i] = move_stack[--first_move[ply + 1]];
    return e;
}

// Brings the hash move (if listed) to the front of the current list; returns
// where the part ordered by score begins.
int hash_move_to_front() {
    const int first = first_move[ply];
    if (td.stack[ply].tt_move) {
        const int i = find_in_list(td.stack[ply].tt_move);
        if (i >= 0) {
            std::swap(move_stack[first], move_stack[i]);
            return first + 1;
        }
    }
    return first;
}

// One step of the selection sort: the best-scored entry from i on (the first
// of equals) changes places with entry i.
void select_best(int i) {
    const int last = first_move[ply + 1];
    int top = i;
    for (int j = i + 1; j < last; ++j)
        if (move_stack[j].score > move_stack[top].score) top = j;
    std::swap(move_stack[i], move_stack[top]);
}

// Sorts the current list by descending score, the hash move (if present) first.
void sort_with_hash_move_first() {
    for (int i = hash_move_to_front(); i < first_move[ply + 1]; ++i) select_best(i);
}

// Brings entry i to the front of the current list by neighbour swaps.
static void bubble_to_front(int i) {
    for (; i > first_move[ply]; --i) std::swap(move_stack[i], move_stack[i - 1]);
}

// Searches every move of the list at depth d1 - 256; returns the index of
// the best move that raised alpha, or -1.
static int reduced_pass(int alpha, int beta, int d1) {
    int a = alpha, best_index = -1;
    const int lo = td.recapture_lo, hi = td.recapture_hi;
    for (int i = first_move[ply]; i < first_move[ply + 1]; ++i) {
        if (!make_move(move_stack[i].move)) continue;
        set_child_window(lo, hi);
        const int score = -search(-beta, -a, d1 - 256);
        unmake_move();
        if (score > a) {
            a = score;
            best_index = i;
            if (score >= beta) break;
        }
    }
    td.recapture_lo = lo;
    td.recapture_hi = hi;
    return best_index;
}

// Reduced searches at ever smaller depths order the list; returns the best move.
u32 iid_order(int alpha, int beta, int depth, int& score) {
    const int d1 = std::min(depth / 2, depth - 512);
    if (d1 >= engine_settings.iidmindepth) {
        int ignored = 0;
        td.stack[ply].tt_move = iid_order(alpha, beta, d1, ignored);
    } else {
        sort_with_hash_move_first();
    }
    const int i = reduced_pass(alpha, beta, d1);
    if (i < 0) return NOMOVE;
    bubble_to_front(i);
    score = move_stack[first_move[ply]].score;
    return move_stack[first_move[ply]].move;
}

// Next move of the node, already made on the board unless deferred (see the
// header); 0 when none is left.
u32 next_move(int& score, int alpha, int beta, int depth, bool defer, bool& made) {
    made = true;
    if (!td.stack[ply].picker_started) {
        td.stack[ply].picker_started = 1;
        // 1. Hash move
        if (td.stack[ply].tt_move) {
            const int i = find_in_list(td.stack[ply].tt_move);
            if (i >= 0) {
                const MoveEntry e = take_entry(i);
                score = e.score;
                if (make_move(e.move)) return e.move;
            }
        }
        // 2. Internal iterative deepening
        if (depth >= engine_settings.iidmindepth && iid_wanted(alpha, beta)) {
            td.first_line = 0;
            const int d1 = std::min(depth / 2, depth - 512);
            if (d1 >= engine_settings.iidmindepth) {
                int ignored = 0;
                td.stack[ply].tt_move = iid_order(alpha, beta, d1, ignored);
            } else {
                sort_with_hash_move_first();
            }
            const int i = reduced_pass(alpha, beta, d1);
            if (i >= 0) {
                bubble_to_front(i);
                const MoveEntry e = take_entry(first_move[ply]);
                score = e.score;
                td.stack[ply].tt_move = e.move;
                if (make_move(e.move)) return e.move;
            } else {
                td.stack[ply].tt_move = NOMOVE;
            }
        }
    }
    // 3. Highest remaining score
    td.first_line = 0;
    while (first_move[ply + 1] > first_move[ply]) {
        int top = -1, top_score = -1000000000;
        for (int i = first_move[ply]; i < first_move[ply + 1]; ++i)
            if (move_stack[i].score > top_score) {
                top_score = move_stack[i].score;
                top = i;
            }
        if (top < 0) top = first_move[ply];
        const MoveEntry e = take_entry(top);
        score = e.score;
        if (defer) {
            const int wait = frontier_unmade(e.move, e.score);
            if (wait < 0) continue;
            if (wait > 0) {
                made = false;
                return e.move;
            }
        }
        if (make_move(e.move)) return e.move;
    }
    return NOMOVE;
}

// Score bands of the ordering.
constexpr int SCORE_MATE_KILLER1 = 0xA000000, SCORE_MATE_KILLER2 = 0x9000000;
constexpr int SCORE_GOOD_CAPTURE = PROMOTION_SCORE_GOOD;
constexpr int SCORE_KILLER1 = 0x2000000, SCORE_KILLER1_OLD = 0x1FFFFF6;
constexpr int SCORE_KILLER2 = 0x1000000, SCORE_KILLER2_OLD = 0xFFFFEC;
constexpr int SCORE_CASTLE = 0x800000, SCORE_ESCAPE = 0x200000, SCORE_REFUTED = 0x100000;

// Ordering score of one move that is not a promotion.
static int score_move(int from, int to, u32 flags, u32 m) {
    if (td.stack[ply].mate_killer1 && m == td.stack[ply].killer1) return SCORE_MATE_KILLER1;
    if (td.stack[ply].mate_killer2 && m == td.stack[ply].killer2) return SCORE_MATE_KILLER2;
    if (flags & F_CAPTURE) {
        int x = see(from, to, 0);
        if (x >= -15) x += SCORE_GOOD_CAPTURE;
        int victim = (flags & F_EP) ? 0 : (board[to] < 0 ? -board[to] : board[to]);
        return x + (piece_value[victim] >> 2);
    }
    if (m == td.stack[ply].killer1) return SCORE_KILLER1;
    if (ply > 2 && m == td.stack[ply - 2].killer1) return SCORE_KILLER1_OLD;
    if (m == td.stack[ply].killer2) return SCORE_KILLER2;
    if (ply > 2 && m == td.stack[ply - 2].killer2) return SCORE_KILLER2_OLD;
    if (flags & F_CASTLE) return SCORE_CASTLE;
    int man = board[from] < 0 ? -board[from] : board[from];
    int score;
    if (ply <= quiet_exchange_plies()) {
        score = see(from, to, 0);
    } else {
        score = 0;
        if (man > PAWN && (enemy_pawn_attacks & set_mask[to])) {
            score = piece_value[PAWN] - piece_value[man];
            if (score < 0) score = 0;
        }
    }
    if (man > PAWN && (enemy_pawn_attacks & set_mask[from]))
        score += piece_value[man] - piece_value[PAWN] + SCORE_ESCAPE;
    score += td.history[side > 0 ? 0 : 1][from][to] + continuation_score(man, to);
    if (from == move_to(td.refutation_move)) score += SCORE_REFUTED;
    return score + 6 - man;
}

void score_moves() {
    for (int i = first_move[ply]; i < first_move[ply + 1]; ++i) {
        MoveEntry& e = move_stack[i];
        const u32 flags = move_flags(e.move);
        if (!(flags & F_PROMO)) e.score = score_move(move_from(e.move), move_to(e.move), flags, e.move);
    }
}

// History counter of a move for the side to move.
static int& history_of(u32 move) {
    return history_entry(side == WHITE ? 0 : 1, move);
}

// Halves one colour's history table once a counter grows past the limit.
static void age_history(int c) {
    for (auto& row : td.history[c])
        for (int& h : row) h >>= 1;
}

// Credits a quiet cutoff move at a full-width node with killers and history.
void update_history_and_killers(u32 move, int score, int depth) {
    const int p = depth >> 8;
    const int c = side == WHITE ? 0 : 1;
    int& h = history_of(move);
    h += p * p;
    if (h > HISTORY_LIMIT) {
        if (!helper_thread) log_debug(0, c == 0 ? "Aging White history\n" : "Aging Black History\n");
        age_history(c);
    }
    if (move != td.stack[ply].killer1) {
        td.stack[ply].killer2 = td.stack[ply].killer1;
        td.stack[ply].mate_killer2 = td.stack[ply].mate_killer1;
        td.stack[ply].killer1 = move;
    }
    td.stack[ply].mate_killer1 = score > 30000 ? 1 : 0;
}

// Credits a quiet root move that failed high in iteration p.
void add_root_history(u32 move, int p) {
    const int c = side == WHITE ? 0 : 1;
    int& h = history_of(move);
    h += p * p;
    if (h > HISTORY_LIMIT) {
        log_debug(0, "Aging History\n");
        age_history(c);
    }
}

// Modern profile: the quiet moves tried before a quiet cutoff move lose the
// credit a cutoff would have earned (never below zero), so that moves which
// keep failing sink in the order and are reduced more.
void penalise_quiet_moves(const u32* moves, int n, u32 cutoff_move, int depth) {
    if (search_profile != PROFILE_MODERN) return;
    const int p = depth >> 8;
    for (int i = 0; i < n; ++i) {
        if (moves[i] == cutoff_move) continue;
        int& h = history_of(moves[i]);
        h = h > p * p ? h - p * p : 0;
    }
}
