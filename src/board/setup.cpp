// Position set-up: FEN text in (read and judged before anything changes),
// every derived global from the board, the legality check, the start
// position, FEN out.
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "shell/engine.h"
#include "shell/output.h"
#include "shell/settings.h"

// Castling rooks named by file letters in the last FEN (-1: none); used once
// by the next position_finish, then forgotten.
static int named_rook[4] = {-1, -1, -1, -1};

// A FEN text taken apart and checked, before it touches the position.
struct ParsedFen {
    int squares[64];
    int side_to_move;
    int castle;
    int rook[4];
    int ep;
    int fifty;
    bool has_fifty;
    int move_number;
};

// Piece code of a board letter; 0 for letters that name no piece.
static int piece_of_letter(char ch) {
    switch (ch) {
        case 'P': return PAWN;
        case 'N': return KNIGHT;
        case 'B': return BISHOP;
        case 'R': return ROOK;
        case 'Q': return QUEEN;
        case 'K': return KING;
        case 'p': return -PAWN;
        case 'n': return -KNIGHT;
        case 'b': return -BISHOP;
        case 'r': return -ROOK;
        case 'q': return -QUEEN;
        case 'k': return -KING;
        default: return 0;
    }
}

static bool is_blank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

// Next blank-separated field of the text: its start and length (0 at the end).
static const char* next_field(const char*& p, int& length) {
    while (*p && is_blank(*p)) p++;
    const char* start = p;
    while (*p && !is_blank(*p)) p++;
    length = int(p - start);
    return start;
}

// Reads the castling field into flags and rooks named by file letters.
static void parse_castling(const char* f, int length, ParsedFen& out) {
    int white_king = -1, black_king = -1;
    for (int sq = 0; sq < 64; sq++) {
        if (out.squares[sq] == KING) white_king = sq;
        if (out.squares[sq] == -KING) black_king = sq;
    }
    for (int i = 0; i < length; i++) {
        char ch = f[i];
        if (ch == 'K') out.castle |= 1;
        else if (ch == 'Q') out.castle |= 2;
        else if (ch == 'k') out.castle |= 4;
        else if (ch == 'q') out.castle |= 8;
        else if (ch >= 'A' && ch <= 'H' && white_king >= 0 && ch - 'A' != file_of(white_king)) {
            bool kingside = ch - 'A' > file_of(white_king);
            out.castle |= kingside ? 1 : 2;
            out.rook[kingside ? 2 : 0] = A1 + (ch - 'A');
        } else if (ch >= 'a' && ch <= 'h' && black_king >= 0 && ch - 'a' != file_of(black_king)) {
            bool kingside = ch - 'a' > file_of(black_king);
            out.castle |= kingside ? 4 : 8;
            out.rook[kingside ? 3 : 1] = A8 + (ch - 'a');
        }
    }
}

// En passant square kept only when the side to move can really take there:
// right rank, empty square, the enemy pawn in front, an own pawn beside it.
static int usable_ep(const ParsedFen& in, int sq) {
    const int* b = in.squares;
    if (in.side_to_move > 0) {
        if (row_of(sq) != 2 || b[sq] != 0 || b[sq + 8] != -PAWN) return -1;
        if ((file_of(sq) != 0 && b[sq + 7] == PAWN) || (file_of(sq) != 7 && b[sq + 9] == PAWN)) return sq;
    } else {
        if (row_of(sq) != 5 || b[sq] != 0 || b[sq - 8] != PAWN) return -1;
        if ((file_of(sq) != 0 && b[sq - 9] == -PAWN) || (file_of(sq) != 7 && b[sq - 7] == -PAWN)) return sq;
    }
    return -1;
}

