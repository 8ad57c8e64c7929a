// Self-play training records: one position in 32 bytes with the search score
// and the game's result, both from White's view, written in the machine's
// (little-endian) byte order. tools/nnue/data.py reads the same layout.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "board/board.h"

struct PackedPosition {
    u64 occupancy;             // bit n: square n (a8 = 0) holds a man
    std::uint8_t pieces[16];   // one nibble per man in square order, low nibble first:
                               // 0..5 White pawn..king, 6..11 Black pawn..king
    std::int16_t score;        // search score in centipawns, White's view
    std::int8_t result;        // 1 White won, 0 draw, -1 Black won
    std::uint8_t black_to_move;
    std::uint8_t fifty;
    std::uint8_t reserved;
    std::uint16_t fullmove;
};
static_assert(sizeof(PackedPosition) == 32, "a training record is 32 bytes");

// The current position with a White-view score; result filled in later.
PackedPosition pack_position(int white_score);
// Board codes (-6..6) of the 64 squares and the side to move of a record;
// false when the record does not hold two kings and at most 32 men.
bool unpack_position(const PackedPosition& p, int squares[64], int& colour);
// FEN of a record (no castling rights or en passant square kept).
std::string record_fen(const PackedPosition& p);
// Every whole record of a file (a cut-off record at the end is left out).
std::vector<PackedPosition> read_records(const char* path);
