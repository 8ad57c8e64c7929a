// The shipped book data/morvikW.obp, data/morvikB.obp against its source, the
// Polyglot book of gnuchess-book: every key is reached by legal moves from
// the start position, and every key is reached by an own move that has the
// share and weight the build asked for (make book: -s 10 -w 10).
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "book_builder.h"
#include "search/search_fixture.h"
#include "shell/test_helpers.h"

namespace {

constexpr const char* GNUCHESS_BOOK = "/usr/share/games/gnuchess/book.bin";
constexpr double SHARE = 10.0;
constexpr unsigned MIN_WEIGHT = 10;

// Keys of an engine book file.
std::set<u64> read_keys(const std::string& path) {
    const std::string data = read_file(path);
    std::set<u64> keys;
    for (std::size_t at = 0; at + 8 <= data.size(); at += 8) {
        u64 k = 0;
        for (int i = 7; i >= 0; i--) k = (k << 8) | static_cast<unsigned char>(data[at + i]);
        keys.insert(k);
    }
    return keys;
}

// Search over every line from the start in which `colour` plays only moves
// into its book and the other side plays any legal move.
struct BookCheck {
    int colour;
    const std::set<u64>& book;
    PolyglotSource& source;
    std::set<std::pair<u64, int>> visited;
    std::set<u64> reached;    // book keys reached by a legal line
    std::set<u64> justified;  // book keys reached by a move that passes the filter
    long transpositions = 0;  // moves into the book that do not pass the filter themselves

    void run(int depth_left) {
        if (depth_left == 0 || !visited.insert({Hashkey, side}).second) return;
        generate_moves();
        const int first = first_move[ply], last = first_move[ply + 1];
        std::vector<u32> moves;
        for (int i = first; i < last; i++) moves.push_back(move_stack[i].move);
        if (side != colour) {
            for (u32 m : moves)
                if (make_move(m)) {
                    run(depth_left - 1);
                    unmake_move();
                }
            return;
        }
        std::vector<WeightedMove> listed;
        bool listed_known = false;
        for (u32 m : moves) {
            u64 key = 0;
            key_after_move(m, key);
            if (!book.count(key)) continue;
            if (!listed_known) {
                source.moves(listed);
                listed_known = true;
            }
            std::uint64_t total = 0;
            u32 weight = 0;
            for (const WeightedMove& w : listed) {
                total += w.weight;
                if (w.move == m) weight = w.weight;
            }
            if (!make_move(m)) continue;
            EXPECT_EQ(Hashkey, key);
            reached.insert(Hashkey);
            // The filter written out here rather than taken from the builder.
            if (weight >= MIN_WEIGHT && double(weight) * 100.0 >= SHARE * double(total))
                justified.insert(Hashkey);
            else
                transpositions++;
            run(depth_left - 1);
            unmake_move();
        }
    }
};

// The book moves of a position as coordinate texts, for the report.
std::string book_moves_here(const std::set<u64>& book) {
    ply = 0;
    generate_moves();
    std::string text;
    for (int i = first_move[0]; i < first_move[1]; i++) {
        const u32 m = move_stack[i].move;
        const std::string name = move_to_text(m);
        if (make_move(m)) {
            if (book.count(Hashkey)) text += " " + name;
            unmake_move();
        }
    }
    return text;
}

TEST(DefaultBook, EveryLineIsLegalAndEveryOwnMoveHasItsShare) {
    engine_init_once();
    console_open();
    std::string data = read_file(GNUCHESS_BOOK);
    if (data.empty()) {
        console_close();
        GTEST_SKIP() << GNUCHESS_BOOK << " not installed (package gnuchess-book)";
    }
    PolyglotSource source;
    std::string message;
    polyglot_parse(reinterpret_cast<const unsigned char*>(data.data()), data.size(), source.entries, message);
    const std::string base = std::string(MORVIK_DATA_DIR) + "/morvik";
    const std::set<u64> white = read_keys(base + "W.obp"), black = read_keys(base + "B.obp");
    ASSERT_FALSE(white.empty());
    ASSERT_FALSE(black.empty());
    for (int colour : {WHITE, BLACK}) {
        const std::set<u64>& book = colour == WHITE ? white : black;
        BookCheck check{colour, book, source, {}, {}, {}, 0};
        ASSERT_EQ(setboard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"), 1);
        check.run(MAXPLY - 4);
        EXPECT_EQ(check.reached.size(), book.size()) << "keys not reachable by legal lines from the start";
        EXPECT_EQ(check.justified.size(), book.size()) << "keys reached by no move with the filter's share";
        std::printf("%s book: %zu keys, all reached by legal lines; %ld moves lead into the book only by "
                    "transposition\n",
                    colour == WHITE ? "White" : "Black", book.size(), check.transpositions);
    }
    ASSERT_EQ(setboard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"), 1);
    std::printf("Book moves at the start:%s\n", book_moves_here(white).c_str());
    ply = 0;
    generate_moves();
    make_move(move_stack[first_move[0] + find_move_text("e2e4")].move);
    std::printf("Book moves after 1.e4:%s\n", book_moves_here(black).c_str());
    console_close();
}

}  // namespace
