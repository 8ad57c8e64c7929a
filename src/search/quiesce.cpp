// Quiescence search: captures that do not lose material, queen promotions
// and, from the third iteration on, a few quiet checks and passer pushes.
#include <cstdlib>
#include <utility>

#include "eval/eval.h"
#include "search/probe.h"
#include "search/search.h"
#include "search/threads.h"
#include "shell/engine.h"
#include "shell/settings.h"

// Appends one generated candidate at the end of the current list.
static void push_candidate(u32 move, int score) {
    MoveEntry& e = move_stack[first_move[ply + 1]++];
    e.move = move;
    e.score = score;
}

// Appends a candidate after the victim and exchange rules.
void add_qsearch_move(int from, int to, u32 flags) {
    const int victim = piece_value[std::abs(board[to])];
    if (board[to] == EMPTY && root_depth < 3) return;
    int score = victim;
    if (!no_exchange_filter && victim - piece_value[std::abs(board[from])] < -120) {
        score = exchange_with_pins(from, to, 0, pinned_pieces, pinning_pieces);
        if (score < -120) return;
    }
    push_candidate(make_move_word(from, to, 0, flags), score);
}

// Appends a queen promotion scored by its exchange value.
void add_qsearch_promotion(int from, int to, u32 flags) {
    const int score = exchange_with_pins(from, to, QUEEN, pinned_pieces, pinning_pieces);
    push_candidate(make_move_word(from, to, QUEEN, flags | F_PROMO), score);
}

// Adds moves from one square to every target in a set, flagged by occupancy.
static void add_targets(int from, u64 targets) {
    while (targets) {
        const int to = pop_lsb(targets);
        add_qsearch_move(from, to, board[to] ? F_CAPTURE : 0);
    }
}

// Squares next to a king on its rank or file.
static u64 orthogonal_neighbours(int k) {
    u64 b = 0;
    const int r = row_of(k), f = file_of(k);
    if (r > 0) b |= 1ULL << (k - 8);
    if (r < 7) b |= 1ULL << (k + 8);
    if (f > 0) b |= 1ULL << (k - 1);
    if (f < 7) b |= 1ULL << (k + 1);
    return b;
}

// Pawn candidates of the side to move: captures, promotions, pushes that
// uncover a rank check and pushes of free passed pawns.
static void generate_pawn_moves(u64 own_pawns, u64 enemy, u64 enemy_pawns, int enemy_king) {
    const int dir = side == WHITE ? -8 : 8;
    const int last_row = side == WHITE ? 0 : 7;
    const int start_row = side == WHITE ? 6 : 1;
    const u64 dc = discovered_check_candidates;
    u64 pawns = own_pawns;
    while (pawns) {
        const int s = pop_lsb(pawns);
        const int f = file_of(s);
        // Diagonal captures (towards file a first, then towards file h)
        const int left = s + dir - 1, right = s + dir + 1;
        if (f > 0 && (enemy >> left & 1)) {
            if (row_of(left) == last_row)
                add_qsearch_promotion(s, left, F_CAPTURE | F_PAWN);
            else
                add_qsearch_move(s, left, F_CAPTURE | F_PAWN);
        }
        if (f < 7 && (enemy >> right & 1)) {
            if (row_of(right) == last_row)
                add_qsearch_promotion(s, right, F_CAPTURE | F_PAWN);
            else
                add_qsearch_move(s, right, F_CAPTURE | F_PAWN);
        }
        // Pushes
        const int one = s + dir;
        if (board[one] != EMPTY) continue;
        if (row_of(one) == last_row) {
            add_qsearch_promotion(s, one, F_PAWN);
            continue;
        }
        bool push = false;
        if ((dc >> s & 1) && row_of(s) == row_of(enemy_king)) {
            push = true;
        } else {
            u64 ahead_files = 0x0101010101010101ULL << f;
            if (f > 0) ahead_files |= 0x0101010101010101ULL << (f - 1);
            if (f < 7) ahead_files |= 0x0101010101010101ULL << (f + 1);
            const int r = row_of(s);
            const u64 ahead_rows = side == WHITE ? (1ULL << (8 * r)) - 1 : (r == 7 ? 0 : ~((1ULL << (8 * (r + 1))) - 1));
            const u64 own_file_ahead = (0x0101010101010101ULL << f) & ahead_rows;
            push = !(ahead_files & ahead_rows & enemy_pawns) && !(own_file_ahead & All);
        }
        if (!push) continue;
        add_qsearch_move(s, one, F_PAWN);
        if (row_of(s) == start_row && board[one + dir] == EMPTY) add_qsearch_move(s, one + dir, F_PAWN | F_DOUBLE);
    }
}

