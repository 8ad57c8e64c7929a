// The UCI dialect: identification, position set-up, "go" mapped onto the
// time allocation and the think driver, the commands that arrive while a
// search runs, and the one bestmove answer of every "go".
#include "interface/uci.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "interface/command.h"
#include "interface/handlers.h"
#include "interface/processors.h"
#include "interface/protocol.h"
#include "search/search.h"
#include "search/strength.h"
#include "search/timeman.h"
#include "search/tt.h"
#include "shell/engine.h"
#include "shell/output.h"
#include "shell/settings.h"

namespace {

constexpr char START_FEN[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// Largest "go nodes" kept: far beyond any search, and no overflow when it is
// added to the nodes already searched.
constexpr long UCI_NODES_MAX = 1L << 40;

// The running (or last) "go".
struct UciGo {
    int active = 0;       // a bestmove is still owed
    int wait_for_stop = 0;  // "infinite" or "ponder": answer only after stop/ponderhit
    int stop_seen = 0;    // stop (or ponderhit of a finished ponder search) arrived
    int root_hply = 0;    // hply of the searched position
    u32 pondered = 0;     // "go ponder": the last move of the position
    long movetime = -1;   // fixed time per move in ms, -1 none
    long nodes = 0;       // node limit, applied once the engine thinks on its own time
    int held = 0;         // a finished search's answer waits for stop/ponderhit
    char held_text[64] = "";
};

UciGo go_state;

// Splits a text into blank-separated words.
std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// Text that travels with the record (the whole line, beyond 255 characters).
const std::string& line_of(const Command* cmd) { return uci_line_text[cmd - command_ring]; }

void info_string(const char* format, const char* text) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, format, text);
    print_message(OUT_ALWAYS, 1, 0, "info string %s\n", buffer);
}

// The answer to "uci": name, author, options, uciok.
void identify() {
    print_message(OUT_ALWAYS, 1, 0, "id name Morvik %s\n", version_string);
    print_message(OUT_ALWAYS, 1, 1, "id author the Morvik developers\n");
    uci_print_options();
    print_message(OUT_ALWAYS, 1, 1, "uciok\n");
}

// The variant follows the UCI_Chess960 option at every new position.
void apply_variant() { variant = uci_chess960 ? VARIANT_FRC : VARIANT_NORMAL; }

// Legality of a move of the generated root list.
bool legal_at_root(u32 move) {
    if (move == NOMOVE) return false;
    for (int i = first_move[0]; i < first_move[1]; i++)
        if (move_stack[i].move == move) {
            if (!make_move(move)) return false;
            unmake_move();
            return true;
        }
    return false;
}

u32 first_legal_move() {
    for (int i = first_move[0]; i < first_move[1]; i++)
        if (legal_at_root(move_stack[i].move)) return move_stack[i].move;
    return NOMOVE;
}

// "position startpos|fen <fen> [moves ...]". A bad FEN falls back to the
// start position (with emptied tables); an illegal move ends the list where
// it stands.
void set_position(const std::string& text) {
    const std::vector<std::string> w = words_of(text);
    std::size_t i = 0;
    std::string fen;
    if (i < w.size() && w[i] == "startpos") {
        fen = START_FEN;
        i++;
    } else if (i < w.size() && w[i] == "fen") {
        for (i++; i < w.size() && w[i] != "moves"; i++) fen += (fen.empty() ? "" : " ") + w[i];
    } else {
        info_string("position needs startpos or fen: %s", text.c_str());
        return;
    }
    // The interface sends the whole game before every move: the tables the
    // last searches filled stay (ucinewgame and "Clear Hash" empty them).
    if (!setboard(fen.c_str(), TABLES_KEEP)) {
        info_string("bad position, start position set instead: %s", fen.c_str());
        setboard(START_FEN);
    }
    apply_variant();
    checks_given[0] = checks_given[1] = 0;
    rep_clear();
    ply = 0;
    generate_moves();
    if (i < w.size() && w[i] == "moves") i++;
    int forgotten = 0, plies = 0;
    for (; i < w.size(); i++) {
        // A long game forgets its oldest plies: the search needs room for
        // a whole line beyond the root.
        if (hply >= MAX_GAME_PLIES - 1 - MAXPLY) forgotten += forget_early_history();
        const char* typed = w[i].c_str();
        const int index = find_uci_move(typed, uci_chess960);
        if (index < 0 || !make_move(move_stack[index].move)) {
            info_string("illegal move %s, the moves after it are not played", typed);
            break;
        }
        plies++;
        ply = 0;
        if (fifty == 0) rep_clear();
        generate_moves();
    }
    if (forgotten > 0)
        print_message(OUT_ALWAYS, 1, 0,
                      "info string %d plies overflow the game history: the first %d are forgotten (the search "
                      "looks back at most 100 plies)\n",
                      plies, forgotten);
}

