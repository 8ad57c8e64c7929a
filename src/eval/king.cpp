// Second half of the full evaluation: king danger, escapes and stalemate,
// undefended men, board control, endgame scaling; and the pawnless mating
// term. full_evaluation itself lives here and runs every stage in order.
#include <algorithm>

#include "eval/eval.h"
#include "eval/eval_tables.h"
#include "eval/eval_view.h"
#include "shell/settings.h"

// The range test runs before bit(sq), so a square off the board gives false instead of an invalid
// shift.
static bool on(u64 b, int sq) { return sq >= 0 && sq < 64 && (b & bit(sq)); }

// White moves towards row 0, so a shift by 8 is a single push. A double push needs that same
// square empty and so needs no test of its own.
int white_pawn_moves() {
    return ((Whitepawns >> 8) & ~All) || (pawn_attacks_up(Whitepawns) & Blackpieces) ? 1 : 0;
}
int black_pawn_moves() {
    return ((Blackpawns << 8) & ~All) || (pawn_attacks_down(Blackpawns) & Whitepieces) ? 1 : 0;
}

// King danger of the king of view v: adds to the enemy's king pressure and
// subtracts from v's king safety.
static void king_danger(const View& v) {
    const int c = v.c;
    // Pressure on this king is kept in the enemy's slot. Both names are references, so the changes
    // below land directly in the shared totals.
    int& pressure = king_attack_of(c ^ 1);
    int& safety = king_safety_of(c);
    const int k = v.k, f = file_of(k);
    // The stored maps use real squares, while holes and men here are relative, so both maps are
    // turned into v's view first.
    const u64 own_after_knights = real_bb(v, attacks_after_knights[c & 1]);
    const u64 own_attacks = real_bb(v, attacks_of(c));
    if (f == 3 || f == 4) {
        // 1. Centre king without castling rights
        if (!v.castle_k && !v.castle_q) safety -= 18;
    } else {
        // 2-3. Fianchetto holes on the king's wing
        const bool queen_wing = f <= 2;
        const int fianchetto = queen_wing ? 49 : 54;          // b2 / g2
        // b2, a3 and c3 are dark, g2, h3 and f3 light, so one colour mask per wing covers the
        // pawn's square and both holes.
        const u64 colour = queen_wing ? DARK_SQUARES : LIGHT_SQUARES;
        const int hole1 = queen_wing ? 40 : 47, hole2 = queen_wing ? 42 : 45;  // a3 c3 / h3 f3
        const u64 wing_files = queen_wing ? FILES_AD : FILES_EH;
        if (!(v.P & bit(fianchetto))) {
            if (!(v.B & colour) && (v.oB & colour)) safety -= 9;
            for (int h : {hole1, hole2}) {
                // Against a bishop only cover by pawns and knights counts; against a queen any own
                // cover does, the king's included. The break limits the two holes to one point
                // together.
                if (((v.oB & bit(h)) && !(own_after_knights & bit(h))) ||
                    ((v.oQ & bit(h)) && !(own_attacks & bit(h)))) {
                    pressure += 1;
                    break;
                }
            }
        }
        if (!((v.N | v.B) & wing_files)) pressure += 3;
        // 4. King on g1 facing the open h-file
        if (k == 62 && (v.oR & FILE_H) && !(v.men & FILE_H) && !(v.oP & FILE_H) && v.oQ) {
            // Relative squares 38, 46 and 54 are g4, g3 and g2: an enemy pawn there brings the
            // full 450 at once. Without one, the enemy queen must already be on the h-file and no
            // own queen may stand beside the king on the g- or h-file.
            if (on(v.oP, 38) || on(v.oP, 46) || on(v.oP, 54)) {
                safety -= 450;
            } else {
                const bool guard = v.Q & king_attacks[k] & (file_bb(6) | FILE_H);
                if (!guard && (v.oQ & FILE_H)) safety -= 450;
            }
        }
    }
    // 5. Open lines towards the king
    const u64 lines = rel_queen_attacks(v, k) & ~v.P & rows_above[row_of(k)];
    // A queen reaches at most 27 squares, so the cap only keeps the index inside the table.
    pressure += KING_OPEN[std::min(std::popcount(lines), 27)] + KING_EXPOSURE[k];
    // 6. Defenders in front of the king
    const int m = std::popcount((v.N | v.B | v.R) & file_and_adjacent[f] & rows_above[row_of(k)]);
    // With pressure 6, two defenders and an enemy queen on the board, a is 6 - 4 + 8 = 10; without
    // that queen it is 2.
    int a = pressure - 2 * m + 8;
    if (!v.oQ) a -= 8;
    if (a < 1) a = 0;
    // The net value replaces the raw pressure, so this routine must run once per evaluation and
    // after the pieces have been scored.
    pressure = a;
    // 7. Danger, softened by the shelter
    const int shelter = c ? pawn_entry->black_shelter : pawn_entry->white_shelter;
    // Shelter 0 lets the whole table value through and 64 cancels it: shelter 16 with a danger of
    // 40 costs 48 * 40 / 64 = 30.
    safety -= (64 - shelter) * KING_DANGER[std::min(a, 127)] / 64;
}

