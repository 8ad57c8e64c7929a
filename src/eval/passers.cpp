// Passed pawns: runaway recogniser, passers against a bare king and against
// pieces, connected passers, and the race between unstoppable pawns.
#include <algorithm>

#include "eval/eval.h"
#include "eval/eval_tables.h"
#include "eval/eval_view.h"

static bool on(u64 b, int sq) { return sq >= 0 && sq < 64 && (b & bit(sq)); }

// Per-colour facts the stages share, relative to a view.
struct PasserCtx {
    View v;
    u64 own_esc, enemy_esc;    // escape sets with the king squares, relative
    u64 own_atk, enemy_atk;    // attack maps, relative
    u64 passer_square;         // own passer square, relative
    int passed, connected, candidates;
    int run = 8;               // fewest moves to promote unstoppably, 8 = none
};

static PasserCtx make_ctx(int c) {
    PasserCtx x;
    x.v = make_view(c);
    const View& v = x.v;
    x.own_esc = real_bb(v, king_escapes_of(c));
    x.enemy_esc = real_bb(v, king_escapes_of(c ^ 1));
    x.own_atk = real_bb(v, attacks_of(c));
    x.enemy_atk = real_bb(v, attacks_of(c ^ 1));
    x.passer_square = real_bb(v, c ? pawn_entry->black_passer_square : pawn_entry->white_passer_square);
    x.passed = pawn_entry->passed[c];
    x.connected = pawn_entry->connected_passed[c];
    x.candidates = pawn_entry->candidates[c];
    return x;
}

// Can the enemy king get into region: from its square, or via an escape square
// when the enemy is to move.
static bool enemy_reaches(const PasserCtx& x, u64 region) {
    return x.v.to_move ? (region & bit(x.v.ok)) : (region & x.enemy_esc);
}

// Most advanced own pawn on file f (relative).
static int front_pawn(const View& v, int f) { return lsb(v.P & file_bb(f)); }

static int runaway(int moves) { return RUNAWAY_VALUE + UNSTOPPABLE_BONUS[moves]; }

// Stage 1: kings and pawns of one colour only; the value of the first runaway.
static int runaway_stage(const PasserCtx& x) {
    const View& v = x.v;
    const int tempo_enemy = v.to_move ? 0 : 1;
    const int tempo_own = v.to_move ? 1 : 0;
    for (int files = x.passed; files; files &= files - 1) {
        const int f = std::countr_zero(unsigned(files));
        const int p = front_pawn(v, f), r = row_of(p);
        // 1. Outside the square
        if (!enemy_reaches(x, square_zone[p])) return runaway(r);
        const int wr = row_of(v.k), br = row_of(v.ok);
        // 2. Own king behind its pawn
        if (wr > r) continue;
        // 3-4. Rook pawns shepherded from the knight file
        if (f == 0 || f == 7) {
            const int corner = f, kfile = f == 0 ? 1 : 6;
            if (file_of(v.k) == kfile && distance[v.k][corner] + tempo_enemy < distance[v.ok][corner])
                return runaway(r);
            continue;
        }
        // 5. Other files: the own king escorts the pawn
        const int dk = distance[v.k][p];
        if (dk + tempo_enemy > distance[v.ok][p] && dk != 1) continue;
        const int dw = std::abs(f - file_of(v.k));
        const int db = std::abs(f - file_of(v.ok)) + tempo_own;
        const bool near = dw < 2 || dw <= db;
        if (wr < r - 1) {
            if (near) return runaway(r);
            continue;
        }
        if (wr == r) {
            if (br == r && near) return runaway(r);
            continue;
        }
        if (wr == r - 1) {
            if (wr < 3 && near) return runaway(r);
            const int gap = wr - br;
            if (gap >= 2) {
                const int df = file_of(v.k) - file_of(v.ok);
                if (v.to_move) {
                    if ((df != 0 || gap != 2) && (gap > 2 || df == 1 || df == -1)) return runaway(r);
                } else if (df == 0 && gap % 2 == 0) {
                    return runaway(r);
                }
            }
            if (!(passed_white[v.k] & bit(v.ok))) return runaway(r);
        }
    }
    return 0;
}