// The engine's clock mapped onto the time-control state: a period of
// "movestogo" moves, or sudden death with increment. A reserve (a share of
// the clock and the Move Overhead) covers the interface's own delays.
void set_clock(long own, long increment, long moves) {
    const long reserve = std::min(1000L, own / 20) + uci_move_overhead;
    const int seconds = int(std::clamp(own / 1000, 0L, 32767L));
    const std::uint8_t inc = std::uint8_t(std::clamp(increment / 1000, 0L, 255L));
    const std::uint8_t count = std::uint8_t(std::clamp(moves, 0L, 255L));
    for (TimeControl& period : time_control) period = {std::int16_t(seconds), count, inc};
    tc_period = 0;
    tc_start_hply = hply;
    sudden_death = count == 0;
    moves_to_go = count ? count : 1;
    time_left = int(std::max(1L, own - reserve));
}

// Movetime: every stop time at the end of the time, less a margin for the
// answer; the clock check's extension (a fifth of the time in sudden death)
// never reaches beyond it.
void apply_movetime() {
    const long budget = go_state.movetime - std::min(100L, go_state.movetime / 4);
    easy_stop_time = min_stop_time = max_stop_time = start_time + std::max(1L, budget);
}

// The words that start a part of a "go" line; "searchmoves" takes the words
// up to the next of them.
bool is_go_word(const std::string& word) {
    static const char* const go_words[] = {"searchmoves", "ponder", "wtime", "btime", "winc", "binc", "movestogo",
                                           "depth", "nodes", "mate", "movetime", "infinite", "perft"};
    for (const char* g : go_words)
        if (word == g) return true;
    return false;
}

// "searchmoves": only the named legal moves stay in the root list. Names of
// no legal move are reported; when none is left every move is searched.
void restrict_root_moves(const std::vector<std::string>& names) {
    if (names.empty()) return;
    std::vector<u32> kept;
    for (const std::string& name : names) {
        const int index = find_uci_move(name.c_str(), uci_chess960);
        const u32 move = index >= 0 ? move_stack[index].move : NOMOVE;
        if (!legal_at_root(move)) {
            info_string("searchmoves: %s is no legal move here", name.c_str());
            continue;
        }
        if (std::find(kept.begin(), kept.end(), move) == kept.end()) kept.push_back(move);
    }
    if (kept.empty()) {
        info_string("%s", "searchmoves names no legal move: every move is searched");
        return;
    }
    for (std::size_t k = 0; k < kept.size(); k++) move_stack[first_move[0] + int(k)].move = kept[k];
    first_move[1] = first_move[0] + int(kept.size());
}

// Prints a finished infinite search's answer that still waits for stop.
void flush_held_answer() {
    if (go_state.held) {
        print_message(OUT_ALWAYS, 1, 0, "%s", go_state.held_text);
        go_state.held = 0;
    }
}

// "go perft N": the leaf nodes N plies below each legal move, then their sum.
void run_perft(const std::vector<std::string>& w) {
    const long depth = w.size() > 1 ? std::strtol(w[1].c_str(), nullptr, 10) : 0;
    if (depth < 1 || depth > 30 || hply + depth >= MAX_GAME_PLIES) {
        info_string("perft needs a depth from 1 to 30: %s", w.size() > 1 ? w[1].c_str() : "");
        return;
    }
    ply = 0;
    generate_moves();
    u64 total = 0;
    for (int i = first_move[0]; i < first_move[1]; i++) {
        const u32 move = move_stack[i].move;
        if (!make_move(move)) continue;
        const u64 count = perft(int(depth) - 1);
        unmake_move();
        print_message(OUT_ALWAYS, 1, 0, "%s: %llu\n", move_to_uci(move, uci_chess960),
                      static_cast<unsigned long long>(count));
        total += count;
    }
    print_message(OUT_ALWAYS, 1, 0, "\nNodes searched: %llu\n\n", static_cast<unsigned long long>(total));
    ply = 0;
    generate_moves();
}

