// morvik-book: builds <base>W.obp and <base>B.obp from Polyglot books (.bin)
// and PGN files (.pgn). See usage() for the options.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "book_builder.h"
#include "interface/protocol.h"
#include "shell/output.h"
#include "shell/settings.h"

// Prints the command line help.
static void usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: morvik-book [options] input...\n"
                 "  input          a Polyglot book (any name not ending in .pgn) or a PGN file (*.pgn)\n"
                 "  -o BASE        output base name: BASEW.obp and BASEB.obp (default morvik)\n"
                 "  -d PLIES       depth in plies from the start position (default 20, at most 60)\n"
                 "  -s PERCENT     share of its position's weight or games an own move needs (default 10)\n"
                 "  -w WEIGHT      Polyglot weight an own move needs (default 1)\n"
                 "  -g GAMES       PGN games an own move needs (default 1)\n"
                 "  -h             this text\n"
                 "Own moves (White's for the White book, Black's for the Black book) are kept when they pass\n"
                 "the filter; every listed move of the other side is followed.\n");
}

// Reads a whole file; false when it cannot be opened.
static bool read_whole(const std::string& path, std::string& data) {
    // Binary mode keeps the bytes as stored: polyglot_parse cuts the data into 16-byte entries,
    // and a newline translation would shift them.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// True for a file name ending in ".pgn" (any case).
static bool is_pgn_name(const std::string& path) {
    // Without this test the subtraction below would wrap around for a short name; a name of just
    // ".pgn" passes.
    if (path.size() < 4) return false;
    std::string end = path.substr(path.size() - 4);
    // The cast matters because std::tolower is undefined for negative values, which a plain char
    // can hold in non-ASCII names.
    for (char& c : end) c = char(std::tolower(static_cast<unsigned char>(c)));
    return end == ".pgn";
}

// Reads a number option; false when the text is not a number in [low, high].
static bool number_option(const char* text, double low, double high, double& value) {
    // text is null when the option is the last argument.
    if (!text) return false;
    char* end = nullptr;
    value = std::strtod(text, &end);
    // The first two tests refuse text without a number and text with a tail, such as "20x", where
    // end stops at the x. Fractions pass, and the integer options drop them: "-d 2.7" gives depth
    // 2.
    return end != text && *end == 0 && value >= low && value <= high;
}

// True when the entries hold the start position.
static bool has_start_entry(const std::vector<PolyglotEntry>& entries) {
    // This replaces the position on the engine's board, because polyglot_key reads its input from
    // there.
    setboard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    const u64 start = polyglot_key();
    for (const PolyglotEntry& e : entries)
        if (e.key == start) return true;
    return false;
}

// Returns 0 when all went well, 1 when no books could be produced (bad option, no usable input,
// failed write), and 2 when the books were written but some input gave a problem.
int main(int argc, char** argv) {
    BookOptions options;
    std::string base = "morvik";
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        double v = 0;
        if (arg == "-h" || arg == "--help") {
            usage(stdout);
            return 0;
        } else if (arg == "-o" && next) {
            base = next;
            i++;
        } else if (arg == "-d" && number_option(next, 1, 60, v)) {
            options.depth = int(v);
            i++;
        } else if (arg == "-s" && number_option(next, 0, 100, v)) {
            options.share = v;
            i++;
        } else if (arg == "-w" && number_option(next, 0, 65535, v)) {
            // 65535 is the largest weight one entry can hold in its two bytes.
            options.min_weight = unsigned(v);
            i++;
        } else if (arg == "-g" && number_option(next, 0, 1e9, v)) {
            options.min_games = unsigned(v);
            i++;
        } else if (!arg.empty() && arg[0] == '-') {
            // Values out of range end here too: "-d 99" fails the 1 to 60 test, matches no later
            // option and is caught by its dash.
            std::fprintf(stderr, "morvik-book: bad option or value: %s%s%s\n", arg.c_str(), next ? " " : "",
                         next ? next : "");
            usage(stderr);
            return 1;
        } else {
            // Files are only collected here and read after the loop, so an option placed after a
            // file name still applies to it.
            inputs.push_back(arg);
        }
    }
    if (inputs.empty()) {
        usage(stderr);
        return 1;
    }

    // The engine's board, with its messages on standard error.
    engine_settings.log_enabled = 0;
    protocol = PROTOCOL_XBOARD;
    output_set_console(stderr);
    open_log(nullptr);
    board_startup();
    variant = VARIANT_NORMAL;

    int status = 0;
    // Each source gathers all files of its kind, so books add up: a move with weight 30 in one and
    // 20 in another counts 50 when PolyglotSource::moves sums them.
    auto polyglot = std::make_unique<PolyglotSource>();
    auto pgn = std::make_unique<PgnSource>();
    bool any_polyglot = false, any_pgn = false;
    for (const std::string& path : inputs) {
        std::string data;
        if (!read_whole(path, data)) {
            std::fprintf(stderr, "morvik-book: %s: cannot be read\n", path.c_str());
            status = 2;
            continue;
        }
        if (is_pgn_name(path)) {
            PgnStats stats;
            std::vector<std::string> messages;
            pgn_parse(data, path, options.depth, pgn->tally, stats, messages);
            for (const std::string& m : messages) std::fprintf(stderr, "morvik-book: %s\n", m.c_str());
            if (!messages.empty()) status = 2;
            // The counts can overlap: a game with ten good moves and then an unreadable one is
            // both counted and unreadable.
            std::printf("%s: PGN, %d games: %d counted, %d with a FEN tag skipped, %d with an unreadable move\n",
                        path.c_str(), stats.games, stats.used, stats.fen_skipped, stats.bad);
            any_pgn = true;
        } else {
            std::string message;
            std::vector<PolyglotEntry> read;
            // Each file is parsed into its own vector, so the start position check below judges
            // this file and not the books read before it.
            const std::size_t n =
                polyglot_parse(reinterpret_cast<const unsigned char*>(data.data()), data.size(), read, message);
            if (!message.empty()) {
                std::fprintf(stderr, "morvik-book: %s: %s\n", path.c_str(), message.c_str());
                status = 2;
            }
            std::printf("%s: Polyglot book, %zu entries\n", path.c_str(), n);
            // An empty book already has its message from the parser, so n > 0 avoids a second one.
            if (n > 0 && !has_start_entry(read)) {
                std::fprintf(stderr, "morvik-book: %s: no entry for the start position (not a Polyglot book?)\n",
                             path.c_str());
                status = 2;
            }
            polyglot->entries.insert(polyglot->entries.end(), read.begin(), read.end());
            // PolyglotSource::moves finds entries by binary search and needs the joined list in
            // key order. The stable sort keeps entries with equal keys in input order.
            std::stable_sort(polyglot->entries.begin(), polyglot->entries.end(),
                             [](const PolyglotEntry& a, const PolyglotEntry& b) { return a.key < b.key; });
            // Set even when the file held no entries, so the exit after the loop is taken only if
            // no file could be read.
            any_polyglot = true;
        }
    }

    if (!any_polyglot && !any_pgn) {
        terminate_log();
        std::fprintf(stderr, "morvik-book: no input could be read; no book written\n");
        return 1;
    }
    // Both sources add to the same two sets, so a key reached from both is written once. They are
    // walked separately, so Polyglot weights are not mixed with game counts.
    std::set<u64> white, black;
    if (any_polyglot) {
        book_walk(*polyglot, WHITE, options, white);
        book_walk(*polyglot, BLACK, options, black);
        // The lookups raise this counter, so it is read after both walks.
        if (polyglot->illegal)
            std::printf("Polyglot entries met with a move that is not legal in their position: %zu (skipped)\n",
                        polyglot->illegal);
    }
    if (any_pgn) {
        book_walk(*pgn, WHITE, options, white);
        book_walk(*pgn, BLACK, options, black);
    }
    terminate_log();

    const std::string white_name = base + "W.obp", black_name = base + "B.obp";
    // Black is tried only after White succeeds, so a failure there leaves the new White file in
    // place.
    if (!write_book_file(white_name, white) || !write_book_file(black_name, black)) {
        std::fprintf(stderr, "morvik-book: cannot write %s / %s\n", white_name.c_str(), black_name.c_str());
        return 1;
    }
    std::printf("White book: %zu keys written to %s\n", white.size(), white_name.c_str());
    std::printf("Black book: %zu keys written to %s\n", black.size(), black_name.c_str());
    return status;
}
