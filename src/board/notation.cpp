// Move texts: coordinate, long algebraic and standard algebraic notation out;
// coordinate text in, matched against the move list of ply 0.
#include <cstdio>
#include <cstring>

#include "board/board.h"

// The one buffer shared by the three conversions; each call overwrites it.
static char move_text[28];

static char file_char(int sq) { return char('a' + (sq & 7)); }
static int rank_digit(int sq) { return 8 - (sq >> 3); }

// Coordinate text: e2e4, e7e8q; castling for the outside world; "null".
const char* move_to_text(u32 move) {
    int from = move_from(move), to = move_to(move);
    if (std::int32_t(move) < 0) {
        std::snprintf(move_text, sizeof move_text, "null");
        return move_text;
    }
    if (move_flags(move) & F_PROMO) {
        int p = move_promo(move);
        char letter = p == KNIGHT ? 'n' : p == BISHOP ? 'b' : p == ROOK ? 'r' : 'q';
        std::snprintf(move_text, sizeof move_text, "%c%d%c%d%c", file_char(from), rank_digit(from), file_char(to),
                      rank_digit(to), letter);
        return move_text;
    }
    std::snprintf(move_text, sizeof move_text, "%c%d%c%d", file_char(from), rank_digit(from), file_char(to),
                  rank_digit(to));
    if (std::strcmp(move_text, "h1h1") == 0)
        std::snprintf(move_text, sizeof move_text, "%s",
                      variant == VARIANT_FRC ? "O-O" : side > 0 ? "e1g1" : "e8g8");
    else if (std::strcmp(move_text, "a1a1") == 0)
        std::snprintf(move_text, sizeof move_text, "%s",
                      variant == VARIANT_FRC ? "O-O-O" : side > 0 ? "e1c1" : "e8c8");
    return move_text;
}

// Upper-case letter of a piece kind (pawns have none).
static const char* piece_letter(int kind) {
    switch (kind) {
        case KNIGHT: return "N";
        case BISHOP: return "B";
        case ROOK: return "R";
        case QUEEN: return "Q";
        case KING: return "K";
        default: return "";
    }
}

// Promotion letter for the long and standard forms (Q for anything else).
static char promotion_letter(int p) { return p == KNIGHT ? 'N' : p == BISHOP ? 'B' : p == ROOK ? 'R' : 'Q'; }

// Long algebraic text (Ng1-f3, e7xd8Q) of a move already made.
const char* move_to_long_text(u32 move) {
    int from = move_from(move), to = move_to(move);
    u32 flags = move_flags(move);
    if (flags & F_CASTLE) {
        std::snprintf(move_text, sizeof move_text, "%s", file_of(to) < 5 ? "O-O-O" : "O-O");
        return move_text;
    }
    if (from > 63 || to > 63) {
        std::snprintf(move_text, sizeof move_text, "null");
        return move_text;
    }
    int kind = board[to] < 0 ? -board[to] : board[to];
    const char* letter = (flags & F_PROMO) ? "" : piece_letter(kind);
    int n = std::snprintf(move_text, sizeof move_text, "%s%c%d%c%c%d", letter, file_char(from), rank_digit(from),
                          (flags & F_CAPTURE) ? 'x' : '-', file_char(to), rank_digit(to));
    if (flags & F_PROMO) std::snprintf(move_text + n, sizeof move_text - n, "%c", promotion_letter(move_promo(move)));
    return move_text;
}

// Whether a generated move of the side to move is legal (made and taken back).
static bool legal_move(u32 move) {
    if (!make_move(move)) return false;
    unmake_move();
    return true;
}

// '+' or '#' when the move (legal, not yet made) gives check or mate, else 0.
static char check_mark(u32 move) {
    if (!make_move(move)) return 0;
    char mark = 0;
    if (in_check) {
        // A full game history makes no more moves: no reply can be tried.
        mark = hply < MAX_GAME_PLIES - 1 ? '#' : '+';
        generate_moves();
        for (int i = first_move[ply]; i < first_move[ply + 1] && mark == '#'; i++)
            if (legal_move(move_stack[i].move)) mark = '+';
    }
    unmake_move();
    return mark;
}

