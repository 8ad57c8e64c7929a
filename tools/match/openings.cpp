// Opening files and random starts (see openings.h).
#include "openings.h"

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// load_pgn goes back to this position after each game, so a FEN tag holds for its own game alone.
constexpr char START_FEN[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Compares the last four characters in lower case, so "book.PGN" counts too. The cast matters
// because tolower is undefined for negative char values.
bool ends_with_pgn(const std::string& path) {
    if (path.size() < 4) return false;
    std::string end = path.substr(path.size() - 4);
    for (char& c : end) c = char(std::tolower(static_cast<unsigned char>(c)));
    return end == ".pgn";
}

// FEN of an EPD line: the four position fields, then the half-move clock and
// move number from "hmvc"/"fmvn" or from two plain number fields.
std::string epd_fen(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string t; in >> t;) w.push_back(t);
    // An empty result marks a line without the four position fields; load_openings reports it as a
    // bad position.
    if (w.size() < 4) return "";
    std::string fen = w[0] + " " + w[1] + " " + w[2] + " " + w[3];
    std::string half = "0", full = "1";
    if (w.size() >= 6 && std::isdigit(static_cast<unsigned char>(w[4][0])) &&
        std::isdigit(static_cast<unsigned char>(w[5][0]))) {
        half = w[4];
        full = w[5];
    } else {
        // The value is the word after the operation's name, less its semicolon: "hmvc 3; fmvn 12;"
        // gives half 3 and full 12. Stopping one word early keeps w[i + 1] in range.
        for (size_t i = 4; i + 1 < w.size(); i++) {
            std::string v = w[i + 1];
            while (!v.empty() && v.back() == ';') v.pop_back();
            if (w[i] == "hmvc") half = v;
            if (w[i] == "fmvn") full = v;
        }
    }
    return fen + " " + half + " " + full;
}

bool still_going(const RefGame& g) { return referee_verdict(g).ending == Ending::None; }

// Collects movetext until a tag line follows moves or the input ends, then finish() replays it
// through the referee. Games stored before an error stay in `out`.
bool load_pgn(std::istream& in, Variant variant, int max_plies, std::vector<RefGame>& out, std::string& error) {
    std::string line, fen = START_FEN, text;
    bool in_moves = false;
    int game_number = 0;
    auto finish = [&]() -> bool {
        // Tags without movetext make no game, so an empty file or trailing tags succeed and add
        // nothing.
        if (!in_moves && text.empty()) return true;
        game_number++;
        RefGame g{fen, variant, {}};
        if (!referee_valid_start(fen, variant)) {
            error = "game " + std::to_string(game_number) + ": bad FEN " + fen;
            return false;
        }
        // Movetext without comments, variations, numbers, NAGs and results.
        std::string clean;
        int brace = 0, paren = 0;
        for (size_t i = 0; i < text.size(); i++) {
            char c = text[i];
            if (c == '{') brace++;
            else if (c == '}') brace = std::max(0, brace - 1);
            else if (brace == 0 && c == '(') paren++;
            else if (brace == 0 && c == ')') paren = std::max(0, paren - 1);
            else if (brace == 0 && paren == 0) clean += c;
        }
        std::istringstream moves(clean);
        // Words past max_plies are neither played nor checked. With a limit of 0 the bare start
        // position is kept.
        for (std::string t; moves >> t && int(g.moves.size()) < max_plies;) {
            if (t == "1-0" || t == "0-1" || t == "1/2-1/2" || t == "*" || t[0] == '$') continue;
            // A number may be glued to its move: "12.e4" becomes "e4", while "12..." becomes empty
            // and is skipped like a bare "12".
            size_t dot = t.find_last_of('.');
            if (dot != std::string::npos) t = t.substr(dot + 1);
            if (t.empty() || std::isdigit(static_cast<unsigned char>(t[0]))) continue;
            if (!referee_play(g, t)) {
                error = "game " + std::to_string(game_number) + ": illegal move " + t;
                return false;
            }
        }
        // A game that ends within the plies read is dropped without an error.
        if (still_going(g)) out.push_back(g);
        fen = START_FEN;
        text.clear();
        in_moves = false;
        return true;
    };
    while (std::getline(in, line)) {
        // With the carriage return left on, a blank line would pass the blank test below and count
        // as movetext.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') {
            // The first tag after moves closes the previous game. This must come before the FEN
            // tag is stored, because finish() still needs the old `fen` and then resets it.
            if (in_moves && !finish()) return false;
            if (line.rfind("[FEN \"", 0) == 0) fen = line.substr(6, line.rfind('"') - 6);
            continue;
        }
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        in_moves = true;
        // The added space keeps the last word of one line apart from the first word of the next.
        text += line + " ";
    }
    return finish();
}

// A small deterministic generator (splitmix64).
std::uint64_t next_random(std::uint64_t& state) {
    // The state moves on by a fixed step and the output is mixed from a copy, so the sequence
    // depends on the seed alone and a seed of 0 works too.
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

}  // namespace

