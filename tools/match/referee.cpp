// The referee on the engine's board code (see referee.h).
#include "referee.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "board/board.h"
#include "interface/protocol.h"
#include "shell/output.h"
#include "shell/settings.h"

namespace {

// Plays and judges chess games on the engine's single global board. The functions that work on a
// game hold board_lock throughout and rebuild the position with set_up, so games can be taken in
// any order; the helpers in the unnamed namespace expect the lock to be held already. The mutex is
// not recursive, so no function that locks it may call another that does. set_up leaves the ply-0
// move list generated, which the move lookup in referee_play and the legality filter both read.
// referee_init has to run before the rest.
std::mutex board_lock;

int variant_code(Variant v) {
    return v == Variant::Fischer ? VARIANT_FRC : v == Variant::ThreeCheck ? VARIANT_3CHECK : VARIANT_NORMAL;
}

// Generates the ply-0 list of the position on the board.
void generate_root() {
    ply = 0;
    generate_moves();
}

// Sets the game's position on the global board; false when the start
// position is refused or a stored move no longer plays (never expected).
bool set_up(const RefGame& g) {
    variant = variant_code(g.variant);
    if (!setboard(g.fen.c_str())) return false;
    variant = variant_code(g.variant);
    // Check counts and repetitions begin at the start position; what came before it is not
    // counted.
    checks_given[0] = checks_given[1] = 0;
    rep_clear();
    for (const PlayedMove& m : g.moves) {
        generate_root();
        // The history limit is tested before make_move, so a game that is too long is refused and
        // not written past the limit.
        if (hply >= MAX_GAME_PLIES - 1 || !make_move(m.word)) return false;
        ply = 0;
    }
    generate_root();
    return true;
}

// The legal moves of the position on the board (ply-0 list, checked).
std::vector<u32> legal_moves() {
    std::vector<u32> out;
    for (int i = first_move[0]; i < first_move[1]; i++) {
        u32 m = move_stack[i].move;
        // make_move is the legality test: a generated move it refuses is left out and needs no
        // unmake_move, an accepted one is taken back at once.
        if (make_move(m)) {
            unmake_move();
            ply = 0;
            out.push_back(m);
        }
    }
    return out;
}

// SAN of a legal move with "+" or "#" after it; "ep" dropped.
std::string san_of(u32 m) {
    std::string san = move_to_san(m);
    if (size_t ep = san.find("ep"); ep != std::string::npos) san.erase(ep, 2);
    if (!make_move(m)) return san;
    ply = 0;
    if (in_check) {
        // The list of replies overwrites the ply-0 list, which is why the original position's list
        // is generated again before returning.
        generate_root();
        bool mate = legal_moves().empty();
        san += mate ? "#" : "+";
    }
    unmake_move();
    ply = 0;
    generate_root();
    return san;
}

// SAN text without check marks, annotations and the promotion's "=";
// castling with letter O.
std::string plain_san(const std::string& text) {
    // For example, "exd8=Q+" becomes "exd8Q" and "0-0" becomes "O-O".
    std::string s;
    for (char c : text)
        if (c != '+' && c != '#' && c != '!' && c != '?' && c != '=') s += c == '0' ? 'O' : c;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, "ep") == 0) s.resize(s.size() - 2);
    return s;
}

