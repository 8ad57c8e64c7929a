// Think driver: book, root preparation, iterative deepening with aspiration
// windows, the stop rules, the book-hole record and the abandoning of a search.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "knowledge/knowledge.h"
#include "search/multipv.h"
#include "search/probe.h"
#include "search/search.h"
#include "search/syzygy_search.h"
#include "search/thinking.h"
#include "search/threads.h"
#include "search/timeman.h"
#include "shell/engine.h"
#include "shell/output.h"
#include "shell/settings.h"
#include "eval/eval.h"

// Zeroes every counter of one search.
static void reset_counters() {
    reset_thread_counters();
    clear_helper_counts();
}

// Empties the search memory: history, killers, root records, variation.
static void clear_search_tables() {
    std::memset(td.history, 0, sizeof td.history);
    std::memset(td.counter_move, 0, sizeof td.counter_move);
    std::memset(td.cont_history, 0, sizeof td.cont_history);
    clear_killers();
    std::memset(root_records, 0, sizeof root_records);
    std::memset(td.pv, 0, sizeof td.pv);
    std::memset(td.pv_length, 0, sizeof td.pv_length);
}

// Scores the root moves by quiescence, drops illegal ones, finds an easy move.
static void prepare_root() {
    previous_score = 0;
    root_depth = 1;
    int best = -1000000, second = -1000000;
    u32 candidate = NOMOVE;
    int i = first_move[0];
    while (i < first_move[1]) {
        const u32 m = move_stack[i].move;
        if (!make_move(m)) {
            move_stack[i] = move_stack[--first_move[1]];
            continue;
        }
        int score = -quiesce(-32768, 32768);
        if ((move_flags(m) & F_PROMO) && move_promo(m) == QUEEN) score += 5;
        unmake_move();
        move_stack[i].score = score;
        if (score > best) {
            second = best;
            best = score;
            candidate = m;
        } else if (score > second) {
            second = score;
        }
        ++i;
    }
    easy_move_candidate = NOMOVE;
    if (engine_settings.easymove != 0 && candidate != NOMOVE && best - second >= engine_settings.easymove &&
        hply > 0) {
        const u32 last = game_history[hply - 1].move;
        if ((move_flags(last) & F_CAPTURE) && !(move_flags(last) & F_NULL) && move_to(candidate) == move_to(last))
            easy_move_candidate = candidate;
    }
}

// Consults the learning table for the root position.
static void consult_learning() {
    if (count_repetitions() != 0) return;
    const LearnEntry* le = learn_lookup();
    // A learned move that is not legal here (a damaged file, or another
    // position with the same key) is not used.
    if (!le || find_in_list(le->move) < 0) return;
    if (position_learning) depth_limit = std::max(depth_limit, int(le->depth));
    best_move = le->move;
    previous_score = le->score;
    pv_depth = le->depth;
    const int depth = le->depth, score = le->score;
    const u32 move = le->move;
    print_thinking(pv_depth, previous_score, ':');
    print_message(OUT_LOG, 1, 0, "Rootposition found in learnfile: depth=%d, score=%d, move=%s\n", depth, score,
                  move_to_san(move));
    if (easy_move_candidate != move) easy_move_candidate = NOMOVE;
    learn_probe_enabled = 1;
}

// Upper bound of the first window and the widening after a fail high.
void aspiration_window(int previous, int& beta1, int& widening) {
    const double x = std::max(100, std::abs(previous));
    const int w1 = int(std::floor(30.0 * std::sqrt(x / 100.0)));
    widening = int(std::floor(125.0 * std::sqrt(x / 100.0)));
    beta1 = std::max(previous / 2, previous + w1);
}

