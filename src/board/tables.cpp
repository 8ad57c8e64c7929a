// Board geometry and attack tables: masks, the three rotated layouts of the
// occupancy, line-attack tables indexed by rotated bit groups, and the
// one-call start-up of the whole board subsystem.
#include <cstdlib>

#include "board/board.h"

// Start offsets of the 15 diagonals inside R45 and L45.
static constexpr int diag_start[15] = {0, 1, 3, 6, 10, 15, 21, 28, 36, 43, 49, 54, 58, 61, 63};

// Inverse layouts: the ordinary square whose bit sits at each rotated bit.
static int inv_r90[64], inv_r45[64], inv_l45[64];
static int bit_r90[64], bit_r45[64], bit_l45[64];

// Length of diagonal number d (0..14).
static int diag_length(int d) { return d < 8 ? d + 1 : 15 - d; }

// Rotated bit of a square in R90: byte f holds file f, bit k is rank k + 1.
static int r90_bit(int sq) { return 8 * file_of(sq) + (7 - row_of(sq)); }

// Rotated bit in R45 (a1-h8 diagonals, squares by increasing file).
static int r45_bit(int sq) {
    int d = row_of(sq) + file_of(sq);
    int first_file = d > 7 ? d - 7 : 0;
    return diag_start[d] + file_of(sq) - first_file;
}

// Rotated bit in L45 (a8-h1 diagonals, squares by increasing row).
static int l45_bit(int sq) {
    int e = row_of(sq) + 7 - file_of(sq);
    int first_row = e > 7 ? e - 7 : 0;
    return diag_start[e] + row_of(sq) - first_row;
}

// Builds a board from another through an inverse layout table.
static u64 rotate_by(u64 b, const int* inverse) {
    u64 r = 0;
    for (int i = 0; i < 64; i++)
        if (b & (u64(1) << inverse[i])) r |= u64(1) << i;
    return r;
}

u64 rotate_R90(u64 b) { return rotate_by(b, inv_r90); }
u64 rotate_R45(u64 b) { return rotate_by(b, inv_r45); }
u64 rotate_L45(u64 b) { return rotate_by(b, inv_l45); }

// Square at (row, file), or -1 off the board.
static int square_at(int r, int f) { return (r < 0 || r > 7 || f < 0 || f > 7) ? -1 : 8 * r + f; }

// Rays from a square on an empty board along the given steps.
static u64 ray_set(int sq, const int (*steps)[2], int count, bool slide) {
    u64 b = 0;
    for (int k = 0; k < count; k++) {
        int r = row_of(sq) + steps[k][0], f = file_of(sq) + steps[k][1];
        while (square_at(r, f) >= 0) {
            b |= u64(1) << square_at(r, f);
            if (!slide) break;
            r += steps[k][0];
            f += steps[k][1];
        }
    }
    return b;
}

// Fills one line-attack table: line[] lists the squares of the line in the
// order of their bits in the rotated index.
static void fill_line(u64 (*table)[256], const int* line, int length) {
    for (int p = 0; p < length; p++) {
        int sq = line[p];
        for (int occ = 0; occ < (1 << length); occ++) {
            u64 b = 0;
            for (int q = p + 1; q < length; q++) {
                b |= u64(1) << line[q];
                if (occ & (1 << q)) break;
            }
            for (int q = p - 1; q >= 0; q--) {
                b |= u64(1) << line[q];
                if (occ & (1 << q)) break;
            }
            table[sq][occ] = b;
        }
    }
}

