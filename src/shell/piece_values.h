// Piece kinds and their values. The setup file scales the values, so they
// live with the settings; the board and everything above read them.
#pragma once

constexpr int EMPTY = 0, PAWN = 1, KNIGHT = 2, BISHOP = 3, ROOK = 4, QUEEN = 5, KING = 6;

constexpr int PIECE_VALUE_DEFAULT[7] = {0, 100, 315, 320, 517, 987, 0};
inline int piece_value[7] = {0, 100, 315, 320, 517, 987, 0};
inline int see_value[7] = {0, 100, 315, 320, 517, 987, 9999};
// The copy of the piece values read by the root search; scaled with piece_value.
inline int root_piece_value[7] = {0, 100, 315, 320, 517, 987, 0};
