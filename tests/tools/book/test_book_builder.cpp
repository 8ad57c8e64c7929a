// The book builder: Polyglot keys and moves, the PGN reader, the walk with
// its filter on tiny hand-made inputs, damaged inputs, and the tool itself.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "book_builder.h"
#include "search/search_fixture.h"
#include "shell/test_helpers.h"

namespace {

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// Sets up the start position and plays the moves (coordinate texts) as game moves.
void play_from_start(const std::vector<std::string>& moves) {
    ASSERT_EQ(setboard(START), 1);
    for (const std::string& text : moves) {
        ply = 0;
        generate_moves();
        const int i = find_move_text(text.c_str());
        ASSERT_GE(i, 0) << text;
        ASSERT_TRUE(make_move(move_stack[first_move[0] + i].move)) << text;
    }
    ply = 0;
    generate_moves();
}

// The engine's key of the position after a line from the start.
u64 key_of_line(const std::vector<std::string>& moves) {
    play_from_start(moves);
    return Hashkey;
}

// Polyglot move word of a coordinate text ("e2e4", "e7e8q", castling as king takes rook).
std::uint16_t pg_move(const std::string& t) {
    const int ff = t[0] - 'a', fr = t[1] - '1', tf = t[2] - 'a', tr = t[3] - '1';
    int promo = 0;
    if (t.size() > 4) promo = t[4] == 'n' ? 1 : t[4] == 'b' ? 2 : t[4] == 'r' ? 3 : 4;
    return std::uint16_t(tf | (tr << 3) | (ff << 6) | (fr << 9) | (promo << 12));
}

// A hand-made Polyglot entry: the line leading to its position, its move and weight.
struct HandEntry {
    std::vector<std::string> line;
    const char* move;
    unsigned weight;
};

// The 16-byte big-endian records of hand-made entries.
std::string polyglot_bytes(const std::vector<HandEntry>& entries) {
    std::string bytes;
    for (const HandEntry& e : entries) {
        play_from_start(e.line);
        const u64 key = polyglot_key();
        const std::uint16_t m = pg_move(e.move);
        for (int i = 7; i >= 0; i--) bytes += char((key >> (8 * i)) & 0xFF);
        bytes += char(m >> 8);
        bytes += char(m & 0xFF);
        bytes += char(e.weight >> 8);
        bytes += char(e.weight & 0xFF);
        bytes += std::string(4, '\0');
    }
    return bytes;
}

// Keys of a book file of the engine (8-byte little-endian records).
std::set<u64> read_obp(const std::string& path) {
    const std::string data = read_file(path);
    std::set<u64> keys;
    for (std::size_t at = 0; at + 8 <= data.size(); at += 8) {
        u64 k = 0;
        for (int i = 7; i >= 0; i--) k = (k << 8) | static_cast<unsigned char>(data[at + i]);
        keys.insert(k);
    }
    return keys;
}

// The engine keys of several lines.
std::set<u64> keys_of(const std::vector<std::vector<std::string>>& lines) {
    std::set<u64> keys;
    for (const auto& line : lines) keys.insert(key_of_line(line));
    return keys;
}

class BookBuilderTest : public SearchTest {
protected:
    std::string dir;
    void SetUp() override {
        SearchTest::SetUp();
        dir = make_temp_dir();
    }
    void TearDown() override {
        std::system(("rm -rf " + dir).c_str());
        SearchTest::TearDown();
    }
    // Runs the real tool; its exit status, its standard output in `out`, its errors in `err`.
    int run_tool(const std::string& arguments, std::string& out, std::string& err) {
        const std::string command = "cd " + dir + " && " + MORVIK_BOOK_TOOL + " " + arguments + " >" + dir +
                                    "/tool.out 2>" + dir + "/tool.err";
        const int status = std::system(command.c_str());
        out = read_file(dir + "/tool.out");
        err = read_file(dir + "/tool.err");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// ---------------------------------------------------------------------------
// Polyglot keys and moves
// ---------------------------------------------------------------------------

// The published keys of the Polyglot book format, reached by playing the
// lines on the engine's board (en passant squares come from its own moves).
TEST_F(BookBuilderTest, PolyglotKeysOfThePublishedPositions) {
    struct Case {
        std::vector<std::string> line;
        u64 key;
        const char* what;
    } cases[] = {
        {{}, 0x463b96181691fc9cull, "start position"},
        {{"e2e4"}, 0x823c9b50fd114196ull, "e3 not counted: no black pawn can take"},
        {{"e2e4", "d7d5"}, 0x0756b94461c50fb0ull, "d6 counted: the e4 pawn can take"},
        {{"e2e4", "d7d5", "e4e5"}, 0x662fafb965db29d4ull, "no en passant"},
        {{"e2e4", "d7d5", "e4e5", "f7f5"}, 0x22a48b5a8e47ff78ull, "f6 counted"},
        {{"e2e4", "d7d5", "e4e5", "f7f5", "e1e2"}, 0x652a607ca3f242c1ull, "White's castling rights gone"},
        {{"e2e4", "d7d5", "e4e5", "f7f5", "e1e2", "e8f7"}, 0x00fdd303c946bdd9ull, "no castling rights"},
        {{"a2a4", "b7b5", "h2h4", "b5b4", "c2c4"}, 0x3c8123ea7b067637ull, "c3 counted for Black"},
        {{"a2a4", "b7b5", "h2h4", "b5b4", "c2c4", "b4c3", "a1a3"}, 0x5c3f9b829b279560ull, "queen-side right gone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        play_from_start(c.line);
        EXPECT_EQ(polyglot_key(), c.key) << std::hex << polyglot_key();
    }
    // The same positions set up from FEN text give the same keys.
    ASSERT_EQ(setboard("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3"), 1);
    EXPECT_EQ(polyglot_key(), 0x22a48b5a8e47ff78ull);
    ASSERT_EQ(setboard("rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq - 0 4"), 1);
    EXPECT_EQ(polyglot_key(), 0x5c3f9b829b279560ull);
}

TEST_F(BookBuilderTest, PolyglotMovesBecomeEngineMoves) {
    struct Case {
        const char* fen;
        const char* pg;    // Polyglot move
        const char* want;  // engine move as coordinate text, "" for none
    } cases[] = {
        {START, "e2e4", "e2e4"},
        {START, "g1f3", "g1f3"},
        {START, "e2e5", ""},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1h1", "e1g1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1a1", "e1c1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8h8", "e8g8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8a8", "e8c8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1", ""},  // castling is written as king takes rook
        {"4k3/1P6/8/8/8/8/8/4K3 w - -", "b7b8q", "b7b8q"},
        {"4k3/1P6/8/8/8/8/8/4K3 w - -", "b7b8n", "b7b8n"},
        {"4k3/1P6/8/8/8/8/8/4K3 w - -", "b7b8", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.pg);
        ASSERT_EQ(setboard(c.fen), 1);
        ply = 0;
        generate_moves();
        const u32 m = polyglot_move_to_engine(pg_move(c.pg));
        EXPECT_STREQ(m ? move_to_text(m) : "", c.want);
    }
}

// ---------------------------------------------------------------------------
// SAN
// ---------------------------------------------------------------------------

TEST_F(BookBuilderTest, SanTextsNameTheirLegalMove) {
    struct Case {
        const char* fen;
        const char* san;
        const char* want;  // "" for no move
    } cases[] = {
        {START, "e4", "e2e4"},
        {START, "Nf3", "g1f3"},
        {START, "Nf3+!?", "g1f3"},
        {START, "Ngf3", "g1f3"},
        {START, "g1f3", "g1f3"},
        {START, "e5", ""},
        {START, "Nd2", ""},
        {START, "Ke2", ""},
        {"4k3/8/8/8/8/8/8/1N2KN2 w - -", "Nd2", ""},  // ambiguous
        {"4k3/8/8/8/8/8/8/1N2KN2 w - -", "Nbd2", "b1d2"},
        {"4k3/8/8/8/8/8/8/1N2KN2 w - -", "N1d2", ""},
        {"4k3/8/8/8/8/8/8/1N2KN2 w - -", "Nfd2", "f1d2"},
        {"4k3/8/8/8/8/8/R7/R3K3 w - -", "R1a2", ""},  // a2 holds an own rook
        {"4k3/8/8/8/8/R7/8/R3K3 w - -", "R1a2", "a1a2"},
        {"4k3/8/8/8/8/R7/8/R3K3 w - -", "R3a2", "a3a2"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "exd6", "e5d6"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "exd6e.p.", "e5d6"},
        {"4k3/1P6/8/8/8/8/8/4K3 w - -", "b8=Q", "b7b8q"},
        {"4k3/1P6/8/8/8/8/8/4K3 w - -", "b8N", "b7b8n"},
        {"4k3/1P6/8/8/8/8/8/4K3 w - -", "b8", ""},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "O-O", "e1g1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "0-0-0", "e1c1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "O-O-O#", "e8c8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w - -", "O-O", ""},
        {"4kr2/8/8/8/8/8/8/R3K2R w KQ -", "O-O", ""},  // f1 attacked
        {START, "", ""},
        {START, "Zz9", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.san);
        ASSERT_EQ(setboard(c.fen), 1);
        ply = 0;
        generate_moves();
        const u32 m = san_to_move(c.san);
        EXPECT_STREQ(m ? move_to_text(m) : "", c.want);
    }
}

// ---------------------------------------------------------------------------
// The walk on a tiny Polyglot book
// ---------------------------------------------------------------------------

// Entries of the tiny book; with share 40 % and weight at least 2:
// White keeps 1.e4 and 1.d4 (not 1.a3), 2.Nf3 after 1...e5, only 2.Nc3 after
// 1...c5 (Nf3 has 30 %); Black keeps 1...e5 and 1...c5, not 1...d5 (weight 1).
std::vector<HandEntry> tiny_book() {
    return {
        {{"e2e4", "c7c5"}, "g1f3", 3},
        {{}, "e2e4", 10},
        {{"e2e4"}, "e7e5", 5},
        {{}, "a2a3", 1},
        {{"e2e4", "e7e5"}, "g1f3", 10},
        {{}, "d2d4", 10},
        {{"e2e4"}, "c7c5", 5},
        {{"e2e4", "c7c5"}, "b1c3", 7},
        {{"d2d4"}, "d7d5", 1},
        {{}, "e2e5", 50},  // not a legal move: skipped, and not part of the total
    };
}

std::set<u64> tiny_white_keys() {
    return keys_of({{"e2e4"}, {"d2d4"}, {"e2e4", "e7e5", "g1f3"}, {"e2e4", "c7c5", "b1c3"}});
}

std::set<u64> tiny_black_keys() { return keys_of({{"e2e4", "e7e5"}, {"e2e4", "c7c5"}}); }

TEST_F(BookBuilderTest, TinyPolyglotBookGivesExactlyTheFilteredKeys) {
    const std::string bytes = polyglot_bytes(tiny_book());
    PolyglotSource source;
    std::string message;
    EXPECT_EQ(polyglot_parse(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), source.entries,
                             message),
              10u);
    EXPECT_EQ(message, "");
    BookOptions options;
    options.depth = 4;
    options.share = 40;
    options.min_weight = 2;
    std::set<u64> white, black;
    book_walk(source, WHITE, options, white);
    book_walk(source, BLACK, options, black);
    EXPECT_EQ(white, tiny_white_keys());
    EXPECT_EQ(black, tiny_black_keys());
    EXPECT_GT(source.illegal, 0u);
    // Depth 1 keeps only White's first moves; Black's book is empty.
    options.depth = 1;
    white.clear();
    black.clear();
    book_walk(source, WHITE, options, white);
    book_walk(source, BLACK, options, black);
    EXPECT_EQ(white, keys_of({{"e2e4"}, {"d2d4"}}));
    EXPECT_TRUE(black.empty());
    // Without a filter every listed legal move is kept.
    options.depth = 4;
    options.share = 0;
    options.min_weight = 1;
    white.clear();
    book_walk(source, WHITE, options, white);
    EXPECT_EQ(white, keys_of({{"e2e4"}, {"d2d4"}, {"a2a3"}, {"e2e4", "e7e5", "g1f3"}, {"e2e4", "c7c5", "b1c3"},
                              {"e2e4", "c7c5", "g1f3"}}));
}

TEST_F(BookBuilderTest, FilterKeepsOwnMovesWithTheirShareAndWeight) {
    struct Case {
        u32 weight;
        std::uint64_t total;
        unsigned minimum;
        double share;
        bool kept;
    } cases[] = {
        {10, 100, 10, 10, true},  {9, 90, 10, 10, false}, {10, 101, 10, 10, false},
        {1, 1, 1, 100, true},     {0, 0, 0, 0, false},    {3, 10, 1, 30, true},
        {65535, 70000, 1, 90, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(book_move_kept(c.weight, c.total, c.minimum, c.share), c.kept)
            << c.weight << "/" << c.total << " min " << c.minimum << " share " << c.share;
}

// ---------------------------------------------------------------------------
// The walk on a tiny PGN file
// ---------------------------------------------------------------------------

constexpr const char* TINY_PGN =
    "% an escape line 1. a4\n"
    "[Event \"a\"]\n[White \"x \\\"quoted\\\" ]\"]\n\n"
    "1. e4 {a comment with ( and ) 1. d4} e5 (1... c5 2. Nf3 (2. Nc3)) 2. Nf3 $1 Nc6 1-0\n\n"
    "[Event \"b\"]\n1.e4 e5 2.Nf3 Nf6 ; rest of line 3. h4\n0-1\n\n"
    "[Event \"c\"]\n1. d4 d5 2. c4 *\n\n"
    "[Event \"fen\"]\n[FEN \"4k3/8/8/8/8/8/8/4K3 w - - 0 1\"]\n1. e4 e5 *\n\n"
    "[Event \"bad\"]\n1. e4 Qxe7 2. Nf3 1-0\n";

TEST_F(BookBuilderTest, TinyPgnGivesExactlyTheFilteredKeys) {
    PgnSource source;
    PgnStats stats;
    std::vector<std::string> messages;
    pgn_parse(TINY_PGN, "tiny.pgn", 4, source.tally, stats, messages);
    EXPECT_EQ(stats.games, 5);
    EXPECT_EQ(stats.used, 4);
    EXPECT_EQ(stats.fen_skipped, 1);
    EXPECT_EQ(stats.bad, 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("tiny.pgn:19: game from line 18:"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("'Qxe7'"), std::string::npos) << messages[0];
    // Games per move at the start: e4 in three games (the bad one too), d4 in one.
    play_from_start({});
    const auto& start = source.tally[{Hashkey, WHITE}];
    EXPECT_EQ(start.size(), 2u);
    BookOptions options;
    options.depth = 4;
    options.share = 30;
    options.min_games = 1;
    std::set<u64> white, black;
    book_walk(source, WHITE, options, white);
    book_walk(source, BLACK, options, black);
    // White: 1.e4 (3 of 4 games; 1.d4 has 25 %), 2.Nf3; Black: 1...e5, both
    // second moves (one game each), and 1...d5 after 1.d4.
    EXPECT_EQ(white, keys_of({{"e2e4"}, {"e2e4", "e7e5", "g1f3"}}));
    EXPECT_EQ(black, keys_of({{"e2e4", "e7e5"},
                              {"e2e4", "e7e5", "g1f3", "b8c6"},
                              {"e2e4", "e7e5", "g1f3", "g8f6"},
                              {"d2d4", "d7d5"}}));
    // At least two games for an own move: Black keeps only 1...e5.
    options.min_games = 2;
    black.clear();
    book_walk(source, BLACK, options, black);
    EXPECT_EQ(black, keys_of({{"e2e4", "e7e5"}}));
}

// ---------------------------------------------------------------------------
// Damaged inputs
// ---------------------------------------------------------------------------

TEST_F(BookBuilderTest, TruncatedPolyglotFileKeepsItsWholeEntries) {
    const std::string bytes = polyglot_bytes(tiny_book());
    for (std::size_t cut : {std::size_t(1), std::size_t(7), std::size_t(15)}) {
        SCOPED_TRACE(cut);
        const std::string damaged = bytes.substr(0, bytes.size() - cut);
        PolyglotSource source;
        std::string message;
        EXPECT_EQ(polyglot_parse(reinterpret_cast<const unsigned char*>(damaged.data()), damaged.size(),
                                 source.entries, message),
                  9u);
        EXPECT_NE(message.find("truncated Polyglot file"), std::string::npos) << message;
        EXPECT_NE(message.find(std::to_string(16 - cut) + " bytes are not a whole"), std::string::npos) << message;
    }
    PolyglotSource empty;
    std::string message;
    EXPECT_EQ(polyglot_parse(nullptr, 0, empty.entries, message), 0u);
    EXPECT_EQ(message, "empty Polyglot file: no entries");
}

// Junk of every kind is read without a crash; the board is left consistent.
TEST_F(BookBuilderTest, JunkInputNeverCrashes) {
    std::string junk;
    unsigned state = 12345;
    for (int i = 0; i < 40000; i++) {
        state = state * 1103515245u + 12345u;
        junk += char(state >> 16);
    }
    // As a Polyglot book: the keys are noise, nothing is found.
    PolyglotSource source;
    std::string message;
    polyglot_parse(reinterpret_cast<const unsigned char*>(junk.data()), junk.size(), source.entries, message);
    BookOptions options;
    std::set<u64> keys;
    book_walk(source, WHITE, options, keys);
    EXPECT_TRUE(keys.empty());
    // A book whose start entry lists every kind of move word.
    std::string crafted;
    play_from_start({});
    const u64 start = polyglot_key();
    for (unsigned m = 0; m < 65536; m += 97) {
        for (int i = 7; i >= 0; i--) crafted += char((start >> (8 * i)) & 0xFF);
        crafted += char(m >> 8);
        crafted += char(m & 0xFF);
        crafted += std::string("\x00\x01\x00\x00\x00\x00", 6);
    }
    PolyglotSource all_words;
    polyglot_parse(reinterpret_cast<const unsigned char*>(crafted.data()), crafted.size(), all_words.entries,
                   message);
    keys.clear();
    options.share = 0;
    book_walk(all_words, WHITE, options, keys);
    EXPECT_LE(keys.size(), 20u);
    // As PGN text, and PGN texts broken in every place.
    const char* broken[] = {
        "[Event \"no end",
        "1. e4 {never closed",
        "1. e4 (1. d4 (1. c4",
        ")))) 1. e4 e5 ]]]] }}}} 1-0",
        "[FEN \"x\"]\n1. e4 e5",
        "1. e4 e5 2. Ke2 Ke7 3. Ke3 Ke6 4. Ke2 Ke7 5. Ke1 Ke8 6. Ke2 Ke7 7. Ke1 Ke8 8. Ke2 Ke7 9. Ke1 Ke8 "
        "10. Ke2 Ke7 11. Ke1 Ke8 12. Ke2 Ke7 13. Ke1 Ke8 14. Ke2 Ke7 15. Ke1 Ke8 16. Ke2 Ke7 17. Ke1 Ke8 "
        "18. Ke2 Ke7 19. Ke1 Ke8 20. Ke2 Ke7 21. Ke1 Ke8 22. Ke2 Ke7 23. Ke1 Ke8 24. Ke2 Ke7 25. Ke1 Ke8 "
        "26. Ke2 Ke7 27. Ke1 Ke8 28. Ke2 Ke7 29. Ke1 Ke8 30. Ke2 Ke7 31. Ke1 Ke8 32. Ke2 Ke7 33. Ke1 Ke8 *",
        "99999999999999999999. e4 $ $$ 1-0 0-1 1/2-1/2 * * *",
        "1... e5",
        "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O 9. h3 Nb8 10. d4 "
        "Nbd7 11. c4 c6 12. cxb5 axb5 13. Nc3 Bb7 14. Bg5 b4 15. Nb1 h6 16. Bh4 c5 17. dxe5 Nxe4 18. Bxe7 "
        "Qxe7 19. exd6 Qf6 20. Nbd2 Nxd6 21. Nc4 Nxc4 22. Bxc4 Nb6 23. Ne5 Rae8 24. Bxf7+ Rxf7 25. Nxf7 "
        "Rxe1+ 26. Qxe1 Kxf7 27. Qe3 Qg5 28. Qxg5 hxg5 29. b3 Ke6 30. a3 Kd6 31. axb4 cxb4 32. Ra5 Nd5 "
        "33. f3 Bc8 34. Kf2 Bf5 35. Ra7 g6 36. Ra6+ Kc5 37. Ke1 Nf4 38. g3 Nxh3 39. Kd2 Kb5 40. Rd6 Kc5 "
        "41. Ra6 Nf2 42. g4 Bd3 43. Re6 1/2-1/2",
    };
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        PgnSource pgn;
        PgnStats stats;
        std::vector<std::string> messages;
        pgn_parse(text, "broken.pgn", 60, pgn.tally, stats, messages);
        std::set<u64> w, b;
        book_walk(pgn, WHITE, options, w);
        book_walk(pgn, BLACK, options, b);
        EXPECT_EQ(board_check(), 0);
    }
    PgnSource pgn;
    PgnStats stats;
    std::vector<std::string> messages;
    pgn_parse(junk, "junk.pgn", 20, pgn.tally, stats, messages);
    EXPECT_FALSE(messages.empty());
    EXPECT_EQ(board_check(), 0);
}

// ---------------------------------------------------------------------------
// The tool
// ---------------------------------------------------------------------------

TEST_F(BookBuilderTest, ToolWritesBothFilesAndReportsDamagedInput) {
    const std::string bytes = polyglot_bytes(tiny_book());
    write_file(dir + "/tiny.bin", bytes);
    write_file(dir + "/cut.bin", bytes + "\x01\x02\x03");
    write_file(dir + "/tiny.pgn", TINY_PGN);
    std::string out, err;
    EXPECT_EQ(run_tool("-d 4 -s 40 -w 2 -o tiny tiny.bin", out, err), 0) << err;
    EXPECT_EQ(err, "");
    EXPECT_NE(out.find("tiny.bin: Polyglot book, 10 entries\n"), std::string::npos) << out;
    EXPECT_NE(out.find("White book: 4 keys written to tinyW.obp\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Black book: 2 keys written to tinyB.obp\n"), std::string::npos) << out;
    EXPECT_EQ(read_obp(dir + "/tinyW.obp"), tiny_white_keys());
    EXPECT_EQ(read_obp(dir + "/tinyB.obp"), tiny_black_keys());
    // A truncated file: a message and status 2, and the same books from its whole entries.
    EXPECT_EQ(run_tool("-d 4 -s 40 -w 2 -o cut cut.bin", out, err), 2);
    EXPECT_NE(err.find("cut.bin: truncated Polyglot file: 163 bytes, the last 3 bytes"), std::string::npos) << err;
    EXPECT_EQ(read_obp(dir + "/cutW.obp"), tiny_white_keys());
    EXPECT_EQ(read_obp(dir + "/cutB.obp"), tiny_black_keys());
    // PGN with an unreadable game: its message, status 2, the good games kept.
    EXPECT_EQ(run_tool("-d 4 -s 30 -o pgn tiny.pgn", out, err), 2);
    EXPECT_NE(err.find("tiny.pgn:19: game from line 18: move 'Qxe7' at ply 2"), std::string::npos) << err;
    EXPECT_NE(out.find("tiny.pgn: PGN, 5 games: 4 counted, 1 with a FEN tag skipped, 1 with an unreadable move"),
              std::string::npos)
        << out;
    EXPECT_EQ(read_obp(dir + "/pgnW.obp"), keys_of({{"e2e4"}, {"e2e4", "e7e5", "g1f3"}}));
    // Input that is no Polyglot book: a message and status 2, empty books.
    write_file(dir + "/junk.bin", std::string(64, 'j'));
    write_file(dir + "/empty.bin", "");
    struct Damaged {
        const char* file;
        const char* message;
    } damaged[] = {{"junk.bin", "junk.bin: no entry for the start position (not a Polyglot book?)"},
                   {"empty.bin", "empty.bin: empty Polyglot file: no entries"}};
    for (const Damaged& d : damaged) {
        SCOPED_TRACE(d.file);
        EXPECT_EQ(run_tool(std::string("-o junk ") + d.file, out, err), 2);
        EXPECT_NE(err.find(d.message), std::string::npos) << err;
        EXPECT_TRUE(read_obp(dir + "/junkW.obp").empty());
        EXPECT_TRUE(read_obp(dir + "/junkB.obp").empty());
    }
    // Refusals: no input, a missing input only, bad option values.
    for (const char* arguments : {"", "missing.bin", "-d 0 tiny.bin", "-s 101 tiny.bin", "-x tiny.bin", "-d"}) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(run_tool(arguments, out, err), 1);
        EXPECT_NE(err, "");
    }
}

}  // namespace
