// Static exchange evaluation: the net gain of a capture once every
// profitable recapture on the square has been played out.
#include "board/board.h"

// Slides from s away from `to`; the first slider behind on that line joins.
void add_xray(int s, int to, u64& attackers) {
    int dr = row_of(s) - row_of(to), df = file_of(s) - file_of(to);
    dr = (dr > 0) - (dr < 0);
    df = (df > 0) - (df < 0);
    bool diagonal = dr != 0 && df != 0;
    int r = row_of(s) + dr, f = file_of(s) + df;
    while (r >= 0 && r < 8 && f >= 0 && f < 8) {
        int sq = 8 * r + f;
        int c = board[sq] < 0 ? -board[sq] : board[sq];
        if (c) {
            if (diagonal ? (c == BISHOP || c == QUEEN) : (c == ROOK || c == QUEEN)) attackers |= set_mask[sq];
            return;
        }
        r += dr;
        f += df;
    }
}

// The bitboards of one colour's men in picking order.
static void colour_sets(int colour, u64 sets[5], bool promotion_order) {
    u64 p = colour > 0 ? Whitepawns : Blackpawns;
    u64 n = colour > 0 ? Whiteknights : Blackknights;
    u64 b = colour > 0 ? Whitebishops : Blackbishops;
    u64 r = colour > 0 ? Whiterooks : Blackrooks;
    u64 q = colour > 0 ? Whitequeens : Blackqueens;
    if (promotion_order) {
        sets[0] = n, sets[1] = b, sets[2] = r, sets[3] = p, sets[4] = q;
    } else {
        sets[0] = p, sets[1] = n, sets[2] = b, sets[3] = r, sets[4] = q;
    }
}

// Shared swap-list loop; `promo_rules` selects the rules for the last ranks.
static int exchange(int from, int to, int promotion, bool promo_rules) {
    int gain[40];
    u64 attackers;
    attacks_to(to, attackers);
    int standing = see_value[board[from] < 0 ? -board[from] : board[from]];
    int victim = board[to] * xside;
    gain[0] = see_value[victim < 0 ? 0 : victim];
    if (promo_rules && promotion) {
        gain[0] += see_value[promotion] - see_value[PAWN];
        standing = see_value[promotion];
    }
    attackers &= clear_mask[from];
    if (queen_attacks[to] & set_mask[from]) add_xray(from, to, attackers);
    int colour = board[from] > 0 ? BLACK : WHITE;
    int n = 1;
    const int pawn_value = see_value[PAWN], queen_value = see_value[QUEEN];
    while (attackers && n < 39) {
        // 1. Least valuable attacker of the recapturing colour.
        u64 sets[5];
        colour_sets(colour, sets, promo_rules);
        int picked = -1, picked_kind = 0;
        static constexpr int normal_kind[5] = {PAWN, KNIGHT, BISHOP, ROOK, QUEEN};
        static constexpr int promo_kind[5] = {KNIGHT, BISHOP, ROOK, PAWN, QUEEN};
        for (int k = 0; k < 5; k++) {
            u64 hit = sets[k] & attackers;
            if (hit) {
                picked = lsb(hit);
                picked_kind = promo_rules ? promo_kind[k] : normal_kind[k];
                break;
            }
        }
        if (picked < 0) {
            int king = colour > 0 ? white_king_sq : black_king_sq;
            u64 others = attackers & (colour > 0 ? Blackpieces : Whitepieces);
            if (king < 0 || !(attackers & set_mask[king]) || others) break;
            picked = king;
            picked_kind = KING;
        }
        // 2. Score of capturing, then the man now standing on the square.
        if (promo_rules && picked_kind == PAWN) {
            gain[n] = standing - gain[n - 1] + queen_value - pawn_value;
            standing = queen_value;
        } else {
            gain[n] = standing - gain[n - 1];
            standing = see_value[picked_kind];
        }
        // 3. Remove it and look behind it.
        attackers &= clear_mask[picked];
        if (queen_attacks[to] & set_mask[picked]) add_xray(picked, to, attackers);
        n++;
        colour = -colour;
    }
    if (promo_rules && (attackers & (Whitepawns | Blackpawns)) && standing != pawn_value)
        gain[n - 1] += queen_value - pawn_value;
    if (n == 1) return gain[0];
    for (int k = n - 1; k >= 1; k--)
        if (gain[k] > -gain[k - 1]) gain[k - 1] = -gain[k];
    return gain[0];
}

// Net material gain of moving from -> to for the side to move.
int see(int from, int to, int promotion) {
    if (promotion != 0 || to < 8 || to >= 56) return see_promotion(from, to, promotion);
    return exchange(from, to, 0, false);
}

// Exchange on the first or last rank, where a recapturing pawn promotes.
int see_promotion(int from, int to, int promotion) { return exchange(from, to, promotion, true); }
