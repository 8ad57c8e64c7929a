// Draw recogniser: which sides can still win. Every pattern is written for
// the view of the stronger side and run for both colours.
#include "eval/eval.h"
#include "eval/eval_view.h"

// Relative squares used by the patterns (White's names).
enum : int {
    SQ_A8 = 0, SQ_B8 = 1, SQ_C8 = 2, SQ_F8 = 5, SQ_G8 = 6, SQ_H8 = 7,
    SQ_A7 = 8, SQ_B7 = 9, SQ_C7 = 10, SQ_F7 = 13, SQ_G7 = 14, SQ_H7 = 15,
    SQ_A6 = 16, SQ_B6 = 17, SQ_C6 = 18, SQ_D6 = 19, SQ_E6 = 20, SQ_F6 = 21, SQ_G6 = 22, SQ_H6 = 23,
    SQ_C5 = 26, SQ_D5 = 27, SQ_E5 = 28, SQ_F5 = 29,
    SQ_D4 = 35, SQ_E4 = 36,
    SQ_A2 = 48, SQ_B2 = 49, SQ_C2 = 50, SQ_F2 = 53, SQ_G2 = 54, SQ_H2 = 55,
    SQ_A1 = 56, SQ_B1 = 57, SQ_G1 = 62, SQ_H1 = 63,
};

static bool next_to(int a, int b) { return distance[a][b] == 1; }

// King on files lo..hi, on rows 0..max_row, or on one of the listed squares.
static bool king_zone(int k, int lo, int hi, int max_row, std::initializer_list<int> squares) {
    if (file_of(k) >= lo && file_of(k) <= hi) return true;
    if (row_of(k) <= max_row) return true;
    for (int s : squares)
        if (k == s) return true;
    return false;
}

// Queen against a lone pawn on the seventh (v has the queen): 1 when drawn.
static bool queen_vs_seventh(const View& v) {
    if (v.pm != piece_value[QUEEN] || std::popcount(v.Q) != 1 || v.P) return false;
    if (v.opm != 0 || std::popcount(v.oP) != 1) return false;
    const int pawn = lsb(v.oP), k = v.k, ok = v.ok;
    const bool enemy_moves = !v.to_move;
    if (pawn == SQ_A2) {
        if (ok == SQ_B1)
            return enemy_moves || king_zone(k, 5, 7, 2, {SQ_E5});
        if (ok == SQ_A1)
            return enemy_moves ? king_zone(k, 5, 7, 2, {SQ_E5})
                               : king_zone(k, 6, 7, 1, {SQ_E6, SQ_F5, SQ_F6});
    }
    if (pawn == SQ_H2) {
        if (ok == SQ_G1)
            return enemy_moves || king_zone(k, 0, 2, 2, {SQ_D5});
        if (ok == SQ_H1)
            return enemy_moves ? king_zone(k, 0, 2, 2, {SQ_D5})
                               : king_zone(k, 0, 1, 1, {SQ_D6, SQ_C5, SQ_C6});
    }
    if (pawn == SQ_C2 && (ok == SQ_A1 || ok == SQ_B1 || ok == SQ_B2))
        return king_zone(k, 5, 7, 3, {SQ_E4, SQ_D4});
    if (pawn == SQ_F2 && (ok == SQ_H1 || ok == SQ_G1 || ok == SQ_G2))
        return king_zone(k, 0, 2, 3, {SQ_E4, SQ_D4});
    return false;
}

// Bishop shut in on a7/h7 in front of its own knight pawn: 1 when drawn.
static bool bishop_shut_in(const View& v) {
    if (v.pm != piece_value[BISHOP] || std::popcount(v.B) != 1 || std::popcount(v.P) != 1) return false;
    if (v.opm != 0 || v.oP) return false;
    const int k = v.k, ok = v.ok;
    const bool enemy_moves = !v.to_move;
    // Queen-side pattern; the king-side one mirrors it left to right.
    for (int m = 0; m < 2; m++) {
        auto sq = [m](int s) { return m ? (s ^ 7) : s; };
        if (!(v.P & bit(sq(SQ_B6))) || !(v.B & bit(sq(SQ_A7)))) continue;
        if (ok == sq(SQ_A8) || ok == sq(SQ_B7)) return true;
        if (ok == sq(SQ_C6) && k != sq(SQ_A6) && k != sq(SQ_A8) && k != sq(SQ_B8) && k != sq(SQ_C8))
            return enemy_moves || (!next_to(k, sq(SQ_A6)) && !next_to(k, sq(SQ_C8)));
        if (ok == sq(SQ_C8) && k != sq(SQ_A6) && k != sq(SQ_A8) && k != sq(SQ_C6))
            return enemy_moves || (!next_to(k, sq(SQ_A6)) && !next_to(k, sq(SQ_C6)));
    }
    return false;
}

// The enemy of v has no piece: can the enemy still win? Returns false when not.
static bool enemy_can_win_without_pieces(const View& v) {
    if (!v.oP) return false;
    if (std::popcount(v.oP) != 1 || v.pm == 0) return true;
    const int pawn = lsb(v.oP), f = file_of(pawn);
    const int promo = square_at(7, f);
    u64 path = front_black[pawn];
    if ((f == 0 || f == 7) && distance[v.k][promo] + (v.to_move ? 0 : 1) >= distance[v.ok][promo])
        path &= ~bit(promo);
    for (u64 b = v.N; b;) {
        const int n = pop_lsb(b);
        if ((path & bit(n)) || (knight_attacks[n] & path)) return false;
    }
    for (u64 b = v.B; b;) {
        const int s = pop_lsb(b);
        if ((path & bit(s)) || (bishop_attacks[s] & path)) return false;
    }
    return true;
}