// Takes a FEN text apart; nullptr when it is readable, else the reason.
static const char* parse_fen(const char* text, ParsedFen& out) {
    if (text == nullptr) return "Illegal FEN, no text";
    if (strnlen(text, FEN_MAX_LENGTH + 1) > size_t(FEN_MAX_LENGTH)) return "Illegal FEN, text too long";
    for (int& s : out.squares) s = 0;
    for (int& r : out.rook) r = -1;
    out.castle = 0;
    out.ep = -1;
    out.fifty = 0;
    out.has_fifty = false;
    out.move_number = 0;
    const char* p = text;
    int length;
    // Board field: eight ranks from rank 8, '/' between them.
    const char* f = next_field(p, length);
    if (length == 0) return "Illegal FEN, no board";
    int row = 0, column = 0, rank_chars = 0;
    for (int i = 0; i < length; i++) {
        unsigned char ch = static_cast<unsigned char>(f[i]);
        if (ch == '/') {
            if (rank_chars == 0) return "Illegal FEN, empty rank";
            if (++row > 7) return "Illegal FEN, more than 8 ranks";
            column = rank_chars = 0;
            continue;
        }
        rank_chars++;
        if (column > 7) return "BAD FEN!";
        if (ch >= '0' && ch <= '9') {
            column += ch - '0';
        } else if (ch > 60) {
            out.squares[8 * row + column] = piece_of_letter(char(ch));
            column++;
        } else {
            return "Illegal FEN, bad character in board";
        }
    }
    if (row != 7 || rank_chars == 0) return "Illegal FEN, fewer than 8 ranks";
    // Side to move: 'w' or 'W' is White, any other letter Black.
    f = next_field(p, length);
    if (length == 0) return "Illegal FEN, side to move missing";
    if (length != 1) return "Illegal FEN, bad side to move";
    out.side_to_move = (f[0] == 'w' || f[0] == 'W') ? WHITE : BLACK;
    // Castling rights (optional field).
    f = next_field(p, length);
    parse_castling(f, length, out);
    // En passant square (optional field).
    f = next_field(p, length);
    if (length > 0 && !(length == 1 && f[0] == '-')) {
        if (length != 2 || f[0] < 'a' || f[0] > 'h' || f[1] < '1' || f[1] > '8')
            return "Illegal FEN, bad en passant square";
        out.ep = usable_ep(out, 8 * ('8' - f[1]) + (f[0] - 'a'));
    }
    // Halfmove clock: the first number in the rest of the text.
    while (*p && !(*p >= '0' && *p <= '9')) p++;
    if (*p) {
        out.has_fifty = true;
        for (; *p >= '0' && *p <= '9'; p++)
            if (out.fifty < 100000) out.fifty = 10 * out.fifty + (*p - '0');
        // The full-move number, when a blank and digits follow.
        while (*p == ' ' || *p == '\t') p++;
        for (; *p >= '0' && *p <= '9'; p++)
            if (out.move_number < 100000) out.move_number = 10 * out.move_number + (*p - '0');
    }
    return nullptr;
}

// Whether man `by` on square `from` attacks square `to` over `occupied`.
static bool man_attacks(int by, int from, int to, u64 occupied) {
    const u64 target = set_mask[to];
    switch (by > 0 ? by : -by) {
        case PAWN: return (by > 0 ? white_pawn_attackers[to] : black_pawn_attackers[to]) & set_mask[from];
        case KNIGHT: return knight_attacks[from] & target;
        case BISHOP: return (bishop_attacks[from] & target) && !(between[from][to] & occupied);
        case ROOK: return (rook_attacks[from] & target) && !(between[from][to] & occupied);
        case QUEEN: return (queen_attacks[from] & target) && !(between[from][to] & occupied);
        case KING: return king_attacks[from] & target;
        default: return false;
    }
}

// Reports under `title` what no game can reach on these squares with this
// side to move: a colour without exactly one king, more men than a colour
// can have, a pawn on the first or last rank, the side not to move in check.
// Returns the number of problems. Works on the squares alone, so that a FEN
// is judged before it replaces the position on the board.
static int impossible_men(const int* squares, int side_to_move, const char* title) {
    int errors = 0;
    auto report = [&](const char* text) {
        report_error(title, text);
        errors++;
    };
    int count[13] = {}, king[2] = {-1, -1};
    u64 occupied = 0;
    for (int sq = 0; sq < 64; sq++) {
        const int c = squares[sq];
        if (c == 0) continue;
        count[c + 6]++;
        occupied |= set_mask[sq];
        if (c == KING || c == -KING) king[c > 0 ? 0 : 1] = sq;
    }
    // 1. Kings.
    for (int colour = 0; colour < 2; colour++) {
        const int kings = count[(colour == 0 ? KING : -KING) + 6];
        if (kings == 0) report(colour == 0 ? "Illegal position, no white king" : "Illegal position, no black king");
        if (kings > 1)
            report(colour == 0 ? "Illegal position, more than one white king"
                               : "Illegal position, more than one black king");
    }
    // 2. Men: at most sixteen a colour, eight of them pawns. (A third rook
    // beside eight pawns cannot come from a game either, but positions made
    // by hand have them and nothing in the engine minds them.)
    for (int colour = 0; colour < 2; colour++) {
        const int sign = colour == 0 ? 1 : -1;
        int men = 0;
        for (int kind = PAWN; kind <= KING; kind++) men += count[sign * kind + 6];
        if (men > 16 || count[sign * PAWN + 6] > 8)
            report(colour == 0 ? "Illegal position, too many white men" : "Illegal position, too many black men");
    }
    // 3. Pawns on the first or last rank.
    for (int sq = 0; sq < 64; sq++)
        if ((squares[sq] == PAWN || squares[sq] == -PAWN) && (row_of(sq) == 0 || row_of(sq) == 7)) {
            report("Illegal position, pawn on the first or last rank");
            break;
        }
    // 4. The side not to move in check (judged only with one king a side).
    if (count[KING + 6] == 1 && count[-KING + 6] == 1) {
        const int target = king[side_to_move > 0 ? 1 : 0];
        bool check = false;
        for (int sq = 0; sq < 64 && !check; sq++)
            if (squares[sq] * side_to_move > 0) check = man_attacks(squares[sq], sq, target, occupied);
        if (check)
            report(side_to_move > 0 ? "Illegal position, white to move gives check"
                                    : "Illegal position, black to move gives check");
    }
    return errors;
}

