// Counting the legal moves of the side to move without playing them: the last
// ply of a bulk-counting perft. Checks and pins come from the king's rays;
// en passant and castling, rare and full of special cases, are tried with
// make and unmake so that their count is the generator's by construction.
#include "board/board.h"

namespace {

// 1 when make_move accepts the move; the position is restored at once.
int playable(u32 move) {
    if (!make_move(move)) return 0;
    unmake_move();
    return 1;
}

// Moves of a set of pawns (promotions four times) onto the squares of `mask`.
int pawn_move_count(u64 pawns, u64 mask, bool white, u64 enemy) {
    u64 empty = ~All;
    u64 one, two, left, right, last_row;
    if (white) {
        one = (pawns >> 8) & empty;
        two = ((one & (rank_mask[5] | rank_mask[6])) >> 8) & empty;
        left = ((pawns & ~file_mask[0]) >> 9) & enemy;
        right = ((pawns & ~file_mask[7]) >> 7) & enemy;
        last_row = rank_mask[0];
    } else {
        one = (pawns << 8) & empty;
        two = ((one & (rank_mask[1] | rank_mask[2])) << 8) & empty;
        left = ((pawns & ~file_mask[0]) << 7) & enemy;
        right = ((pawns & ~file_mask[7]) << 9) & enemy;
        last_row = rank_mask[7];
    }
    one &= mask;
    two &= mask;
    left &= mask;
    right &= mask;
    int n = popcount(one & ~last_row) + popcount(two) + popcount(left & ~last_row) + popcount(right & ~last_row);
    return n + 4 * (popcount(one & last_row) + popcount(left & last_row) + popcount(right & last_row));
}

// King steps onto squares no enemy man attacks once the king has left its own.
int king_move_count(int k, u64 own, bool white) {
    u64 targets = king_attacks[k] & ~own;
    if (!targets) return 0;
    All ^= set_mask[k];
    R90 ^= set_mask_r90[k];
    R45 ^= set_mask_r45[k];
    L45 ^= set_mask_l45[k];
    int n = 0;
    while (targets) {
        int t = pop_lsb(targets);
        n += white ? !attacked_by_black(t) : !attacked_by_white(t);
    }
    All ^= set_mask[k];
    R90 ^= set_mask_r90[k];
    R45 ^= set_mask_r45[k];
    L45 ^= set_mask_l45[k];
    return n;
}

}  // namespace

// Number of generated moves that make_move would accept; see the header.
int count_legal_moves() {
    // The generator's and make_move's own refusals.
    if (ply >= MAXPLY || hply >= MAX_GAME_PLIES - 1 || first_move[ply] > MOVE_STACK_SIZE - GEN_RESERVE) return 0;
    const bool white = side > 0;
    const int k = white ? white_king_sq : black_king_sq;
    const u64 own = white ? Whitepieces : Blackpieces;
    const u64 enemy = white ? Blackpieces : Whitepieces;
    const u64 enemy_diagonal = white ? (Blackbishops | Blackqueens) : (Whitebishops | Whitequeens);
    const u64 enemy_straight = white ? (Blackrooks | Blackqueens) : (Whiterooks | Whitequeens);

    // 1. Checkers; two of them leave only king moves.
    u64 checkers = (enemy_diagonal & bishop_attack_set(k)) | (enemy_straight & rook_attack_set(k)) |
                   ((white ? Blackknights : Whiteknights) & knight_attacks[k]) |
                   (white ? (Blackpawns & black_pawn_attackers[k]) : (Whitepawns & white_pawn_attackers[k]));
    int n = king_move_count(k, own, white);
    if (checkers & (checkers - 1)) return n;
    // Other men must capture a single checker or step between it and the king.
    u64 target = ~own;
    if (checkers) target &= checkers | between[k][lsb(checkers)];

    // 2. Pinned men and the line each of them may keep to.
    u64 pinned = 0;
    u64 pin_line[64];
    u64 snipers = (enemy_diagonal & bishop_attacks[k]) | (enemy_straight & rook_attacks[k]);
    while (snipers) {
        int s = pop_lsb(snipers);
        u64 b = between[k][s] & All;
        if (b && !(b & (b - 1)) && (b & own)) {
            pinned |= b;
            pin_line[lsb(b)] = between[k][s] | set_mask[s];
        }
    }

    // 3. Pawns: the free ones together, the pinned ones one by one.
    u64 pawns = white ? (Whitepawns & ~rank_mask[0]) : (Blackpawns & ~rank_mask[7]);
    n += pawn_move_count(pawns & ~pinned, target, white, enemy);
    for (u64 p = pawns & pinned; p;) {
        int s = pop_lsb(p);
        n += pawn_move_count(set_mask[s], target & pin_line[s], white, enemy);
    }

    // 4. Knights (a pinned knight never moves) and sliders.
    for (u64 b = (white ? Whiteknights : Blackknights) & ~pinned; b;) {
        int s = pop_lsb(b);
        n += popcount(knight_attacks[s] & target);
    }
    const u64 queens = white ? Whitequeens : Blackqueens;
    for (u64 b = (white ? Whitebishops : Blackbishops) | queens; b;) {
        int s = pop_lsb(b);
        u64 to = bishop_attack_set(s) & target;
        if (pinned & set_mask[s]) to &= pin_line[s];
        n += popcount(to);
    }
    for (u64 b = (white ? Whiterooks : Blackrooks) | queens; b;) {
        int s = pop_lsb(b);
        u64 to = rook_attack_set(s) & target;
        if (pinned & set_mask[s]) to &= pin_line[s];
        n += popcount(to);
    }

    // 5. En passant and castling, exactly as generated, tried on the board.
    if (white && ep_square >= 16 && ep_square < 24) {
        if (file_of(ep_square) != 0 && board[ep_square + 7] == PAWN)
            n += playable(make_move_word(ep_square + 7, ep_square, 0, F_PAWN | F_CAPTURE | F_EP));
        if (file_of(ep_square) != 7 && board[ep_square + 9] == PAWN)
            n += playable(make_move_word(ep_square + 9, ep_square, 0, F_PAWN | F_CAPTURE | F_EP));
    } else if (!white && ep_square >= 40 && ep_square < 48) {
        if (file_of(ep_square) != 0 && board[ep_square - 9] == -PAWN)
            n += playable(make_move_word(ep_square - 9, ep_square, 0, F_PAWN | F_CAPTURE | F_EP));
        if (file_of(ep_square) != 7 && board[ep_square - 7] == -PAWN)
            n += playable(make_move_word(ep_square - 7, ep_square, 0, F_PAWN | F_CAPTURE | F_EP));
    }
    if (!in_check) {
        if (castle_path(side, true, false) >= 0) n += playable(make_move_word(H1, H1, 0, F_CASTLE));
        if (castle_path(side, false, false) >= 0) n += playable(make_move_word(A1, A1, 0, F_CASTLE));
    }
    return n;
}

// 1 when count_legal_moves answers for the current position: both kings on
// the board and the side not to move not in check.
int legal_count_applies() { return white_king_sq >= 0 && black_king_sq >= 0 && !king_in_check(xside); }
