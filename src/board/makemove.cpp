// Make and unmake: play one move on the global position keeping every
// derived global in step incrementally, and take it back from the history.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "board/board.h"
#include "shell/output.h"

// Piece bitboard of each code (index code + 6); kings write to a sink.
// Each thread has its own sets; their distances from the sink are the same
// in every thread, so one table of offsets serves all of them.
static thread_local u64 king_sink;
static std::intptr_t piece_board_offset[13];
[[maybe_unused]] static const bool piece_board_offsets_filled = [] {
    u64* const sets[13] = {&king_sink,  &Blackqueens, &Blackrooks, &Blackbishops, &Blackknights,
                           &Blackpawns, &king_sink,   &Whitepawns, &Whiteknights, &Whitebishops,
                           &Whiterooks, &Whitequeens, &king_sink};
    for (int i = 0; i < 13; ++i)
        piece_board_offset[i] = std::intptr_t(reinterpret_cast<std::uintptr_t>(sets[i]) -
                                              reinterpret_cast<std::uintptr_t>(&king_sink));
    return true;
}();
// This thread's set of piece code + 6.
static inline u64& piece_set(int index) {
    return *reinterpret_cast<u64*>(reinterpret_cast<std::uintptr_t>(&king_sink) + piece_board_offset[index]);
}
// Prints the moves of the current search line as coordinate texts.
static void print_line() {
    for (int i = hply - ply; i < hply; i++)
        if (i >= 0) print_message(OUT_ALWAYS, 1, 1, "%s ", move_to_text(game_history[i].move));
}

// Fatal inconsistency: the queued diagnostic is written out, then the engine stops.
[[noreturn]] static void fatal_stop() { end_process(1); }

// Saves the undo record of the position before `move` at game_history[hply].
static void save_record(u32 move, int captured) {
    HistoryRecord& h = game_history[hply];
    h.hashkey = Hashkey;
    h.pawn_hashkey = PawnHashkey;
    h.r90 = R90;
    h.r45 = R45;
    h.l45 = L45;
    h.piece_mat_dark = piece_mat[EVAL_DARK];
    h.piece_mat_light = piece_mat[EVAL_LIGHT];
    h.pawn_mat_dark = pawn_mat[EVAL_DARK];
    h.pawn_mat_light = pawn_mat[EVAL_LIGHT];
    h.king_phase0 = king_phase[0];
    h.king_phase1 = king_phase[1];
    h.move = move;
    h.ep_square = ep_square;
    h.fifty = fifty;
    h.in_check = in_check;
    h.captured = std::int8_t(captured);
    h.castle_flags = castle_flags;
    h.checks_given0 = checks_given[0];
    h.checks_given1 = checks_given[1];
}

// Takes a captured man off `to` with all its totals; steps the king phase.
static void remove_victim(int to, int victim) {
    piece_count--;
    type_count[victim + 6]--;
    piece_set(victim + 6) ^= set_mask[to];
    int colour = victim > 0 ? EVAL_LIGHT : EVAL_DARK;
    (victim > 0 ? Whitepieces : Blackpieces) ^= set_mask[to];
    int kind = victim < 0 ? -victim : victim;
    if (kind == PAWN) {
        pawn_mat[colour] -= piece_value[PAWN];
        pawn_count--;
        PawnHashkey ^= zobrist[to][victim + 6] ^ zobrist[to][6];
    } else if (kind != KING) {
        piece_mat[colour] -= piece_value[kind];
        int slot = victim > 0 ? 1 : 0;
        int s = king_phase[slot];
        if (s < 3 && piece_mat[colour] < phase_limit[s]) {
            int queens = type_count[(victim > 0 ? QUEEN : -QUEEN) + 6];
            if (s + 1 < 3 || kind == QUEEN || queens == 0 || piece_mat[colour] <= piece_value[QUEEN])
                king_phase[slot] = s + 1;
        }
    }
}