// Support of a passer on p by own pawns beside it, with c per side.
static int support(const View& v, int p, int c, bool connected) {
    const int f = file_of(p);
    int s = 0;
    if (f > 0 && (on(v.P, p + 7) || on(v.P, p - 9) || on(v.P, p - 1))) s += c / 2 + (connected ? c : 0);
    if (f < 7 && (on(v.P, p + 9) || on(v.P, p - 7) || on(v.P, p + 1))) s += c / 2 + (connected ? c : 0);
    return s;
}

// Stage 2: own passers and candidates against a bare enemy king.
static int bare_king_stage(PasserCtx& x) {
    const View& v = x.v;
    const int tempo_enemy = v.to_move ? 0 : 1;
    const int okf = file_of(v.ok), okr = row_of(v.ok);
    int s = 0;
    for (int files = x.passed; files; files &= files - 1) {
        const int f = std::countr_zero(unsigned(files));
        const int p = front_pawn(v, f), r = row_of(p);
        // 1. Value by rank
        s += PASSER_VALUE[v.phase][r];
        // 2. Run tests on a free path
        if (!(front_white[p] & v.occ)) {
            bool runs = !enemy_reaches(x, square_zone[p]) || !(x.passer_square & bit(f));
            if (!runs && okr == 1 && std::abs(okf - f) == 1) {
                const int t = square_at(3, f);
                runs = distance[p][t] + tempo_enemy < distance[v.ok][t] || r < 3;
            }
            if (!runs && okr == 0 && std::abs(okf - f) == 1) {
                const int t = square_at(2, f);
                runs = distance[p][t] + tempo_enemy < distance[v.ok][t] || r < 2;
            }
            if (!runs && row_of(v.k) < r) {
                const int kf = file_of(v.k), kr = row_of(v.k) - (v.to_move ? 1 : 0);
                runs = (kf == f + 1 && okf > f + 2 && okr >= kr) || (kf == f - 1 && okf < f - 2 && okr >= kr);
            }
            if (!runs && std::abs(f - okf) >= 2) {
                for (int y = std::min(f, okf) + 1; y < std::max(f, okf) && !runs; y++) {
                    const u64 fb = file_bb(y);
                    runs = (fb & (v.R | v.Q)) && !(fb & v.occ & ~(v.R | v.Q));
                }
            }
            if (runs) x.run = std::min(x.run, r);
        }
        // 3. Own heavy piece behind
        if (front_black[p] & v.R)
            s += ROOK_BEHIND_PASSER[r];
        else if (front_black[p] & v.Q)
            s += ROOK_BEHIND_PASSER[r] / 2;
        // 4. Support
        s += support(v, p, CONNECTED_PASSER[0][r], x.connected >> f & 1);
        // 5. Stop square
        if (v.omen & bit(p - 8))
            s += BLOCKED_PASSER[v.phase][r];
        else if (v.men & bit(p - 8))
            s += BLOCKED_PASSER[v.phase][r] / 2;
    }
    // Candidates with a free way and the enemy king out of reach
    for (int files = x.candidates; files; files &= files - 1) {
        const int f = std::countr_zero(unsigned(files));
        const int p = front_pawn(v, f), r = row_of(p);
        if (!(front_white[p - 8] & v.occ) && !enemy_reaches(x, big_square_zone[p]))
            x.run = std::min(x.run, r + 1);
    }
    return s;
}

// Piece class of the enemy of view v: 2 queen or rook and bishop, 1 bishop, else 0.
static int enemy_class(const View& v) {
    if (v.oQ || (v.oR && v.oB)) return 2;
    return v.oB ? 1 : 0;
}

