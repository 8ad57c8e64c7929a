// Root search: one iteration over the root moves with their records, the
// first-move time rule, and the store of the principal variation.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "eval/eval.h"
#include "search/multipv.h"
#include "search/probe.h"
#include "search/search.h"
#include "search/thinking.h"
#include "search/timeman.h"
#include "shell/engine.h"

// Swaps two root entries together with their records.
static void swap_root(int i, int j) {
    std::swap(move_stack[i], move_stack[j]);
    // Records are indexed from the first root move, not from the start of move_stack. Both arrays
    // must move together, because search_root pairs entry i with record i - first.
    std::swap(root_records[i - first_move[0]], root_records[j - first_move[0]]);
}

// Orders the root moves for iteration p (depth in plies).
static void order_root_moves(int p) {
    const int first = first_move[0], last = first_move[1];
    const int n = last - first;
    if (n <= 0) return;
    const int c = side == WHITE ? 0 : 1;

    // 1. Node counts relative to the largest one
    long most = 0;
    for (int i = 0; i < n; ++i) most = std::max(most, root_records[i].nodes);
    // search_root counts nodes just for scouted moves, so the front move has no fresh count of its
    // own. Giving it the maximum keeps its node bonus at the top.
    root_records[0].nodes = most;

    // 2. History range
    int hmax = 0, hmin = 524288;
    for (int i = first; i < last; ++i) {
        const u32 m = move_stack[i].move;
        const int h = history_entry(c, m);
        hmax = std::max(hmax, h);
        // Captures raise hmax but do not lower hmin. With no quiet move on the list hmin keeps its
        // start value, and the span below can come out negative or zero; zero would break the
        // division.
        if (!(move_flags(m) & F_CAPTURE)) hmin = std::min(hmin, h);
    }
    int hspan = hmax - hmin + 1;
    if (hspan == 0) hspan = 1;

    // 3. Scores
    for (int i = first; i < last; ++i) {
        const u32 m = move_stack[i].move;
        const RootMoveRecord& r = root_records[i - first];
        const int h = history_entry(c, m);
        // With 500 nodes against a maximum of 999 the first term is 30; h = 50, hmin = 0 and a
        // span of 101 add 4. The + 1 keeps the divisor above zero when no nodes are recorded.
        long long bonus = 60LL * r.nodes / (most + 1) + 10LL * (h - hmin) / hspan;
        if (move_flags(m) & F_PAWN) bonus += 1;
        if (move_flags(m) & (F_CAPTURE | F_PROMO)) {
            const int v = see(move_from(m), move_to(m), move_promo(m));
            // This bonus shrinks by one per iteration: an exchange value of 300 without promotion
            // gives 2 at p = 6 and nothing from p = 8 on.
            bonus += std::max(0, move_promo(m) - p + v / 100 + 5);
        }
        move_stack[i].score = int(r.score + r.score / 2 + bonus);
    }

    // 4. Hash move to the front
    u32 hm = best_move;
    if (hm == NOMOVE) {
        if (const HashEntry* e = probe_here()) hm = e->move;
    }
    int start = first;
    for (int i = first; i < last; ++i)
        if (hm != NOMOVE && move_stack[i].move == hm) {
            // Moving up by neighbouring swaps keeps the other moves in their order and carries the
            // records along. The sort then starts behind this move.
            for (int j = i; j > first; --j) swap_root(j, j - 1);
            start = first + 1;
            break;
        }

    // 5. The rest by descending score, equal scores keeping their order
    int lo = start, hi = last - 1;
    bool swapped = true;
    // Each round sinks the lowest score to hi, then lifts the highest to lo, so both ends shrink.
    // The strict comparisons leave equal scores alone.
    while (swapped && lo < hi) {
        swapped = false;
        for (int i = lo; i < hi; ++i)
            if (move_stack[i].score < move_stack[i + 1].score) {
                swap_root(i, i + 1);
                swapped = true;
            }
        --hi;
        for (int i = hi; i > lo; --i)
            if (move_stack[i - 1].score < move_stack[i].score) {
                swap_root(i - 1, i);
                swapped = true;
            }
        ++lo;
    }
}

// Copies the child's line behind the root move into row 0.
static void take_child_line(u32 move) {
    td.pv[0][0] = move;
    for (int j = 1; j < td.pv_length[1]; ++j) td.pv[0][j] = td.pv[1][j];
    // Line lengths are end indices counted from the root: pv_length[1] = 3 means replies at plies
    // 1 and 2, so row 0 also ends at 3. Row 1 must be copied before the next child search
    // overwrites it.
    td.pv_length[0] = td.pv_length[1] > 1 ? td.pv_length[1] : 1;
    expected_reply = td.pv_length[0] > 1 ? td.pv[0][1] : NOMOVE;
    pv_depth = root_depth;
}

