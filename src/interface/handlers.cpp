// Command handlers shared by the console, xboard and fritz processors.
#include "interface/handlers.h"

#include <algorithm>
#include <cstdio>

#include "board/board.h"
#include "interface/command.h"
#include "interface/game_output.h"
#include "interface/game_result.h"
#include "interface/protocol.h"
#include "knowledge/knowledge.h"
#include "search/search.h"
#include "search/timeman.h"
#include "search/tt.h"
#include "shell/engine.h"
#include "shell/output.h"

// Fields of a packed period value.
static int period_seconds(std::int32_t p) { return std::int16_t(p & 0xFFFF); }
static int period_moves(std::int32_t p) { return (p >> 16) & 0xFF; }
static int period_increment(std::int32_t p) { return (p >> 24) & 0xFF; }

// The moves of the whole rest of the game when the period count says none:
// 40 minus a quarter of the plies played, at least 10.
static int sudden_death_moves() {
    int n = 40 - hply / 4;
    return n < 10 ? 10 : n;
}

// Castling is stored without a colour; its text depends on who plays it.
const char* move_text_for(std::uint32_t move, int mover) {
    int saved = side;
    set_side(mover);
    const char* text = move_to_text(move);
    set_side(saved);
    return text;
}

// An opponent's or user's move: find it, make it, look for the game's end.
void handle_user_move(const Command* cmd, int update_repetitions) {
    const char* typed = cmd->arg[0] ? cmd->arg : move_to_text(cmd->move);
    // 1. Unparsable
    if (cmd->num == -1) {
        report_error(typed, "Move parse error");
        return;
    }
    // 2. Not among the generated moves
    ply = 0;
    int index = find_move(cmd->move);
    if (index < 0) {
        report_error(move_to_text(cmd->move), "Move not found");
        return;
    }
    u32 move = move_stack[index].move;
    // The game history has room for MAX_GAME_PLIES moves; refuse beyond it.
    if (hply >= MAX_GAME_PLIES - 1) {
        report_error(move_to_text(move), "Move is illegal");
        return;
    }
    // 3. Illegal (leaves the own king attacked, castles through check)
    if (!make_move(move)) {
        report_error(move_to_text(move), "Move is illegal");
        return;
    }
    // 4. Bookkeeping for the new position
    ply = 0;
    if (update_repetitions && fifty == 0) rep_clear();
    generate_moves();
    check_game_end();
}

// "go": the engine plays the side to move; moves left in the period from the game so far.
void handle_go() {
    computer_side = side;
    if (sudden_death) {
        moves_to_go = sudden_death_moves();
        return;
    }
    tc_period = 0;
    moves_to_go = time_control[0].moves - hply / 2;
    // Periods already passed: walk forward until one still has moves to play.
    for (int guard = 0; moves_to_go < 1 && guard < 256; guard++) {
        if (tc_period < 2) tc_period++;
        if (time_control[tc_period].moves == 0) {
            moves_to_go = sudden_death_moves();
            sudden_death = 1;
            return;
        }
        moves_to_go += time_control[tc_period].moves;
    }
}

// "level": up to three periods of moves, base time and increment.
void handle_level(std::int32_t p1, std::int32_t p2, std::int32_t p3) {
    const std::int32_t periods[3] = {p1, p2, p3};
    fixed_depth = 0;
    for (int i = 0; i < 3; i++) {
        time_control[i].seconds = std::int16_t(period_seconds(periods[i]));
        time_control[i].moves = std::uint8_t(period_moves(periods[i]));
        time_control[i].increment = std::uint8_t(period_increment(periods[i]));
    }
    moves_to_go = time_control[0].moves;
    tc_period = 0;
    tc_start_hply = hply;
    sudden_death = moves_to_go == 0 ? 1 : 0;
    time_left = time_control[0].seconds * 1000;
    time_reserve = 0;
    max_depth = 64;
}

// Every period becomes one move in the given time.
static void single_move_periods(int seconds) {
    for (auto& period : time_control) {
        period.seconds = std::int16_t(seconds);
        period.moves = 1;
        period.increment = 0;
    }
    moves_to_go = 1;
    tc_period = 0;
    tc_start_hply = hply;
    time_reserve = 0;
}

// "st": a fixed time per move; lifts a depth limit.
void handle_st(int seconds) {
    if (seconds < 0) seconds = 0;
    if (seconds > 32767) seconds = 32767;
    single_move_periods(seconds);
    time_left = seconds * 1000;
    max_depth = 64;
    fixed_depth = 0;
}

// "sd": a fixed depth with an effectively unlimited clock.
void handle_sd(int depth) {
    max_depth = depth;
    single_move_periods(32767);
    time_left = 32767000;
    fixed_depth = 1;
}

// "time": the engine's clock from the interface, less a reserve.
void handle_time(int centiseconds) {
    // 1. A used-up period gives way to the next one.
    if (moves_to_go <= 0) {
        tc_start_hply = hply - 2 * moves_to_go;
        if (tc_period < 2) tc_period++;
        moves_to_go = time_control[tc_period].moves;
    }
    // 2. Three seconds stay in reserve; a shorter clock keeps a tenth of
    // itself back instead, so that its budget stays positive. Between the
    // two the budget holds at what 3 s leave (2.7 s): a larger clock never
    // leaves less to think with than a smaller one.
    constexpr int RESERVE_MS = 3000, SHORT_BUDGET_MS = RESERVE_MS - RESERVE_MS / 10;
    const int clock = int(std::min(10LL * centiseconds, static_cast<long long>(CLOCK_MAX_MS)));
    time_left = clock >= RESERVE_MS ? std::max(clock - RESERVE_MS, SHORT_BUDGET_MS) : clock - clock / 10;
    // 3. Five hundredths of the time per move, rounded.
    if (moves_to_go != 0) {
        const long long per_move = time_left / moves_to_go;
        const long long cut = per_move >= 0 ? (per_move * 5 + 50) / 100 : -((-per_move * 5 + 50) / 100);
        time_left -= int(cut);
    }
    time_reserve = clock - time_left;
}