// Standard algebraic text of a move not yet made. The engine's own form
// (thinking lines, logs) writes "ep" after an en passant capture, tells men
// apart among the generated moves and marks no check; the form of game files
// (`pgn`) writes no "ep", tells apart only among legal moves and adds '+'/'#'.
static const char* san_text(u32 move, bool pgn) {
    int from = move_from(move), to = move_to(move);
    u32 flags = move_flags(move);
    const bool movable = (flags & F_CASTLE) || (from < 64 && to < 64 && side * board[from] > 0);
    char mark[2] = {pgn && movable ? check_mark(move) : char(0), 0};
    // 1. Castling in either stored form.
    if (flags & F_CASTLE) {
        std::snprintf(move_text, sizeof move_text, "%s%s", file_of(to) >= 5 ? "O-O" : "O-O-O", mark);
        return move_text;
    }
    // 6. No man on the origin square.
    if (from > 63 || to > 63 || board[from] == 0) {
        size_t used = strnlen(move_text, sizeof move_text - 1);
        std::snprintf(move_text + used, sizeof move_text - used, "XXX");
        return move_text;
    }
    int c = board[from], kind = c < 0 ? -c : c;
    bool capture = flags & F_CAPTURE;
    // 2. Pawns.
    if (kind == PAWN) {
        int n;
        if (capture)
            n = std::snprintf(move_text, sizeof move_text, "%cx%c%d%s", file_char(from), file_char(to), rank_digit(to),
                              (flags & F_EP) && !pgn ? "ep" : "");
        else
            n = std::snprintf(move_text, sizeof move_text, "%c%d", file_char(to), rank_digit(to));
        if (flags & F_PROMO)
            n += std::snprintf(move_text + n, sizeof move_text - n, "=%c", promotion_letter(move_promo(move)));
        std::snprintf(move_text + n, sizeof move_text - n, "%s", mark);
        return move_text;
    }
    // 3. King.
    if (kind == KING) {
        std::snprintf(move_text, sizeof move_text, "K%s%c%d%s", capture ? "x" : "", file_char(to), rank_digit(to),
                      mark);
        return move_text;
    }
    // 4. Other men: the other men of the same kind that could go to `to`.
    u64 others = 0;
    if (kind == KNIGHT && !pgn) {
        others = (c > 0 ? Whiteknights : Blackknights) & knight_attacks[to] & clear_mask[from];
    } else {
        for (int i = first_move[ply]; i < first_move[ply + 1]; i++) {
            u32 m = move_stack[i].move;
            int f = move_from(m);
            if (move_to(m) != to || f == from || f >= 64 || (move_flags(m) & F_CASTLE) || board[f] != c) continue;
            if (pgn && !legal_move(m)) continue;
            others |= set_mask[f];
        }
    }
    char ambiguity[3] = {0, 0, 0};
    if (others) {
        bool same_file = others & file_mask[file_of(from)];
        bool same_rank = others & rank_mask[row_of(from)];
        if (same_file) {
            int k = 0;
            if (same_rank) ambiguity[k++] = file_char(from);
            ambiguity[k] = char('0' + rank_digit(from));
        } else {
            ambiguity[0] = file_char(from);
        }
    }
    std::snprintf(move_text, sizeof move_text, "%s%s%s%c%d%s", piece_letter(kind), ambiguity, capture ? "x" : "",
                  file_char(to), rank_digit(to), mark);
    return move_text;
}

// Standard algebraic text (Nf3, exd6ep, O-O) of a move not yet made.
const char* move_to_san(u32 move) { return san_text(move, false); }

// Standard algebraic text as game files write it (Nf3+, exd6, Qxf7#).
const char* move_to_pgn_san(u32 move) { return san_text(move, true); }

// Square of two characters, file letter then rank digit (may be off board).
static int text_square(const char* t) { return 8 * ('8' - t[1]) + (t[0] - 'a'); }

// Move word (from, to, promotion) of a coordinate text; -1 bad length, 0 bad text.
int parse_move_text(const char* text) {
    size_t length = text ? strnlen(text, 6) : 0;
    if (length < 4 || length > 5) return -1;
    int from = text_square(text), to = text_square(text + 2);
    if (from < 0 || from > 63 || to < 0 || to > 63) return 0;
    int promotion = 0;
    if (length == 5) {
        switch (text[4]) {
            case 'B': case 'b': promotion = BISHOP; break;
            case 'N': case 'n': promotion = KNIGHT; break;
            case 'Q': case 'q': promotion = QUEEN; break;
            case 'R': case 'r': promotion = ROOK; break;
            default: return 0;
        }
    }
    return int(make_move_word(from, to, promotion, 0));
}