// Reports the total of a failed check under `title`.
static void report_error_count(const char* title, int errors) {
    char text[64];
    std::snprintf(text, sizeof text, "%d errors found", errors);
    report_error(title, text);
}

// Sets up a position from FEN; 0 for unreadable text or a position no game
// can reach (both refused, the position untouched) and for castling rights
// without their rooks (dropped, the position set up), 1 for a legal one.
int setboard(const char* fen, int tables) {
    ParsedFen parsed;
    const char* error = parse_fen(fen, parsed);
    if (error) {
        report_error("setboard", error);
        return 0;
    }
    if (const int errors = impossible_men(parsed.squares, parsed.side_to_move, "setboard")) {
        report_error_count("setboard", errors);
        return 0;
    }
    // 1. Forget the search's memory of the old position.
    if (forget_search_memory) forget_search_memory();
    // 2-5. Board, side, rights, en passant square.
    for (int sq = 0; sq < 64; sq++) board[sq] = parsed.squares[sq];
    set_side(parsed.side_to_move);
    castle_flags = std::uint8_t(parsed.castle);
    for (int k = 0; k < 4; k++) named_rook[k] = parsed.rook[k];
    ep_square = parsed.ep;
    // The checks of a three-check game belong to the game history, which
    // the new position starts afresh.
    checks_given[0] = checks_given[1] = 0;
    // 6-9. Derive, the clock, check.
    position_finish(tables);
    if (parsed.has_fifty) fifty = parsed.fifty;
    if (parsed.move_number > 0) start_move_number = parsed.move_number;
    return position_check("setboard");
}

// King phase of the king facing a colour with material m and `queens` queens.
static int phase_of(int m, int queens) {
    if (m <= phase_limit[2] && (queens == 0 || m == piece_value[QUEEN])) return 3;
    if (m <= phase_limit[1]) return 2;
    if (m <= phase_limit[0]) return 1;
    return 0;
}

// Castling rook for a right: the own rook on the back rank nearest the corner
// (scanning from `corner` by `step`), or the corner when there is none.
static int nearest_rook(int corner, int step, int rook) {
    for (int k = 0, sq = corner; k < 8; k++, sq += step)
        if (board[sq] == rook) return sq;
    return corner;
}

