// Pseudo-legal move generation. Promotions carry their exchange score; the
// search gives the other moves theirs from its killers and histories.
#include "board/board.h"

// 10 x 12 mailbox for the slider walks: -1 off the board.
static constexpr int mailbox120[120] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, 0,  1,  2,  3,  4,  5,  6,  7,  -1, -1, 8,  9,  10, 11, 12, 13, 14, 15, -1,
    -1, 16, 17, 18, 19, 20, 21, 22, 23, -1, -1, 24, 25, 26, 27, 28, 29, 30, 31, -1,
    -1, 32, 33, 34, 35, 36, 37, 38, 39, -1, -1, 40, 41, 42, 43, 44, 45, 46, 47, -1,
    -1, 48, 49, 50, 51, 52, 53, 54, 55, -1, -1, 56, 57, 58, 59, 60, 61, 62, 63, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
// Maps a square 0..63 (0 is a8, 63 is h1) to its cell in mailbox120, where the border turns a step
// off the board into -1. Square 7 sits in cell 28; one step right reaches cell 29, which holds -1,
// instead of wrapping to square 8.
static constexpr int mailbox64[64] = {
    21, 22, 23, 24, 25, 26, 27, 28, 31, 32, 33, 34, 35, 36, 37, 38, 41, 42, 43, 44, 45, 46,
    47, 48, 51, 52, 53, 54, 55, 56, 57, 58, 61, 62, 63, 64, 65, 66, 67, 68, 71, 72, 73, 74,
    75, 76, 77, 78, 81, 82, 83, 84, 85, 86, 87, 88, 91, 92, 93, 94, 95, 96, 97, 98};
// Steps are in mailbox120 cells, ten to a row, so a rank is 10 here and not the 8 used in pawn
// arithmetic on squares.
static constexpr int bishop_dirs[4] = {-11, -9, 9, 11};
static constexpr int rook_dirs[4] = {-10, -1, 1, 10};
static constexpr int queen_dirs[8] = {-11, -10, -9, -1, 1, 9, 10, 11};

// Appends one move with promotion byte 0; the search scores it.
void add_move(int from, int to, u32 flags) {
    // first_move[ply + 1] is the end of the current list and moves up with each append.
    // generate_moves must have reset it first, and no room is checked here.
    MoveEntry& e = move_stack[first_move[ply + 1]++];
    e.move = make_move_word(from, to, 0, flags);
    e.score = 0;
}

// Appends the four promotions of one pawn move: queen, rook, bishop, knight.
void add_promotions(int from, int to, u32 flags) {
    static constexpr int pieces[4] = {QUEEN, ROOK, BISHOP, KNIGHT};
    for (int p : pieces) {
        // The exchange is computed on the board before the move, so the pawn must still stand on
        // `from`.
        int x = see_promotion(from, to, p);
        // A promotion whose exchange falls below -15 keeps its bare negative score and so gets no
        // bonus; the others are lifted by a constant that depends on whether the piece is a queen.
        if (x >= -15) x += p == QUEEN ? PROMOTION_SCORE_GOOD : PROMOTION_SCORE_MINOR;
        MoveEntry& e = move_stack[first_move[ply + 1]++];
        e.move = make_move_word(from, to, p, flags | F_PROMO);
        e.score = x;
    }
}