// Index in the ply-0 list of the move with these squares and promotion; the
// castling entries also answer to the king's two-square move from e1 / e8.
int find_move(u32 move) {
    int from = move_from(move), to = move_to(move), promotion = move_promo(move);
    int king_home = side > 0 ? E1 : E8;
    bool king_at_home = board[king_home] == KING * side;
    for (int i = 0; i < first_move[1]; i++) {
        u32 m = move_stack[i].move;
        if (move_from(m) == from && move_to(m) == to && move_promo(m) == promotion) return i;
        if ((move_flags(m) & F_CASTLE) && king_at_home && from == king_home && promotion == 0) {
            if (move_to(m) == H1 && to == king_home + 2) return i;
            if (move_to(m) == A1 && to == king_home - 2) return i;
        }
    }
    return -1;
}

// Index in the ply-0 list of the move named by coordinate text; a promotion
// takes its piece from the fifth character (queen when there is none). The
// entry of that piece is returned, so the list itself is never rewritten.
int find_move_text(const char* text) {
    size_t length = text ? strnlen(text, 6) : 0;
    if (length < 4) return -1;
    int from = text_square(text), to = text_square(text + 2);
    int p = QUEEN;
    if (length > 4) {
        char ch = text[4];
        p = (ch == 'N' || ch == 'n') ? KNIGHT : (ch == 'B' || ch == 'b') ? BISHOP : (ch == 'R' || ch == 'r') ? ROOK : QUEEN;
    }
    int first = -1;
    for (int i = 0; i < first_move[1]; i++) {
        u32 m = move_stack[i].move;
        if (move_from(m) != from || move_to(m) != to) continue;
        if (!(move_flags(m) & F_PROMO) || move_promo(m) == p) return i;
        if (first < 0) first = i;
    }
    // A promotion list without that piece: fix the piece of the first entry.
    if (first >= 0) move_stack[first].move = (move_stack[first].move & ~u32(0xFF0000)) | (u32(p) << 16);
    return first;
}

// UCI text of a move of the side to move: e2e4, e7e8q; castling as the king
// taking its own rook (chess960 set) or as the king's two-square step.
const char* move_to_uci(u32 move, bool chess960) {
    if (move == NOMOVE || (move_flags(move) & F_NULL)) {
        std::snprintf(move_text, sizeof move_text, "0000");
        return move_text;
    }
    if (!(move_flags(move) & F_CASTLE)) {
        const char* text = move_to_text(move);
        if (text != move_text) std::snprintf(move_text, sizeof move_text, "%s", text);
        return move_text;
    }
    const bool kingside = move_to(move) == H1;
    const int king = side > 0 ? white_king_sq : black_king_sq;
    const int rook = castle_rook[side > 0 ? (kingside ? 2 : 0) : (kingside ? 3 : 1)];
    const int to = chess960 ? rook : (king & ~7) + (kingside ? 6 : 2);
    std::snprintf(move_text, sizeof move_text, "%c%d%c%d", file_char(king), rank_digit(king), file_char(to),
                  rank_digit(to));
    return move_text;
}

// Index in the ply-0 list of the move named by UCI text, or -1. An ordinary
// move wins over a castling written the same way (b1c1 in Fischer Random
// without the king-takes-rook convention). Castling is also found in the
// other convention: a king taking its own rook is never an ordinary move.
int find_uci_move(const char* text, bool chess960) {
    if (!text) return -1;
    for (int i = first_move[0]; i < first_move[1]; i++)
        if (!(move_flags(move_stack[i].move) & F_CASTLE) && std::strcmp(move_to_uci(move_stack[i].move, chess960), text) == 0)
            return i;
    for (bool as960 : {chess960, !chess960})
        for (int i = first_move[0]; i < first_move[1]; i++)
            if ((move_flags(move_stack[i].move) & F_CASTLE) && std::strcmp(move_to_uci(move_stack[i].move, as960), text) == 0)
                return i;
    return -1;
}