// One iteration at depth d with the aspiration windows; returns its score.
static int iterate(int d) {
    int beta1 = 0, w2 = 0;
    aspiration_window(previous_score, beta1, w2);
    const int depth = d * 256 + 64;
    int score = search_root(-40000, beta1, depth);
    if (score >= beta1) {
        print_thinking(d, score, '+');
        const int beta2 = score + w2;
        score = search_root(-40000, beta2, depth);
        if (score >= beta2 && !(score > 175 && (d & 1))) {
            print_thinking(d, score, '+');
            score = search_root(-40000, 40000, depth);
        }
    }
    return score;
}

// Appends the game so far and the search result to the book-hole file.
static bool write_book_hole() {
    FILE* f = std::fopen("hole.txt", "a");
    if (!f) {
        print_message(OUT_USER, 1, 0, "Could not open file hole.txt\n");
        return false;
    }
    for (int i = 0; i < hply; ++i) {
        if (i % 2 == 0) std::fprintf(f, "%d.", i / 2 + 1);
        std::fprintf(f, "%s ", move_to_text(game_history[i].move));
    }
    std::fprintf(f, "(%s) %d/%4.2f\n", move_to_text(best_move), root_depth, root_score / 100.0);
    std::fclose(f);
    return true;
}

// Takes the pondered move back after a ponder search and returns to idle.
static void leave_ponder() {
    if (pondered_move != 0 && hply > 0 && game_history[hply - 1].move == pondered_move) unmake_move();
    ply = 0;
    generate_moves();
    engine_state = STATE_IDLE;
}

// The first legal move of the root list, or NOMOVE.
static u32 first_legal_root_move() {
    for (int i = first_move[0]; i < first_move[1]; ++i)
        if (make_move(move_stack[i].move)) {
            unmake_move();
            return move_stack[i].move;
        }
    return NOMOVE;
}

// Answers a ping that arrived during the search.
static void answer_pending_ping() {
    if (pending_pong >= 0) {
        print_message(OUT_ALWAYS, 1, 0, "pong %d\n", pending_pong);
        pending_pong = -1;
    }
}

// The iterations and everything after them up to the final clock check.
static void deepen() {
    // 4. Fresh tables
    clear_search_tables();
    if (post_thinking) print_message(OUT_USER, 1, 0, "ply       time        nodes   score  pv\n");

    // 5.-8. Root preparation, learning table, easy move
    prepare_root();
    syzygy_filter_root();
    only_move = 0;
    saved_max_stop_time = engine_state == STATE_THINK ? max_stop_time : 0;
    learn_probe_enabled = 0;
    consult_learning();
    start_helpers();
    if (easy_move_candidate != NOMOVE)
        print_message(OUT_USER, 1, 0, "Potential easymove: %s\n", move_to_san(easy_move_candidate));

    // 9. Iterative deepening
    long iteration_start = search_nodes();
    for (int d = FIRST_ITERATION; d <= depth_limit; ++d) {
        root_depth = d;
        td.seldepth = 0;
        time_extension_armed = 0;
        extension_ply_limit = std::max(engine_settings.extensionlimit, d);
        const bool several = multipv_count() > 1;
        const int score = several ? search_lines(d, iterate) : iterate(d);
        first_iteration_done = 1;
        previous_score = score;
        if (several)
            print_lines(d);
        else
            print_thinking(d, score, '.');
        store_pv(d, score);
        if (searches_out_of_book < 20) {
            learn_store(score, d, best_move);
            if (saved_max_stop_time > 0) max_stop_time = saved_max_stop_time;
        }
        if (best_move != easy_move_candidate) easy_move_candidate = NOMOVE;
        const long t = clock_ms();
        if (t > easy_stop_time && easy_move_candidate != NOMOVE) {
            print_message(OUT_USER, 1, 0, "Making easymove\n");
            break;
        }
        if (t > min_stop_time || only_move) {
            print_message(OUT_USER, 1, 0, "Time is up\n");
            break;
        }
        if (score < 0 && score - d <= -MATE - mate_confirm_plies()) break;
        if (score > 0 && score + d >= MATE + mate_confirm_plies()) break;
        if (d > td.seldepth) break;
        // A node budget: no iteration that would likely overrun it (the next
        // one costs about twice the last).
        const long searched = search_nodes();
        if (soft_node_limit > 0 && searched + 2 * (searched - iteration_start) >= soft_node_limit) break;
        iteration_start = searched;
        last_iteration_end = t;
    }

    // 10. A ponder search that ran out of iterations
    if (engine_state == STATE_PONDER) {
        leave_ponder();
        may_ponder = 0;
    }

    // 11. Book-hole record
    const int bookhole = engine_settings.bookhole;
    if (searches_out_of_book <= 1 && hply > 2 && hply < bookhole && bookhole > 0 && protocol != PROTOCOL_FRITZ)
        if (!write_book_hole()) {
            answer_pending_ping();
            return;
        }

    // 12. Final clock check
    search_aborted = 1;
    check_time();
    answer_pending_ping();
}

