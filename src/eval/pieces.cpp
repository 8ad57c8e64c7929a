// Piece evaluation: knights, bishops, rooks and queens of both colours, the
// attack maps, the pressure on the enemy king, mobility and the pin sets.
#include <algorithm>

#include "eval/eval.h"
#include "eval/eval_tables.h"
#include "eval/eval_view.h"

// Relative squares of the back rank corners the shut-in tests look at.
constexpr int REL_A1 = 56, REL_B1 = 57, REL_C1 = 58, REL_F1 = 61, REL_G1 = 62, REL_H1 = 63;

// Own rooks that a minor piece on q may shut in (rank 1 corner sets).
static u64 shut_rook_set(int q) {
    switch (q) {
        case REL_A1: return bit(48);
        case REL_B1: return bit(56) | bit(48);
        case REL_C1: return bit(56) | bit(48) | bit(57);
        case REL_F1: return bit(62) | bit(63) | bit(55);
        case REL_G1: return bit(63) | bit(55);
        case REL_H1: return bit(55);
        default: return 0;
    }
}

// Pin test of a slider on q along the given empty-board lines: one man
// between the slider and the enemy king is pinned (enemy) or may give a
// discovered check (own). Returns the score of the colour of view v.
static int pin_test(const View& v, int q, u64 lines, int kind) {
    if (!(lines & bit(v.ok))) return 0;
    const u64 men = between[q][v.ok] & v.occ;
    if (std::popcount(men) != 1) return 0;
    const int p = lsb(men);
    if (men & v.omen) {
        pinned_pieces |= bit(p ^ v.fl);
        pinning_pieces |= bit(q ^ v.fl);
        king_attack_of(v.c) += 1;
        return PIN[kind][-rel_piece(v, p)];
    }
    discovered_check_candidates |= bit(p ^ v.fl);
    return v.to_move ? 14 : 7;
}

// Knights of view v; returns their score for v's colour.
static int eval_knights(const View& v) {
    int s = 0;
    const int ph = v.phase;
    const u64 enemy_pawn_att = pawn_attacks_down(v.oP);
    u64 atk = 0;
    for (u64 b = v.N; b;) {
        const int q = pop_lsb(b), f = file_of(q), r = row_of(q);
        // 1. Placement
        s += KNIGHT_PST[ph][q];
        const u64 a = knight_attacks[q];
        atk |= a;
        // 2. Rook shut in behind the knight
        if (const u64 rooks = v.R & shut_rook_set(q)) {
            if (front_white[lsb(rooks)] & v.P) s -= 13;
        }
        // 3. Mobility over safe squares
        const u64 M = a & ~(v.men & ~v.N) & ~enemy_pawn_att;
        int m = KNIGHT_MOB[ph][std::popcount(M)];
        // 4. Trapped in the enemy half
        if (m < 0 && r <= 3) {
            bool escape = false;
            for (u64 t = M; t && !escape;) {
                const int to = pop_lsb(t);
                if (exchange_with_pins(q ^ v.fl, to ^ v.fl, 0, 0, 0) > -20) escape = true;
            }
            if (!escape) s -= 88;
        }
        // 5. Mobility counts double in the enemy half
        if (endgame_flag == 0 && r <= 3) m *= 2;
        mobility_of(v.c) += m;
        // 6. Attacked enemy men
        s += KNIGHT_HITS[ph][std::popcount(a & v.omen)];
        // 7. Outpost
        if (ph < 3 && OUTPOST[q] != 0 && !(passed_white[q] & adjacent_files[f] & v.oP)) {
            int n = 0;
            if (f > 0 && (v.P & bit(q + 7))) n++;
            if (f < 7 && (v.P & bit(q + 9))) n++;
            if (a & v.N) n++;
            s += OUTPOST[q] * n;
        }
        // 8. Pressure on the enemy king
        king_attack_of(v.c) += KNIGHT_NEAR[distance[v.ok][q]];
    }
    attacks_of(v.c) |= real_bb(v, atk);
    return s;
}