// Castling squares of a move: king from/to and rook from/to; 0 when the form
// is not playable now (refused), -1 when it is no castling form at all.
static int castle_squares(u32 move, int& kfrom, int& kto, int& rfrom, int& rto, bool test_attacks) {
    int to = move_to(move);
    int base = side > 0 ? A1 : A8;
    kfrom = side > 0 ? white_king_sq : black_king_sq;
    if (to == H1 || to == A1) {
        bool kingside = to == H1;
        rfrom = castle_path(side, kingside, test_attacks);
        kto = base + (kingside ? 6 : 2);
        rto = base + (kingside ? 5 : 3);
        return rfrom >= 0 ? 1 : 0;
    }
    bool white_form = side > 0 && (to == G1 || to == C1);
    bool black_form = side < 0 && (to == G8 || to == C8);
    if (!white_form && !black_form) return -1;
    // Orthodox forms: king on e1/e8, rook in its corner, the right still set.
    bool kingside = file_of(to) == 6;
    int right = side > 0 ? (kingside ? 1 : 2) : (kingside ? 4 : 8);
    kto = to;
    rfrom = base + (kingside ? 7 : 0);
    rto = base + (kingside ? 5 : 3);
    if (!(castle_flags & right) || kfrom != base + 4 || board[rfrom] != ROOK * side) return 0;
    auto attacked = [&](int s) { return test_attacks && (side > 0 ? attacked_by_black(s) : attacked_by_white(s)); };
    if (kingside) {
        if (board[base + 5] || board[base + 6] || attacked(base + 5) || attacked(base + 6)) return 0;
    } else {
        if (board[base + 1] || board[base + 2] || board[base + 3] || attacked(base + 2) || attacked(base + 3))
            return 0;
    }
    return 1;
}

// Moves king and rook of a castling on every board, key and rotated layout.
static void place_castling(int kfrom, int kto, int rfrom, int rto, int colour) {
    int king = KING * colour, rook = ROOK * colour;
    board[kfrom] = 0;
    board[rfrom] = 0;
    board[rto] = rook;
    board[kto] = king;
    u64 delta = set_mask[kfrom] ^ set_mask[kto] ^ set_mask[rfrom] ^ set_mask[rto];
    (colour > 0 ? Whitepieces : Blackpieces) ^= delta;
    (colour > 0 ? Whiterooks : Blackrooks) ^= set_mask[rfrom] ^ set_mask[rto];
    R90 ^= set_mask_r90[kfrom] ^ set_mask_r90[kto] ^ set_mask_r90[rfrom] ^ set_mask_r90[rto];
    R45 ^= set_mask_r45[kfrom] ^ set_mask_r45[kto] ^ set_mask_r45[rfrom] ^ set_mask_r45[rto];
    L45 ^= set_mask_l45[kfrom] ^ set_mask_l45[kto] ^ set_mask_l45[rfrom] ^ set_mask_l45[rto];
    All = Whitepieces | Blackpieces;
    if (colour > 0) white_king_sq = kto;
    else black_king_sq = kto;
}

// Key change of king and rook moving in a castling.
static u64 castling_key_delta(int kfrom, int kto, int rfrom, int rto, int colour, u64& pawn_delta) {
    int k = KING * colour + 6, r = ROOK * colour + 6;
    pawn_delta = zobrist[kfrom][k] ^ zobrist[kfrom][6] ^ zobrist[kto][6] ^ zobrist[kto][k];
    return pawn_delta ^ zobrist[rfrom][r] ^ zobrist[rfrom][6] ^ zobrist[rto][6] ^ zobrist[rto][r];
}

// Castling rights left after the mover's castling.
static int rights_after_castling(int colour) { return castle_flags & (colour > 0 ? ~3 : ~12); }

// Plays a castling move of either form; 0 when refused.
static int make_castling(u32 move) {
    // 1-2. Never out of check; path clear and not attacked.
    if (in_check) return 0;
    int kfrom, kto, rfrom, rto;
    int form = castle_squares(move, kfrom, kto, rfrom, rto, true);
    if (form < 0) {
        report_error("move", "Tried a castle move to an illegal square");
        return 0;
    }
    if (form == 0) return 0;
    int mover = side;
    // 3. Counters, en passant square, rights.
    ply++;
    hply++;
    fifty = 0;
    if (ep_square > 0) Hashkey ^= u64(u32(ep_square));
    ep_square = -1;
    int new_flags = rights_after_castling(mover);
    Hashkey ^= u64(u32(castle_flags ^ new_flags)) << 32;
    castle_flags = std::uint8_t(new_flags);
    // 4-5. King and rook, keys.
    if (move_to(move) == H1 || move_to(move) == A1) castle_king_from[mover > 0 ? 0 : 1] = kfrom;
    u64 pawn_delta;
    Hashkey ^= castling_key_delta(kfrom, kto, rfrom, rto, mover, pawn_delta);
    PawnHashkey ^= pawn_delta;
    place_castling(kfrom, kto, rfrom, rto, mover);
    // 6. Other side to move.
    side = -side;
    xside = -xside;
    // The rook may have shielded the king's new square from a rank attack.
    if (king_in_check(mover)) {
        unmake_move();
        return 0;
    }
    in_check = king_in_check(side);
    if (in_check) checks_given[mover > 0 ? 0 : 1]++;
    return 1;
}