// One iteration over the root moves inside (alpha, beta).
int search_root(int alpha, int beta, int depth) {
    // 1. Root node
    count_node();
    const int m = evaluate_base() * side;
    // The same window goes to each root child. It is set again before every search call, because
    // search() sets windows for its own children.
    const int lo = m - 500, hi = m + 500;
    // While this is set, search() tries no null move and no enhanced table cutoffs; the first
    // quiescence node reached clears it.
    td.first_line = 1;
    first_root_move_pending = 0;
    if (hply >= 799) return evaluate();

    // 2. Ordering
    const int p = depth / 256;
    order_root_moves(p);
    const int first = first_move[0];
    root_move_count = first_move[1] - first;
    // A zero left from before makes the first move subject to the early-finish rule below. After
    // this step the flag is nonzero in either case.
    if (time_extension_armed == 0) {
        time_extension_armed = 1;
        first_root_move_pending = 1;
    }

    // 3. The moves
    int a = alpha, best = -MATE, legal = 0;
    bool pv_found = false, skipped = false;
    for (int i = first; i < first_move[1]; ++i) {
        const u32 move = move_stack[i].move;
        RootMoveRecord& rec = root_records[i - first];
        if (root_move_excluded(move)) continue;
        if (rec.lost && a > -30000) {
            // Remembered so that an iteration which passed over lost moves is not scored as mate
            // or stalemate for want of a searched move.
            skipped = true;
            continue;
        }
        if (!make_move(move)) continue;
        ++legal;
        root_move_index = i - first;
        print_root_progress(root_move_index, root_move_count, move);
        // Depth is in 1/256 ply: 1536 is six plies and leaves 1280 for the child before any
        // extension.
        const int child_depth = depth - 256 + root_extension(move);

        int score = 0;
        if (legal == 1) {
            // Set before the score is known, so a move and a line exist even if the search is
            // abandoned or no move raises alpha.
            best_move = move;
            td.pv[0][0] = move;
            td.pv_length[0] = 1;
            pv_depth = root_depth;
        } else if (!pv_found) {
            expected_reply = NOMOVE;
            time_extension_armed = 1;
            first_root_move_pending = 0;
        } else {
            const long before = td.nodes.load(std::memory_order_relaxed);
            set_child_window(lo, hi);
            score = -search(-a - 1, -a, child_depth);
            // Counts the scout search alone; a full-window repeat is not included.
            // order_root_moves uses it in the next iteration.
            rec.nodes = td.nodes.load(std::memory_order_relaxed) - before;
            if (score < -31000 && a > -30000) rec.lost = 1;
            if (score <= a) {
                best = std::max(best, score);
                // Capped at the iteration's alpha, not at a: with alpha 10, a 40 and score 25 the
                // record gets 10. Only a move that raises a keeps its real score.
                rec.score = std::min(alpha, score);
                unmake_move();
                continue;
            }
        }
        // Reached by moves tried before a line is found, and by scouted moves that beat a and now
        // need an exact score.
        set_child_window(lo, hi);
        score = -search(-beta, -a, child_depth);
        rec.score = std::min(alpha, score);
        if (score < -31000 && a > -30000) rec.lost = 1;
        unmake_move();

        // First-move rule: a confirmed first move may end the iteration
        if (first_root_move_pending) {
            if (score > previous_score - 50) {
                // The flag was nonzero when the loop began, so zero here means it was cleared
                // during this move's search. The iteration then ends without trying the other
                // moves or storing a root entry.
                if (time_extension_armed == 0 && score < beta) {
                    best_move = move;
                    take_child_line(move);
                    print_thinking(root_depth, score, '&');
                    first_root_move_pending = 0;
                    return score;
                }
                time_extension_armed = 0;
            }
            first_root_move_pending = 0;
        }

        if (score > best) {
            best = score;
            if (score > a) {
                rec.score = score;
                if (score >= beta) {
                    // 4. Fail high
                    if (!(move_flags(move) & (F_CAPTURE | F_EP | F_PROMO))) add_root_history(move, p);
                    best_move = move;
                    // The score is just a lower bound here, so the line is cut to the move itself
                    // and no reply is predicted.
                    expected_reply = NOMOVE;
                    td.pv[0][0] = move;
                    td.pv_length[0] = 1;
                    pv_depth = root_depth;
                    ++td.fail_highs;
                    if (legal == 1) ++td.first_move_fail_highs;
                    return score;
                }
                a = score;
                best_move = move;
                take_child_line(move);
                pv_found = true;
                print_thinking(root_depth, score, '&');
            }
        }
    }

    // 5. After the moves
    if (legal == 0 && !skipped) return in_check ? -MATE : 0;
    // A search that left moves out knows only the best of the others.
    if (root_excluded_count == 0)
        hash_store_root(best, depth, u32(Hashkey), u32(Hashkey >> 32), best_move,
                        best > alpha ? BOUND_EXACT : BOUND_UPPER, 0);
    // Comes after the store, so the table keeps the searched score and not this draw value.
    if (fifty >= 100) return 0;
    // Moves skipped as lost are not counted in legal, so this also holds when they were the sole
    // alternatives.
    if (pv_found && legal == 1 && root_excluded_count == 0) only_move = 1;
    return best;
}

// Writes the principal variation of iteration d into the table, position by position.
void store_pv(int d, int score) {
    int made = 0;
    if (best_move != NOMOVE && make_move(best_move)) {
        made = 1;
        for (int k = 1; ply < 64; ++k) {
            if (k >= td.pv_length[0]) break;
            const u32 next = td.pv[0][k];
            if (next == NOMOVE || next == NULLMOVE) break;
            const HashEntry* h = probe_here();
            // An entry that already names this move is left alone, keeping its own score and
            // draft.
            if ((!h || h->move != next) && std::abs(score) <= 35000) {
                const int s = (k & 1) ? -score : score;
                // For d = 8 the third reply position gets 2048 - 768 = 1280. Lines longer than the
                // iteration, as extensions allow, stop at 0. The score above changes sign with the
                // side to move.
                const int draft = std::max(0, d * 256 - 256 * k);
                hash_store_root(s, draft, u32(Hashkey), u32(Hashkey >> 32), next, BOUND_EXACT, 0);
            }
            if (!make_move(next)) break;
            ++made;
        }
    }
    while (made-- > 0) unmake_move();
}
