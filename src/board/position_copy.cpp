// Copies of a thread's whole position: a helper search thread starts from
// the main thread's.
#include <algorithm>
#include <iterator>

#include "board/board.h"

namespace {

// The piece and colour sets in one fixed order.
template <typename F>
void each_set(F f) {
    // Saving and loading both walk this order, so bits[i] means the same set in each. A change of
    // order applies to both at once, but a change of count must also fit the loop bound and
    // PositionCopy::bits.
    u64* sets[12] = {&Whitepawns, &Blackpawns, &Whiteknights, &Blackknights, &Whitebishops, &Blackbishops,
                     &Whiterooks, &Blackrooks, &Whitequeens,  &Blackqueens, &Whitepieces,  &Blackpieces};
    for (int i = 0; i < 12; ++i) f(i, *sets[i]);
}

// Both arrays share the deduced N, so a PositionCopy field of a different length fails to compile
// instead of being cut short.
template <typename T, std::size_t N>
void copy_array(const T (&from)[N], T (&to)[N]) {
    std::copy(std::begin(from), std::end(from), std::begin(to));
}

}  // namespace

// Every field stored here needs its counterpart in load_position; nothing but the shared set order
// ties the two lists together.
void save_position(PositionCopy& c) {
    copy_array(board, c.board);
    each_set([&](int i, u64& b) { c.bits[i] = b; });
    c.white_king_sq = white_king_sq;
    c.black_king_sq = black_king_sq;
    c.All = All, c.R90 = R90, c.R45 = R45, c.L45 = L45;
    copy_array(pawn_mat, c.pawn_mat);
    copy_array(piece_mat, c.piece_mat);
    c.piece_count = piece_count, c.pawn_count = pawn_count;
    copy_array(type_count, c.type_count);
    c.castle_flags = castle_flags;
    copy_array(castle_rook, c.castle_rook);
    copy_array(castle_king_from, c.castle_king_from);
    c.ep_square = ep_square, c.fifty = fifty, c.in_check = in_check;
    c.Hashkey = Hashkey, c.PawnHashkey = PawnHashkey;
    copy_array(king_phase, c.king_phase);
    copy_array(checks_given, c.checks_given);
    c.side = side, c.ply = ply, c.hply = hply;
    // These are indices into move_stack, so they are only meaningful together with the move_stack
    // saved below.
    copy_array(first_move, c.first_move);
    c.move_stack = move_stack;
    c.game_history = game_history;
    copy_array(rep_table, c.rep_table);
}

// Overwrites the current position entirely from the copy, derived values included: hash keys,
// material and counts are taken as saved, not recomputed. enemy_pawn_attacks is not carried over;
// generate_moves sets it anew for each list it builds.
void load_position(const PositionCopy& c) {
    copy_array(c.board, board);
    // The lambda takes each set by reference, so the assignment writes the live bitboard.
    each_set([&](int i, u64& b) { b = c.bits[i]; });
    white_king_sq = c.white_king_sq;
    black_king_sq = c.black_king_sq;
    All = c.All, R90 = c.R90, R45 = c.R45, L45 = c.L45;
    copy_array(c.pawn_mat, pawn_mat);
    copy_array(c.piece_mat, piece_mat);
    piece_count = c.piece_count, pawn_count = c.pawn_count;
    copy_array(c.type_count, type_count);
    castle_flags = c.castle_flags;
    copy_array(c.castle_rook, castle_rook);
    copy_array(c.castle_king_from, castle_king_from);
    ep_square = c.ep_square, fifty = c.fifty, in_check = c.in_check;
    Hashkey = c.Hashkey, PawnHashkey = c.PawnHashkey;
    copy_array(c.king_phase, king_phase);
    copy_array(c.checks_given, checks_given);
    // The side to move is set through set_side, not by a plain assignment like the fields around
    // it.
    set_side(c.side);
    ply = c.ply, hply = c.hply;
    copy_array(c.first_move, first_move);
    move_stack = c.move_stack;
    game_history = c.game_history;
    copy_array(c.rep_table, rep_table);
}