// "go ...": the search set up as an own-move search (or a ponder search)
// for the side to move, which the main loop then runs.
void start_go(const std::string& text) {
    // A finished infinite search still owes its answer.
    flush_held_answer();
    const std::vector<std::string> w = words_of(text);
    std::vector<std::string> search_moves;
    // -1: not given. Every number is cut to its range as it is read: a clock
    // that has run out (or is negative) moves at once, a huge one searches long.
    long wtime = -1, btime = -1, winc = 0, binc = 0, movestogo = 0, movetime = -1, depth = 0, nodes_max = 0, mate = 0;
    bool infinite = false, ponder = false;
    for (std::size_t i = 0; i < w.size(); i++) {
        auto number = [&](long& out, long highest) {
            if (i + 1 >= w.size()) return;
            const long long value = std::strtoll(w[++i].c_str(), nullptr, 10);
            out = long(std::clamp(value, 0LL, static_cast<long long>(highest)));
        };
        if (w[i] == "wtime") number(wtime, CLOCK_MAX_MS);
        else if (w[i] == "btime") number(btime, CLOCK_MAX_MS);
        else if (w[i] == "winc") number(winc, CLOCK_MAX_MS);
        else if (w[i] == "binc") number(binc, CLOCK_MAX_MS);
        else if (w[i] == "movestogo") number(movestogo, 255);
        else if (w[i] == "movetime") number(movetime, CLOCK_MAX_MS);
        else if (w[i] == "depth") number(depth, MAXPLY);
        else if (w[i] == "nodes") number(nodes_max, UCI_NODES_MAX);
        else if (w[i] == "mate") number(mate, MAXPLY);
        else if (w[i] == "infinite") infinite = true;
        else if (w[i] == "ponder") ponder = true;
        else if (w[i] == "searchmoves")
            while (i + 1 < w.size() && !is_go_word(w[i + 1])) search_moves.push_back(w[++i]);
    }
    const long own = side > 0 ? wtime : btime, other = side > 0 ? btime : wtime;
    const long own_inc = side > 0 ? winc : binc;
    const bool clock = own >= 0 || movetime >= 0;
    if (!clock && depth <= 0 && nodes_max <= 0 && mate <= 0) infinite = true;

    go_state = UciGo{};
    go_state.active = 1;
    go_state.wait_for_stop = infinite || ponder;
    go_state.root_hply = hply;
    go_state.movetime = movetime;
    go_state.nodes = nodes_max;
    go_state.pondered = ponder && hply > 0 ? game_history[hply - 1].move : 0;

    // Depth limits: "depth", "mate" in moves (twice as many plies), else 64.
    long plies = 64;
    if (depth > 0) plies = std::min(plies, depth);
    if (mate > 0) plies = std::min(plies, 2 * mate);
    max_depth = int(std::max(1L, plies));
    fixed_depth = clock ? 0 : 1;
    if (movetime >= 0) set_clock(movetime, 0, 0);
    else if (own >= 0) set_clock(own, own_inc, movestogo);
    else set_clock(32767000L, 0, 1);
    opp_time_left = movetime < 0 && other > 0 ? int(other) : 0;

    computer_side = 0;
    may_ponder = 0;
    ponder_enabled = 0;
    book_enabled = uci_own_book && !infinite && search_moves.empty();
    strength_analysis = infinite && !ponder;
    node_limit = ponder ? 0 : go_state.nodes;
    start_time = clock_ms();
    ply = 0;
    generate_moves();
    restrict_root_moves(search_moves);
    if (ponder) {
        // The search on the position after the predicted move; the
        // ponder-hit handling turns it into the own-move search.
        set_unlimited_search();
        pondered_move = go_state.pondered;
        engine_state = STATE_PONDER;
    } else if (infinite) {
        set_unlimited_search();
        engine_state = STATE_THINK;
    } else {
        engine_state = STATE_THINK;
        allocate_time();
        if (go_state.movetime >= 0) apply_movetime();
        hash_new_search();
    }
}

// "ponderhit": the ponder search goes on as the own-move search, with the
// clock of its "go".
int ponder_hit_here() {
    go_state.wait_for_stop = 0;
    const int result = ponder_hit();
    if (go_state.movetime >= 0) apply_movetime();
    node_limit = go_state.nodes ? search_nodes() + go_state.nodes : 0;
    return result;
}

int take_and_go_on() {
    take_command();
    return 0;
}