// Bishops of view v; returns their score for v's colour.
static int eval_bishops(const View& v) {
    int s = 0;
    const int ph = v.phase;
    const u64 enemy_pawn_att = pawn_attacks_down(v.oP);
    const u64 weak_own = real_bb(v, pawn_entry->weak_pawns) & v.P;
    const u64 own_real = real_bb(v, v.men);
    u64 atk = 0;
    for (u64 b = v.B; b;) {
        const int q = pop_lsb(b), r = row_of(q);
        // 1. Placement
        s += BISHOP_PST[ph][q];
        // 2. Rook shut in behind the bishop
        if (const u64 rooks = v.R & shut_rook_set(q)) {
            const int rk = lsb(rooks);
            const bool king_side = file_of(q) >= 5;
            auto own_pawn = [&](int sq) { return sq >= 0 && sq < 64 && (v.P & bit(sq)); };
            if (row_of(rk) == 7) {
                const int diag = king_side ? rk - 9 : rk - 7;
                if (own_pawn(rk - 8) || (own_pawn(rk - 16) && own_pawn(diag))) s -= 12;
            } else if (row_of(rk) == 6) {
                const int beside = king_side ? rk - 1 : rk + 1;
                if (own_pawn(beside) && own_pawn(rk - 8)) s -= 12;
            }
        }
        // 3. Long diagonals
        const int real_q = q ^ v.fl;
        if (std::popcount(diag45_attack_set(real_q) & ~own_real) >= 5) s += 11;
        if (std::popcount(diag315_attack_set(real_q) & ~own_real) >= 5) s += 11;
        const u64 a = rel_bishop_attacks(v, q);
        // 4. Pressure on the enemy king
        int near = BISHOP_NEAR[distance[v.ok][q]];
        if (near < 2 && (ph == 1 || ph == 2) && (a & king_attacks[v.ok])) near = 2;
        king_attack_of(v.c) += near;
        // 5. Own weak pawn in front of the bishop
        if (a & weak_own & rows_above[r]) s -= 8;
        // 6. Mobility
        atk |= a;
        const u64 M = a & ~(v.men & ~v.N) & ~enemy_pawn_att;
        int m = BISHOP_MOB[ph][std::popcount(M)];
        if (endgame_flag == 0 && r <= 3) m *= 2;
        mobility_of(v.c) += m;
        // 7. Attacked enemy men, few pawns
        s += BISHOP_HITS[std::popcount(a & v.omen)];
        if (pawn_count < 11) s += 3 * ph;
        // 8. Pins
        s += pin_test(v, q, bishop_attacks[q], BISHOP);
    }
    attacks_of(v.c) |= real_bb(v, atk);
    return s;
}

// Bishop pair, or a single bishop against the colour of the pawns (White's view).
int bishop_pair_terms() {
    int s = 0;
    const int cb = pawn_entry->colour_balance;
    const int wb = std::popcount(Whitebishops), bb = std::popcount(Blackbishops);
    const int pc = std::min(pawn_count, 16);
    if (wb >= 2) {
        s += BISHOP_PAIR[pc];
        if (!Blackbishops && !Blackknights) s += 10;
    } else if (king_phase[EVAL_LIGHT] >= 2 && wb) {
        const int ph = king_phase[EVAL_LIGHT];
        s += (Whitebishops & LIGHT_SQUARES) ? 2 * cb * (1 - ph) : 2 * cb * (ph - 1);
    }
    if (bb >= 2) {
        s -= BISHOP_PAIR[pc];
        if (!Whitebishops && !Whiteknights) s -= 10;
    } else if (king_phase[EVAL_DARK] >= 2 && bb) {
        const int ph = king_phase[EVAL_DARK];
        s += (Blackbishops & LIGHT_SQUARES) ? 2 * cb * (1 - ph) : 2 * cb * (ph - 1);
    }
    return s;
}

// Rooks of view v; returns their score for v's colour.
static int eval_rooks(const View& v) {
    int s = 0;
    const int ph = v.phase;
    const int okf = file_of(v.ok), okr = row_of(v.ok);
    const u64 enemy_safe_filter = real_bb(v, attacks_after_knights[v.c ^ 1]);
    u64 atk = 0;
    for (u64 b = v.R; b;) {
        const int q = pop_lsb(b), f = file_of(q), r = row_of(q);
        const u64 front = front_white[q];
        const bool rook_in_front = front & v.R;
        // 1. Placement
        s += ROOK_FILE[ph][f];
        // 2. Distance to the enemy king, rank pressure
        int df = std::abs(f - okf);
        if ((f == 5 && okf == 7) || (f == 2 && okf == 0)) df = 1;
        const int dr = std::abs(r - okr);
        int rankv = 0;
        if (dr <= 1) rankv = ROOK_RANK[dr] * ((v.R & row_bb(r) & ~bit(q)) ? 2 : 1);
        // 3. File pressure
        int filev = 0;
        const u64 own_front_pawns = front & v.P;
        const u64 enemy_front_pieces = front & v.omen & ~bit(v.ok);
        if (own_front_pawns) {
            if (std::popcount(own_front_pawns) == 1) {
                const int p = lsb(own_front_pawns);
                if (!(v.occ & bit(p - 8))) filev = ROOK_BEHIND[row_of(p)];
            }
        } else if (!(v.oP & file_bb(f))) {
            s += (pawn_count * 20) >> 4;
            if (rook_in_front) s += 13;
            filev = enemy_front_pieces ? OPEN_BLOCKED[df] : OPEN_CLEAR[df];
            if (rook_in_front) filev *= 2;
        } else {
            if (rook_in_front) s += 6;
            s += 8;
            const int bp = msb(v.oP & file_bb(f));
            if (v.oP & file_and_adjacent[f] & rows_above[row_of(bp)]) {
                filev = OPEN_BLOCKED[df] / 2;
            } else if (enemy_front_pieces & ~v.oP) {
                filev = rook_in_front ? OPEN_BLOCKED[df] : OPEN_BLOCKED[df] / 2;
            } else {
                filev = OPEN_BLOCKED[df] * (rook_in_front ? 2 : 1);
            }
        }
        // 4. Pressure on the enemy king
        king_attack_of(v.c) += std::max({filev, rankv, ROOK_NEAR[distance[v.ok][q]]});
        // 5. Connected on the back rank
        const u64 a = rel_rook_attacks(v, q);
        if ((a & v.R) && r == 7) s += 6 - 2 * ph;
        atk |= a;
        // 6. Mobility, stuck on its rank
        const u64 moves = a & ~v.men;
        if (!(moves & row_bb(r))) mobility_of(v.c) += ROOK_STUCK[ph] * (r == 7 ? 1 : 2);
        mobility_of(v.c) += ROOK_MOB[ph][std::popcount(moves & ~enemy_safe_filter)];
        // 7. Attacked enemy men, reach next to the king
        s += ROOK_HITS[std::popcount(moves & v.omen)];
        if ((ph == 1 || ph == 2) && (moves & king_attacks[v.ok])) s += 9;
        // 8. Seventh rank
        if (r == 1 && (okr == 0 || (v.oP & row_bb(1)))) s += 33;
        // 9. Pins
        s += pin_test(v, q, rook_attacks[q], ROOK);
    }
    attacks_of(v.c) |= real_bb(v, atk);
    return s;
}

