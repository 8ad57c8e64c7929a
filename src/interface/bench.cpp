// The built-in benchmark and the test-suite runner.
#include "interface/bench.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "interface/game_output.h"
#include "interface/bench_positions.h"
#include "search/search.h"
#include "search/timeman.h"
#include "shell/engine.h"
#include "shell/output.h"
#include "shell/settings.h"

// Stop time that never comes.
constexpr long FOREVER = 1073741824L;

// Searches the current position to depth and plays the move found.
void bench_position(int depth) {
    // The clock starts after the board is drawn, so console output is not counted in the elapsed
    // time.
    if (post_thinking) display_board();
    start_time = clock_ms();
    // All three stop times lie about twelve days ahead, which leaves depth_limit as the bound on
    // this search.
    easy_stop_time = min_stop_time = max_stop_time = start_time + FOREVER;
    depth_limit = depth;
    searches_out_of_book = 100;
    think();
    const long elapsed = clock_ms() - start_time;
    print_message(OUT_USER, 1, 1, "Time: %ld ms\n", elapsed);
    if (best_move != NOMOVE) make_move(best_move);
    // Charges the time used plus a flat 200 ms and credits the increment, turned from seconds into
    // milliseconds: 60000 left, 1500 used and an increment of 2 give 60300.
    time_left = int(time_left - elapsed - 200 + 1000L * time_control[tc_period].increment);
    moves_to_go -= 1;
    // The position after the played move becomes the new root, so ply goes back to 0 before its
    // moves are generated.
    ply = 0;
    generate_moves();
    computer_side = xside;
    check_game_end();
    // Totals only grow here; run_benchmark zeroes them before its loop, so a call from elsewhere
    // adds to the last run's figures.
    bench_time += elapsed;
    bench_nodes += search_nodes();
    bench_qnodes += td.qnodes;
    bench_scout_searches += td.scout_searches;
    bench_scout_confirmed += td.scout_confirmed;
    bench_fail_highs += td.fail_highs;
    bench_first_fail_highs += td.first_move_fail_highs;
    bench_etc_tries += td.etc_tries;
    bench_etc_cutoffs += td.etc_cutoffs;
}

// Searches the ten benchmark positions to depth level + 5 and prints the summary.
void run_benchmark(int level) {
    // Learning is switched off for the whole run and put back at the end, so any new early exit
    // must restore it too.
    const int saved_learning = engine_settings.learning;
    engine_settings.learning = 0;
    bench_time = bench_nodes = bench_qnodes = 0;
    bench_scout_searches = bench_scout_confirmed = 0;
    bench_fail_highs = bench_first_fail_highs = 0;
    bench_etc_tries = bench_etc_cutoffs = 0;
    book_enabled = 0;
    engine_state = STATE_THINK;
    for (const BenchPosition& p : BENCH_POSITIONS) {
        if (post_thinking) print_message(OUT_USER, 1, 1, "\n\nBest move: %s\n", p.shown_move);
        // Each position is set up afresh, so the move bench_position played in the previous one
        // does not carry over.
        setboard(p.fen);
        bench_position(level + 5);
    }
    engine_state = STATE_IDLE;
    print_message(OUT_USER, 1, 1, "\n\nTest summary\n");
    print_message(OUT_USER, 1, 1, "------------\n");
    print_message(OUT_USER, 1, 1, "Time used: %4.2lf s\n", bench_time / 1000.0);
    // Nodes per millisecond equal thousands of nodes per second: 3000000 nodes in 2000 ms give
    // 1500. A run measured as 0 ms prints 0 instead of dividing by zero.
    const int knps = bench_time > 0 ? int(double(bench_nodes) / double(bench_time)) : 0;
    print_message(OUT_USER, 1, 1, "kNodes per second: %d\n", knps);
    print_message(OUT_USER, 1, 1, "Total nodes=%ld\n", bench_nodes);
    print_message(OUT_USER, 1, 1, "Total qnodes=%ld\n", bench_qnodes);
    // The percentage line is left out when its divisor is zero; 150 confirmed of 200 searches
    // print as 75.0 (200).
    if (bench_scout_searches != 0)
        print_message(OUT_USER, 1, 1, "Alphascouts = %4.1f (%ld)\n",
                      100.0 * double(bench_scout_confirmed) / double(bench_scout_searches), bench_scout_searches);
    if (bench_fail_highs != 0)
        print_message(OUT_USER, 1, 1, "Moveordering = %4.1f (%ld)\n",
                      100.0 * double(bench_first_fail_highs) / double(bench_fail_highs), bench_fail_highs);
    print_message(OUT_USER, 1, 1, "ETC cut ratio: %d/%d\n", int(bench_etc_cutoffs), int(bench_etc_tries));
    book_enabled = 1;
    engine_settings.learning = saved_learning;
}