// Board control: space and the balance of light and dark squares (White's view).
static int board_control() {
    const u64 WPA = pawn_entry->white_pawn_attacks, BPA = pawn_entry->black_pawn_attacks;
    const u64 SW1 = attacks_after_knights[EVAL_LIGHT], SB1 = attacks_after_knights[EVAL_DARK];
    const u64 SW3 = attacks_after_rooks[EVAL_LIGHT], SB3 = attacks_after_rooks[EVAL_DARK];
    // Control is settled from the cheapest men up. Each stage adds the squares reached by the next
    // men unless the enemy already holds them with cheaper ones, so a square hit by a white rook
    // and a black knight, with no pawn attacking it, goes to Black.
    const u64 WC1 = WPA | (SW1 & ~BPA), BC1 = BPA | (SB1 & ~WPA);
    const u64 WC2 = WC1 | (SW3 & ~BC1), BC2 = BC1 | (SB3 & ~WC1);
    const u64 WC3 = WC2 | (attacks_by[0] & ~BC2), BC3 = BC2 | (attacks_by[1] & ~WC2);
    int s = 2 * std::popcount(WC3 & RANKS_5_TO_8) / SPACE_DIV[king_phase[EVAL_LIGHT]] -
            2 * std::popcount(BC3 & RANKS_1_TO_4) / SPACE_DIV[king_phase[EVAL_DARK]];
    auto region = [](u64 set, u64 bishops) {
        // A wing of four files has 16 squares of each colour, so the difference cannot pass 16.
        const int d = std::popcount(set & LIGHT_SQUARES) - std::popcount(set & DARK_SQUARES);
        int v = COLOUR_CTRL[std::min(std::abs(d), 16)];
        const u64 dominant = d >= 0 ? LIGHT_SQUARES : DARK_SQUARES;
        // The bishops are those of the whole board, not of this wing. With both colours present
        // the steps compound: 20 becomes 30, then 15.
        if (bishops & dominant) v += v / 2;
        if (bishops & ~dominant) v -= v / 2;
        return v;
    };
    s += region(SW1 & FILES_AD, Whitebishops) + region(SW1 & FILES_EH, Whitebishops);
    s -= region(SB1 & FILES_AD, Blackbishops) + region(SB1 & FILES_EH, Blackbishops);
    return s;
}

// Drawish cut of a rook ending in White's favour, and its mirror for Black.
static int rook_cut(int r) { return r < 151 ? r / 5 : r - 120; }
// The two branches meet without a jump: -150 gives -30 and -151 gives -31. Larger scores lose a
// flat 120.
static int rook_cut_black(int r) { return r >= -150 ? r / 5 : r + 120; }

