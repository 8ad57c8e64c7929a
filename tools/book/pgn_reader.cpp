// PGN files: tags, move text in SAN, comments, variations and NAGs; each
// game from the start position is replayed on the engine's board and its
// first moves are counted per position.
#include <cctype>
#include <cstdio>
#include <set>

#include "book_builder.h"

// Kind of the piece named by a SAN letter (0 for none).
static int san_piece(char ch) {
    switch (ch) {
        case 'N': return KNIGHT;
        case 'B': return BISHOP;
        case 'R': return ROOK;
        case 'Q': return QUEEN;
        case 'K': return KING;
        default: return 0;
    }
}

// The legal move of the ply's list named by a SAN text (suffixes !?+# allowed), or 0.
u32 san_to_move(std::string_view san) {
    std::string t;
    for (char ch : san)
        if (ch != '+' && ch != '#' && ch != '!' && ch != '?' && ch != 'x' && ch != ':' && ch != '-') t += ch;
    // "e.p." and "ep" after an en passant capture.
    if (t.size() > 4 && t.compare(t.size() - 4, 4, "e.p.") == 0) t.resize(t.size() - 4);
    if (t.size() > 2 && t.compare(t.size() - 2, 2, "ep") == 0) t.resize(t.size() - 2);
    if (t.empty()) return 0;
    // Castling ("O-O", "0-0-0"; the dashes are gone by now).
    if (t == "OO" || t == "00" || t == "OOO" || t == "000") {
        const int castle_to = t.size() == 2 ? H1 : A1;
        for (int i = first_move[ply]; i < first_move[ply + 1]; i++) {
            const u32 m = move_stack[i].move;
            if ((move_flags(m) & F_CASTLE) && move_to(m) == castle_to && make_move(m)) {
                unmake_move();
                return m;
            }
        }
        return 0;
    }
    int kind = san_piece(t[0]);
    const bool lettered = kind != 0;
    std::size_t at = lettered ? 1 : 0;
    if (!lettered) kind = PAWN;
    // Promotion: "=Q" or a bare piece letter at the end.
    int promo = 0;
    if (t.size() >= 2 && san_piece(t.back()) && t.back() != 'K') {
        promo = san_piece(t.back());
        t.pop_back();
        if (!t.empty() && t.back() == '=') t.pop_back();
    }
    if (t.size() < at + 2) return 0;
    const char tf = t[t.size() - 2], tr = t[t.size() - 1];
    if (tf < 'a' || tf > 'h' || tr < '1' || tr > '8') return 0;
    const int to = 8 * ('8' - tr) + (tf - 'a');
    // What stands between the piece letter and the target: file and/or rank of the origin.
    int from_file = -1, from_row = -1;
    for (std::size_t i = at; i + 2 < t.size(); i++) {
        const char ch = t[i];
        if (ch >= 'a' && ch <= 'h')
            from_file = ch - 'a';
        else if (ch >= '1' && ch <= '8')
            from_row = '8' - ch;
        else
            return 0;
    }
    if (promo && kind != PAWN) return 0;
    // Coordinate text without a piece letter ("g1f3") names any man on its origin.
    const bool any_kind = !lettered && from_file >= 0 && from_row >= 0;
    u32 found = 0;
    int matches = 0;
    for (int i = first_move[ply]; i < first_move[ply + 1]; i++) {
        const u32 m = move_stack[i].move;
        if (move_flags(m) & F_CASTLE) continue;
        const int from = move_from(m);
        if (move_to(m) != to || (!any_kind && board[from] != kind * side)) continue;
        if (from_file >= 0 && file_of(from) != from_file) continue;
        if (from_row >= 0 && row_of(from) != from_row) continue;
        if (move_promo(m) != promo) continue;
        if (!make_move(m)) continue;
        unmake_move();
        found = m;
        matches++;
    }
    return matches == 1 ? found : 0;
}

namespace {

// One game being read: its replay state and what is known about it.
struct PgnGame {
    bool started = false;   // a tag or a move has been seen
    bool has_fen = false;   // a FEN tag: not from the start position
    bool bad = false;       // an unreadable move was met
    bool in_moves = false;  // move text has begun
    int plies = 0;          // moves made on the board
    int line = 0;           // line where the game began
    std::set<std::pair<u64, int>> seen;  // positions already counted for this game
};

// Scanner over the PGN text with the line number of the current place.
struct PgnScanner {
    std::string_view text;
    std::size_t at = 0;
    int line = 1;
    bool at_line_start = true;

    bool done() const { return at >= text.size(); }
    char peek() const { return text[at]; }
    // Moves one character on, counting lines.
    void step() {
        at_line_start = text[at] == '\n';
        if (text[at] == '\n') line++;
        at++;
    }
    // Skips up to and including the next newline.
    void skip_line() {
        while (!done() && peek() != '\n') step();
        if (!done()) step();
    }
};

}  // namespace

// Starts the replay of a game from the start position.
static void game_begin(PgnGame& g, int line) {
    g = PgnGame{};
    g.started = true;
    g.line = line;
    setboard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    ply = 0;
}

// Closes a game: its counts are already in the tally; only the statistics change.
static void game_end(PgnGame& g, PgnStats& stats) {
    if (!g.started) return;
    stats.games++;
    if (g.has_fen)
        stats.fen_skipped++;
    else if (g.plies > 0)
        stats.used++;
    if (g.bad) stats.bad++;
    g = PgnGame{};
}