// "otime": the opponent's clock.
void handle_otime(int centiseconds) {
    opp_time_left = int(std::min(10LL * centiseconds, static_cast<long long>(CLOCK_MAX_MS)));
}

// "variant": returns 1 when the engine plays it, 0 when refused.
int handle_variant(int value) {
    static const char* const refused[12] = {
        nullptr, "variant wildcastle", nullptr, nullptr, "variant bughouse", "variant crazyhouse",
        "variant losers", "variant suicide", "variant giveaway", "variant twokings",
        "variant kriegspiel", "variant atomic"};
    variant = value;
    switch (value) {
        case VARIANT_NORMAL:
        case VARIANT_FRC:
        case VARIANT_3CHECK:
            return 1;
        case VARIANT_NOCASTLE:
            castle_flags = 0;
            compute_keys(Hashkey, PawnHashkey, castle_flags, ep_square);
            generate_moves();
            return 1;
        default:
            if (value >= 0 && value < 12 && refused[value])
                report_error(refused[value], "Variant not supported");
            else
                report_error("variant <?>", "Variant unknown");
            return 0;
    }
}

// Starts a new game from the orthodox start position.
void new_game() {
    // 1-2. Move list and the game-level state.
    first_move[0] = 0;
    moves_to_go = time_control[0].moves;
    time_left = time_control[0].seconds * 1000;
    tc_period = 0;
    opp_time_left = 0;
    time_reserve = 0;
    searches_out_of_book = 0;
    book_move_played = 1;
    last_move = -1;
    game_over = 0;
    offer_draw = opponent_offers_draw = 0;
    root_score = 0;
    opponent_is_computer = 0;
    resign_count = 0;
    // 3-4. Start position, variant, check counters, repetition filter.
    start_position();
}

// "new": the start position and the engine playing Black.
void handle_new(int clear_hash) {
    new_game();
    ply = 0;
    generate_moves();
    if (clear_hash) hash_clear();
    computer_side = -1;
    engine_state = STATE_IDLE;
    may_ponder = 0;
}

// Gives the move to a colour. An en passant square belongs to the other side's
// turn, so it is dropped, and the check flag is recomputed for the new mover.
static void change_side_to_move(int colour) {
    set_side(colour);
    if (ep_square > 0) {
        ep_square = -1;
        compute_keys(Hashkey, PawnHashkey, castle_flags, ep_square);
    }
    in_check = king_in_check(side);
    ply = 0;
    generate_moves();
}

// "white": White to move, the engine plays Black.
void handle_white() {
    change_side_to_move(WHITE);
    computer_side = BLACK;
    may_ponder = 0;
}

// "black": Black to move, the engine plays White.
void handle_black() {
    change_side_to_move(BLACK);
    computer_side = WHITE;
    may_ponder = 0;
}

// "hint": the engine's last move while idle, the analysis' best move while analysing.
void handle_hint() {
    std::int32_t move = -1;
    int mover = side;
    if (engine_state == STATE_IDLE) {
        move = last_move;
        mover = -side;  // the engine's move was played by the side not to move now
    } else if (engine_state == STATE_ANALYZE) {
        move = std::int32_t(best_move);
    }
    if (move <= 0)
        print_message(OUT_ALWAYS, 1, 1, "No hint available\n");
    else
        print_message(OUT_ALWAYS, 1, 1, "Hint: %s\n", move_text_for(u32(move), mover));
}

// "bk": the legal moves that lead into the opening book.
void handle_bk() {
    int found = 0;
    ply = 0;
    generate_moves();
    for (int i = first_move[0]; i < first_move[1]; i++) {
        u32 move = move_stack[i].move;
        char text[16];
        std::snprintf(text, sizeof text, "%s", move_to_text(move));
        if (!make_move(move)) continue;
        if (book_probe()) {
            found++;
            if (count_repetitions() > 0)
                print_message(OUT_ALWAYS, 1, 1, " %s (repeated position)\n", text);
            else
                print_message(OUT_ALWAYS, 1, 1, " %s\n", text);
        }
        unmake_move();
    }
    ply = 0;
    if (found)
        print_message(OUT_ALWAYS, 1, 1, " %d bookmoves found\n\n", found);
    else
        print_message(OUT_ALWAYS, 1, 1, " Out of book\n\n");
}

// "undo": take back one move; the engine stops playing.
void handle_undo() {
    if (hply <= 0) {
        print_message(OUT_LOG, 1, 1, "Undoing a move not possible, no move played yet\n");
        return;
    }
    ply = 1;
    unmake_move();
    computer_side = 0;
    rep_rebuild();
    ply = 0;
    generate_moves();
}

// "remove": take back a whole move (two plies); the engine keeps its side.
void handle_remove() {
    if (hply < 2) {
        print_message(OUT_LOG, 1, 1, "Removing not possible, no move played yet\n");
        return;
    }
    ply = 2;
    unmake_move();
    unmake_move();
    rep_rebuild();
    ply = 0;
    generate_moves();
}

// "result": a decided result ends the game; any result stops the engine playing.
void handle_result(int value) {
    if (value >= 1 && value <= 3) {
        game_over = 1;
        declare_result(value);
    }
    computer_side = 0;
}

// "draw": the opponent offers a draw, decided at the next own move.
void handle_draw() { opponent_offers_draw = 1; }