// Rook and single pawn ending adjustments for a pawn of view v (v's sign applied by caller).
static int rook_pawn_view(const View& v, int r) {
    // r is from v's side here
    const int p = lsb(v.P), f = file_of(p), row = row_of(p);
    const int rook = v.oR ? lsb(v.oR) : -1;
    if (rook < 0) return r;
    const int rf = file_of(rook), kf = file_of(v.ok);
    if (row == 1) {
        if (f <= 1 || f >= 6) {
            if (v.ok == p - 8 && row_of(rook) == 0) r = rook_cut(r);
        } else if (f <= 3) {
            // For a pawn on c7 or d7 the defender wants his rook at least three files to the right
            // and his king on the left. Each condition he misses earns 25: with a pawn on c7, a
            // rook on e8 is too near (4 - 2 < 3).
            if (rf - f < 3) r += 25;
            if (f <= kf) r += 25;
        } else {
            if (f - rf < 3) r += 25;
            if (f >= kf) r += 25;
        }
    } else if (p == 17 && (v.ok == 0 || v.ok == 1) && row_of(rook) == 0 && rf >= 4) {
        // Pawn on b6, defending king on a8 or b8, and his rook held on the back rank between e8
        // and h8.
        r = rook_cut(r);
    } else if (p == 22 && (v.ok == 6 || v.ok == 7) && row_of(rook) == 0 && rf <= 3) {
        r = rook_cut(r);
    }
    return r;
}

