// Shared helpers of the board tests: one-time start-up with captured console
// output, a snapshot of every position global, and small position helpers.
#pragma once

#include <cstring>
#include <string>

#include "board/board.h"

// Every global of the position that make/unmake must restore exactly.
struct PositionSnapshot {
    int board_[64];
    u64 bitboards[12];
    int white_king, black_king;
    u64 all, r90, r45, l45;
    int pawn_mat_[2], piece_mat_[2], piece_count_, pawn_count_, type_count_[13];
    int castle_flags_, castle_rook_[4], ep_square_, fifty_, in_check_, pad_;
    u64 hashkey, pawn_hashkey;
    int king_phase_[2], checks_given_[2], side_, xside_, ply_, hply_;
    int rep_table_[4096];

    bool operator==(const PositionSnapshot& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

PositionSnapshot take_snapshot();
// Names the first field that differs ("" when equal), for failure messages.
std::string snapshot_difference(const PositionSnapshot& a, const PositionSnapshot& b);

// Console text printed since the last call (waits for the print queue).
std::string take_output();

// Sets up a FEN and fails the test when it is refused.
void must_setboard(const char* fen);

// The ply-0 list as coordinate texts, or one move by squares (-1: absent).
int find_in_list(int from, int to, int promotion = 0);
int square(const char* name);

// Path of a reference file: $MORVIK_SHARED when set, else the shared folder
// beside the source tree.
std::string shared_path(const char* file);

// Builds one move word from coordinate text and flags.
u32 word(const char* text, u32 flags, int promotion = 0);