// Rook square of a possible castling, or -1; see the header.
int castle_path(int colour, bool kingside, bool test_attacks) {
    int base = colour > 0 ? A1 : A8;
    // One bit per right: 1 and 2 for White's king and queen side, 4 and 8 for Black's.
    int right = colour > 0 ? (kingside ? 1 : 2) : (kingside ? 4 : 8);
    if (!(castle_flags & right)) return -1;
    int king = colour > 0 ? white_king_sq : black_king_sq;
    int r = castle_rook[colour > 0 ? (kingside ? 2 : 0) : (kingside ? 3 : 1)];
    // King and rook must stand on their back rank, the rook on its side.
    if (king < base || king > base + 7 || r < base || r > base + 7) return -1;
    // The range test above has already turned away a missing king or rook, so neither index can be
    // negative here.
    if (board[king] != KING * colour || board[r] != ROOK * colour) return -1;
    if (kingside ? r <= king : r >= king) return -1;
    const int b = base + 1, c = base + 2, d = base + 3, f = base + 5, g = base + 6;
    // The castling rook never blocks its own king, because it leaves its square in the same move.
    // In Fischer Random it may stand on the king's path or even on its target.
    auto blocked = [&](int s) { return board[s] != 0 && s != r; };
    // With test_attacks false, as generate_moves calls it, only occupancy counts, so a generated
    // castling may still cross an attacked square. The king's starting square is not tested in
    // either mode.
    auto attacked = [&](int s) {
        return test_attacks && (colour > 0 ? attacked_by_black(s) : attacked_by_white(s));
    };
    if (kingside) {
        // A rook must lie to the king's right on the same rank, so the king can only be on g here.
        // It stays put, and only the rook's target f has to be empty.
        if (king >= g) return board[f] == 0 ? r : -1;
        for (int s = king + 1; s <= g; s++)
            if (blocked(s) || attacked(s)) return -1;
        return r;
    }
    // From e1 with the rook on a1, d1 and c1 must be empty and, if asked, unattacked. b1 must only
    // be empty, since the rook crosses it and the king does not.
    if (king > c) {
        for (int s = king - 1; s >= c; s--)
            if (blocked(s) || attacked(s)) return -1;
        if (r == base && board[b] != 0) return -1;
        return r;
    }
    // The king already stands on its target, so only the rook moves, over the king to d. Starting
    // from a it also needs b empty.
    if (king == c) {
        if (r != b && board[b] != 0) return -1;
        return board[d] == 0 ? r : -1;
    }
    // Only a king on b with its rook on a gets this far: the king steps to c and the rook lands on
    // d, so only c is tested for attack.
    if (board[c] != 0 || board[d] != 0 || attacked(c)) return -1;
    return r;
}

// Pawn moves of the side to move, lowest square first.
static void generate_pawn_moves() {
    if (side > 0) {
        // White moves towards lower squares. Pawns on row 0 are masked out because s - 8 would
        // index before the board.
        u64 pawns = Whitepawns & ~rank_mask[0];
        while (pawns) {
            int s = pop_lsb(pawns);
            if (file_of(s) != 0 && board[s - 9] < 0) {
                if (s - 9 < 8) add_promotions(s, s - 9, F_PAWN | F_CAPTURE);
                else add_move(s, s - 9, F_PAWN | F_CAPTURE);
            }
            if (file_of(s) != 7 && board[s - 7] < 0) {
                if (s - 7 < 8) add_promotions(s, s - 7, F_PAWN | F_CAPTURE);
                else add_move(s, s - 7, F_PAWN | F_CAPTURE);
            }
            if (board[s - 8] == 0) {
                if (s - 8 < 8) {
                    add_promotions(s, s - 8, F_PAWN);
                } else {
                    add_move(s, s - 8, F_PAWN);
                    // The enclosing test has already found the square in between empty. From e2
                    // (52) that is 44, and the double step lands on 36.
                    if (s >= 48 && board[s - 16] == 0) add_move(s, s - 16, F_PAWN | F_DOUBLE);
                }
            }
        }
        // Only squares 16..23, the sixth rank, can be White's en passant targets. For e6 (20) the
        // capturing pawns stand on 27 (d5) and 29 (f5); the file tests stop a wrap round the board
        // edge.
        if (ep_square >= 16 && ep_square < 24) {
            if (file_of(ep_square) != 0 && board[ep_square + 7] == PAWN)
                add_move(ep_square + 7, ep_square, F_PAWN | F_CAPTURE | F_EP);
            if (file_of(ep_square) != 7 && board[ep_square + 9] == PAWN)
                add_move(ep_square + 9, ep_square, F_PAWN | F_CAPTURE | F_EP);
        }
    } else {
        // Mirror of the white branch: Black adds to the square number, its men are negative on the
        // board, and it promotes from 56 up.
        u64 pawns = Blackpawns & ~rank_mask[7];
        while (pawns) {
            int s = pop_lsb(pawns);
            if (file_of(s) != 0 && board[s + 7] > 0) {
                if (s + 7 >= 56) add_promotions(s, s + 7, F_PAWN | F_CAPTURE);
                else add_move(s, s + 7, F_PAWN | F_CAPTURE);
            }
            if (file_of(s) != 7 && board[s + 9] > 0) {
                if (s + 9 >= 56) add_promotions(s, s + 9, F_PAWN | F_CAPTURE);
                else add_move(s, s + 9, F_PAWN | F_CAPTURE);
            }
            if (board[s + 8] == 0) {
                if (s + 8 >= 56) {
                    add_promotions(s, s + 8, F_PAWN);
                } else {
                    add_move(s, s + 8, F_PAWN);
                    if (s < 16 && board[s + 16] == 0) add_move(s, s + 16, F_PAWN | F_DOUBLE);
                }
            }
        }
        if (ep_square >= 40 && ep_square < 48) {
            if (file_of(ep_square) != 0 && board[ep_square - 9] == -PAWN)
                add_move(ep_square - 9, ep_square, F_PAWN | F_CAPTURE | F_EP);
            if (file_of(ep_square) != 7 && board[ep_square - 7] == -PAWN)
                add_move(ep_square - 7, ep_square, F_PAWN | F_CAPTURE | F_EP);
        }
    }
}

