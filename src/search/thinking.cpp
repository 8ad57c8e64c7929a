// Thinking lines, root progress, kibitz line and search statistics.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "eval/eval.h"
#include "search/multipv.h"
#include "search/probe.h"
#include "search/search.h"
#include "search/syzygy_search.h"
#include "search/thinking.h"
#include "search/timeman.h"
#include "shell/engine.h"
#include "shell/output.h"

// Standard notation of a move in the current position. Below the root the
// move list of the position is generated first (the notation needs it),
// into the free part of the move stack behind the root list.
static std::string san_here(u32 move) {
    if (ply >= 2) first_move[ply] = first_move[1];
    if (ply >= 1) generate_moves();
    return move_to_san(move);
}

// Whether a table move is one of the legal moves of the current position.
static bool legal_here(u32 move) {
    if (move == NOMOVE || move == NULLMOVE) return false;
    if (ply >= 2) first_move[ply] = first_move[1];
    if (ply >= 1) generate_moves();
    for (int i = first_move[ply]; i < first_move[ply + 1]; ++i)
        if (move_stack[i].move == move) {
            if (!make_move(move)) return false;
            unmake_move();
            return true;
        }
    return false;
}

// Standard notation of the pondered move, which is on the board already.
static std::string pondered_san() {
    const int saved = ply;
    ply = 2;
    unmake_move();
    std::string s = san_here(pondered_move);
    make_move(pondered_move);
    ply = saved;
    return s;
}

// Win, draw and loss chances in per mille for a score of the side to move:
// a logistic curve for each, the win 50 % at WDL_MIDPOINT centipawns and
// the loss at -WDL_MIDPOINT, WDL_SPREAD centipawns wide, the draw the rest;
// a mate score is a sure win or loss.
constexpr double WDL_MIDPOINT = 150.0, WDL_SPREAD = 60.0;
void score_to_wdl(int score, int& win, int& draw, int& loss) {
    if (score > 30000 || score < -30000) {
        win = score > 0 ? 1000 : 0;
        loss = 1000 - win;
        draw = 0;
        return;
    }
    auto chance = [](double x) { return int(std::lround(1000.0 / (1.0 + std::exp((WDL_MIDPOINT - x) / WDL_SPREAD)))); };
    win = chance(score);
    loss = std::min(chance(-score), 1000 - win);
    draw = 1000 - win - loss;
}

// UCI thinking line: depth, score (a bound after a fail high or low), nodes,
// speed, time and the variation in UCI move texts; with several lines each
// names its number.
static void print_uci_info(int depth, int score, char marker) {
    const long elapsed = clock_ms() - start_time;
    char head[240];
    int n = std::snprintf(head, sizeof head, "info ");
    if (multipv_shown > 0) n += std::snprintf(head + n, sizeof head - n, "multipv %d ", multipv_shown);
    n += std::snprintf(head + n, sizeof head - n, "depth %d seldepth %d score ", depth, std::max(td.seldepth, depth));
    if (score > 30000)
        n += std::snprintf(head + n, sizeof head - n, "mate %d", (32768 - score) / 2);
    else if (score < -30000)
        n += std::snprintf(head + n, sizeof head - n, "mate -%d", (32768 + score) / 2);
    else
        n += std::snprintf(head + n, sizeof head - n, "cp %d", score);
    if (marker == '+') n += std::snprintf(head + n, sizeof head - n, " lowerbound");
    if (marker == '-') n += std::snprintf(head + n, sizeof head - n, " upperbound");
    if (uci_show_wdl) {
        int win = 0, draw = 0, loss = 0;
        score_to_wdl(score, win, draw, loss);
        n += std::snprintf(head + n, sizeof head - n, " wdl %d %d %d", win, draw, loss);
    }
    std::snprintf(head + n, sizeof head - n, " nodes %ld nps %ld time %ld", search_nodes(),
                  elapsed > 0 ? long(search_nodes() * 1000.0 / double(elapsed)) : 0L, elapsed);
    std::string text;
    int made = 0;
    u32 move = best_move;
    for (int i = 1; move != NOMOVE && move != NULLMOVE && made < MAXPLY - 1; i++) {
        const std::string uci = move_to_uci(move, uci_chess960);
        if (!make_move(move)) break;
        ++made;
        text += " " + uci;
        // The line goes on from the table once the stored variation is used up.
        if (i < td.pv_length[0]) {
            move = td.pv[0][i];
        } else {
            const HashEntry* h = ply <= 2 * depth ? probe_here() : nullptr;
            move = h && legal_here(h->move) ? h->move : NOMOVE;
            int reps = 0;
            if (is_repetition(reps)) move = NOMOVE;
        }
    }
    while (made-- > 0) unmake_move();
    print_message(OUT_ALWAYS, 1, 0, "%s%s%s\n", head, text.empty() ? "" : " pv", text.c_str());
}