// Runs one search: book move, or iterative deepening until a stop rule,
// the clock or a command ends it. Results stay in the search globals.
void think() {
    // 1. Reset
    ply = 0;
    reset_counters();
    best_move = NOMOVE;
    search_out_of_time = 0;
    first_iteration_done = 0;
    search_start_hply = hply;
    pv_depth = 0;
    easy_move_candidate = NOMOVE;
    expected_reply = NOMOVE;

    // 2. Book
    if ((book_move_played || searches_out_of_book < 6) && engine_state == STATE_THINK &&
        protocol != PROTOCOL_FRITZ && variant != VARIANT_3CHECK && book_enabled) {
        const u32 m = book_select();
        if (m != NOMOVE) {
            best_move = m;
            book_move_played = 1;
            searches_out_of_book = 0;
            search_aborted = 1;
            return;
        }
    }
    book_move_played = 0;
    searches_out_of_book += 1;
    search_aborted = 0;

    // 3. Abort point: a stopping command or the clock ends the search here;
    // an abandon with search_aborted clear starts the search over.
    for (;;) {
        try {
            deepen();
            stop_helpers();
            first_iteration_stop_time = 0;
            return;
        } catch (const SearchAbort&) {
            stop_helpers();
            while (ply > 0) unmake_move();
            assert(board_check() == 0);
            multipv_abandoned(search_aborted != 0);
            if (search_aborted) break;
        }
    }

    // 13. Exit path. An own move out of time before any root move was
    // searched still needs a move: the first legal one of the root list.
    if (search_out_of_time && best_move == NOMOVE && engine_state == STATE_THINK) best_move = first_legal_root_move();
    first_iteration_stop_time = 0;
    answer_pending_ping();
    if (engine_state == STATE_PONDER) leave_ponder();
}

// Chooses the move to ponder on and makes it; 1 when one is on the board.
int select_ponder_move() {
    if (book_move_played) {
        pondered_move = 0;
        return 0;
    }
    pondered_move = expected_reply;
    if (pondered_move == NOMOVE) {
        if (const HashEntry* h = probe_here()) pondered_move = h->move;
    }
    if (pondered_move == NOMOVE || pondered_move == NULLMOVE) {
        pondered_move = 0;
        print_message(OUT_USER, 1, 0, "No pondermove selected\n");
        return 0;
    }
    // A table move must be one of the legal moves of the position.
    bool listed = false;
    for (int i = first_move[0]; i < first_move[1]; ++i)
        if (move_stack[i].move == pondered_move) listed = true;
    char text[32];
    std::snprintf(text, sizeof text, "%s", move_to_text(pondered_move));
    if (!listed || !make_move(pondered_move)) {
        pondered_move = 0;
        return 0;
    }
    if (book_probe()) {
        print_message(OUT_USER, 1, 0, "Position after pondermove %s found in book\n", text);
        unmake_move();
        pondered_move = 0;
        return 0;
    }
    print_message(OUT_USER, 1, 0, "Pondermove selected: %s\n", text);
    return 1;
}