// Plays one SAN move of the game's main line and counts it.
static void game_move(PgnGame& g, std::string_view san, int depth, GameTally& tally, const std::string& name,
                      int line, std::vector<std::string>& messages) {
    if (g.has_fen || g.bad || g.plies >= depth) return;
    generate_moves();
    const u32 m = san_to_move(san);
    if (m == 0) {
        g.bad = true;
        char text[256];
        std::snprintf(text, sizeof text,
                      "%s:%d: game from line %d: move '%.*s' at ply %d is not legal or not readable; "
                      "the game's %d moves before it are kept",
                      name.c_str(), line, g.line, int(san.size() > 40 ? 40 : san.size()), san.data(), g.plies + 1,
                      g.plies);
        messages.push_back(text);
        return;
    }
    const std::pair<u64, int> position{Hashkey, side};
    if (g.seen.insert(position).second) tally[position][m]++;
    make_move(m);
    g.plies++;
}

// True for a game result token.
static bool is_result(std::string_view t) { return t == "1-0" || t == "0-1" || t == "1/2-1/2" || t == "*"; }

// Reads PGN text and counts the first `depth` plies of every game from the start position.
void pgn_parse(std::string_view text, const std::string& name, int depth, GameTally& tally, PgnStats& stats,
               std::vector<std::string>& messages) {
    if (depth > MAXPLY - 4) depth = MAXPLY - 4;
    PgnScanner s{text};
    PgnGame g;
    int variation = 0;
    auto problem = [&](int line, const char* what) {
        char t[256];
        std::snprintf(t, sizeof t, "%s:%d: %s", name.c_str(), line, what);
        messages.push_back(t);
    };
    while (!s.done()) {
        const char ch = s.peek();
        if (ch == '%' && s.at_line_start) {  // escape line
            s.skip_line();
        } else if (std::isspace(static_cast<unsigned char>(ch))) {
            s.step();
        } else if (ch == '[' && variation == 0) {  // tag pair
            const int line = s.line;
            if (g.in_moves) game_end(g, stats);  // a game without a result ends at the next tag
            if (!g.started) game_begin(g, line);
            s.step();
            std::string tag, value;
            while (!s.done() && std::isspace(static_cast<unsigned char>(s.peek()))) s.step();
            while (!s.done() && (std::isalnum(static_cast<unsigned char>(s.peek())) || s.peek() == '_')) {
                tag += s.peek();
                s.step();
            }
            bool closed = false, quoted = false;
            while (!s.done() && s.peek() != '\n') {
                const char c = s.peek();
                s.step();
                if (quoted && c == '\\' && !s.done()) {
                    value += s.peek();
                    s.step();
                } else if (c == '"') {
                    quoted = !quoted;
                } else if (quoted) {
                    value += c;
                } else if (c == ']') {
                    closed = true;
                    break;
                }
            }
            if (!closed) problem(line, "tag without its closing ']'; read as far as the end of the line");
            if (tag == "FEN") g.has_fen = true;
        } else if (ch == '{') {  // comment
            const int line = s.line;
            while (!s.done() && s.peek() != '}') s.step();
            if (s.done()) {
                problem(line, "comment without its closing '}'; the rest of the file is skipped");
            } else {
                s.step();
            }
        } else if (ch == ';') {
            s.skip_line();
        } else if (ch == '(') {
            variation++;
            s.step();
        } else if (ch == ')') {
            if (variation > 0)
                variation--;
            else
                problem(s.line, "')' without its '('; ignored");
            s.step();
        } else {
            // A token: up to a space or a character that starts something else.
            const std::size_t begin = s.at;
            const int line = s.line;
            while (!s.done()) {
                const char c = s.peek();
                if (std::isspace(static_cast<unsigned char>(c)) || c == '{' || c == '}' || c == '(' ||
                    c == ')' || c == ';' || c == '[' || c == ']')
                    break;
                s.step();
            }
            if (s.at == begin) {  // a stray ']' or '}'
                s.step();
                continue;
            }
            std::string_view token = text.substr(begin, s.at - begin);
            if (variation > 0) continue;
            if (token[0] == '$') continue;  // NAG
            if (is_result(token)) {
                if (!g.started) game_begin(g, line);
                game_end(g, stats);
                continue;
            }
            // Move number "12." or "12..." possibly glued to the move ("12.e4").
            std::size_t k = 0;
            while (k < token.size() && std::isdigit(static_cast<unsigned char>(token[k]))) k++;
            if (k > 0 && k < token.size() && token[k] == '.') {
                while (k < token.size() && token[k] == '.') k++;
                token = token.substr(k);
            } else if (k == token.size()) {
                continue;  // a bare number
            }
            while (!token.empty() && token[0] == '.') token = token.substr(1);
            if (token.empty()) continue;
            if (!g.started) game_begin(g, line);
            g.in_moves = true;
            game_move(g, token, depth, tally, name, line, messages);
        }
    }
    if (variation > 0) problem(s.line, "variation without its closing ')' at the end of the file");
    if (g.started) game_end(g, stats);
}

// The legal moves counted for the current position, with their game counts.
void PgnSource::moves(std::vector<WeightedMove>& out) {
    out.clear();
    auto it = tally.find({Hashkey, side});
    if (it == tally.end()) return;
    for (const auto& [m, games] : it->second) {
        bool listed = false;
        for (int i = first_move[ply]; i < first_move[ply + 1]; i++)
            if (move_stack[i].move == m) listed = true;
        if (listed && make_move(m)) {
            unmake_move();
            out.push_back(WeightedMove{m, games});
        }
    }
}