// Fills the list of the current ply with the quiescence candidates.
void generate_qsearch_moves() {
    first_move[ply + 1] = first_move[ply];
    const bool white = side == WHITE;
    const u64 own = white ? Whitepieces : Blackpieces;
    const u64 enemy = white ? Blackpieces : Whitepieces;
    const int enemy_king = white ? black_king_sq : white_king_sq;
    const u64 dc = discovered_check_candidates;
    no_exchange_filter = piece_mat[white ? EVAL_DARK : EVAL_LIGHT] <= 517 ? 1 : 0;

    // Pawns, then en passant
    generate_pawn_moves(white ? Whitepawns : Blackpawns, enemy, white ? Blackpawns : Whitepawns, enemy_king);
    if (ep_square > 0) {
        const int f = file_of(ep_square);
        const int a = white ? ep_square + 7 : ep_square - 9;  // from the a-file side
        const int b = white ? ep_square + 9 : ep_square - 7;  // from the h-file side
        const int pawn = white ? PAWN : -PAWN;
        if (f > 0 && board[a] == pawn) add_qsearch_move(a, ep_square, F_CAPTURE | F_EP | F_PAWN);
        if (f < 7 && board[b] == pawn) add_qsearch_move(b, ep_square, F_CAPTURE | F_EP | F_PAWN);
    }

    // Knights
    for (u64 b = white ? Whiteknights : Blackknights; b;) {
        const int s = pop_lsb(b);
        add_targets(s, knight_attacks[s] & ((dc >> s & 1) ? ~own : enemy));
    }
    // Bishops
    for (u64 b = white ? Whitebishops : Blackbishops; b;) {
        const int s = pop_lsb(b);
        add_targets(s, bishop_attack_set(s) & ((dc >> s & 1) ? ~own : enemy));
    }
    // Rooks: captures and contact checks beside the king on its rank or file
    for (u64 b = white ? Whiterooks : Blackrooks; b;) {
        const int s = pop_lsb(b);
        const u64 reach = rook_attack_set(s);
        if (dc >> s & 1) {
            add_targets(s, reach & ~own);
        } else {
            add_targets(s, reach & enemy);
            add_targets(s, reach & ~All & orthogonal_neighbours(enemy_king));
        }
    }
    // Queens: captures and contact checks next to the king
    for (u64 b = white ? Whitequeens : Blackqueens; b;) {
        const int s = pop_lsb(b);
        const u64 reach = queen_attack_set(s);
        add_targets(s, reach & enemy);
        add_targets(s, reach & ~All & king_attacks[enemy_king]);
    }
    // King
    const int k = white ? white_king_sq : black_king_sq;
    add_targets(k, king_attacks[k] & ((dc >> k & 1) ? ~own : enemy));
}

// Resolves captures and threats at a leaf; score from the side to move's view.
int quiesce(int alpha, int beta, int qply) {
    const bool table = quiesce_uses_table(qply);
    // 1. Clock and commands, every 16384 nodes: a quiescence search that
    // runs away must still hear "stop". Not before the first node, so that a
    // clock that has run out still gets its root moves ordered.
    if (table) prefetch_here();
    // A helper looks at the stop flag at every node: the main thread waits
    // for it before it answers, with the clock running.
    if (helper_thread) {
        if (helpers_stop.load(std::memory_order_relaxed)) throw SearchAbort{};
    } else if (const long n = td.nodes.load(std::memory_order_relaxed); n % 16384 == 0 && n != 0) {
        check_time();
        while (command_pending.load(std::memory_order_relaxed) && search_command_pump)
            if (search_command_pump()) abandon_search();
    }
    // 2. No more first-line restrictions below this point
    td.first_line = 0;
    // 3. Mate distance
    if (-MATE + ply > beta) {
        td.pv_length[ply] = ply;
        return -MATE + ply;
    }
    // 4. Three checks given
    if (variant == VARIANT_3CHECK && (checks_given[0] >= 3 || checks_given[1] >= 3)) return -MATE;
    // 5.-7. Leaf limits and draws
    td.pv_length[ply] = ply;
    if (ply >= 63 || hply >= 799) return evaluate();
    if (fifty > 100) return 0;
    int rep_count = 0;
    if (is_repetition(rep_count)) return 0;
    // 8.
    int a = alpha > -MATE + ply ? alpha : -MATE + ply;

    // 9. Transposition table
    td.stack[ply].tt_move = NOMOVE;
    if (HashEntry* h = table ? probe_here() : nullptr; h && variant != VARIANT_3CHECK && !engine_settings.patzer) {
        const int s = score_from_table(h->score);
        if (h->bound == BOUND_SOLVED || h->bound == BOUND_EXACT) return s;
        if (h->bound == BOUND_LOWER && s >= beta) return s;
        if (h->bound == BOUND_UPPER && s <= a) return s;
        td.stack[ply].tt_move = h->move;
    }

    // 10./11. Evasions, or stand pat and the selective generator
    const int checked = in_check;
    int best, stand_pat = 0;
    if (checked) {
        generate_moves();
        score_moves();
        best = -MATE + ply;
    } else {
        stand_pat = stand_pat_score(beta);
        best = stand_pat;
        if (stand_pat > a) {
            if (stand_pat >= beta) return stand_pat;
            a = stand_pat;
        }
        generate_qsearch_moves();
    }

    // 12. Ordering: the hash move first, the rest by score as they are tried
    const int sorted_from = hash_move_to_front();

    // 13. Moves
    int legal = 0;
    for (int i = first_move[ply]; i < first_move[ply + 1]; ++i) {
        if (i >= sorted_from) select_best(i);
        const u32 move = move_stack[i].move;
        const int order = move_stack[i].score;
        if (!checked && order < -10 && order + stand_pat + 300 < alpha) {
            if (legal == 0 && order + stand_pat + 300 > best) best = order + stand_pat + 300;
            break;
        }
        if (!make_move(move)) continue;
        ++legal;
        ++td.qnodes;
        count_node();
        const int score = -quiesce(-beta, -a, qply + 1);
        unmake_move();
        if (score > best) {
            best = score;
            if (score > a) {
                if (score >= beta) {
                    if (table) store_here(score, 0, move, BOUND_LOWER, 0);
                    return score;
                }
                a = score;
            }
        }
    }

    // 14. Result
    if (checked && legal == 0) {
        if (table) store_here(-MATE + ply, 0, NOMOVE, BOUND_EXACT, 0);
        return -MATE + ply;
    }
    if (table) store_here(best, 0, NOMOVE, best > alpha ? BOUND_EXACT : BOUND_UPPER, 0);
    return best;
}