// Shows the principal variation of iteration depth with its score and mark.
void print_thinking(int depth, int score, char marker) {
    score = syzygy_shown_score(score);
    root_score = score;
    if (multipv_silent) return;
    if (protocol == PROTOCOL_UCI) {
        print_uci_info(depth, score, marker);
        return;
    }
    // 1.-3. Quiet while the search is short and nothing decisive was found
    if (search_nodes() <= 10000 && score > -30000 && score < 30000 && score != 0 && score != 1 && score != -1) return;
    if (!post_thinking) return;

    // 4. A ponder search without a predicted move runs for the opponent
    const int shown = (engine_state == STATE_PONDER && pondered_move == 0) ? -score : score;
    const long elapsed = clock_ms() - start_time;
    const bool console = protocol == PROTOCOL_CONSOLE;

    // 5./6. Head of the line
    if (console) {
        const long minutes = elapsed / 60000;
        const double seconds = double(elapsed % 60000) / 1000.0;
        if (shown > 30000)
            print_message(OUT_USER, 1, 0, "\r%3d(%2d)%c %3ld:%05.2f %9ld  MATE%d", depth, td.seldepth, marker,
                          minutes, seconds, search_nodes(), (32768 - shown) / 2);
        else if (shown < -30000)
            print_message(OUT_USER, 1, 0, "\r%3d(%2d)%c %3ld:%05.2f %9ld -MATE%d", depth, td.seldepth, marker,
                          minutes, seconds, search_nodes(), (32768 + shown) / 2);
        else
            print_message(OUT_USER, 1, 0, "\r%3d(%2d)%c %3ld:%05.2f %9ld  %+6.2f", depth, td.seldepth, marker,
                          minutes, seconds, search_nodes(), shown / 100.0);
    } else {
        print_message(OUT_ALWAYS, 1, 0, "%d%c %d %ld %ld", depth, marker, shown, elapsed / 10, search_nodes());
    }

    // 7. The pondered move leads the line
    if (engine_state == STATE_PONDER && pondered_move != 0)
        print_message(OUT_ALWAYS, 1, 1, " %s", pondered_san().c_str());

    // 8. Nothing to show without a best move
    if (best_move == NOMOVE) return;

    // 9. The variation, continued from the table once the line is used up
    std::string text;
    int made = 0, count = 0, i = 1;
    bool from_table = false;
    u32 move = best_move;
    for (;;) {
        const std::string san = san_here(move);
        if (!make_move(move)) break;
        ++made;
        ++count;
        if (console && count % 6 == 0) text += "\n" + std::string(37, ' ');
        text += from_table ? " (" + san + ")" : " " + san;
        if (count >= 40) break;
        u32 next = NOMOVE;
        if (!from_table && i < td.pv_length[0]) {
            next = td.pv[0][i++];
        } else if (ply <= 2 * depth) {
            if (const HashEntry* h = probe_here()) next = h->move;
            from_table = true;
        }
        if (next == NOMOVE || ply >= 64) break;
        int reps = 0;
        if (is_repetition(reps)) {
            text += reps > 1 ? " <REP>" : " <rep>";
            break;
        }
        if (fifty >= 100) {
            text += " <50>";
            break;
        }
        if (from_table && !legal_here(next)) break;
        if (!from_table && next == NULLMOVE) break;
        move = next;
    }

    // 10. Back to the root and out
    while (made-- > 0) unmake_move();
    print_message(OUT_ALWAYS, 1, 1, "%s\n", text.c_str());
}

// Console progress line for the root move being searched.
void print_root_progress(int index, int count, u32 move) {
    // UCI: the move being searched, at most once a second after the first second.
    if (protocol == PROTOCOL_UCI) {
        static long last_shown = 0;
        const long now = clock_ms();
        if (now - start_time < 1000 || (now - last_shown < 1000 && now >= last_shown)) return;
        last_shown = now;
        print_message(OUT_ALWAYS, 1, 0, "info currmove %s currmovenumber %d\n", move_to_uci(move, uci_chess960),
                      index + 1);
        (void)count;
        return;
    }
    if (protocol != PROTOCOL_CONSOLE || !post_thinking || search_nodes() < 200000) return;
    print_message(OUT_USER, 0, 1, "(%d/%d) %s\r", index, count, move_to_text(move));
}

// Server kibitz line: depth, score, speed and the numbered variation.
void print_kibitz() {
    print_message(OUT_ALWAYS, 1, 0, "%s", opponent_is_computer ? "tellall " : "tellothers ");
    long elapsed = clock_ms() - start_time;
    if (elapsed == 0) elapsed = 1;
    const long speed = search_nodes() / elapsed;
    const int score = root_score;
    if (score > 30000)
        print_message(OUT_ALWAYS, 1, 1, "%d(%d). MATE%d (%ld knps)", pv_depth, td.seldepth, (32768 - score) / 2, speed);
    else if (score < -30000)
        print_message(OUT_ALWAYS, 1, 1, "%d(%d). -MATE%d (%ld knps)", pv_depth, td.seldepth, (32768 + score) / 2,
                      speed);
    else
        print_message(OUT_ALWAYS, 1, 1, "%d(%d). %+.2f (%ld knps)", pv_depth, td.seldepth, score / 100.0, speed);
    if (td.tb_probes > 0) print_message(OUT_ALWAYS, 1, 1, " TB=%ld/%ld", td.tb_hits, td.tb_probes);
    if (fifty > 60) print_message(OUT_ALWAYS, 1, 1, " Fifty=%d", fifty / 2);

    std::string text;
    char buf[32];
    int n = hply / 2;
    if (side == BLACK) {
        std::snprintf(buf, sizeof buf, " %d...", n + 1);
        text += buf;
    }
    int made = 0;
    for (int i = 0;; ++i) {
        if (i >= td.pv_length[0]) {
            text += " [H]";
            break;
        }
        const u32 move = td.pv[0][i];
        if (move == NOMOVE || move == NULLMOVE) break;
        const std::string san = san_here(move);
        if (!make_move(move)) break;
        ++made;
        if (side == BLACK) {
            ++n;
            std::snprintf(buf, sizeof buf, " %d.", n);
            text += buf;
        }
        text += " " + san;
        if (ply > 39) break;
        int reps = 0;
        if (is_repetition(reps)) {
            text += reps > 1 ? " <REP>" : " <rep>";
            break;
        }
        if (fifty >= 100) {
            text += " <50>";
            break;
        }
    }
    while (made-- > 0) unmake_move();
    print_message(OUT_ALWAYS, 1, 1, "%s\n", text.c_str());
}