// Masks, rotated set/clear masks, castling masks, pawn attackers, between.
void init_geometry() {
    for (int sq = 0; sq < 64; sq++) {
        flip[sq] = sq ^ 56;
        set_mask[sq] = u64(1) << sq;
        clear_mask[sq] = ~set_mask[sq];
        bit_r90[sq] = r90_bit(sq);
        bit_r45[sq] = r45_bit(sq);
        bit_l45[sq] = l45_bit(sq);
        inv_r90[bit_r90[sq]] = sq;
        inv_r45[bit_r45[sq]] = sq;
        inv_l45[bit_l45[sq]] = sq;
        set_mask_r90[sq] = u64(1) << bit_r90[sq];
        set_mask_r45[sq] = u64(1) << bit_r45[sq];
        set_mask_l45[sq] = u64(1) << bit_l45[sq];
        clear_mask_r90[sq] = ~set_mask_r90[sq];
        clear_mask_r45[sq] = ~set_mask_r45[sq];
        clear_mask_l45[sq] = ~set_mask_l45[sq];
        int d = row_of(sq) + file_of(sq), e = row_of(sq) + 7 - file_of(sq);
        shift45[sq] = diag_start[d];
        shiftL45[sq] = diag_start[e];
        mask45[sq] = (1 << diag_length(d)) - 1;
        maskL45[sq] = (1 << diag_length(e)) - 1;
    }
    for (int i = 0; i < 8; i++) {
        file_mask[i] = rank_mask[i] = 0;
        for (int j = 0; j < 8; j++) {
            file_mask[i] |= set_mask[8 * j + i];
            rank_mask[i] |= set_mask[8 * i + j];
        }
    }
    for (int f = 0; f < 8; f++) {
        adjacent_files[f] = (f > 0 ? file_mask[f - 1] : 0) | (f < 7 ? file_mask[f + 1] : 0);
        file_and_adjacent[f] = adjacent_files[f] | file_mask[f];
    }
    for (int r = 0; r < 8; r++) {
        rows_above[r] = rows_below[r] = 0;
        for (int k = 0; k < r; k++) rows_above[r] |= rank_mask[k];
        for (int k = r + 1; k < 8; k++) rows_below[r] |= rank_mask[k];
    }
    for (int sq = 0; sq < 64; sq++) {
        int r = row_of(sq), f = file_of(sq);
        front_white[sq] = file_mask[f] & rows_above[r];
        front_black[sq] = file_mask[f] & rows_below[r];
        passed_white[sq] = file_and_adjacent[f] & rows_above[r];
        passed_black[sq] = file_and_adjacent[f] & rows_below[r];
        white_pawn_attackers[sq] = black_pawn_attackers[sq] = 0;
        for (int df = -1; df <= 1; df += 2) {
            if (square_at(r + 1, f + df) >= 0) white_pawn_attackers[sq] |= set_mask[square_at(r + 1, f + df)];
            if (square_at(r - 1, f + df) >= 0) black_pawn_attackers[sq] |= set_mask[square_at(r - 1, f + df)];
        }
    }
    // Squares strictly between two squares on a common line.
    for (int a = 0; a < 64; a++)
        for (int b = 0; b < 64; b++) {
            between[a][b] = 0;
            int dr = row_of(b) - row_of(a), df = file_of(b) - file_of(a);
            if (a == b || !(dr == 0 || df == 0 || dr == df || dr == -df)) continue;
            int sr = (dr > 0) - (dr < 0), sf = (df > 0) - (df < 0);
            for (int r = row_of(a) + sr, f = file_of(a) + sf; 8 * r + f != b; r += sr, f += sf)
                between[a][b] |= set_mask[8 * r + f];
        }
    // Rotated bits of the four squares that change in an orthodox castling.
    static constexpr int castle_squares[4][4] = {
        {E1, F1, G1, H1}, {A1, C1, D1, E1}, {E8, F8, G8, H8}, {A8, C8, D8, E8}};
    for (int k = 0; k < 4; k++) {
        castle_masks[0][k] = castle_masks[1][k] = castle_masks[2][k] = 0;
        for (int sq : castle_squares[k]) {
            castle_masks[0][k] |= set_mask_r90[sq];
            castle_masks[1][k] |= set_mask_r45[sq];
            castle_masks[2][k] |= set_mask_l45[sq];
        }
    }
}

// Attack tables and distances, then the start position and the constant moves.
void init_attacks() {
    static constexpr int knight_steps[8][2] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2},
                                               {1, -2},  {1, 2},  {2, -1},  {2, 1}};
    static constexpr int king_steps[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                             {0, 1},   {1, -1}, {1, 0},  {1, 1}};
    static constexpr int diag_steps[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    static constexpr int line_steps[4][2] = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}};
    for (int sq = 0; sq < 64; sq++) {
        knight_attacks[sq] = ray_set(sq, knight_steps, 8, false);
        king_attacks[sq] = ray_set(sq, king_steps, 8, false);
        bishop_attacks[sq] = ray_set(sq, diag_steps, 4, true);
        rook_attacks[sq] = ray_set(sq, line_steps, 4, true);
        queen_attacks[sq] = bishop_attacks[sq] | rook_attacks[sq];
        for (int t = 0; t < 64; t++) {
            int dr = std::abs(row_of(sq) - row_of(t)), df = std::abs(file_of(sq) - file_of(t));
            distance[sq][t] = dr > df ? dr : df;
        }
    }
    int line[8];
    for (int r = 0; r < 8; r++) {  // ranks: bit k is file k
        for (int k = 0; k < 8; k++) line[k] = 8 * r + k;
        fill_line(rank_attacks, line, 8);
    }
    for (int f = 0; f < 8; f++) {  // files: bit k is rank k + 1
        for (int k = 0; k < 8; k++) line[k] = 8 * (7 - k) + f;
        fill_line(file_attacks, line, 8);
    }
    for (int d = 0; d < 15; d++) {  // a1-h8 diagonals by increasing file
        int n = 0;
        for (int f = 0; f < 8; f++)
            if (d - f >= 0 && d - f < 8) line[n++] = 8 * (d - f) + f;
        fill_line(diag45_attacks, line, n);
    }
    for (int e = 0; e < 15; e++) {  // a8-h1 diagonals by increasing row
        int n = 0;
        for (int r = 0; r < 8; r++) {
            int f = r + 7 - e;
            if (f >= 0 && f < 8) line[n++] = 8 * r + f;
        }
        fill_line(diag315_attacks, line, n);
    }
    start_position();
    NOMOVE = 0;
    NULLMOVE = make_move_word(0, 0, 0, F_NULL);
}

// The material limits of the game phases.
void init_phase_limits() {
    phase_limit[0] = 3076;
    phase_limit[1] = 2244;
    phase_limit[2] = 1454;
    phase_limit[3] = 0;
}

// Board start-up in the engine's order; the phase limits only when unset.
void board_startup() {
    if (phase_limit[0] == 0) init_phase_limits();
    init_zobrist();
    init_geometry();
    init_attacks();
}
