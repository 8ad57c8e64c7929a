// Legality and check of a quiet move answered without playing it, so that
// the search can drop a move it prunes without making and unmaking it. Both
// answers equal what make_move finds once the move is on the board.
#include <cstdlib>

#include "board/board.h"

namespace {

// The sliders of one colour that move along the line through squares a and b.
u64 line_sliders(int a, int b, bool white) {
    if (row_of(a) != row_of(b) && file_of(a) != file_of(b))
        return white ? (Whitebishops | Whitequeens) : (Blackbishops | Blackqueens);
    return white ? (Whiterooks | Whitequeens) : (Blackrooks | Blackqueens);
}

// Whether a slider of that colour reaches square k once the man on `from`
// has gone to `to`: `from` was the only man between them and `to` is off
// their line.
bool uncovers(int k, int from, int to, bool white_sliders) {
    if (!(queen_attacks[k] & set_mask[from])) return false;
    for (u64 s = line_sliders(k, from, white_sliders); s;) {
        const u64 line = between[k][pop_lsb(s)];
        if ((line & set_mask[from]) && (line & All) == set_mask[from] && !(line & set_mask[to])) return true;
    }
    return false;
}

}  // namespace

int quiet_move_legal(u32 move) {
    const int from = move_from(move), to = move_to(move);
    const bool white = side > 0;
    const int own_king = white ? white_king_sq : black_king_sq;
    if (own_king < 0) return 1;
    // Not in check, no slider's line runs through the king's square to `to`.
    if (from == own_king) return white ? !attacked_by_black(to) : !attacked_by_white(to);
    return !uncovers(own_king, from, to, !white);
}

int quiet_move_checks(u32 move) {
    const int from = move_from(move), to = move_to(move);
    const bool white = side > 0;
    const int k = white ? black_king_sq : white_king_sq;
    if (k < 0) return 0;
    const u64 occupied = All ^ set_mask[from];
    switch (std::abs(board[from])) {
    case PAWN:
        if ((white ? white_pawn_attackers[k] : black_pawn_attackers[k]) & set_mask[to]) return 1;
        break;
    case KNIGHT:
        if (knight_attacks[to] & set_mask[k]) return 1;
        break;
    case BISHOP:
        if ((bishop_attacks[to] & set_mask[k]) && !(between[to][k] & occupied)) return 1;
        break;
    case ROOK:
        if ((rook_attacks[to] & set_mask[k]) && !(between[to][k] & occupied)) return 1;
        break;
    case QUEEN:
        if ((queen_attacks[to] & set_mask[k]) && !(between[to][k] & occupied)) return 1;
        break;
    }
    return uncovers(k, from, to, white);
}
