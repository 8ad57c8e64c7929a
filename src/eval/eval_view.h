// The position as one colour sees it: for Black every bitboard is flipped
// top to bottom and every square XORed with 56, so that "own" men always move
// towards row 0 (rank 8) and one routine, written for White, serves both.
#pragma once

#include <bit>

#include "board/board.h"
#include "eval/eval.h"

// Flips a bitboard top to bottom (row r becomes row 7 - r).
inline u64 flip_bb(u64 b) { return __builtin_bswap64(b); }

constexpr u64 LIGHT_SQUARES = 0xAA55AA55AA55AA55ULL;  // a8 and h1 are light
constexpr u64 DARK_SQUARES = ~LIGHT_SQUARES;
constexpr u64 FILE_A = 0x0101010101010101ULL;
constexpr u64 FILE_H = FILE_A << 7;
constexpr u64 FILES_AD = FILE_A * 0x0F;
constexpr u64 FILES_EH = FILE_A * 0xF0;
constexpr u64 FILES_BG = FILE_A * 0x7E;
constexpr u64 INNER_SQUARES = 0x007E7E7E7E7E7E00ULL;  // b2-g7
constexpr u64 RANKS_5_TO_8 = 0x00000000FFFFFFFFULL;   // rows 0..3
constexpr u64 RANKS_1_TO_4 = ~RANKS_5_TO_8;

inline u64 bit(int sq) { return u64(1) << sq; }
// Squares of file f, row r, and square of row and file.
inline u64 file_bb(int f) { return FILE_A << f; }
inline u64 row_bb(int r) { return u64(0xFF) << (8 * r); }
constexpr int square_at(int row, int file) { return 8 * row + file; }

struct View {
    int c;       // EVAL_LIGHT (White) or EVAL_DARK (Black)
    int fl;      // 0 for White, 56 for Black: relative square ^ fl = real square
    int sign;    // +1 White, -1 Black: relative piece code * sign = real code
    u64 P, N, B, R, Q, men;        // own men, relative
    u64 oP, oN, oB, oR, oQ, omen;  // the opponent's men, relative
    u64 occ;
    int k, ok;     // own and enemy king squares, relative
    int to_move;   // 1 when this colour is to move
    int pm, opm;   // piece_mat own / opponent
    int pawns, opawns;  // number of own / enemy pawns
    int phase, ophase;  // king_phase of own / enemy king
    int castle_k, castle_q;   // own castling rights still held
    int rook_k, rook_q;       // own castling rook squares, relative
};

// Builds the view of colour c (EVAL_LIGHT or EVAL_DARK).
inline View build_view(int c) {
    View v{};
    v.c = c;
    v.fl = c ? 56 : 0;
    v.sign = c ? -1 : 1;
    auto r = [c](u64 b) { return c ? flip_bb(b) : b; };
    if (c == EVAL_LIGHT) {
        v.P = Whitepawns; v.N = Whiteknights; v.B = Whitebishops; v.R = Whiterooks;
        v.Q = Whitequeens; v.men = Whitepieces;
        v.oP = Blackpawns; v.oN = Blackknights; v.oB = Blackbishops; v.oR = Blackrooks;
        v.oQ = Blackqueens; v.omen = Blackpieces;
        v.k = white_king_sq; v.ok = black_king_sq;
        v.castle_k = castle_flags & 1; v.castle_q = (castle_flags >> 1) & 1;
        v.rook_k = castle_rook[2]; v.rook_q = castle_rook[0];
    } else {
        v.P = r(Blackpawns); v.N = r(Blackknights); v.B = r(Blackbishops); v.R = r(Blackrooks);
        v.Q = r(Blackqueens); v.men = r(Blackpieces);
        v.oP = r(Whitepawns); v.oN = r(Whiteknights); v.oB = r(Whitebishops);
        v.oR = r(Whiterooks); v.oQ = r(Whitequeens); v.omen = r(Whitepieces);
        v.k = black_king_sq ^ 56; v.ok = white_king_sq ^ 56;
        v.castle_k = (castle_flags >> 2) & 1; v.castle_q = (castle_flags >> 3) & 1;
        v.rook_k = castle_rook[3] ^ 56; v.rook_q = castle_rook[1] ^ 56;
    }
    v.occ = v.men | v.omen;
    v.to_move = (side == WHITE) == (c == EVAL_LIGHT);
    v.pm = piece_mat[c]; v.opm = piece_mat[c ^ 1];
    v.pawns = std::popcount(v.P); v.opawns = std::popcount(v.oP);
    v.phase = king_phase[c]; v.ophase = king_phase[c ^ 1];
    return v;
}