// Endgame scaling of the result r (White's view).
int endgame_scaling(int r) {
    const int PW = piece_mat[EVAL_LIGHT], PB = piece_mat[EVAL_DARK];
    const int P = piece_value[PAWN], Q = piece_value[QUEEN], B = piece_value[BISHOP];
    const int WP = std::popcount(Whitepawns), BP = std::popcount(Blackpawns);
    // 1. The side ahead by more than a pawn of pieces
    if (PW - PB > 100) {
        r += 10 * WP;
        if (!WP) {
            // Only a score already in favour of the side ahead is reduced. Both cuts can apply: 80
            // first loses 40, if a pawn is worth at least that, and is then halved to 20.
            if (BP && r >= 1) r -= std::min(r / 2, P);
            if (PW < Q && PW - PB <= B && r >= 1) r = r / 2;
        }
        if (!BP) r += std::min(r / 2, P);
    } else if (PB - PW > 100) {
        r -= 10 * BP;
        if (!BP) {
            if (WP && r <= -1) r += std::min(-r / 2, P);
            if (PB < Q && PB - PW <= B && r <= -1) r = r / 2;
        }
        if (!WP) r -= std::min(-r / 2, P);
    }
    // 2. Pawn endings
    if (PW == 0 && PB == 0) {
        // A larger catching region makes passers easier to stop, so the region against Black's
        // passers counts for White and the other against him.
        r += (pawn_mat[EVAL_LIGHT] - pawn_mat[EVAL_DARK]) * 25 / 100 +
             std::popcount(pawn_entry->black_passer_square) - std::popcount(pawn_entry->white_passer_square);
        for (int c = 0; c < 2; c++) {
            const View& v = make_view(c);
            const int files = pawn_entry->passed[c] | pawn_entry->candidates[c] | pawn_entry->majority_candidates[c];
            // The term needs all of a side's passed, candidate and majority files to be one single
            // file, with an isolated passer on it. An enemy king directly in front, such as on e6
            // against a pawn on e5, then costs that side 15.
            if (std::popcount(unsigned(files)) != 1) continue;
            const int f = std::countr_zero(unsigned(files));
            if (!((pawn_entry->passed[c] & pawn_entry->isolated[c]) >> f & 1)) continue;
            const int p = lsb(v.P & file_bb(f));
            if (v.ok == p - 8) r += c ? 15 : -15;
        }
        return r;
    }
    // 3. One bishop each, no knights or queens
    const bool no_nq = !(Whiteknights | Blackknights | Whitequeens | Blackqueens);
    if (no_nq && std::popcount(Whitebishops) == 1 && std::popcount(Blackbishops) == 1) {
        const bool wlight = Whitebishops & LIGHT_SQUARES, blight = Blackbishops & LIGHT_SQUARES;
        if (wlight == blight) {
            int lone = -1;
            if (WP == 1 && BP == 0) lone = EVAL_LIGHT;
            if (BP == 1 && WP == 0) lone = EVAL_DARK;
            if (lone < 0) return r;
            // The view puts the pawn's side moving up the board, so front_white serves a black
            // pawn too.
            const View& v = make_view(lone);
            const int p = lsb(v.P);
            const u64 path = front_white[p];
            const u64 uncovered = (v.B & LIGHT_SQUARES) ? DARK_SQUARES : LIGHT_SQUARES;
            // A king on the path, on the colour the bishop cannot attack, cannot be driven away by
            // it.
            if (path & uncovered & bit(v.ok)) return r / 5;
            const u64 defender_filter = real_bb(v, attacks_after_knights[lone ^ 1]);
            if ((path & v.occ) || (path & defender_filter)) return r;
            return 2 * r;
        }
        // Equal material beyond the bishops means rooks are still on, so the pull towards zero is
        // milder: 97 becomes 49 here but 19 below.
        if (PW == PB && PW > B) {
            if (r > 96) return r - 48;
            if (r < -96) return r + 48;
            return 2 * r / 5;
        }
        // The pieces join up at the limits: 130 gives 26 and 131 gives 27.
        if (r > 130) return r - 104;
        if (r >= -130) return r / 5;
        return r + 104;
    }
    // 4. Rooks only
    const bool rooks_only = !(Whiteknights | Blackknights | Whitebishops | Blackbishops |
                              Whitequeens | Blackqueens) && Whiterooks && Blackrooks;
    if (rooks_only) {
        if (std::popcount(Whiterooks) != std::popcount(Blackrooks)) return r;
        bool marked = false;
        if (r > 0) {
            // A side ahead with no pawn from the b- to the g-file has only rook pawns, or none, to
            // win with.
            if (!(Whitepawns & FILES_BG)) {
                marked = true;
                r = rook_cut(r);
            }
        } else if (r < 0 && !(Blackpawns & FILES_BG)) {
            marked = true;
            r = rook_cut_black(r);
        }
        // Five men, kings and pawn included, leave king, rook and pawn against king and rook. A
        // score cut above is not adjusted twice.
        if (!marked && pawn_count == 1 && piece_count == 5) {
            const int c = Whitepawns ? EVAL_LIGHT : EVAL_DARK;
            const View& v = make_view(c);
            const int sign = c ? -1 : 1;
            // The helper expects the pawn's side as positive, so the sign is turned on the way in
            // and back again: -200 for a black pawn enters as 200, and a cut to 80 returns as -80.
            r = sign * rook_pawn_view(v, sign * r);
        }
        return r;
    }
    // 5. Everything else
    if (pawn_count >= 9) return r;
    // Pawns of both colours are pooled, so one side's pawns on the left and the other's on the
    // right also count as both wings.
    const bool both_wings = (Whitepawns | Blackpawns) & FILES_AD && (Whitepawns | Blackpawns) & FILES_EH;
    if (both_wings && PW == 320 && PB == 315) return r + 24;
    if (both_wings && PW == 315 && PB == 320) return r - 24;
    return r;
}

// The losing king's square sets the edge value and each step between the kings costs 15, with 30
// given back: distance 2 costs nothing, distance 5 costs 45.
int pawnless_mate() {
    const int d = distance[white_king_sq][black_king_sq];
    const bool kbn = piece_count == 4;
    if (eval_material > 0) {
        int edge = EDGE[black_king_sq];
        // KBN_DARK is laid out for a dark-squared bishop. XOR 7 mirrors the files, which swaps the
        // corner colours and lets the same table serve a light-squared one.
        if (kbn && std::popcount(Whiteknights) == 1 && std::popcount(Whitebishops) == 1)
            edge = (Whitebishops & DARK_SQUARES) ? KBN_DARK[black_king_sq] : KBN_DARK[black_king_sq ^ 7];
        return edge - 15 * d + 30;
    }
    if (eval_material < 0) {
        int edge = EDGE[white_king_sq];
        if (kbn && std::popcount(Blackknights) == 1 && std::popcount(Blackbishops) == 1)
            edge = (Blackbishops & DARK_SQUARES) ? KBN_DARK[white_king_sq] : KBN_DARK[white_king_sq ^ 7];
        return 15 * d - 30 - edge;
    }
    return 0;
}

