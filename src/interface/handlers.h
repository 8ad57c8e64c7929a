// Command handlers shared by the protocol processors: the user move, the
// time-control commands, variants, new game, side changes, hints, book
// moves, take-backs, results and draw offers.
#pragma once

#include <cstdint>

struct Command;

// Time-control period packed as in a "level" record: base seconds (bits 0-15),
// moves (16-23), increment seconds (24-31).
constexpr std::int32_t pack_period(int moves, int seconds, int increment) {
    return std::int32_t((seconds & 0xFFFF) | ((moves & 0xFF) << 16) | ((increment & 0xFF) << 24));
}

// Starts a new game: the game-level state, the start position.
void new_game();
void handle_user_move(const Command* cmd, int update_repetitions);
void handle_go();
void handle_level(std::int32_t p1, std::int32_t p2, std::int32_t p3);
void handle_st(int seconds);
void handle_sd(int depth);
void handle_time(int centiseconds);
void handle_otime(int centiseconds);
int handle_variant(int value);
void handle_new(int clear_hash);
void handle_white();
void handle_black();
void handle_hint();
void handle_bk();
void handle_undo();
void handle_remove();
void handle_result(int value);
void handle_draw();

// Text of a move word as the side that plays it would write it.
const char* move_text_for(std::uint32_t move, int mover);
