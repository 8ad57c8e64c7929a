// The referee: a game's moves checked and ended on the engine's own board,
// move generator and notation. The board is one global position, so every
// call takes the referee lock and sets the game up again from its start
// position and moves (a few microseconds a move); games on many threads share it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class Variant { Normal, Fischer, ThreeCheck };

// Why a game ended; None while it goes on.
enum class Ending {
    None,
    Checkmate,
    Stalemate,
    Repetition,
    FiftyMoves,
    Material,
    ThreeChecks,
    MaxPlies,
};

struct PlayedMove {
    std::uint32_t word = 0;
    std::string uci;      // e1g1 castling
    std::string uci960;   // king takes own rook
    std::string xboard;   // e1g1, or O-O / O-O-O in Fischer Random
    std::string san;      // with + or #
};

struct RefGame {
    std::string fen;  // start position
    Variant variant = Variant::Normal;
    std::vector<PlayedMove> moves;
};

// Sets up the referee (board tables; console text of the board code is
// dropped). Call once before any other referee function.
void referee_init();

// Whether the FEN is a legal start position for the variant.
bool referee_valid_start(const std::string& fen, Variant variant);

// Plays a move named by an engine or a file: UCI text (either castling form),
// coordinate text, SAN (with or without check marks, O-O and 0-0). False and
// the game unchanged when the text names no legal move.
bool referee_play(RefGame& game, const std::string& text);

// How the game stands after its last move: the ending and, for a decided
// game, the winner (+1 White, -1 Black, 0 draw).
struct Verdict {
    Ending ending = Ending::None;
    int winner = 0;
};
Verdict referee_verdict(const RefGame& game);

// UCI texts of the legal moves after the game's moves, in generation order.
std::vector<std::string> referee_legal_moves(const RefGame& game);

// Side to move after the game's moves: +1 White, -1 Black.
int referee_side_to_move(const RefGame& game);

// FEN of the position after the game's moves (castling as KQkq).
std::string referee_fen(const RefGame& game);

// Full move number of the start position (its FEN's sixth field, else 1).
int fen_move_number(const std::string& fen);

const char* ending_text(Ending e);

// Plies a game may last: the board's history holds this many.
int referee_max_plies();