// Needs evaluate_base to have run on this position, since it reads pawn_entry, eval_material and
// endgame_flag. The result is from White's view.
int full_evaluation(int base) {
    // Start: attack maps from the pawns, totals cleared
    attacks_by[0] = pawn_entry->white_pawn_attacks;
    attacks_by[1] = pawn_entry->black_pawn_attacks;
    // These totals outlive a call, so anything left from the previous position must go before the
    // stages add to them.
    king_attack_by[0] = king_attack_by[1] = 0;
    king_safety_by[0] = king_safety_by[1] = 0;
    mobility_by[0] = mobility_by[1] = 0;
    king_escapes_by[0] = king_escapes_by[1] = 0;
    attacks_after_knights[0] = attacks_after_knights[1] = 0;
    attacks_after_rooks[0] = attacks_after_rooks[1] = 0;
    if (pawn_count == 0) {
        // Without pawns, base is ignored: a material edge below 50 is a draw, and a larger one is
        // scored by material and the mating term alone.
        if (eval_material < 50 && eval_material > -50) return 0;
        return eval_material + pawnless_mate();
    }
    // Pawn terms with pieces, then the pieces
    int s = white_pawn_terms() + base - black_pawn_terms();
    s += evaluate_pieces();
    // King stage
    attacks_by[0] |= king_attacks[white_king_sq];
    // Both kings' squares must be in the maps before the escapes are worked out, because neither
    // king may step next to the other.
    attacks_by[1] |= king_attacks[black_king_sq];
    const View &w = make_view(EVAL_LIGHT), &b = make_view(EVAL_DARK);
    if (king_phase[EVAL_LIGHT] != 3) king_danger(w);
    if (king_phase[EVAL_DARK] != 3) king_danger(b);
    // Escapes and stalemate
    king_escapes_by[0] = king_attacks[white_king_sq] & ~attacks_by[1] & ~Whitepieces;
    king_escapes_by[1] = king_attacks[black_king_sq] & ~attacks_by[0] & ~Blackpieces;
    // A side with no pieces, no pawn move and no king escape is scored as stalemate, 0, before
    // further terms are added.
    if (!king_escapes_by[0] && !white_pawn_moves() && piece_mat[EVAL_LIGHT] == 0) return 0;
    if (!king_escapes_by[1] && !black_pawn_moves() && piece_mat[EVAL_DARK] == 0) return 0;
    s += KING_MOB[king_phase[EVAL_LIGHT]][std::popcount(king_escapes_by[0])] -
         KING_MOB[king_phase[EVAL_DARK]][std::popcount(king_escapes_by[1])];
    // Passed pawns
    s += passed_pawns();
    // Undefended men
    const u64 w_loose = Whitepieces & ~attacks_by[0], b_loose = Blackpieces & ~attacks_by[1];
    // A man without cover costs 1, and 5 more when the enemy attacks it: three loose men, one of
    // them attacked, cost 8.
    s -= std::popcount(w_loose) + 5 * std::popcount(w_loose & attacks_by[1]);
    s += std::popcount(b_loose) + 5 * std::popcount(b_loose & attacks_by[0]);
    // Board control in the middlegame
    if (endgame_flag == 0) s += board_control();
    // kingsafety is a percentage applied to the king safety difference only: a difference of 40 at
    // 50 counts 20.
    int r = mobility_by[0] - mobility_by[1] + s +
            (king_safety_by[0] - king_safety_by[1]) * engine_settings.kingsafety / 100;
    if (endgame_flag == 0) return r;
    // Scaling comes last because its cuts and thresholds apply to the complete score.
    return endgame_scaling(r);
}