// Plays a move; 1 when made, 0 when refused with the position unchanged.
int make_move(u32 move) {
    int from = move_from(move), to = move_to(move);
    u32 flags = move_flags(move);
    if (hply >= MAX_GAME_PLIES - 1 || ply >= MAXPLY) return 0;
    if (flags & F_NULL) {
        make_null_move();
        return 1;
    }
    if (from > 63 || to > 63) return 0;
    // 1. The right man of the right colour.
    if (!(flags & F_CASTLE)) {
        if (side * board[from] <= 0) {
            report_error("move", "Moved a piece, but not correct side to move");
            display_board();
            print_message(OUT_ALWAYS, 1, 0, "From: %d\nTo:   %d\n", from, to);
            print_line();
            print_message(OUT_ALWAYS, 1, 1, "\n\n");
            return 0;
        }
        if (xside * board[to] < 0) {
            report_error("move", "Captured a piece, but captured own piece");
            return 0;
        }
    }
    // 2. Undo record.
    int victim = (flags & F_CASTLE) ? 0 : board[to];
    save_record(move, victim);
    // 3. Castling has its own path.
    if (flags & F_CASTLE) return make_castling(move);
    int c = board[from];
    int mover = side;
    int was_in_check = in_check;
    // 4. Repetition filter counts the position being left.
    rep_table[(Hashkey >> 32) & 0xFFF]++;
    // 5. The victim.
    if (victim) remove_victim(to, victim);
    // 6. Counters.
    ply++;
    hply++;
    // 7. Castling rights lost by king or rook moves and rook captures.
    if (castle_flags) {
        int old = castle_flags, now = castle_flags;
        if (from == castle_rook[2] || to == castle_rook[2]) now &= ~1;
        if (from == castle_rook[0] || to == castle_rook[0]) now &= ~2;
        if (from == castle_rook[3] || to == castle_rook[3]) now &= ~4;
        if (from == castle_rook[1] || to == castle_rook[1]) now &= ~8;
        if (from == white_king_sq) now &= ~3;
        if (from == black_king_sq) now &= ~12;
        Hashkey ^= u64(u32(old ^ now)) << 32;
        castle_flags = std::uint8_t(now);
    }
    // 8. En passant square, only when an enemy pawn can use it.
    if (ep_square > 0) Hashkey ^= u64(u32(ep_square));
    ep_square = -1;
    if (flags & F_DOUBLE) {
        int enemy_pawn = -PAWN * mover;
        if ((file_of(to) != 0 && board[to - 1] == enemy_pawn) || (file_of(to) != 7 && board[to + 1] == enemy_pawn)) {
            ep_square = mover > 0 ? to + 8 : to - 8;
            Hashkey ^= u64(u32(ep_square));
        }
    }
    // 9. Fifty-move counter.
    fifty = (flags & (F_CAPTURE | F_PAWN)) ? 0 : fifty + 1;
    // 10. Move the man.
    if (c == 0) {
        display_board();
        print_message(OUT_ALWAYS, 1, 0, "Illegal piece moved. Move: %s (%d-%d)\n", move_to_text(move), from, to);
        print_message(OUT_ALWAYS, 1, 1, "Movestack:");
        print_line();
        print_message(OUT_ALWAYS, 1, 1, "\n");
        print_message(OUT_ALWAYS, 1, 1, "ply=%d, hply=%d, side=%d, first_move[ply]=%d, first_move[ply+1]=%d\n",
                      ply - 1, hply - 1, side, first_move[ply - 1], first_move[ply]);
        fatal_stop();
    }
    board[to] = c;
    board[from] = 0;
    Hashkey ^= zobrist[from][c + 6] ^ zobrist[from][6] ^ zobrist[to][victim + 6] ^ zobrist[to][c + 6];
    u64 move_bits = set_mask[from] | set_mask[to];
    piece_set(c + 6) ^= move_bits;
    (c > 0 ? Whitepieces : Blackpieces) ^= move_bits;
    if (c == PAWN || c == -PAWN || c == KING || c == -KING) {
        PawnHashkey ^= zobrist[from][c + 6] ^ zobrist[from][6] ^ zobrist[to][c + 6] ^ zobrist[to][6];
        if (c == KING) white_king_sq = to;
        else if (c == -KING) black_king_sq = to;
    }
    // 11. Promotion.
    if (flags & F_PROMO) {
        int kind = move_promo(move);
        if (kind < KNIGHT || kind > QUEEN) {
            print_message(OUT_ALWAYS, 1, 0, "Error in makemove:\nIllegal promotion piece: %d\n", kind);
            fatal_stop();
        }
        int p = kind * mover, pawn = PAWN * mover, colour = mover > 0 ? EVAL_LIGHT : EVAL_DARK;
        piece_set(pawn + 6) ^= set_mask[to];
        PawnHashkey ^= zobrist[to][pawn + 6] ^ zobrist[to][6];
        Hashkey ^= zobrist[to][pawn + 6] ^ zobrist[to][p + 6];
        pawn_mat[colour] -= piece_value[PAWN];
        pawn_count--;
        type_count[pawn + 6]--;
        piece_mat[colour] += piece_value[kind];
        type_count[p + 6]++;
        piece_set(p + 6) ^= set_mask[to];
        board[to] = p;
    }
    // 12. En passant capture: the pawn behind `to`.
    if (flags & F_EP) {
        int sq = mover > 0 ? to + 8 : to - 8, pawn = -PAWN * mover;
        board[sq] = 0;
        piece_set(pawn + 6) ^= set_mask[sq];
        (mover > 0 ? Blackpieces : Whitepieces) ^= set_mask[sq];
        R90 &= clear_mask_r90[sq];
        R45 &= clear_mask_r45[sq];
        L45 &= clear_mask_l45[sq];
        piece_count--;
        pawn_count--;
        pawn_mat[mover > 0 ? EVAL_DARK : EVAL_LIGHT] -= piece_value[PAWN];
        type_count[pawn + 6]--;
        Hashkey ^= zobrist[sq][pawn + 6] ^ zobrist[sq][6];
        PawnHashkey ^= zobrist[sq][pawn + 6] ^ zobrist[sq][6];
    }
    // 13. Occupancy and its rotations.
    All = Whitepieces | Blackpieces;
    R90 = (R90 & clear_mask_r90[from]) | set_mask_r90[to];
    R45 = (R45 & clear_mask_r45[from]) | set_mask_r45[to];
    L45 = (L45 & clear_mask_l45[from]) | set_mask_l45[to];
    // 14. Other side to move.
    side = -side;
    xside = -xside;
    // 15. Legality, only for the moves that can expose the own king.
    int own_king = mover > 0 ? white_king_sq : black_king_sq;
    if (was_in_check || c == KING || c == -KING || (flags & F_EP) ||
        (own_king >= 0 && (queen_attacks[from] & set_mask[own_king]))) {
        if (king_in_check(mover)) {
            unmake_move();
            return 0;
        }
    }
    // 16. Check and the check counter.
    in_check = king_in_check(side);
    if (in_check) checks_given[mover > 0 ? 0 : 1]++;
    return 1;
}

