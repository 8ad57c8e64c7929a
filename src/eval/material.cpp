// Material balance with the imbalance rules, the base score (material, pawn
// structure, king placement and shelter) and the trapped-bishop patterns.
#include <algorithm>

#include "eval/eval.h"
#include "eval/eval_tables.h"
#include "eval/eval_view.h"
#include "shell/settings.h"

// Relative squares of rank 1 and 2 used by the shut-in rook test.
constexpr int REL_A1 = 56, REL_B1 = 57, REL_G1 = 62, REL_H1 = 63, REL_A2 = 48, REL_H2 = 55;

// Squares where a rook is shut in by a king (or with its rook) on the given file.
static u64 king_side_set(int file) {
    switch (file) {
        case 5: return bit(REL_G1) | bit(REL_H1) | bit(REL_H2);
        case 6: return bit(REL_H1) | bit(REL_H2);
        case 7: return bit(REL_H2);
        default: return 0;
    }
}
static u64 queen_side_set(int file) {
    switch (file) {
        case 0: return bit(REL_A2);
        case 1: return bit(REL_A1) | bit(REL_A2);
        case 2: return bit(REL_A1) | bit(REL_A2) | bit(REL_B1);
        default: return 0;
    }
}

// Penalty of one colour for rooks shut in by their own king (White's view of it).
static int shut_in_rooks(const View& v) {
    if (row_of(v.k) != 7) return 0;
    const u64 heavy = v.R | v.Q;
    const int kf = file_of(v.k);
    int s = 0;
    if (!v.castle_k && kf >= 5 && (heavy & king_side_set(kf))) s -= 28;
    if (v.castle_k && (heavy & king_side_set(file_of(v.rook_k)))) s -= 14;
    if (!v.castle_q && kf <= 2 && (heavy & queen_side_set(kf))) s -= 28;
    if (v.castle_q && (heavy & queen_side_set(file_of(v.rook_q)))) s -= 14;
    return s;
}

int evaluate_material() {
    const int WN = type_count[6 + KNIGHT], WB = type_count[6 + BISHOP];
    const int WR = type_count[6 + ROOK], WQ = type_count[6 + QUEEN];
    const int BN = type_count[6 - KNIGHT], BB = type_count[6 - BISHOP];
    const int BR = type_count[6 - ROOK], BQ = type_count[6 - QUEEN];
    const int WP = type_count[6 + PAWN], BP = type_count[6 - PAWN];
    const int Wm = WN + WB, Bm = BN + BB, WM = 2 * WQ + WR, BM = 2 * BQ + BR;

    // 1. Raw material
    int score = (piece_mat[EVAL_LIGHT] + pawn_mat[EVAL_LIGHT]) -
                (piece_mat[EVAL_DARK] + pawn_mat[EVAL_DARK]);
    // 2. Rooks shut in by their own king
    score += shut_in_rooks(make_view(EVAL_LIGHT)) - shut_in_rooks(make_view(EVAL_DARK));

    const int dm = Wm - Bm;
    if (WQ != BQ) {
        // 3. Queen imbalances
        const int dq = WQ - BQ, dr = WR - BR, dn = WN - BN;
        if ((dq > 0 && dr < 0) || (dq < 0 && dr > 0)) {
            if (dq == -dr && dq == -dm) {
                if (WR + BR <= 2) score += 7 * dq;
                if (dq == -dn) score += 10 * dn;
            }
            if (2 * dq == -dr) score += 50 * dq;
        }
        if (WQ > 1) score -= 100;
        if (BQ > 1) score += 100;
    } else {
        // 4. Rooks against minor pieces, minor-piece trades, single pawns
        const int dM = WM - BM;
        if ((dM > 0 && dm < 0) || (dM < 0 && dm > 0)) {
            if (dM == -dm)
                score += MINOR_TABLE[std::min(Wm + Bm, 9)] * dm + MAJOR_TABLE[std::min(WM + BM, 7)] * dM;
            if (dm == -2 * dM) {
                score -= 50 * dM;
                if (WM + BM == 7) score -= 25 * dM;
                if (WM + BM == 1) score += 25 * dM;
            }
            if (3 * dM == -2 * dm) score -= 30 * dM;
        }
        if (dM == 0) {
            if (dm != 0) {
                score += (5 - engine_settings.sacrifices) * (Wm + Bm + 2 * (WM + BM)) * dm;
            } else if (Wm + Bm > 0 && pawn_count == 1) {
                if (Whitepawns && score > 0) {
                    const int t = row_of(lsb(Whitepawns));
                    score = score * t / 8;
                } else if (Blackpawns && score < 0) {
                    const int t = 7 - row_of(lsb(Blackpawns));
                    score = -((-score) * t / 8);
                }
            }
        }
        if (WQ + WR + WB + WN == 0 && BP == 0 && dm == 0 && BR == 1 && WP > 2) score += 30 * (WP - 2);
        if (BQ + BR + BB + BN == 0 && WP == 0 && dm == 0 && WR == 1 && BP > 2) score -= 30 * (BP - 2);
    }
    // 5. Pawns are worth more against a side without minor pieces
    if (WN + WB == 0) score -= BP * king_phase[EVAL_DARK];
    if (BN + BB == 0) score += WP * king_phase[EVAL_LIGHT];
    return score;
}

// -108 for a bishop of the view's colour caught on a7/h7 behind an enemy b6/g6 pawn.
static int trapped_bishop_of(const View& v) {
    int s = 0;
    if ((v.B & bit(8)) && (v.oP & bit(17))) s -= 108;
    if ((v.B & bit(15)) && (v.oP & bit(22))) s -= 108;
    return s;
}

int trapped_bishops() {
    return trapped_bishop_of(make_view(EVAL_LIGHT)) - trapped_bishop_of(make_view(EVAL_DARK));
}

int evaluate_base() {
    // 1. Material and the phase flag
    const int m = evaluate_material();
    eval_material = m;
    shelter_white_term = shelter_black_term = 0;
    endgame_flag = (king_phase[EVAL_LIGHT] == 3 || king_phase[EVAL_DARK] == 3) ? 1 : 0;
    // 2. Pawns, trapped bishops, king placement
    int s = m + evaluate_pawns();
    s += trapped_bishops();
    s += KING_TABLE[king_phase[EVAL_LIGHT]][white_king_sq] -
         KING_TABLE[king_phase[EVAL_DARK]][black_king_sq ^ 56];
    // 3-4. Shelter, weighted by the enemy's pieces
    const bool opposite_wings = pawn_entry->flags & 1;
    if (king_phase[EVAL_LIGHT] < 3) {
        int t = pawn_entry->white_shelter * piece_mat[EVAL_DARK] / 2341;
        if (opposite_wings) t += t / (king_phase[EVAL_DARK] + 1);
        shelter_white_term = t;
    }
    if (king_phase[EVAL_DARK] < 3) {
        int t = pawn_entry->black_shelter * piece_mat[EVAL_LIGHT] / 2341;
        if (opposite_wings) t += t / (king_phase[EVAL_LIGHT] + 1);
        shelter_black_term = t;
    }
    return shelter_white_term - shelter_black_term + s;
}