// Result of reading the words of a solution line.
struct Solution {
    // Filled up to count; the entries beyond it carry no meaning.
    u32 moves[10];
    int count;
    // One flag for the whole line: non-zero means the listed move must not be played.
    int avoid;
};

// Reads the solution words; false (after the error report) when a word
// names no legal move of the current position.
static bool parse_solution(const char* words, Solution& sol) {
    sol.count = 0;
    sol.avoid = 0;
    std::string message = "solution ";
    const char* p = words;
    for (;;) {
        while (*p == ' ') ++p;
        if (*p == '\0') break;
        // Zero-filled and given at most seven characters, so it stays terminated; the rest of a
        // longer word is skipped, not read as another word.
        char word[8] = {};
        int n = 0;
        while (*p != '\0' && *p != ' ') {
            if (n < 7) word[n++] = *p;
            ++p;
        }
        // A marker can follow a four-character move (e2e4?) or a five-character one (e7e8q!). The
        // first one found is cut off with all behind it, so e2e4!? counts as e2e4!. An unmarked
        // word leaves avoid as the earlier words set it.
        for (int at : {4, 5}) {
            if (word[at] == '?') {
                sol.avoid = 1;
                word[at] = '\0';
                break;
            }
            if (word[at] == '!') {
                sol.avoid = 0;
                word[at] = '\0';
                break;
            }
        }
        const int index = find_move_text(word);
        if (index < 0) {
            report_error(word, "unknown command");
            message += "Legal moves are:\n ";
            // The moves of the current position occupy move_stack from first_move[0] up to, but
            // not including, first_move[1].
            for (int i = first_move[0]; i < first_move[1]; ++i) {
                message += move_to_text(move_stack[i].move);
                message += ' ';
            }
            message += '\n';
            print_message(OUT_USER, 1, 0, "%s", message.c_str());
            return false;
        }
        // find_move_text counts from the start of the root's move list, hence the added
        // first_move[0].
        const u32 move = move_stack[first_move[0] + index].move;
        // Moves after the tenth are still checked and echoed, but not stored, which keeps the
        // array in bounds.
        if (sol.count < 10) sol.moves[sol.count++] = move;
        message += move_to_text(move);
        message += ' ';
    }
    message += '\n';
    print_message(OUT_USER, 1, 0, "%s", message.c_str());
    return true;
}

// Whether the search's move solves the position.
static bool solved(const Solution& sol) {
    // A solution line without moves is searched all the same and counts as wrong; this test also
    // ensures moves[0] is filled below.
    if (sol.count == 0) return false;
    if (sol.avoid) return best_move != sol.moves[0];
    for (int i = 0; i < sol.count; ++i)
        if (best_move == sol.moves[i]) return true;
    return false;
}