// Passes the move to the opponent (search only); unmake_move takes it back.
void make_null_move() {
    if (hply >= MAX_GAME_PLIES || ply > MAXPLY) {
        print_message(OUT_ALWAYS, 1, 0, "Null move beyond the game history\n");
        fatal_stop();
    }
    save_record(NULLMOVE, 0);
    first_move[ply + 1] = first_move[ply];
    ply++;
    hply++;
    fifty = 0;
    if (ep_square > 0) Hashkey ^= u64(u32(ep_square));
    ep_square = -1;
    side = -side;
    xside = -xside;
    in_check = 0;
}

// Takes back the last move of the game history.
void unmake_move() {
    // 1. Back to the mover.
    side = -side;
    xside = -xside;
    ply--;
    hply--;
    const HistoryRecord& h = game_history[hply];
    u32 flags = move_flags(h.move);
    // 2. Null move.
    if (flags & F_NULL) {
        ep_square = h.ep_square;
        if (ep_square > 0) Hashkey ^= u64(u32(ep_square));
        fifty = h.fifty;
        in_check = h.in_check;
        return;
    }
    // 3. Restore the saved totals and keys.
    castle_flags = h.castle_flags;
    ep_square = h.ep_square;
    fifty = h.fifty;
    Hashkey = h.hashkey;
    PawnHashkey = h.pawn_hashkey;
    R90 = h.r90;
    R45 = h.r45;
    L45 = h.l45;
    piece_mat[EVAL_DARK] = h.piece_mat_dark;
    piece_mat[EVAL_LIGHT] = h.piece_mat_light;
    pawn_mat[EVAL_DARK] = h.pawn_mat_dark;
    pawn_mat[EVAL_LIGHT] = h.pawn_mat_light;
    checks_given[0] = h.checks_given0;
    checks_given[1] = h.checks_given1;
    in_check = h.in_check;
    king_phase[0] = h.king_phase0;
    king_phase[1] = h.king_phase1;
    int from = move_from(h.move), to = move_to(h.move);
    // 4. Castling: king and rook back to their squares.
    if (flags & F_CASTLE) {
        int base = side > 0 ? A1 : A8;
        int kfrom, kto, rfrom, rto;
        if (to == H1 || to == A1) {
            bool kingside = to == H1;
            kfrom = castle_king_from[side > 0 ? 0 : 1];
            rfrom = castle_rook[side > 0 ? (kingside ? 2 : 0) : (kingside ? 3 : 1)];
            kto = base + (kingside ? 6 : 2);
            rto = base + (kingside ? 5 : 3);
        } else if ((side > 0 && (to == G1 || to == C1)) || (side < 0 && (to == G8 || to == C8))) {
            bool kingside = file_of(to) == 6;
            kfrom = base + 4;
            kto = to;
            rfrom = base + (kingside ? 7 : 0);
            rto = base + (kingside ? 5 : 3);
        } else {
            print_message(OUT_ALWAYS, 1, 0, "Illegal castle move undone\n");
            return;
        }
        int king = KING * side, rook = ROOK * side;
        board[kto] = 0;
        board[rto] = 0;
        board[rfrom] = rook;
        board[kfrom] = king;
        u64 delta = set_mask[kfrom] ^ set_mask[kto] ^ set_mask[rfrom] ^ set_mask[rto];
        (side > 0 ? Whitepieces : Blackpieces) ^= delta;
        (side > 0 ? Whiterooks : Blackrooks) ^= set_mask[rfrom] ^ set_mask[rto];
        if (side > 0) white_king_sq = kfrom;
        else black_king_sq = kfrom;
        All = Whitepieces | Blackpieces;
        return;
    }
    rep_table[(h.hashkey >> 32) & 0xFFF]--;
    // 5. Other moves: the man goes home, the victim comes back.
    int p = board[to];
    if (flags & F_PROMO) {
        int kind = p < 0 ? -p : p;
        if (kind < KNIGHT || kind > QUEEN) {
            print_message(OUT_ALWAYS, 1, 0, "Illegal promotion piece %d\n", kind);
            fatal_stop();
        }
        int pawn = PAWN * side;
        pawn_count++;
        piece_set(p + 6) ^= set_mask[to];
        piece_set(pawn + 6) ^= set_mask[to];
        type_count[p + 6]--;
        type_count[pawn + 6]++;
        p = pawn;
    }
    if (p == 0 || p * side < 0) {
        display_board();
        print_message(OUT_ALWAYS, 1, 0, "Illegal piece moved in takeback: %d\n", p);
        fatal_stop();
    }
    board[from] = p;
    u64 move_bits = set_mask[from] | set_mask[to];
    piece_set(p + 6) ^= move_bits;
    (p > 0 ? Whitepieces : Blackpieces) ^= move_bits;
    if (p == KING) white_king_sq = from;
    else if (p == -KING) black_king_sq = from;
    int captured = h.captured;
    board[to] = captured;
    if (captured) {
        piece_set(captured + 6) ^= set_mask[to];
        (captured > 0 ? Whitepieces : Blackpieces) ^= set_mask[to];
        type_count[captured + 6]++;
        piece_count++;
        if (captured == PAWN || captured == -PAWN) pawn_count++;
    }
    if (flags & F_EP) {
        int sq = side > 0 ? to + 8 : to - 8, pawn = -PAWN * side;
        board[sq] = pawn;
        piece_set(pawn + 6) ^= set_mask[sq];
        (side > 0 ? Blackpieces : Whitepieces) ^= set_mask[sq];
        type_count[pawn + 6]++;
        piece_count++;
        pawn_count++;
    }
    All = Whitepieces | Blackpieces;
}