// Queens of view v; returns their score for v's colour.
static int eval_queens(const View& v) {
    int s = 0;
    const int ph = v.phase;
    const int okf = file_of(v.ok);
    const u64 enemy_safe_filter = real_bb(v, attacks_after_rooks[v.c ^ 1]);
    const std::uint8_t enemy_doubled = pawn_entry->doubled[v.c ^ 1];
    u64 atk = 0;
    for (u64 b = v.Q; b;) {
        const int q = pop_lsb(b), f = file_of(q), r = row_of(q);
        const u64 front = front_white[q];
        // 1. Placement
        s += QUEEN_PST[ph][q];
        const int dq = std::abs(f - okf);
        int filev = 0;
        // 2. File pressure
        const u64 own_front_pawns = front & v.P;
        const u64 enemy_front = front & v.omen & ~bit(v.ok);
        if (!own_front_pawns) {
            if (v.oP & file_bb(f)) {
                s += 1;
                if (front & v.R) s += 6;
                if (!(enemy_doubled >> f & 1))
                    filev = (enemy_front & ~v.oP) ? QOPEN_BLOCKED[dq] / 2 : QOPEN_BLOCKED[dq];
            } else {
                s += 9;
                if (front & v.R) s += 13;
                filev = enemy_front ? QOPEN_BLOCKED[dq] : QOPEN_CLEAR[dq];
            }
        } else if (dq < 2 && std::popcount(own_front_pawns) == 1) {
            const int p = lsb(own_front_pawns);
            if (!(v.occ & bit(p - 8))) filev = ROOK_BEHIND[row_of(p)];
        }
        // 3. Far from its own king; developed too early
        king_attack_of(v.c) -= QUEEN_FAR[std::abs(f - file_of(v.k))];
        if (ph < 2 && r <= 4) s -= 8 + 2 * std::popcount((v.N | v.B) & row_bb(7));
        // 4. Attacks, reach next to the enemy king
        const u64 a = rel_queen_attacks(v, q);
        atk |= a;
        const u64 moves = a & ~v.men;
        if ((ph == 1 || ph == 2) && (moves & king_attacks[v.ok])) s += 12;
        // 5. Pressure on the enemy king
        king_attack_of(v.c) += std::max(filev, QUEEN_NEAR[distance[v.ok][q]]);
        // 6. Mobility and attacked enemy men
        mobility_of(v.c) += QUEEN_MOB[ph][std::popcount(moves & ~enemy_safe_filter)];
        s += QUEEN_HITS[ph][std::popcount(moves & v.omen)];
        // 7. Pins
        s += pin_test(v, q, queen_attacks[q], QUEEN);
    }
    attacks_of(v.c) |= real_bb(v, atk);
    return s;
}

// Score of the pieces of both colours (White's view); fills the attack maps.
int evaluate_pieces() {
    const View &w = make_view(EVAL_LIGHT), &b = make_view(EVAL_DARK);
    int s = 0;
    s += eval_knights(w);
    attacks_after_knights[EVAL_LIGHT] = attacks_by[0];
    s -= eval_knights(b);
    attacks_after_knights[EVAL_DARK] = attacks_by[1];
    s += eval_bishops(w);
    s -= eval_bishops(b);
    s += bishop_pair_terms();
    s += eval_rooks(w);
    attacks_after_rooks[EVAL_LIGHT] = attacks_by[0];
    s -= eval_rooks(b);
    attacks_after_rooks[EVAL_DARK] = attacks_by[1];
    s += eval_queens(w);
    s -= eval_queens(b);
    return s;
}