// Runs a test file, searching every position for the given seconds.
void run_test_suite(int seconds, const char* name) {
    int right = 0, wrong = 0;
    long total_ms = 0, total_nodes = 0;
    FILE* f = std::fopen(name, "r");
    if (!f) {
        print_message(OUT_USER, 1, 0, "file %s does not exist.\n", name);
        return;
    }
    // The searches run as own-move searches without the book, so that a
    // command typed meanwhile is handled as during any own-move search.
    const int saved_state = engine_state, saved_book = book_enabled;
    engine_state = STATE_THINK;
    book_enabled = 0;
    char line[512];
    bool aborted = false;
    while (std::fgets(line, sizeof line, f)) {
        if (char* nl = std::strchr(line, '\n')) *nl = '\0';
        // A carriage return becomes a space, which parse_solution skips as a separator, so it
        // never sticks to the last move.
        if (char* cr = std::strchr(line, '\r')) *cr = ' ';
        if (std::strcmp(line, "end") == 0) break;
        if (std::strncmp(line, "title", 5) == 0) {
            print_message(OUT_USER, 1, 0, "%s\n", std::strlen(line) > 6 ? line + 6 : "");
            print_message(OUT_USER, 1, 1, "%s\n", std::string(70, '=').c_str());
        } else if (std::strncmp(line, "setboard", 8) == 0) {
            // Skips the keyword and one separator; the length test keeps the pointer inside a line
            // that holds the keyword alone. The board stays set for the solution line that
            // follows.
            setboard(std::strlen(line) > 9 ? line + 9 : "");
        } else if (std::strncmp(line, "solution", 8) == 0) {
            Solution sol{};
            if (!parse_solution(std::strlen(line) > 9 ? line + 9 : "", sol)) {
                // Leaves through the loop's end rather than returning, so that the file is closed
                // and the saved state restored; the summary is then skipped.
                aborted = true;
                break;
            }
            start_time = clock_ms();
            time_left = seconds * 1000;
            // All three limits coincide, 50 ms short of the full time: 5 seconds stop the search
            // at 4950 ms.
            easy_stop_time = min_stop_time = max_stop_time = start_time + seconds * 1000L - 50;
            moves_to_go = 1;
            depth_limit = 64;
            think();
            total_ms += clock_ms() - start_time;
            total_nodes += search_nodes();
            const bool ok = solved(sol);
            if (ok)
                ++right;
            else
                ++wrong;
            print_message(OUT_USER, 1, 1, "Move played: %s %s (%d/%d).\n", move_to_text(best_move),
                          ok ? "----------------------> solution correct" : "----------------------> solution incorrect",
                          right, right + wrong);
        }
    }
    std::fclose(f);
    engine_state = saved_state;
    book_enabled = saved_book;
    // Comes after the clean-up above and also keeps total from being zero in the divisions below.
    if (aborted || right + wrong == 0) return;
    const int total = right + wrong;
    print_message(OUT_USER, 1, 0, "\n\n\ntest results summary:\n\n");
    print_message(OUT_USER, 1, 1, "time per position.................%12d\n", seconds);
    print_message(OUT_USER, 1, 1, "total positions searched..........%12d\n", total);
    print_message(OUT_USER, 1, 1, "number right......................%12d\n", right);
    print_message(OUT_USER, 1, 1, "number wrong......................%12d\n", wrong);
    // Integer division drops the fraction, so the two percentages may not add up to 100: 2 right
    // of 3 print as 66 and 33.
    print_message(OUT_USER, 1, 1, "percentage right..................%12d\n", 100 * right / total);
    print_message(OUT_USER, 1, 1, "percentage wrong..................%12d\n", 100 * wrong / total);
    print_message(OUT_USER, 1, 1, "total nodes searched..............%12ld\n", total_nodes);
    const int nps = total_ms > 0 ? int(double(total_nodes) / double(total_ms) * 1000.0) : 0;
    print_message(OUT_USER, 1, 1, "nodes per second..................%12d\n", nps);
    print_message(OUT_USER, 1, 1, "time used.........................%12d\n", int(total_ms / 1000));
}