// Stage 3: own passers against enemy pieces.
static int pieces_stage(PasserCtx& x) {
    const View& v = x.v;
    const int bishop_value = piece_value[BISHOP];
    const u64 own_dark_bishops = v.B & DARK_SQUARES, own_light_bishops = v.B & LIGHT_SQUARES;
    int s = 0;
    for (int files = x.passed; files; files &= files - 1) {
        const int f = std::countr_zero(unsigned(files));
        const int p = front_pawn(v, f), r = row_of(p);
        const u64 pb = bit(p);
        // 1. Attacked and undefended: nothing
        if ((x.enemy_atk & pb) && !(x.own_atk & pb)) continue;
        // 2. Base value, one rank more with a bishop of the pawn's colour
        int val = PASSER_VALUE[v.phase][r];
        if (v.pm == bishop_value && v.opm != bishop_value &&
            (((pb & LIGHT_SQUARES) && own_light_bishops) || ((pb & DARK_SQUARES) && own_dark_bishops)))
            val = PASSER_VALUE[v.phase][r + 1];
        // 3. On the seventh rank
        if (r == 1) {
            const int promo = f;
            if (v.occ & bit(promo)) {
                if (v.omen & bit(promo)) val += piece_value[-rel_piece(v, promo)] / 10;
            } else {
                bool goes = false;
                if (!v.to_move) {
                    const int xv = exchange_with_pins(p ^ v.fl, promo ^ v.fl, 5, pinned_pieces, pinning_pieces);
                    if (xv > 0) {
                        const int t = val + xv / 4;
                        if (t >= 1) s += t;
                        goes = true;
                    }
                } else if (!(x.enemy_atk & bit(promo)) && !(file_bb(f) & (v.oR | v.oQ))) {
                    x.run = std::min(x.run, 1);
                    goes = true;
                } else {
                    const int xv = exchange_with_pins(p ^ v.fl, promo ^ v.fl, 5, pinned_pieces, pinning_pieces);
                    if (xv > 0) {
                        const int t = val + xv / 2;
                        if (t >= 1) s += t;
                        goes = true;
                    }
                }
                if (goes) continue;
            }
        }
        const u64 behind = front_black[p], ahead = front_white[p];
        // 4. Own rook behind (or in front of a connected pair), queen behind
        if (behind & v.R)
            val += ROOK_BEHIND_PASSER[r];
        else if ((ahead & v.R) && (x.connected >> f & 1) && (passed_white[p] & adjacent_files[f] & v.P))
            val += ROOK_BEHIND_PASSER[r];
        else if (behind & v.Q)
            val += ROOK_BEHIND_PASSER[r] / 2;
        // 5. Enemy rook behind or in front, enemy queen behind
        if (behind & v.oR)
            val -= ROOK_BEHIND_PASSER[r];
        else if ((ahead & v.oR) && !(x.connected >> f & 1))
            val -= ROOK_BEHIND_PASSER[r] / 2;
        else if (behind & v.oQ)
            val -= ROOK_BEHIND_PASSER[r] / 2;
        // 6. Support
        val += support(v, p, CONNECTED_PASSER[enemy_class(v)][r], x.connected >> f & 1);
        // 7. Blockade by the king on the colour the bishop does not cover
        if (v.pm == bishop_value && (ahead & bit(v.ok))) {
            const bool king_light = bit(v.ok) & LIGHT_SQUARES;
            if ((own_dark_bishops && king_light) || (!own_dark_bishops && !king_light)) val /= 2;
        }
        // 8. Stop square and path
        if (v.omen & bit(p - 8))
            val += BLOCKED_PASSER[v.phase][r];
        else if (v.men & bit(p - 8))
            val += BLOCKED_PASSER[v.phase][r] / 2;
        else if (ahead & x.enemy_atk)
            val += BLOCKED_PASSER[v.phase][r] / 4;
        // 9. Material behind
        if (v.pm + 20 < v.opm) val -= 26;
        if (v.pm == 0) val /= 2;
        // 10. Only a positive value counts
        if (val > 0) s += val;
    }
    return s;
}

