// Several lines of analysis. Each iteration runs one aspiration search per
// line; the k-th leaves out the first moves of the k - 1 lines found before
// it, so that it finds the best of the remaining root moves at full depth.
// The passes after the first reuse the table the first one filled, so a
// further line costs less than a search of its own. With one line none of
// this runs.
#include "search/multipv.h"

#include <algorithm>

#include "search/search.h"
#include "search/thinking.h"
#include "shell/engine.h"

namespace {

struct Line {
    int score;
    int length;
    u32 reply;
    u32 moves[MAXPLY + 1];
};

// The lines of the running iteration and of the one before it.
Line lines[MULTIPV_MAX];
int line_count = 0;
Line last_lines[MULTIPV_MAX];
int last_count = 0;

void keep_line(Line& line, int score) {
    line.score = score;
    line.length = std::clamp(td.pv_length[0], 1, MAXPLY);
    std::copy(td.pv[0], td.pv[0] + line.length, line.moves);
    line.moves[0] = best_move;
    line.reply = line.length > 1 ? line.moves[1] : NOMOVE;
}

// Makes a line the search result: best move, variation, expected reply.
void show_as_result(const Line& line) {
    best_move = line.moves[0];
    std::copy(line.moves, line.moves + line.length, td.pv[0]);
    td.pv_length[0] = line.length;
    expected_reply = line.reply;
    pv_depth = root_depth;
}

void sort_lines() {
    std::stable_sort(lines, lines + line_count, [](const Line& a, const Line& b) { return a.score > b.score; });
}

// The root move the pass tries first: the best line of the last iteration
// whose move is still free.
u32 first_free_move() {
    for (int j = 0; j < last_count; ++j)
        if (!root_move_excluded(last_lines[j].moves[0])) return last_lines[j].moves[0];
    return NOMOVE;
}

}  // namespace

int multipv_count() {
    const int legal = first_move[1] - first_move[0];
    return std::max(1, std::min({multipv_lines, legal, MULTIPV_MAX}));
}

int search_lines(int d, int (*one_pass)(int)) {
    const int wanted = multipv_count();
    const int first_previous = previous_score;
    if (d <= 2) last_count = 0;
    line_count = 0;
    multipv_silent = 1;
    for (int k = 0; k < wanted; ++k) {
        root_excluded_count = k;
        if (k > 0) {
            // Window and first move from the same line of the last iteration.
            previous_score = k < last_count ? last_lines[k].score : first_previous;
            best_move = first_free_move();
        }
        const int score = one_pass(d);
        // The first pass always gives the result; a later one only a new move.
        if (k > 0 && (best_move == NOMOVE || root_move_excluded(best_move))) break;
        keep_line(lines[k], score);
        ++line_count;
        root_excluded[k] = best_move;
        // The first line's variation is stored by the driver once it is the result again.
        if (k > 0) store_pv(d, score);
    }
    root_excluded_count = 0;
    multipv_silent = 0;
    previous_score = first_previous;
    sort_lines();
    show_as_result(lines[0]);
    std::copy(lines, lines + line_count, last_lines);
    last_count = line_count;
    return lines[0].score;
}

void print_lines(int d) {
    for (int k = 0; k < line_count; ++k) {
        show_as_result(lines[k]);
        multipv_shown = k + 1;
        print_thinking(d, lines[k].score, '.');
    }
    multipv_shown = 0;
    show_as_result(lines[0]);
    root_score = lines[0].score;
}

void multipv_abandoned(bool show) {
    multipv_silent = 0;
    if (root_excluded_count == 0) return;
    // The passes finished so far hold this depth's best lines.
    root_excluded_count = 0;
    sort_lines();
    show_as_result(lines[0]);
    if (show) print_lines(root_depth);
}

void multipv_forget() { last_count = 0; }
int multipv_last_count() { return last_count; }
int multipv_last_score(int k) { return last_lines[k].score; }
void multipv_take_last(int k) { show_as_result(last_lines[k]); }