// Moves to every target of a bitboard, lowest first.
static void add_targets(int from, u64 targets) {
    while (targets) {
        int to = pop_lsb(targets);
        // Callers have removed their own men from the targets, so an occupied square always means
        // a capture.
        add_move(from, to, board[to] ? F_CAPTURE : 0);
    }
}

// Every pseudo-legal move of `side` at `ply`, scored.
void generate_moves() {
    // 1. Start the list; refuse (empty list) past the ply limit or a full stack.
    first_move[ply + 1] = first_move[ply];
    // The list was made empty just above, so a refused call leaves loops over it nothing to visit.
    // Space is tested once here because the append functions do not test it.
    if (ply >= MAXPLY || first_move[ply] > MOVE_STACK_SIZE - GEN_RESERVE) return;
    // The file masks remove shifts that wrap. A black pawn on a7 (8) shifted by 7 would land on h7
    // (15), so the h-file is cleared from that shift.
    if (side > 0)
        enemy_pawn_attacks = ((Blackpawns << 7) & ~file_mask[7]) | ((Blackpawns << 9) & ~file_mask[0]);
    else
        enemy_pawn_attacks = ((Whitepawns >> 7) & ~file_mask[0]) | ((Whitepawns >> 9) & ~file_mask[7]);
    // 2-3. Pawns and en passant.
    generate_pawn_moves();
    // 4. Castling, never out of check.
    if (!in_check) {
        // Both colours store castling as h1h1 or a1a1. These are markers, not the squares of the
        // king and rook, so consumers must test F_CASTLE before reading them as squares.
        if (castle_path(side, true, false) >= 0) add_move(H1, H1, F_CASTLE);
        if (castle_path(side, false, false) >= 0) add_move(A1, A1, F_CASTLE);
    }
    u64 own = side > 0 ? Whitepieces : Blackpieces;
    // 5. Knights.
    u64 knights = side > 0 ? Whiteknights : Blackknights;
    while (knights) {
        int s = pop_lsb(knights);
        add_targets(s, knight_attacks[s] & ~own);
    }
    // 6. King.
    int king = side > 0 ? white_king_sq : black_king_sq;
    // A position without this king is accepted. Attacked targets stay in the list, as the moves
    // are only pseudo-legal.
    if (king >= 0) add_targets(king, king_attacks[king] & ~own);
    // 7. Bishops, rooks and queens by mailbox walks.
    u64 sliders = side > 0 ? (Whitebishops | Whiterooks | Whitequeens) : (Blackbishops | Blackrooks | Blackqueens);
    while (sliders) {
        int s = pop_lsb(sliders);
        // Multiplying by side makes own men positive and enemy men negative, so one walk serves
        // both colours.
        int man = board[s] * side;
        const int* dirs = man == BISHOP ? bishop_dirs : man == ROOK ? rook_dirs : queen_dirs;
        int count = man == QUEEN ? 8 : 4;
        for (int k = 0; k < count; k++) {
            int to = mailbox120[mailbox64[s] + dirs[k]];
            while (to >= 0) {
                int c = board[to] * side;
                if (c > 0) break;
                if (c < 0) {
                    add_move(s, to, F_CAPTURE);
                    break;
                }
                add_move(s, to, 0);
                // The square goes back through mailbox64 before each step, because the direction
                // is in mailbox cells.
                to = mailbox120[mailbox64[to] + dirs[k]];
            }
        }
    }
}
