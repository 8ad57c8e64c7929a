// Static exchange evaluation that respects pins: pinned men wait until their
// pinner has moved onto the target square, and a pinned mover loses at once.
#include <cstdlib>

#include "eval/eval.h"
#include "eval/eval_view.h"

// Adds the slider standing behind square s, seen from to, to the attackers.
static void xray_behind(int s, int to, u64& attackers) {
    const int dr = (row_of(s) > row_of(to)) - (row_of(s) < row_of(to));
    const int df = (file_of(s) > file_of(to)) - (file_of(s) < file_of(to));
    const bool diagonal = dr != 0 && df != 0;
    int r = row_of(s) + dr, f = file_of(s) + df;
    for (; r >= 0 && r < 8 && f >= 0 && f < 8; r += dr, f += df) {
        const int sq = square_at(r, f);
        const int kind = std::abs(board[sq]);
        if (kind == EMPTY) continue;
        if (kind == QUEEN || (diagonal ? kind == BISHOP : kind == ROOK)) attackers |= bit(sq);
        return;
    }
}

// Men of a colour (WHITE / BLACK) of one kind.
static u64 men_of(int colour, int kind) {
    switch (kind) {
        case PAWN: return colour > 0 ? Whitepawns : Blackpawns;
        case KNIGHT: return colour > 0 ? Whiteknights : Blackknights;
        case BISHOP: return colour > 0 ? Whitebishops : Blackbishops;
        case ROOK: return colour > 0 ? Whiterooks : Blackrooks;
        case QUEEN: return colour > 0 ? Whitequeens : Blackqueens;
        default: return 0;
    }
}

static int king_of(int colour) { return colour > 0 ? white_king_sq : black_king_sq; }

int exchange_with_pins(int from, int to, int promotion, u64 pinned, u64 pinning) {
    const int mover = board[from];
    const int us = mover > 0 ? WHITE : BLACK;
    // A pinned man may only take its own pinner along the pin line.
    if (pinned & bit(from)) {
        const bool takes_pinner = (pinning & bit(to)) && board[to] * us < 0 &&
                                  !(between[to][king_of(us)] & All & ~bit(from));
        if (!takes_pinner) return -987;
    }
    const bool promo_rules = promotion != 0 || to < 8 || to >= 56;
    static constexpr int normal_order[5] = {PAWN, KNIGHT, BISHOP, ROOK, QUEEN};
    static constexpr int promo_order[5] = {KNIGHT, BISHOP, ROOK, PAWN, QUEEN};
    const int* order = promo_rules ? promo_order : normal_order;
    const int queen_gain = see_value[QUEEN] - see_value[PAWN];

    u64 attackers = 0;
    attacks_to(to, attackers);
    int gain[40];
    gain[0] = board[to] * us < 0 ? see_value[std::abs(board[to])] : 0;
    int standing = see_value[std::abs(mover)];
    if (promotion != 0) {
        gain[0] += see_value[promotion] - see_value[PAWN];
        standing = see_value[promotion];
    }
    attackers &= ~bit(from);
    if (queen_attacks[to] & bit(from)) xray_behind(from, to, attackers);
    // Pinned men of both colours wait.
    u64 held = attackers & pinned;
    u64 free_pinned = 0;  // pinned men whose pinner has moved
    attackers &= ~pinned;

    int colour = -us;
    int n = 1;
    while (attackers && n < 39) {
        const u64 enemy_men = colour > 0 ? Blackpieces : Whitepieces;
        int picked = -1, kind = 0;
        for (int i = 0; i < 5 && picked < 0; i++) {
            const u64 b = attackers & men_of(colour, order[i]);
            if (b) {
                picked = lsb(b);
                kind = order[i];
            }
        }
        if (picked < 0) {
            // The king recaptures last, and only onto a square no enemy attacks.
            const int k = king_of(colour);
            if (k < 0 || !(attackers & bit(k)) || ((attackers | held) & enemy_men)) break;
            picked = k;
            kind = KING;
        }
        gain[n] = standing - gain[n - 1];
        standing = see_value[kind];
        if (promo_rules && kind == PAWN) {
            gain[n] += queen_gain;
            standing = see_value[QUEEN];
        }
        attackers &= ~bit(picked);
        if (queen_attacks[to] & bit(picked)) xray_behind(picked, to, attackers);
        // A pinner that moved onto the target releases the men it pinned.
        if (pinning & bit(picked)) {
            const int k = king_of(-colour);
            if (k >= 0) {
                const u64 released = held & between[picked][k];
                held &= ~released;
                free_pinned |= released;
                attackers |= released;
            }
        }
        // A pinned man uncovered by an x-ray still waits for its pinner.
        held |= attackers & pinned & ~free_pinned;
        attackers &= ~(pinned & ~free_pinned);
        n++;
        colour = -colour;
    }
    if (promo_rules && (attackers & (Whitepawns | Blackpawns)) && standing != see_value[PAWN])
        gain[n - 1] += queen_gain;
    for (int k = n - 1; k >= 1; k--)
        if (gain[k] > -gain[k - 1]) gain[k - 1] = -gain[k];
    return gain[0];
}
