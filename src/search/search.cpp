// The full-width principal-variation search below the root, with its
// repetition rules, table cut-offs, null move and check evasions.
#include <mutex>

#include "eval/eval.h"
#include "knowledge/knowledge.h"
#include "knowledge/syzygy.h"
#include "search/probe.h"
#include "search/search.h"
#include "search/strength.h"
#include "search/syzygy_search.h"
#include "search/threads.h"
#include "shell/engine.h"
#include "shell/settings.h"

// Ends the line at this node with the given score.
static int leaf(int score) {
    td.pv_length[ply] = ply;
    return score;
}

// True when the last two moves on the board were both null moves.
static bool two_nulls_before() {
    return hply >= 2 && game_history[hply - 1].move == NULLMOVE &&
           game_history[hply - 2].move == NULLMOVE;
}

// Draw by repetition inside the search, or threefold with the game before it.
int is_repetition(int& count) {
    const int f = fifty, h = hply, s = search_start_hply;
    count = 0;
    if (f < 4 || rep_table[(Hashkey >> 32) & 4095] <= 0) return 0;
    for (int i = h - 4; i >= h - f && i >= 0; i -= 2) {
        if (game_history[i].hashkey != Hashkey) continue;
        if (i >= s || h >= s + 4) {
            count = 1;
            return 1;
        }
        count += 1;
        i -= 2;  // the next candidate of the same side lies four plies back
    }
    return count >= 2;
}

// Whether the position with key k, one move ahead, counts as repeated.
int child_repeats(u64 key) {
    const int f = fifty, h = hply, s = search_start_hply;
    if (f < 3 || rep_table[(key >> 32) & 4095] <= 0) return 0;
    int matches = 0;
    for (int i = h - 3; i >= h - f && i >= 0; i -= 2) {
        if (game_history[i].hashkey != key) continue;
        if (i >= s) return 1;
        if (++matches >= 2) return 1;
    }
    return 0;
}

// Whether the node may try a null move: not in check, no threat, no table
// veto, a normal window, off the first line, no double null, and more than
// a knight of piece material on each side.
int null_move_allowed(int was_in_check, int threat, int null_allowed, int beta) {
    return !was_in_check && threat == 0 && fifty < 75 && !engine_settings.patzer && null_allowed &&
           beta > -30000 && beta < 30000 && !td.first_line && !(ply >= 3 && two_nulls_before()) &&
           piece_mat[EVAL_LIGHT] > piece_value[KNIGHT] && piece_mat[EVAL_DARK] > piece_value[KNIGHT];
}

// The tablebase access keeps its own state: one thread probes at a time.
static int tb_probe_shared() {
    static std::mutex tb_lock;
    std::lock_guard<std::mutex> g(tb_lock);
    return tb_probe();
}

// Tablebase result v as a score at the current ply.
static int tb_score(int v) {
    if (v > 0) return 2 * v - ply - 32766;
    if (v < 0) return 2 * v + ply + 32765;
    return 0;
}

// Whether the table move is singular: searched to half the depth with the
// table move left out, every other move fails low against a bound a little
// below the table's score. The test searches this same node again, reading
// the ply's excluded move; that search stores nothing and tries no null
// move, and leaves the ply's table move for the node to set again.
static bool singular_table_move(int depth, int tt_draft, int tt_bound, int tt_score, int was_in_check) {
    if (!singular_wanted(depth, tt_draft, tt_bound, tt_score, was_in_check)) return false;
    NodeRecord& node = td.stack[ply];
    const u32 move = node.tt_move;
    const int bound = singular_bound(tt_score, depth);
    node.excluded = move;
    const int v = search(bound - 1, bound, depth / 2);
    node.tt_move = move;
    return v < bound;
}

