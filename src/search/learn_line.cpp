// The learning pass ("learn N"): the engine plays a short line against
// itself, searching each position to a fixed depth, then re-searches the line
// backwards until its moves stop changing. Every iteration of every search
// goes into the learning table, which is saved after each pass.
#include <cstdio>

#include "knowledge/knowledge.h"
#include "search/probe.h"
#include "search/search.h"
#include "search/timeman.h"
#include "shell/engine.h"
#include "shell/output.h"
#include "shell/settings.h"

// Longest line of a pass, and the room for one position's FEN text.
constexpr int LEARN_LINE_PLIES = 14;
constexpr int LEARN_FEN_SIZE = 128;

// The positions of the line and the moves played from them.
static char line_fen[LEARN_LINE_PLIES][LEARN_FEN_SIZE];
static u32 line_move[LEARN_LINE_PLIES];

// Starts a new output line and shows the moves that lead to position k.
static void show_line_to(int k, int no_stamp) {
    print_message(OUT_USER, 1, no_stamp, "\n");
    for (int i = 0; i < k; ++i) print_message(OUT_USER, 1, 1, "%s ", move_to_text(line_move[i]));
}

// Searches the current position to depth plies without a clock; the think
// driver stores each iteration in the learning table.
static void search_for_learning(int depth) {
    ply = 0;
    generate_moves();
    start_time = clock_ms();
    depth_limit = depth;
    max_stop_time = min_stop_time = easy_stop_time = start_time + (1L << 30);
    searches_out_of_book = 2;
    think();
}

// Shows the table score of the current position from White's view; the
// score, or 0 without an entry.
static int show_table_score(int no_stamp) {
    const HashEntry* h = probe_here();
    if (!h) return 0;
    print_message(OUT_USER, 1, no_stamp, "\nscore=%d", h->score * side);
    return h->score;
}

// Plays the line forward from position k; returns the new k. A search that
// finds no move (mate or stalemate on the board) ends the line there.
static int play_forward(int k, int depth) {
    while (k < LEARN_LINE_PLIES) {
        std::snprintf(line_fen[k], LEARN_FEN_SIZE, "%s", board_to_fen());
        show_line_to(k, 0);
        search_for_learning(depth);
        if (best_move == NOMOVE) break;
        const HashEntry* h = probe_here();
        const int score = show_table_score(0);
        if (h && (score > 250 || score < -250)) {
            make_move(best_move);
            return k + 1;
        }
        line_move[k] = best_move;
        make_move(best_move);
        ++k;
    }
    return k;
}

// Re-searches positions j = k down to 0 from their FEN texts; true when a
// best move differs from the one played. The board ends at position 0.
static bool search_backward(int k, int depth) {
    bool changed = false;
    for (int j = k; j >= 0; --j) {
        setboard(line_fen[j]);
        show_line_to(j, 0);
        search_for_learning(depth);
        if (best_move != line_move[j]) changed = true;
        print_message(OUT_USER, 1, 1, "(%s)", move_to_text(best_move));
        show_table_score(1);
    }
    return changed;
}

// Runs passes until a backward phase changes nothing. The book stays off
// afterwards and position learning stays on.
void learn_line(int depth) {
    book_enabled = 0;
    book_move_played = 0;
    engine_state = STATE_THINK;
    position_learning = 1;
    int k = 0;
    for (int pass = 1;; ++pass) {
        print_message(OUT_USER, 1, 0, "Iteration %d\n", pass);
        k = play_forward(k, depth) - 2;
        bool changed = false;
        if (k >= 0) {
            changed = search_backward(k, depth);
            // A search that was stopped without a move cannot start a new line.
            if (changed && best_move == NOMOVE) changed = false;
            if (changed) {
                line_move[0] = best_move;
                make_move(best_move);
                k = 1;
            }
        }
        print_message(OUT_USER, 1, 1, "\n");
        if (engine_settings.learning & 2) learn_save(program_name);
        if (!changed) break;
    }
    ply = 0;
    generate_moves();
}