bool load_openings(const std::string& path, Variant variant, int max_plies, std::vector<RefGame>& out,
                   std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    if (ends_with_pgn(path)) return load_pgn(in, variant, max_plies, out, error);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines are counted as well, so the number in an error matches the line
        // in the file.
        number++;
        if (line.find_first_not_of(" \t\r") == std::string::npos || line[0] == '#') continue;
        std::string fen = epd_fen(line);
        if (fen.empty() || !referee_valid_start(fen, variant)) {
            error = path + ":" + std::to_string(number) + ": bad position";
            return false;
        }
        RefGame g{fen, variant, {}};
        if (still_going(g)) out.push_back(g);
    }
    return true;
}

// Plays random games and keeps the end positions that pass the tests. The list can be shorter than
// `count`, since the attempts stop at 100 for each position asked for.
std::vector<std::string> random_starts(int count, int min_plies, int max_plies, std::uint64_t seed) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    std::uint64_t state = seed;
    for (long attempts = 0; int(out.size()) < count && attempts < 100L * count; attempts++) {
        RefGame g{START_FEN, Variant::Normal, {}};
        // Both limits can be drawn: 6 and 8 give 6 + (0 to 2). This needs max_plies no smaller
        // than min_plies, or the modulus is not a valid range.
        const int plies = min_plies + int(next_random(state) % std::uint64_t(max_plies - min_plies + 1));
        bool ok = true;
        for (int i = 0; i < plies && ok; i++) {
            std::vector<std::string> legal = referee_legal_moves(g);
            // A game that runs out of legal moves before its drawn length is thrown away, not kept
            // at a shorter length.
            ok = !legal.empty() && referee_play(g, legal[next_random(state) % legal.size()]);
        }
        if (!ok || !still_going(g)) continue;
        const std::string& last = g.moves.back().san;
        if (last.back() == '+' || last.back() == '#') continue;
        std::string fen = referee_fen(g);
        // The set rejects repeats while the vector keeps the order of discovery, which the seed
        // fixes.
        if (seen.insert(fen).second) out.push_back(fen);
    }
    return out;
}

std::vector<std::string> chess960_starts() {
    static const char* knights[10] = {"NN---", "N-N--", "N--N-", "N---N", "-NN--",
                                      "-N-N-", "-N--N", "--NN-", "--N-N", "---NN"};
    std::vector<std::string> out;
    // Each n is split into 4 * 4 * 6 * 10 choices: two bishops, queen, knight pair. For 518, 518 %
    // 4 = 2 puts a bishop on f, 129 % 4 = 1 one on c, 32 % 6 = 2 the queen on d, and 5 picks
    // "-N-N-", knights on b and g.
    for (int n = 0; n < 960; n++) {
        char rank[9] = "........";
        int k = n;
        // Odd indexes are the files b, d, f and h, even ones a, c, e and g, so the bishops stand
        // on opposite colours and can't collide.
        rank[2 * (k % 4) + 1] = 'B';
        k /= 4;
        rank[2 * (k % 4)] = 'B';
        k /= 4;
        // The queen on the (k % 6)-th free square, the knights by the table,
        // then rook, king, rook on the three left.
        auto place = [&](int index, char piece) {
            // The index counts down on free squares alone, because the && skips the decrement on
            // occupied ones.
            for (int f = 0; f < 8; f++)
                if (rank[f] == '.' && index-- == 0) {
                    rank[f] = piece;
                    return;
                }
        };
        place(k % 6, 'Q');
        k /= 6;
        int free_index = 0;
        char pattern[8];
        // Five squares are free here. Their files are noted before the knights go in, so that the
        // table's positions don't shift after the first knight.
        for (int f = 0, j = 0; f < 8; f++)
            if (rank[f] == '.') pattern[j++] = char(f);
        for (int j = 0; j < 5; j++)
            if (knights[k][j] == 'N') rank[int(pattern[j])] = 'N';
        for (int f = 0; f < 8; f++)
            if (rank[f] == '.') rank[f] = "RKR"[free_index++];
        std::string black(rank);
        for (char& c : black) c = char(std::tolower(static_cast<unsigned char>(c)));
        // Castling rights by the rooks' files (king side first): read alike
        // by every Fischer Random engine, unlike KQkq.
        std::string rights;
        // Going from h down to a puts the king-side rook first. The two lines after the loop add
        // the same letters in lower case for Black: rooks on h and a give "HAha".
        for (int f = 7; f >= 0; f--)
            if (rank[f] == 'R') rights += char('A' + f);
        rights += char(std::tolower(static_cast<unsigned char>(rights[0])));
        rights += char(std::tolower(static_cast<unsigned char>(rights[1])));
        out.push_back(black + "/pppppppp/8/8/8/8/PPPPPPPP/" + std::string(rank) + " w " + rights + " - 0 1");
    }
    return out;
}