// Stage 4: pairs of connected passers.
static int connected_stage(PasserCtx& x) {
    const View& v = x.v;
    int s = 0;
    for (int f = 0; f < 7; f++) {
        if (!((x.connected >> f & 1) && (x.connected >> (f + 1) & 1))) continue;
        const int p1 = front_pawn(v, f), p2 = front_pawn(v, f + 1);
        const int r1 = row_of(p1), r2 = row_of(p2);
        if ((front_white[p1] | front_white[p2]) & bit(v.ok)) continue;
        if (v.opm == 0) {
            s += 198;
            continue;
        }
        if (!(r1 < 4 && r2 < 4) || (r1 == 3 && r2 != 1) || (r2 == 3 && r1 != 1)) continue;
        if (v.opm >= 987) continue;
        if (!(v.omen & (bit(p1 - 8) | bit(p2 - 8)))) s += 99;
        int t = r1 + r2 - 1;
        if (x.run > t && v.opm == 517 && !((front_white[p1] | front_white[p2]) & v.occ)) {
            u64 region;
            if (!(v.oR & row_bb(0))) {
                if (v.oR & file_bb(f)) {
                    region = square_zone[p2];
                    if (r1 == 1) region &= square_zone[square_at(r2, f)];
                    t = r2;
                } else if (v.oR & file_bb(f + 1)) {
                    region = square_zone[p1];
                    if (r2 == 1) region &= square_zone[square_at(r1, f + 1)];
                    t = r1;
                } else {
                    region = square_zone[p1] & square_zone[p2];
                    t = std::min(r1, r2);
                }
            } else {
                const int row = r1 + r2 - 1;
                region = square_zone[square_at(row, f)] & square_zone[square_at(row, f + 1)];
                t = row;
            }
            if (!enemy_reaches(x, region)) x.run = t;
        }
    }
    return s;
}

int passed_pawns() {
    king_escapes_by[0] |= bit(white_king_sq);
    king_escapes_by[1] |= bit(black_king_sq);
    PasserCtx w = make_ctx(EVAL_LIGHT), b = make_ctx(EVAL_DARK);
    // Stage 1: runaway pawns when only kings and one colour's pawns are left
    if (piece_mat[EVAL_LIGHT] == 0 && piece_mat[EVAL_DARK] == 0 && (!Whitepawns || !Blackpawns)) {
        if (Whitepawns) return runaway_stage(w);
        if (Blackpawns) return -runaway_stage(b);
        return 0;
    }
    int s = 0;
    // Stages 2 and 3: Black's pawns first, then White's
    if (b.passed | b.candidates) s -= w.v.pm == 0 ? bare_king_stage(b) : pieces_stage(b);
    if (w.passed | w.candidates) s += b.v.pm == 0 ? bare_king_stage(w) : pieces_stage(w);
    // Stage 4: connected passers
    if (w.connected) s += connected_stage(w);
    if (b.connected) s -= connected_stage(b);
    // Stage 5: the race
    const int RW = w.run, RB = b.run;
    if (RW == 8 && RB == 8) {
        const int out = pawn_entry->outside_passers;
        if (std::popcount(unsigned(pawn_entry->passed[EVAL_DARK])) <= 1) {
            for (int i = 0; i < 2; i++)
                if (out >> i & 1) s += OUTSIDE_PASSER[king_phase[EVAL_LIGHT]] / 2 + (piece_mat[EVAL_DARK] == 0 ? 32 : 0);
        }
        if (std::popcount(unsigned(pawn_entry->passed[EVAL_LIGHT])) <= 1) {
            for (int i = 2; i < 4; i++)
                if (out >> i & 1) s -= OUTSIDE_PASSER[king_phase[EVAL_DARK]] / 2 + (piece_mat[EVAL_LIGHT] == 0 ? 32 : 0);
        }
        return s;
    }
    if (RW == 8) return s - runaway(RB);
    if (RB == 8) return s + runaway(RW);
    const int rb = side == BLACK ? RB - 1 : RB;
    if (RW < rb) return s + runaway(RW);
    if (rb >= RW - 1) return s;
    return s - runaway(RB);
}
