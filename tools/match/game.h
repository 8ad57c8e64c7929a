// One refereed game between two players: the clock, the forfeits, the rules
// and the adjudication, and its PGN.
#pragma once

#include <string>
#include <vector>

#include "player.h"
#include "referee.h"

struct Adjudication {
    int resign_moves = 4;     // moves of each side (0: off)
    int resign_score = 600;   // centipawns both engines agree on
    int draw_from_move = 40;  // full move number the draw rule starts at
    int draw_moves = 8;       // moves of each side (0: off)
    int draw_score = 10;
};

struct GameSettings {
    MatchControl tc;
    double margin_ms = 100;   // grace beyond the clock
    double stall_ms = 60000;  // untimed controls: longest wait for a move
    Adjudication adjudication;
};

enum class Fault { None, TimeForfeit, IllegalMove, FalseClaim, Crash, Rejected };

struct GameResult {
    std::string result = "*";     // 1-0, 0-1, 1/2-1/2, *
    std::string termination;      // PGN Termination: normal, adjudication, time forfeit, rules infraction, abandoned
    std::string reason;           // the closing comment
    Fault fault = Fault::None;    // what the faulting side did
    int fault_side = 0;           // +1 White, -1 Black
    RefGame game;                 // opening and game moves
    size_t opening_plies = 0;
    std::vector<std::string> comments;  // per game move: score/depth time
    std::string white, black;
    double think_ms[2] = {0, 0};  // White, Black
    long depth_sum[2] = {0, 0}, depth_moves[2] = {0, 0};  // reported depths of the moves
};

GameResult play_game(const RefGame& opening, Player& white, Player& black, const GameSettings& settings);

struct PgnTags {
    std::string event = "morvik-match", site = "-", date, round, time_control;
};
std::string game_pgn(const GameResult& g, const PgnTags& tags);

const char* fault_text(Fault f);