// Recomputes every derived global from board, side, rights and ep square.
void position_finish(int tables) {
    // 1. Zero the totals and boards.
    for (int k = 0; k < 2; k++) piece_mat[k] = pawn_mat[k] = 0;
    for (int& t : type_count) t = 0;
    piece_count = pawn_count = 0;
    Whitepawns = Blackpawns = Whiteknights = Blackknights = Whitebishops = Blackbishops = 0;
    Whiterooks = Blackrooks = Whitequeens = Blackqueens = Whitepieces = Blackpieces = 0;
    white_king_sq = black_king_sq = -1;
    rep_clear();
    // 2. One pass over the squares.
    u64* const boards[13] = {nullptr,      &Blackqueens,  &Blackrooks,   &Blackbishops, &Blackknights,
                                    &Blackpawns,  nullptr,       &Whitepawns,   &Whiteknights, &Whitebishops,
                                    &Whiterooks,  &Whitequeens,  nullptr};
    for (int sq = 0; sq < 64; sq++) {
        int c = board[sq];
        if (c == 0) continue;
        int colour = c > 0 ? EVAL_LIGHT : EVAL_DARK, kind = c > 0 ? c : -c;
        piece_count++;
        type_count[c + 6]++;
        (c > 0 ? Whitepieces : Blackpieces) |= set_mask[sq];
        if (boards[c + 6]) *boards[c + 6] |= set_mask[sq];
        if (kind == PAWN) {
            pawn_mat[colour] += piece_value[PAWN];
            pawn_count++;
        } else if (kind == KING) {
            (c > 0 ? white_king_sq : black_king_sq) = sq;
        } else {
            piece_mat[colour] += piece_value[kind];
        }
    }
    // 3. Occupancy and rotations.
    All = Whitepieces | Blackpieces;
    R90 = rotate_R90(All);
    R45 = rotate_R45(All);
    L45 = rotate_L45(All);
    // 4. Castling rooks of the rights that are set.
    if (castle_flags & 1) castle_rook[2] = named_rook[2] >= 0 ? named_rook[2] : nearest_rook(H1, -1, ROOK);
    if (castle_flags & 2) castle_rook[0] = named_rook[0] >= 0 ? named_rook[0] : nearest_rook(A1, 1, ROOK);
    if (castle_flags & 4) castle_rook[3] = named_rook[3] >= 0 ? named_rook[3] : nearest_rook(H8, -1, -ROOK);
    if (castle_flags & 8) castle_rook[1] = named_rook[1] >= 0 ? named_rook[1] : nearest_rook(A8, 1, -ROOK);
    for (int& r : named_rook) r = -1;
    // 5. King phases.
    king_phase[0] = phase_of(piece_mat[EVAL_DARK], type_count[-QUEEN + 6]);
    king_phase[1] = phase_of(piece_mat[EVAL_LIGHT], type_count[QUEEN + 6]);
    // 6-8. Counters, hash tables, keys.
    ply = hply = fifty = 0;
    start_move_number = 1;
    setup_count++;
    first_move[0] = 0;
    if (tables == TABLES_CLEAR && clear_position_tables) clear_position_tables();
    compute_keys(Hashkey, PawnHashkey, castle_flags, ep_square);
    // 9-10. Check first, so that no castling out of check is generated.
    in_check = king_in_check(side);
    generate_moves();
}

// Legality of the position on the board; each problem reported under `title`.
int position_check(const char* title) {
    // 1-3. Kings, men, pawns, and the side not to move in check.
    int errors = impossible_men(board, side, title);
    // 4-7. Each castling right needs its rook.
    int old_flags = castle_flags;
    static constexpr struct {
        int right, slot, rook;
        const char* text;
    } rights[4] = {
        {1, 2, ROOK, "White king-side castle flag set, but rook not on designated square"},
        {2, 0, ROOK, "White queen-side castle flag set, but rook not on designated square"},
        {4, 3, -ROOK, "Black king-side castle flag set, but rook not on designated square"},
        {8, 1, -ROOK, "Black queen-side castle flag set, but rook not on designated square"},
    };
    for (const auto& r : rights) {
        int sq = castle_rook[r.slot];
        if ((castle_flags & r.right) && (sq < 0 || sq > 63 || board[sq] != r.rook)) {
            report_error(title, r.text);
            castle_flags = std::uint8_t(castle_flags & ~r.right);
            errors++;
        }
    }
    if (castle_flags != old_flags) {
        Hashkey ^= u64(u32(old_flags ^ castle_flags)) << 32;
        generate_moves();
    }
    if (errors == 0) return 1;
    report_error_count(title, errors);
    return 0;
}

// The orthodox start position of a new game, the variant of the setup file.
void start_position() {
    setboard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KkQq -");
    variant = engine_settings.setup_variant;
    checks_given[0] = checks_given[1] = 0;
    rep_clear();
}

// The position as FEN text without move counters, in a static buffer.
const char* board_to_fen() {
    static char text[256];
    static constexpr char letters[13] = {'k', 'q', 'r', 'b', 'n', 'p', ' ', 'P', 'N', 'B', 'R', 'Q', 'K'};
    int n = 0;
    for (int row = 0; row < 8; row++) {
        int empty = 0;
        for (int f = 0; f < 8; f++) {
            int c = board[8 * row + f];
            if (c == 0) {
                empty++;
                continue;
            }
            if (empty) text[n++] = char('0' + empty);
            empty = 0;
            text[n++] = letters[c + 6];
        }
        if (empty) text[n++] = char('0' + empty);
        if (row < 7) text[n++] = '/';
    }
    n += std::snprintf(text + n, sizeof text - n, " %c ", side > 0 ? 'w' : 'b');
    if (castle_flags == 0) {
        n += std::snprintf(text + n, sizeof text - n, "- ");
    } else {
        if (castle_flags & 1) text[n++] = 'K';
        if (castle_flags & 2) text[n++] = 'Q';
        if (castle_flags & 4) text[n++] = 'k';
        if (castle_flags & 8) text[n++] = 'q';
        text[n++] = ' ';
    }
    if (ep_square <= 0) {
        text[n++] = '-';
    } else {
        text[n++] = char('a' + (ep_square & 7));
        text[n++] = char('8' - (ep_square >> 3));
    }
    text[n] = 0;
    return text;
}