// Rook pawns of view v only: can v still win?
static bool rook_pawns_can_win(const View& v) {
    if (!v.P || (v.P & ~(FILE_A | FILE_H)) || v.pm > piece_value[BISHOP]) return true;
    const int k = v.k, ok = v.ok;
    const bool enemy_moves = !v.to_move;
    if (v.pm == piece_value[KNIGHT] && std::popcount(v.P) == 1) {
        for (int m = 0; m < 2; m++) {
            // The h-file pattern is the left-right mirror, which swaps square colours.
            auto sq = [m](int s) { return m ? (s ^ 7) : s; };
            const bool n_light = v.N & (m ? DARK_SQUARES : LIGHT_SQUARES);
            const bool n_dark = v.N & (m ? LIGHT_SQUARES : DARK_SQUARES);
            if (v.P & bit(sq(SQ_A7))) {
                if (ok == sq(SQ_A8) || ok == sq(SQ_B7)) return false;
                if (k == sq(SQ_A8)) {
                    if (enemy_moves && ((ok == sq(SQ_C7) && n_light) || (ok == sq(SQ_C8) && n_dark)))
                        return false;
                    if (!enemy_moves && ((ok == sq(SQ_C8) && n_light) || (ok == sq(SQ_C7) && n_dark)))
                        return false;
                }
            }
            if ((v.P & bit(sq(SQ_A6))) && (v.oP & bit(sq(SQ_A7))) && (ok == sq(SQ_A8) || ok == sq(SQ_B8)))
                return false;
        }
        return true;
    }
    const bool a_file = v.P & FILE_A, h_file = v.P & FILE_H;
    if (a_file && h_file) return true;
    if (v.B) {
        if ((v.B & DARK_SQUARES) && !a_file) return true;
        if ((v.B & LIGHT_SQUARES) && !h_file) return true;
    }
    const int pawn = lsb(v.P);  // most advanced: lowest row
    const int corner = a_file ? SQ_A8 : SQ_H8;
    if (distance[ok][corner] <= 1) return false;
    const int d = distance[ok][corner] + (v.to_move ? 1 : 0);
    return !(d < distance[k][corner] && d <= distance[pawn][corner]);
}

// No own pawns: fortress patterns with the enemy king in the centre.
static bool pawnless_can_win(const View& v) {
    if (v.P) return true;
    if (!(bit(v.ok) & INNER_SQUARES)) return true;
    const int m = std::popcount(v.N | v.B), n = std::popcount(v.oN | v.oB);
    if (!(v.R | v.oR)) {
        const int ob = std::popcount(v.oB);
        if ((m == 2 && ob == 1) || (m == n && ob) || (m - n == 1 && ob)) return false;
    }
    if (std::popcount(v.R) == 1 && m == 1 && !v.Q && std::popcount(v.oR) == 1 && n == 0 && !v.oQ)
        return false;
    return true;
}

int win_chances() {
    const View &w = make_view(EVAL_LIGHT), &b = make_view(EVAL_DARK);
    const int Q = piece_value[QUEEN];
    // 1. Bare minor pieces
    if (pawn_count == 0 && !(Whiterooks | Blackrooks | Whitequeens | Blackqueens)) {
        if (piece_count <= 3) return 0;
        if (piece_count == 4) {
            if (piece_mat[EVAL_LIGHT] && piece_mat[EVAL_DARK]) return 0;
            if (std::popcount(Whiteknights) == 2 || std::popcount(Blackknights) == 2) return 0;
        }
    }
    // 2. Queen against a pawn on the seventh
    if (queen_vs_seventh(w) || queen_vs_seventh(b)) return 0;
    // 3. Bishop shut in with a knight pawn
    if (bishop_shut_in(w) || bishop_shut_in(b)) return 0;
    // 4. Enough material
    if (piece_mat[EVAL_LIGHT] >= Q || piece_mat[EVAL_DARK] >= Q) return CAN_WIN_ALL;
    if (Whitepawns && 2 * std::popcount(Whitebishops) + std::popcount(Whiteknights) > 2) return CAN_WIN_ALL;
    if (Blackpawns && 2 * std::popcount(Blackbishops) + std::popcount(Blackknights) > 2) return CAN_WIN_ALL;
    if (piece_mat[EVAL_LIGHT] == 0 && piece_mat[EVAL_DARK] == 0 && ((Whitepawns | Blackpawns) & FILES_BG))
        return CAN_WIN_ALL;
    int flags = CAN_WIN_ALL;
    // 5-6. A side without pieces
    if (b.pm == 0 && !enemy_can_win_without_pieces(w)) flags &= ~2;
    if (w.pm == 0 && !enemy_can_win_without_pieces(b)) flags &= ~1;
    // 7-8. Rook pawns only
    if (!rook_pawns_can_win(w)) flags &= ~1;
    if (!rook_pawns_can_win(b)) flags &= ~2;
    // 9. No pawns
    if (!pawnless_can_win(w)) flags &= ~1;
    if (!pawnless_can_win(b)) flags &= ~2;
    return flags;
}