// Both views of the position under evaluation: evaluate() builds them once
// (the position does not change while it runs) instead of every term
// building its own; outside an evaluation each call builds afresh.
inline thread_local View eval_view_cache[2];
inline thread_local bool eval_views_valid = false;

// The view of colour c, from the evaluation's pair when it is valid.
inline const View& make_view(int c) {
    if (!eval_views_valid) eval_view_cache[c] = build_view(c);
    return eval_view_cache[c];
}

// Holds both views valid for the lifetime of one evaluation.
struct EvalViewScope {
    EvalViewScope() {
        eval_view_cache[EVAL_LIGHT] = build_view(EVAL_LIGHT);
        eval_view_cache[EVAL_DARK] = build_view(EVAL_DARK);
        eval_views_valid = true;
    }
    ~EvalViewScope() { eval_views_valid = false; }
    EvalViewScope(const EvalViewScope&) = delete;
    EvalViewScope& operator=(const EvalViewScope&) = delete;
};

// Turns a relative bitboard of view v into a real one (and back).
inline u64 real_bb(const View& v, u64 b) { return v.c ? flip_bb(b) : b; }
// Relative piece code on relative square q: positive for own men.
inline int rel_piece(const View& v, int q) { return board[q ^ v.fl] * v.sign; }

// Slider attacks from relative square q over the real occupancy, relative.
inline u64 rel_bishop_attacks(const View& v, int q) { return real_bb(v, bishop_attack_set(q ^ v.fl)); }
inline u64 rel_rook_attacks(const View& v, int q) { return real_bb(v, rook_attack_set(q ^ v.fl)); }
inline u64 rel_queen_attacks(const View& v, int q) { return real_bb(v, queen_attack_set(q ^ v.fl)); }

// Squares attacked by the pawns of a relative pawn set moving towards row 0.
inline u64 pawn_attacks_up(u64 pawns) {
    return ((pawns & ~FILE_A) >> 9) | ((pawns & ~FILE_H) >> 7);
}
// Squares attacked by the pawns of a relative pawn set moving towards row 7.
inline u64 pawn_attacks_down(u64 pawns) {
    return ((pawns & ~FILE_A) << 7) | ((pawns & ~FILE_H) << 9);
}
// Files (bit f) that hold a man of the set.
inline int files_of(u64 b) {
    b |= b >> 32;
    b |= b >> 16;
    b |= b >> 8;
    return int(b & 0xFF);
}

// Per-colour accessors of the working state of full_evaluation.
inline int& king_attack_of(int c) { return king_attack_by[c]; }
inline int& mobility_of(int c) { return mobility_by[c]; }
inline u64& attacks_of(int c) { return attacks_by[c]; }
inline int& king_safety_of(int c) { return king_safety_by[c]; }
inline u64& king_escapes_of(int c) { return king_escapes_by[c]; }

// Score of the pieces of both colours (White's view); fills the attack maps.
int evaluate_pieces();
// Bishop pair, or a single bishop against its pawns' colour (White's view).
int bishop_pair_terms();
// Pulls drawish endgame scores towards zero (White's view).
int endgame_scaling(int r);