// A SAN move (check marks, "x", "=" and over-specified origins allowed)
// matched against the legal moves by piece, origin hints, target, promotion.
bool match_san(const std::vector<u32>& legal, const std::string& text, u32& found) {
    std::string s = plain_san(text);
    if (s == "O-O" || s == "O-O-O") {
        for (u32 m : legal)
            if ((move_flags(m) & F_CASTLE) && (move_to(m) == H1) == (s == "O-O")) {
                found = m;
                return true;
            }
        return false;
    }
    int kind = PAWN;
    // Only capitals name a piece, so the "b" of "bxc3" stays a file and the move a pawn's.
    if (!s.empty() && std::strchr("NBRQK", s[0])) {
        kind = s[0] == 'N' ? KNIGHT : s[0] == 'B' ? BISHOP : s[0] == 'R' ? ROOK : s[0] == 'Q' ? QUEEN : KING;
        s.erase(0, 1);
    }
    int promotion = 0;
    // Without a promotion letter promotion stays 0, so a bare "g8" does not match a promoting pawn
    // move.
    if (!s.empty() && std::strchr("NBRQnbrq", s.back()) && kind == PAWN) {
        char c = char(std::toupper(static_cast<unsigned char>(s.back())));
        promotion = c == 'N' ? KNIGHT : c == 'B' ? BISHOP : c == 'R' ? ROOK : QUEEN;
        s.pop_back();
    }
    // After the piece letter is gone, "Nb8xc6" leaves "b8c6" here: the last two characters are the
    // target, the rest are origin hints.
    std::string hint;
    for (char c : s)
        if (c != 'x' && c != ':' && c != '-') hint += c;
    if (hint.size() < 2) return false;
    const char tf = hint[hint.size() - 2], tr = hint[hint.size() - 1];
    if (tf < 'a' || tf > 'h' || tr < '1' || tr > '8') return false;
    // Squares count from a8 = 0 along the rows, so c6 is 8 * 2 + 2 = 18.
    const int to = 8 * ('8' - tr) + (tf - 'a');
    hint.resize(hint.size() - 2);
    int matches = 0;
    for (u32 m : legal) {
        if (move_flags(m) & F_CASTLE) continue;
        int from = move_from(m);
        // The sign on the board tells the colours apart; only the kind of piece is compared.
        int piece = board[from] < 0 ? -board[from] : board[from];
        if (piece != kind || move_to(m) != to || move_promo(m) != promotion) continue;
        bool fits = true;
        for (char c : hint) {
            if (c >= 'a' && c <= 'h') fits &= file_of(from) == c - 'a';
            else if (c >= '1' && c <= '8') fits &= row_of(from) == '8' - c;
            else fits = false;
        }
        if (!fits) continue;
        found = m;
        matches++;
    }
    // Text that fits two moves, such as "Nd2" with two knights able to go there, is refused. found
    // may have been written even then, so it counts only when the result is true.
    return matches == 1;
}

bool insufficient_material() {
    if (Whitepawns | Blackpawns | Whiterooks | Blackrooks | Whitequeens | Blackqueens) return false;
    u64 knights = Whiteknights | Blackknights, bishops = Whitebishops | Blackbishops;
    int minors = popcount(knights | bishops);
    if (minors <= 1) return true;
    // With two or more minor pieces any knight keeps the game going, even two knights against a
    // bare king.
    if (knights) return false;
    // Bishops only: a draw when all stand on squares of one colour.
    constexpr u64 DARK = 0x55AA55AA55AA55AAULL;  // b8, a7, ... (a8 = bit 0)
    // Bishops on b1 and f1 both miss DARK, so the game is drawn; c1 is in DARK and f1 is not, so
    // that pair plays on.
    return (bishops & DARK) == 0 || (bishops & ~DARK) == 0;
}

}  // namespace

void referee_init() {
    std::lock_guard<std::mutex> hold(board_lock);
    // Opened once and never closed, since the board code keeps writing to it. It is put in place
    // before board_startup so that start-up text goes there too.
    static std::FILE* sink = std::fopen("/dev/null", "w");
    engine_settings.log_enabled = 0;
    output_set_console(sink);
    open_log(nullptr);
    board_startup();
}

bool referee_valid_start(const std::string& fen, Variant v) {
    std::lock_guard<std::mutex> hold(board_lock);
    RefGame g{fen, v, {}};
    return set_up(g);
}