// Principal-variation alpha-beta search of the current position.
int search(int alpha, int beta, int depth) {
    int a = alpha, best = -MATE, e = 0, threat = 0, null_allowed = 1;
    NodeRecord& node = td.stack[ply];
    const u32 excluded = node.excluded;  // set for a singular test of this node
    node.excluded = NOMOVE;
    int tt_score = 0, tt_draft = -1, tt_bound = -1;
    const int was_in_check = in_check;
    const int my_lo = td.recapture_lo, my_hi = td.recapture_hi;

    // 1. Count the node, check the clock
    prefetch_here();
    td.refutation_move = NOMOVE;
    {
        const long n = count_node();
        // Often: a busy machine may give this thread a fraction of a
        // processor, and the clock runs all the same.
        if ((n % CLOCK_CHECK_NODES == 0 || n >= strength_stop_nodes) && !helper_thread) check_time();
    }

    // 2. Commands typed during the search (a helper only learns that the
    // main thread has stopped)
    if (helper_thread) {
        if (helpers_stop.load(std::memory_order_relaxed)) throw SearchAbort{};
    } else {
        while (command_pending.load(std::memory_order_relaxed) && search_command_pump)
            if (search_command_pump()) abandon_search();
    }

    // 3. Terminal positions
    if (variant == VARIANT_3CHECK && (checks_given[0] >= 3 || checks_given[1] >= 3)) return leaf(-MATE);
    if (fifty > 100) return leaf(0);
    if (-MATE + ply > beta) return leaf(-MATE + ply);
    int rep_count = 0;
    if (is_repetition(rep_count)) return leaf(0);

    // 4. Horizon
    if (depth < 256) {
        if (ply > td.seldepth) td.seldepth = ply;
        td.pv_length[ply] = ply;
        return quiesce(alpha, beta);
    }

    // 5. Learned positions near the root
    if (learn_probe_enabled && ply < 3 && rep_count == 0 && !excluded) {
        ++td.learn_probes;
        if (LearnEntry* le = learn_lookup(); le && le->depth * 256 + 64 >= depth) {
            ++td.learn_hits;
            store_here(le->score, depth, le->move, BOUND_EXACT, 0);
            if (root_depth > td.seldepth) td.seldepth = root_depth;
            return leaf(le->score);
        }
    }

    // 6. Transposition table
    node.tt_move = NOMOVE;
    HashEntry* h = excluded ? nullptr : probe_here();
    if (h && !engine_settings.patzer && variant != VARIANT_3CHECK) {
        const int g = effective_draft(h);
        node.tt_move = h->move;
        bool skip = false;
        if (node.tt_move == NULLMOVE) {
            node.tt_move = NOMOVE;
            skip = two_nulls_before();
        }
        if (!skip) {
            const int raw = h->score;
            tt_score = score_from_table(raw);
            tt_draft = g;
            tt_bound = h->bound;
            if (g < depth) {
                if (raw < -31000 && h->bound != BOUND_LOWER && alpha > -30000) return leaf(raw + ply);
                if (raw > 31000 && h->bound != BOUND_UPPER && beta < 30000) return leaf(raw - ply);
            }
            const bool usable = (g >= depth || h->bound == BOUND_SOLVED) &&
                                (rep_count == 0 || h->age == hash_age);
            if (usable) {
                const int s = score_from_table(raw);
                const bool deep = g >= depth;
                auto answer = [&](int v) {
                    if (deep && root_depth > td.seldepth) td.seldepth = root_depth;
                    return leaf(v);
                };
                switch (h->bound) {
                case BOUND_SOLVED:
                case BOUND_EXACT: return answer(s);
                case BOUND_LOWER:
                    if (s >= beta) {
                        td.refutation_move = h->move;
                        return answer(s);
                    }
                    break;
                case BOUND_UPPER:
                    if (s <= a) return answer(s);
                    if (s < beta) null_allowed = 0;
                    break;
                }
                if ((h->bound == BOUND_LOWER || h->bound == BOUND_UPPER) && (h->flags & FLAG_MATE_THREAT))
                    threat = 1;
            }
        }
    }

    // 7. Endgame tablebases
    if (piece_count <= tb_max_men && !excluded) {
        ++td.tb_probes;
        const int v = tb_probe_shared();
        if (v != 32767) {
            const int s = tb_score(v);
            ++td.tb_hits;
            store_here(s, 512, NOMOVE, BOUND_SOLVED, 0);
            if (ply > td.seldepth) td.seldepth = ply;
            return leaf(s);
        }
    }
    // Syzygy tables after a capture or a pawn move
    if (fifty == 0 && syzygy_max_men > 0 && !excluded)
        if (int s; syzygy_node(depth, s)) return leaf(s);

    // 8. Line too long for the per-ply tables or the game record
    if (ply >= 63 || hply >= 799) return leaf(evaluate());

    // Modern profile: the static score of a scout node
    const int static_eval = frontier_eval(alpha, beta, was_in_check, threat);
    node.static_eval = static_eval;

    // Modern profile: a static score far above beta ends a frontier node
    if (!excluded)
        if (const int v = reverse_futility(static_eval, beta, depth); v != -MATE) return leaf(v);

    // 9. Null move
    if (!excluded && null_move_allowed(was_in_check, threat, null_allowed, beta) &&
        null_move_hopeful(static_eval, beta)) {
        const int r = null_move_reduction(depth, static_eval, beta);
        make_null_move();
        set_child_window(my_lo, my_hi);
        td.refutation_move = NOMOVE;
        const int score = -search(-beta, -beta + 1, depth - 256 - r);
        unmake_move();
        if (score >= beta && score < 30000 &&
            !(td.pv_length[ply + 1] > ply + 1 && td.pv[ply + 1][ply + 1] == NULLMOVE)) {
            td.pv[ply][ply] = NULLMOVE;
            td.pv_length[ply] = ply + 1;
            td.refutation_move = NOMOVE;
            return score;
        }
        if (score <= -30000) threat = 1;
    }
    if (threat) e = 192;

    // Modern profile: is the table move singular?
    const u32 singular_move =
        !excluded && singular_table_move(depth, tt_draft, tt_bound, tt_score, was_in_check) ? node.tt_move : NOMOVE;

    if (!excluded) depth -= iterative_reduction(alpha, beta, depth, was_in_check);

    // 10. Moves
    generate_search_moves();
    td.refutation_move = NOMOVE;
    order_counter_move();

    // 11. Check evasions: keep the legal replies in their order
    if (was_in_check) {
        int w = first_move[ply];
        for (int i = first_move[ply]; i < first_move[ply + 1]; ++i) {
            if (!make_move(move_stack[i].move)) continue;
            unmake_move();
            move_stack[w++] = move_stack[i];
        }
        first_move[ply + 1] = w;
        const int legal = w - first_move[ply];
        if (legal == 0) {
            store_here(-MATE + ply, 256, NOMOVE, BOUND_SOLVED, threat);
            return leaf(-MATE + ply);
        }
        if (legal == 1) e += 256;
    }

    // 12. Enhanced transposition cutoffs
    if (!excluded && !td.first_line && depth >= engine_settings.etcmindepth && etc_wanted()) {
        if (etc_scan(alpha, beta, depth, e)) return leaf(0);
    }

    // 13. Move loop
    node.picker_started = 0;
    int count = 0, order_score = 0;
    node.quiet_count = 0;  // quiet moves tried here, for the modern profile's history
    const bool frontier = frontier_defers(static_eval, depth, e);
    for (;;) {
        // the picker's reduced searches see this node's recapture window
        td.recapture_lo = my_lo;
        td.recapture_hi = my_hi;
        // Modern profile: when the next quiet move would be pruned, the
        // picker tests it first and hands it over unmade.
        const bool defer = frontier && count > 0 && prune_late_quiet(static_eval, a, depth, count + 1);
        bool made = true;
        const u32 move = next_move(order_score, alpha, beta, depth, defer, made);
        if (move == NOMOVE) break;
        if (move == excluded) {
            if (made) unmake_move();
            continue;
        }
        ++count;
        const bool quiet = !(move_flags(move) & (F_CAPTURE | F_EP | F_PROMO));
        if (quiet && node.quiet_count < 64 && search_profile == PROFILE_MODERN)
            node.quiets[node.quiet_count++] = move;
        // The picker leaves a move unmade only when asked above, that is
        // when it is pruned exactly as it would be once made.
        if (!made) {
            if (best < a) best = a;
            continue;
        }
        int x = move_extension(depth, e, move, order_score, my_lo, my_hi);
        if (move == singular_move && x < 256) x = 256;
        const int new_depth = depth - 256 + x;
        int score;
        // Modern profile: skip or reduce quiet moves late in the list; a
        // reduced move that beats alpha is searched again at full depth.
        if (count > 1 && search_profile == PROFILE_MODERN && quiet_late_move(move, order_score, x)) {
            if (prune_late_quiet(static_eval, a, depth, count)) {
                if (best < a) best = a;
                unmake_move();
                continue;
            }
            if (const int r = late_move_reduction(depth, new_depth, count, was_in_check, a, beta, move, order_score)) {
                set_child_window(my_lo, my_hi);
                score = -search(-a - 1, -a, new_depth - r);
                if (score <= a) {
                    if (score > best) best = score;
                    unmake_move();
                    continue;
                }
            }
        }
        if (beta - a > engine_settings.scoutthreshold && a > alpha && count > 1 && a > -MATE && a < MATE) {
            ++td.scout_searches;
            set_child_window(my_lo, my_hi);
            score = -search(-a - 1, -a, new_depth);
            if (score <= a) {
                ++td.scout_confirmed;
                if (score > best) best = score;
                unmake_move();
                continue;
            }
        }
        set_child_window(my_lo, my_hi);
        score = -search(-beta, -a, new_depth);
        unmake_move();
        if (score > best) {
            best = score;
            if (score > a) {
                if (score >= beta) {
                    // 14. Cutoff
                    if (quiet) {
                        update_history_and_killers(move, score, depth);
                        penalise_quiet_moves(node.quiets, node.quiet_count, move, depth);
                        credit_continuation(move, node.quiets, node.quiet_count, depth);
                        record_counter_move(move);
                    }
                    if (!excluded) store_here(score, depth, move, BOUND_LOWER, threat);
                    ++td.fail_highs;
                    if (count == 1) ++td.first_move_fail_highs;
                    td.pv[ply][ply] = move;
                    td.pv_length[ply] = ply + 1;
                    td.refutation_move = move;
                    return score;
                }
                a = score;
                td.pv[ply][ply] = move;
                for (int j = ply + 1; j < td.pv_length[ply + 1]; ++j) td.pv[ply][j] = td.pv[ply + 1][j];
                td.pv_length[ply] = td.pv_length[ply + 1];
            }
        }
    }

    // 15. End of the moves
    if (count == 0) {
        if (excluded) return leaf(alpha);
        const int s = was_in_check ? -MATE + ply : 0;
        store_here(s, 256, NOMOVE, BOUND_SOLVED, threat);
        return leaf(s);
    }
    if (!excluded) store_here(best, depth, NOMOVE, best > alpha ? BOUND_EXACT : BOUND_UPPER, threat);
    return best;
}
