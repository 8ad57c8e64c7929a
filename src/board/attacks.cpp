// Read-only attack questions: who attacks a square, is a square attacked by
// one colour, is a king in check.
#include "board/board.h"

// Every man of either colour that attacks sq.
void attacks_to(int sq, u64& out) {
    u64 a = (Whitepawns & white_pawn_attackers[sq]) | (Blackpawns & black_pawn_attackers[sq]);
    a |= (Whiteknights | Blackknights) & knight_attacks[sq];
    if (white_king_sq >= 0 && (king_attacks[sq] & set_mask[white_king_sq])) a |= set_mask[white_king_sq];
    if (black_king_sq >= 0 && (king_attacks[sq] & set_mask[black_king_sq])) a |= set_mask[black_king_sq];
    u64 diagonal = Whitebishops | Blackbishops | Whitequeens | Blackqueens;
    a |= diagonal & (diag45_attack_set(sq) | diag315_attack_set(sq));
    u64 straight = Whiterooks | Blackrooks | Whitequeens | Blackqueens;
    if (straight & rank_mask[row_of(sq)]) a |= straight & rank_attack_set(sq);
    if (straight & file_mask[file_of(sq)]) a |= straight & file_attack_set(sq);
    out = a;
}

// 1 when a white man attacks sq; cheap tests first, sliders behind ray tests.
int attacked_by_white(int sq) {
    if (Whiteknights & knight_attacks[sq]) return 1;
    if (white_king_sq >= 0 && (king_attacks[sq] & set_mask[white_king_sq])) return 1;
    if (Whitepawns & white_pawn_attackers[sq]) return 1;
    u64 diagonal = Whitebishops | Whitequeens;
    if (diagonal & bishop_attacks[sq]) {
        if (diagonal & diag45_attack_set(sq)) return 1;
        if (diagonal & diag315_attack_set(sq)) return 1;
    }
    u64 straight = Whiterooks | Whitequeens;
    if (straight & rook_attacks[sq]) {
        if (straight & rank_attack_set(sq)) return 1;
        if (straight & file_attack_set(sq)) return 1;
    }
    return 0;
}

// 1 when a black man attacks sq.
int attacked_by_black(int sq) {
    if (Blackknights & knight_attacks[sq]) return 1;
    if (black_king_sq >= 0 && (king_attacks[sq] & set_mask[black_king_sq])) return 1;
    if (Blackpawns & black_pawn_attackers[sq]) return 1;
    u64 diagonal = Blackbishops | Blackqueens;
    if (diagonal & bishop_attacks[sq]) {
        if (diagonal & diag45_attack_set(sq)) return 1;
        if (diagonal & diag315_attack_set(sq)) return 1;
    }
    u64 straight = Blackrooks | Blackqueens;
    if (straight & rook_attacks[sq]) {
        if (straight & rank_attack_set(sq)) return 1;
        if (straight & file_attack_set(sq)) return 1;
    }
    return 0;
}

// 1 when the king of that colour is attacked; a missing king is never in check.
int king_in_check(int colour) {
    if (colour < 1) return black_king_sq >= 0 ? attacked_by_white(black_king_sq) : 0;
    return white_king_sq >= 0 ? attacked_by_black(white_king_sq) : 0;
}

// 1 when the man on sq attacks the king's square k or a square next to it.
int attacks_king_zone(int sq, int k) {
    const u64 zone = king_attacks[k] | set_mask[k];
    switch (board[sq] < 0 ? -board[sq] : board[sq]) {
    case PAWN: {
        const u64* attackers = board[sq] > 0 ? white_pawn_attackers : black_pawn_attackers;
        for (u64 z = zone; z;)
            if (attackers[pop_lsb(z)] & set_mask[sq]) return 1;
        return 0;
    }
    case KNIGHT: return (knight_attacks[sq] & zone) != 0;
    case BISHOP: return (bishop_attack_set(sq) & zone) != 0;
    case ROOK: return (rook_attack_set(sq) & zone) != 0;
    case QUEEN: return (queen_attack_set(sq) & zone) != 0;
    default: return 0;  // an empty square or a king
    }
}