// The key the position would have after `move`, without making it.
void key_after_move(u32 move, u64& key) {
    int from = move_from(move), to = move_to(move);
    u32 flags = move_flags(move);
    key = Hashkey;
    if (flags & F_NULL) {
        if (ep_square > 0) key ^= u64(u32(ep_square));
        return;
    }
    if (flags & F_CASTLE) {
        int kfrom, kto, rfrom, rto;
        int form = castle_squares(move, kfrom, kto, rfrom, rto, false);
        if (form < 0) {
            report_error("move", "Tried a castle move to an illegal square");
            fatal_stop();
        }
        if (form == 0) return;  // not playable: the key stays
        if (ep_square > 0) key ^= u64(u32(ep_square));
        key ^= u64(u32(castle_flags ^ rights_after_castling(side))) << 32;
        u64 pawn_delta;
        key ^= castling_key_delta(kfrom, kto, rfrom, rto, side, pawn_delta);
        return;
    }
    if (from > 63 || to > 63) return;
    int c = board[from], victim = board[to];
    // 7. Rights.
    if (castle_flags) {
        int now = castle_flags;
        if (from == castle_rook[2] || to == castle_rook[2]) now &= ~1;
        if (from == castle_rook[0] || to == castle_rook[0]) now &= ~2;
        if (from == castle_rook[3] || to == castle_rook[3]) now &= ~4;
        if (from == castle_rook[1] || to == castle_rook[1]) now &= ~8;
        if (from == white_king_sq) now &= ~3;
        if (from == black_king_sq) now &= ~12;
        key ^= u64(u32(castle_flags ^ now)) << 32;
    }
    // 8. En passant square.
    if (ep_square > 0) key ^= u64(u32(ep_square));
    if (flags & F_DOUBLE) {
        int enemy_pawn = -PAWN * side;
        if ((file_of(to) != 0 && board[to - 1] == enemy_pawn) || (file_of(to) != 7 && board[to + 1] == enemy_pawn))
            key ^= u64(u32(side > 0 ? to + 8 : to - 8));
    }
    // 10. The man.
    key ^= zobrist[from][c + 6] ^ zobrist[from][6] ^ zobrist[to][victim + 6] ^ zobrist[to][c + 6];
    // 11. Promotion.
    if (flags & F_PROMO) {
        int kind = move_promo(move);
        if (kind < KNIGHT || kind > QUEEN) {
            print_message(OUT_ALWAYS, 1, 0, "Error in makemove:\nIllegal promotion piece: %d\n", kind);
            fatal_stop();
        }
        key ^= zobrist[to][c + 6] ^ zobrist[to][kind * side + 6];
    }
    // 12. En passant capture.
    if (flags & F_EP) {
        int sq = side > 0 ? to + 8 : to - 8, pawn = -PAWN * side;
        key ^= zobrist[sq][pawn + 6] ^ zobrist[sq][6];
    }
}

// Earlier occurrences of the current position with the same side to move.
int count_repetitions() {
    if (fifty < 4) return 0;
    if (rep_table[(Hashkey >> 32) & 0xFFF] == 0) return 0;
    int count = 0;
    int last = hply - fifty;
    if (last < 0) last = 0;
    for (int i = hply - 4; i >= last;) {
        if (game_history[i].hashkey == Hashkey) {
            count++;
            i -= 4;
        } else {
            i -= 2;
        }
    }
    return count;
}

// Forgets all but the last `keep` records of the game history and recounts
// the repetition filter from those kept; the position stays as it is.
int forget_early_history(int keep) {
    const int dropped = hply - keep;
    if (dropped <= 0 || ply != 0) return 0;
    for (int i = 0; i < keep; i++) game_history[i] = game_history[i + dropped];
    hply = keep;
    rep_rebuild();
    return dropped;
}
