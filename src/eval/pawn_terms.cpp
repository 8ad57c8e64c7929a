// Pawn terms that depend on pieces, kings and phase, computed afresh in every
// full evaluation from the facts of the pawn record.
#include "eval/eval.h"
#include "eval/eval_tables.h"
#include "eval/eval_view.h"

static bool on(u64 b, int sq) { return sq >= 0 && sq < 64 && (b & bit(sq)); }

// Opposition of the kings for view v in a pawn ending: 1 when v's king has it.
static int opposition(const View& v) {
    const int dr = row_of(v.k) - row_of(v.ok), df = file_of(v.k) - file_of(v.ok);
    if (dr < 2) return 0;
    if (v.to_move) return (dr > 2 || (dr == 2 && (df == 1 || df == -1))) ? 1 : 0;
    return (df == 0 && dr % 2 == 0) ? 1 : 0;
}

int opposition_white() { return opposition(make_view(EVAL_LIGHT)); }
int opposition_black() { return opposition(make_view(EVAL_DARK)); }

// Blocked pawn on p with a neighbour file x: lever potential from that side.
static int lever_side(const View& v, int p, int x) {
    const int beside = p + (x - file_of(p));
    if (v.P & bit(beside)) return 10 + ((front_black[beside] & v.R) ? 6 : 0);
    const u64 fb = file_bb(x);
    const int r = row_of(p);
    const u64 own_below = v.P & fb & rows_below[r];
    if (!own_below || (v.oP & fb & (row_bb(r) | rows_below[r]))) return 0;
    int s = 5;
    const int lead = lsb(own_below);  // most advanced: lowest row
    if (v.occ & bit(lead - 8)) s -= 3;
    if (front_black[lead] & v.R) s += 6;
    return s;
}

// Pawn terms of view v, from v's side.
static int pawn_terms(const View& v) {
    const PawnHashEntry& e = *pawn_entry;
    const int c = v.c, ph = v.phase;
    const u64 weak_own = real_bb(v, e.weak_pawns) & v.P;
    int s = 0;
    // 1. Each pawn: table, free square ahead, levers of blocked pawns, weak pressure
    for (u64 b = v.P; b;) {
        const int p = pop_lsb(b), f = file_of(p);
        s += PAWN_PST[ph][p];
        if (!(v.occ & bit(p - 8))) s += 3;
        if (v.oP & bit(p - 8)) {
            if (f >= 1) s += lever_side(v, p, f - 1);
            if (f <= 6) s += lever_side(v, p, f + 1);
        }
        if (weak_own & bit(p)) {
            int n = 0;
            if (f >= 1 && on(v.oP, p - 17)) n++;
            if (f <= 6 && on(v.oP, p - 15)) n++;
            if (front_white[p] & (v.oR | v.oQ)) {
                n += 2;
                if ((e.doubled[c] & e.isolated[c]) >> f & 1) n += 2;
            }
            s += WEAK_PRESSURE[ph][n];
        }
    }
    // 2. The most advanced candidate
    int row = 6;
    for (int files = e.candidates[c]; files; files &= files - 1) {
        const int f = std::countr_zero(unsigned(files));
        const u64 pawns = v.P & file_bb(f);
        if (pawns && row_of(lsb(pawns)) < row) row = row_of(lsb(pawns));
    }
    s += PASSER_VALUE[ph][row + 1];
    // 3. The most advanced majority pawn
    row = 7;
    for (int files = e.majority_candidates[c]; files; files &= files - 1) {
        const int f = std::countr_zero(unsigned(files));
        const u64 pawns = v.P & file_and_adjacent[f];
        if (pawns && row_of(lsb(pawns)) < row) row = row_of(lsb(pawns));
    }
    s += MAJORITY_VALUE[v.opm == 0 ? 1 : 0][row];
    // 4. Doubled, doubled and isolated
    s += DOUBLED[ph] * std::popcount(unsigned(e.doubled[c])) +
         DOUBLED_ISOLATED[ph] * std::popcount(unsigned(e.doubled[c] & e.isolated[c]));
    // 5. Opposition in a pawn ending
    if (v.opm == 0 && opposition(v)) s += 5;
    return s;
}

int white_pawn_terms() { return pawn_terms(make_view(EVAL_LIGHT)); }
int black_pawn_terms() { return pawn_terms(make_view(EVAL_DARK)); }