int stop_search(int keep) {
    go_state.stop_seen = 1;
    search_aborted = 1;
    if (!keep) take_command();
    return 1;
}

// Commands while a UCI search runs: 0 = handled, go on; non-zero = stop.
int search_command(Command* cmd) {
    switch (cmd->code) {
        case CMD_UCI_ISREADY:
            print_message(OUT_ALWAYS, 1, 0, "readyok\n");
            return take_and_go_on();
        case CMD_UCI_STOP:
            // A stopped ponder search answers for the position it searched.
            if (engine_state == STATE_PONDER) engine_state = STATE_THINK;
            return stop_search(0);
        case CMD_UCI_PONDERHIT:
            if (engine_state != STATE_PONDER) return take_and_go_on();
            return ponder_hit_here();
        case CMD_QUIT:
        case CMD_UCI_POSITION:
        case CMD_UCI_GO:
        case CMD_UCI_NEWGAME:
            // Handled after the search, which answers first.
            return stop_search(1);
        case CMD_UCI_SETOPTION:
            info_string("%s", "setoption is ignored while the engine searches");
            return take_and_go_on();
        default:
            return take_and_go_on();
    }
}

// Commands of the idle engine. Returns 0 to stop the engine.
int idle_command(Command* cmd) {
    switch (cmd->code) {
        case CMD_UCI:
            uci_chess960 = engine_settings.setup_variant == VARIANT_FRC;
            identify();
            break;
        case CMD_UCI_ISREADY:
            print_message(OUT_ALWAYS, 1, 0, "readyok\n");
            break;
        case CMD_UCI_SETOPTION:
            uci_set_option(line_of(cmd).c_str());
            break;
        case CMD_UCI_NEWGAME:
            handle_new(1);
            computer_side = 0;
            apply_variant();
            break;
        case CMD_UCI_POSITION:
            set_position(line_of(cmd));
            break;
        case CMD_UCI_GO: {
            // The record is taken before the search runs.
            const std::string text = line_of(cmd);
            take_command();
            const std::vector<std::string> w = words_of(text);
            if (!w.empty() && w[0] == "perft") {
                flush_held_answer();
                run_perft(w);
                return 1;
            }
            start_go(text);
            return 1;
        }
        case CMD_UCI_STOP:
        case CMD_UCI_PONDERHIT:
            flush_held_answer();
            break;
        case CMD_QUIT:
            take_command();
            return 0;
        default:
            // debug, register and unknown lines: ignored (the pump logged them)
            break;
    }
    take_command();
    return 1;
}

}  // namespace

int uci_processor(Command* cmd) {
    switch (engine_state) {
        case STATE_THINK:
        case STATE_PONDER:
            return search_command(cmd);
        default:
            return idle_command(cmd);
    }
}

void uci_search_ended() {
    // A ponder search that ran out of iterations, or was ended by another
    // command, has taken its predicted move back: the answer is for the
    // position after it.
    if (go_state.pondered && hply == go_state.root_hply - 1) make_move(go_state.pondered);
    ply = 0;
    generate_moves();
    const u32 best = legal_at_root(best_move) ? best_move : first_legal_move();
    char text[64];
    int n = std::snprintf(text, sizeof text, "bestmove %s", best ? move_to_uci(best, uci_chess960) : "0000");
    if (best && expected_reply && make_move(best)) {
        ply = 0;
        generate_moves();
        if (legal_at_root(expected_reply))
            n += std::snprintf(text + n, sizeof text - n, " ponder %s", move_to_uci(expected_reply, uci_chess960));
        unmake_move();
        ply = 0;
        generate_moves();
    }
    std::snprintf(text + n, sizeof text - n, "\n");
    engine_state = STATE_IDLE;
    computer_side = 0;
    may_ponder = 0;
    pondered_move = 0;
    node_limit = 0;
    if (!go_state.active) return;
    go_state.active = 0;
    // A book move has no thinking line of its own: say where it came from.
    if (book_move_played && best && best == best_move)
        print_message(OUT_ALWAYS, 1, 0, "info string book move %s\n", move_to_uci(best, uci_chess960));
    if (go_state.wait_for_stop && !go_state.stop_seen) {
        go_state.held = 1;
        std::snprintf(go_state.held_text, sizeof go_state.held_text, "%s", text);
        return;
    }
    print_message(OUT_ALWAYS, 1, 0, "%s", text);
}