bool referee_play(RefGame& g, const std::string& text) {
    std::lock_guard<std::mutex> hold(board_lock);
    if (!set_up(g) || text.empty()) return false;
    std::vector<u32> legal = legal_moves();
    const bool frc = g.variant == Variant::Fischer;
    u32 found = 0;
    bool have = false;
    // Coordinate or UCI text first (either castling form), then SAN.
    int index = find_uci_move(text.c_str(), frc);
    if (index >= 0) {
        found = move_stack[index].move;
        have = true;
    }
    if (!have) have = match_san(legal, text, found);
    if (!have) return false;
    // The index points into the generated list, which can hold moves that leave the king in check,
    // so the move must also be among the legal ones.
    bool is_legal = false;
    for (u32 m : legal) is_legal |= m == found;
    if (!is_legal) return false;
    PlayedMove pm;
    pm.word = found;
    // All texts are made while the board still stands before the move; san_of plays it and takes
    // it back.
    pm.uci = move_to_uci(found, false);
    pm.uci960 = move_to_uci(found, true);
    if (move_flags(found) & F_CASTLE)
        pm.xboard = frc ? (move_to(found) == H1 ? "O-O" : "O-O-O") : pm.uci;
    else
        pm.xboard = pm.uci;
    pm.san = san_of(found);
    g.moves.push_back(pm);
    return true;
}

Verdict referee_verdict(const RefGame& g) {
    std::lock_guard<std::mutex> hold(board_lock);
    Verdict v;
    if (!set_up(g)) return v;
    // Tested before mate, so a third check that also mates is reported as ThreeChecks.
    if (g.variant == Variant::ThreeCheck && (checks_given[0] >= 3 || checks_given[1] >= 3)) {
        v.ending = Ending::ThreeChecks;
        v.winner = checks_given[0] >= 3 ? 1 : -1;
        return v;
    }
    if (legal_moves().empty()) {
        v.ending = in_check ? Ending::Checkmate : Ending::Stalemate;
        // side is the side to move and therefore the one mated. After fool's mate White is to
        // move, side is 1 and the winner -1.
        v.winner = in_check ? -side : 0;
        return v;
    }
    // A mate on the hundredth ply wins; otherwise the draws.
    if (fifty >= 100) {
        v.ending = Ending::FiftyMoves;
        return v;
    }
    rep_rebuild();
    // Two earlier occurrences and the present one make three. Knights out and back once give only
    // one earlier occurrence, and the game goes on.
    if (count_repetitions() >= 2) {
        v.ending = Ending::Repetition;
        return v;
    }
    if (insufficient_material()) {
        v.ending = Ending::Material;
        return v;
    }
    // set_up still replays a game of this length, since it refuses a move only from MAX_GAME_PLIES
    // - 1 on.
    if (hply >= MAX_GAME_PLIES - 2) v.ending = Ending::MaxPlies;
    return v;
}

std::vector<std::string> referee_legal_moves(const RefGame& g) {
    std::lock_guard<std::mutex> hold(board_lock);
    std::vector<std::string> out;
    if (!set_up(g)) return out;
    for (u32 m : legal_moves()) out.push_back(move_to_uci(m, g.variant == Variant::Fischer));
    return out;
}

int referee_side_to_move(const RefGame& g) {
    std::lock_guard<std::mutex> hold(board_lock);
    set_up(g);
    return side;
}

std::string referee_fen(const RefGame& g) {
    std::lock_guard<std::mutex> hold(board_lock);
    set_up(g);
    return board_to_fen();
}

int fen_move_number(const std::string& fen) {
    // Counts fields separated by spaces: "... w - - 99 80" gives 80. A sixth field of 0 or one
    // that is no number gives 1.
    int fields = 0;
    const char* p = fen.c_str();
    while (*p) {
        while (*p == ' ') p++;
        if (!*p) break;
        if (++fields == 6) return std::max(1, std::atoi(p));
        while (*p && *p != ' ') p++;
    }
    return 1;
}

const char* ending_text(Ending e) {
    switch (e) {
        case Ending::Checkmate: return "checkmate";
        case Ending::Stalemate: return "stalemate";
        case Ending::Repetition: return "threefold repetition";
        case Ending::FiftyMoves: return "fifty-move rule";
        case Ending::Material: return "insufficient material";
        case Ending::ThreeChecks: return "third check";
        case Ending::MaxPlies: return "game too long";
        default: return "";
    }
}

int referee_max_plies() { return MAX_GAME_PLIES - 2; }
