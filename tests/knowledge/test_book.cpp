// Opening book: loading the two key files, the probe by side to move, the
// uniform choice among book moves, the think driver's book rules and "bk".
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "interface/handlers.h"
#include "knowledge/knowledge.h"
#include "search/search_fixture.h"
#include "shell/test_helpers.h"

namespace {

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// Sets up a FEN (moves generated at ply 0) and fails the test when it is refused.
void must_setboard_ok(const char* fen) {
    ASSERT_EQ(setboard(fen), 1) << fen;
    ply = 0;
    generate_moves();
}

// Writes keys as 8-byte little-endian records (low word first) plus `tail` extra bytes.
void write_keys(const std::string& path, const std::vector<u64>& keys, const std::string& tail = "") {
    std::string bytes;
    for (u64 k : keys)
        for (int i = 0; i < 8; i++) bytes += char((k >> (8 * i)) & 0xFF);
    write_file(path, bytes + tail);
}

// Key of the position after a move of the ply-0 list given as text (the move
// need not be legal).
u64 key_after(const char* text) {
    ply = 0;
    generate_moves();
    const int i = find_move_text(text);
    EXPECT_GE(i, 0) << text;
    u64 key = 0;
    key_after_move(move_stack[first_move[0] + i].move, key);
    return key;
}

// Plays game moves given as texts, as the command processors do (ply back to 0).
void play(std::initializer_list<const char*> moves) {
    for (const char* text : moves) {
        ply = 0;
        generate_moves();
        const int i = find_move_text(text);
        ASSERT_GE(i, 0) << text;
        ASSERT_TRUE(make_move(move_stack[first_move[0] + i].move)) << text;
        ply = 0;
    }
    generate_moves();
}

class BookTest : public SearchTest {
protected:
    std::string dir;
    void SetUp() override {
        SearchTest::SetUp();
        dir = make_temp_dir();
        ics_mode = 0;
        opponent_is_computer = 0;
    }
    void TearDown() override {
        book_clear();
        ics_mode = 0;
        opponent_is_computer = 0;
        std::system(("rm -rf " + dir).c_str());
        SearchTest::TearDown();
    }
    std::string base(const char* name = "b") const { return dir + "/" + name; }
    // Loads a book made of the given White and Black key lists.
    int load(const std::vector<u64>& white, const std::vector<u64>& black) {
        write_keys(base() + "W.obp", white);
        write_keys(base() + "B.obp", black);
        return book_load(base().c_str());
    }
};

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------

struct LoadCase {
    const char* name;
    std::vector<u64> white;
    std::string white_tail;  // bytes after the whole records
    std::vector<u64> black;
    long size_white, size_black, duplicates;
};

TEST_F(BookTest, LoadingCountsKeysDuplicatesAndIgnoresAPartialRecord) {
    const u64 a = 0x0123456789ABCDEFull, b = 0xFEDCBA9876543210ull;
    // Same low word, other high word: one bucket, two keys.
    const u64 c = (a & 0xFFFFFFFFull) | 0x1111111100000000ull;
    const LoadCase cases[] = {
        {"one key twice", {a, a}, "", {}, 1, 0, 1},
        {"duplicates in both files", {a, b, a}, "", {b, b, b}, 2, 1, 3},
        {"same bucket, other high word", {a, c}, "", {}, 2, 0, 0},
        {"trailing partial record", {a}, std::string("\x01\x02\x03\x04\x05", 5), {b}, 1, 1, 0},
        {"only a partial record", {}, std::string("\x07\x07\x07", 3), {}, 0, 0, 0},
        {"empty files", {}, "", {}, 0, 0, 0},
    };
    for (const LoadCase& t : cases) {
        SCOPED_TRACE(t.name);
        write_keys(base() + "W.obp", t.white, t.white_tail);
        write_keys(base() + "B.obp", t.black);
        console_clear();
        EXPECT_EQ(book_load(base().c_str()), 0);
        EXPECT_EQ(book_size_white, t.size_white);
        EXPECT_EQ(book_size_black, t.size_black);
        EXPECT_EQ(book_duplicates, t.duplicates);
        const std::string out = console_text();
        EXPECT_NE(out.find("Size of White book: " + std::to_string(t.size_white) + " entries\n"), std::string::npos)
            << out;
        EXPECT_NE(out.find("Size of Black book: " + std::to_string(t.size_black) + " entries\n"), std::string::npos)
            << out;
    }
}

TEST_F(BookTest, BucketsGrowBeyondTheirFirstFourKeys) {
    std::vector<u64> keys;
    for (u64 i = 0; i < 23; i++) keys.push_back((i << 32) | 0x00005555u);  // all in bucket 0x5555
    ASSERT_EQ(load(keys, {}), 0);
    EXPECT_EQ(book_size_white, 23);
    const BookBucket& bucket = book_table[0][0x5555];
    EXPECT_EQ(bucket.count, 23);
    EXPECT_EQ(bucket.capacity, 24);
    for (int i = 0; i < 23; i++) EXPECT_EQ((u64(bucket.keys[i].hi) << 32) | bucket.keys[i].lo, keys[i]);
}

TEST_F(BookTest, MissingFilesGiveTheirMessageAndTheEngineGoesOn) {
    const u64 key = 0x42;
    console_clear();
    EXPECT_EQ(book_load(base("none").c_str()), -1);
    EXPECT_EQ(console_text(), "Not able to open the openingbook: " + base("none") + "W.obp\n");
    EXPECT_EQ(book_size_white + book_size_black, 0);
    // White's file alone: it stays loaded, Black's is reported missing.
    write_keys(base("half") + "W.obp", {key, key + 1});
    console_clear();
    EXPECT_EQ(book_load(base("half").c_str()), -1);
    EXPECT_EQ(console_text(),
              "Size of White book: 2 entries\nNot able to open the openingbook: " + base("half") + "B.obp\n");
    EXPECT_EQ(book_size_white, 2);
    must_setboard_ok(START);
    EXPECT_EQ(book_probe(), 0);
}

TEST_F(BookTest, EachTableAnswersOnlyForItsOwnSideToMove) {
    // The same men with either side to move share one key.
    must_setboard_ok("4k3/8/8/8/8/8/8/4K2R b K -");
    const u64 key = Hashkey;
    struct Case {
        const char* name;
        std::vector<u64> white, black;
        int black_to_move, white_to_move;
    } cases[] = {
        {"same file as both colours", {key}, {key}, 1, 1},
        {"White's book only", {key}, {}, 1, 0},
        {"Black's book only", {}, {key}, 0, 1},
        {"neither", {key + 1}, {key + 2}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(load(c.white, c.black), 0);
        must_setboard_ok("4k3/8/8/8/8/8/8/4K2R b K -");
        EXPECT_EQ(book_probe(), c.black_to_move);
        must_setboard_ok("4k3/8/8/8/8/8/8/4K2R w K -");
        EXPECT_EQ(book_probe(), c.white_to_move);
    }
}

// ---------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------

TEST_F(BookTest, SelectionIsUniformAmongTheBookMoves) {
    must_setboard_ok(START);
    const char* book_moves[] = {"e2e4", "d2d4", "g1f3", "c2c4", "b1c3"};
    std::vector<u64> keys;
    for (const char* m : book_moves) keys.push_back(key_after(m));
    ASSERT_EQ(load(keys, {}), 0);
    must_setboard_ok(START);
    ply = 0;
    generate_moves();
    const std::string fen = board_to_fen();
    const u64 key = Hashkey;
    std::map<std::string, int> hits;
    constexpr int N = 5000;
    for (int seed = 1; seed <= N; seed++) {
        book_seed(std::uint64_t(seed));
        const u32 m = book_select();
        ASSERT_NE(m, 0u);
        hits[move_to_text(m)]++;
    }
    // The board is left as it was found.
    EXPECT_EQ(board_to_fen(), fen);
    EXPECT_EQ(Hashkey, key);
    EXPECT_EQ(hits.size(), 5u);
    // Each move expects N / 5 = 1000 hits (standard deviation about 28).
    for (const char* m : book_moves) {
        EXPECT_GT(hits[m], 850) << m;
        EXPECT_LT(hits[m], 1150) << m;
    }
    // Every candidate is announced in move-list order.
    console_clear();
    book_select();
    const std::string out = console_text();
    for (const char* m : book_moves) EXPECT_NE(out.find(std::string("bookmove: ") + m + "\n"), std::string::npos);
}

TEST_F(BookTest, TheClockSeedVariesTheChoice) {
    must_setboard_ok(START);
    std::vector<u64> keys = {key_after("e2e4"), key_after("d2d4"), key_after("c2c4"), key_after("g1f3")};
    std::string first, second;
    for (std::string* run : {&first, &second}) {
        ASSERT_EQ(load(keys, {}), 0);  // book_clear seeds from the clock
        must_setboard_ok(START);
        ply = 0;
        generate_moves();
        for (int i = 0; i < 24; i++) *run += move_to_text(book_select());
    }
    EXPECT_NE(first, second);
}

TEST_F(BookTest, AMoveThatRepeatsAGamePositionIsNeverChosen) {
    must_setboard_ok(START);
    const u64 after_nf3 = key_after("g1f3"), after_e4 = key_after("e2e4");
    ASSERT_EQ(load({after_nf3, after_e4}, {}), 0);
    must_setboard_ok(START);
    play({"g1f3", "g8f6", "f3g1", "f6g8"});
    for (int seed = 1; seed <= 200; seed++) {
        book_seed(std::uint64_t(seed));
        EXPECT_STREQ(move_to_text(book_select()), "e2e4");
    }
    // Only the repeating move in the book: no book move at all.
    ASSERT_EQ(load({after_nf3}, {}), 0);
    must_setboard_ok(START);
    play({"g1f3", "g8f6", "f3g1", "f6g8"});
    EXPECT_EQ(book_select(), 0u);
    // "bk" still lists it, marked.
    console_clear();
    handle_bk();
    EXPECT_EQ(console_text(), " g1f3 (repeated position)\n 1 bookmoves found\n\n");
}

TEST_F(BookTest, PositionsReachedOnlyByIllegalMovesGiveNoBookMove) {
    // The bishop on e2 is pinned; in the second position castling would also
    // cross f1, attacked by the rook on f8.
    const char* pinned = "4r1k1/8/8/8/8/8/4B3/4K2R w K -";
    const char* attacked = "4rrk1/8/8/8/8/8/4B3/4K2R w K -";
    must_setboard_ok(pinned);
    const u64 a = key_after("e2d3"), b = key_after("e2f3");
    must_setboard_ok(attacked);
    const u64 c = key_after("e2d3");
    must_setboard_ok("4rrk1/8/8/8/8/8/4B3/5RK1 w - -");  // the men after that castling
    const u64 d = Hashkey;
    ASSERT_EQ(load({a, b, c, d}, {}), 0);
    for (const char* position : {pinned, attacked}) {
        SCOPED_TRACE(position);
        must_setboard_ok(position);
        EXPECT_EQ(book_select(), 0u);
        console_clear();
        handle_bk();
        EXPECT_EQ(console_text(), " Out of book\n\n");
    }
}

TEST_F(BookTest, ServerPlayAgainstAComputerAnnouncesTheBookMove) {
    must_setboard_ok(START);
    ASSERT_EQ(load({key_after("e2e4")}, {}), 0);
    struct Case {
        int ics, computer;
        bool announced;
    } cases[] = {{1, 1, true}, {1, 0, false}, {0, 1, false}, {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ics * 10 + c.computer);
        ics_mode = c.ics;
        opponent_is_computer = c.computer;
        must_setboard_ok(START);
        ply = 0;
        generate_moves();
        console_clear();
        EXPECT_STREQ(move_to_text(book_select()), "e2e4");
        const bool shown = console_text().find("tellall Bookmove selected: e2e4\n") != std::string::npos;
        EXPECT_EQ(shown, c.announced);
    }
}

// The think driver asks the book only for own moves in orthodox or Fischer
// Random play outside fritz mode, and not after six searches without one.
TEST_F(BookTest, ThinkAsksTheBookOnlyWhereItsRulesAllow) {
    must_setboard_ok(START);
    ASSERT_EQ(load({key_after("e2e4")}, {}), 0);
    struct Case {
        const char* name;
        int protocol_, variant_, state, enabled, played, out_of_book;
        bool book;
    } cases[] = {
        {"console", PROTOCOL_CONSOLE, VARIANT_NORMAL, STATE_THINK, 1, 1, 0, true},
        {"xboard", PROTOCOL_XBOARD2, VARIANT_NORMAL, STATE_THINK, 1, 0, 5, true},
        {"fritz", PROTOCOL_FRITZ, VARIANT_NORMAL, STATE_THINK, 1, 1, 0, false},
        {"three-check", PROTOCOL_XBOARD2, VARIANT_3CHECK, STATE_THINK, 1, 1, 0, false},
        {"book off", PROTOCOL_XBOARD2, VARIANT_NORMAL, STATE_THINK, 0, 1, 0, false},
        {"analysis", PROTOCOL_XBOARD2, VARIANT_NORMAL, STATE_ANALYZE, 1, 1, 0, false},
        {"six searches without a book move", PROTOCOL_XBOARD2, VARIANT_NORMAL, STATE_THINK, 1, 0, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        must_setboard_ok(START);
        ply = 0;
        generate_moves();
        protocol = c.protocol_;
        variant = c.variant_;
        engine_state = c.state;
        book_enabled = c.enabled;
        book_move_played = c.played;
        searches_out_of_book = c.out_of_book;
        start_time = clock_ms();
        easy_stop_time = min_stop_time = max_stop_time = start_time + 1073741824L;
        depth_limit = 1;  // no iteration: only a book move can come back
        think();
        if (c.book) {
            EXPECT_STREQ(move_to_text(best_move), "e2e4");
            EXPECT_EQ(book_move_played, 1);
            EXPECT_EQ(searches_out_of_book, 0);
        } else {
            EXPECT_EQ(best_move, NOMOVE);
            EXPECT_EQ(book_move_played, 0);
            EXPECT_EQ(searches_out_of_book, c.out_of_book + 1);
        }
    }
    protocol = PROTOCOL_CONSOLE;
    variant = VARIANT_NORMAL;
    engine_state = STATE_IDLE;
}

// ---------------------------------------------------------------------------
// "bk" with the shipped book
// ---------------------------------------------------------------------------

TEST_F(BookTest, BkListsTheShippedBookMoves) {
    const std::string shipped = std::string(MORVIK_DATA_DIR) + "/morvik";
    ASSERT_EQ(book_load(shipped.c_str()), 0) << "the default book is missing from data/";
    EXPECT_GT(book_size_white, 1000);
    EXPECT_GT(book_size_black, 1000);
    struct Case {
        const char* name;
        std::vector<const char*> moves;
        std::set<std::string> listed;
    } cases[] = {
        {"start position", {}, {"c2c4", "d2d4", "e2e4", "g1f3"}},
        {"after 1.e4", {"e2e4"}, {"c7c5", "e7e5", "e7e6"}},
        {"after 1.h4 h5", {"h2h4", "h7h5"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        must_setboard_ok(START);
        for (const char* m : c.moves) play({m});
        console_clear();
        handle_bk();
        // Listed in move-list order, so compare the lines as a set and the closing line exactly.
        const std::string out = console_text();
        std::set<std::string> lines;
        std::size_t at = 0;
        while (at < out.size() && out[at] == ' ' && out.compare(at, 2, " \n") != 0) {
            const std::size_t end = out.find('\n', at);
            const std::string line = out.substr(at + 1, end - at - 1);
            if (line.find(' ') != std::string::npos) break;
            lines.insert(line);
            at = end + 1;
        }
        EXPECT_EQ(lines, c.listed) << out;
        char closing[64];
        if (c.listed.empty())
            std::snprintf(closing, sizeof closing, " Out of book\n\n");
        else
            std::snprintf(closing, sizeof closing, " %zu bookmoves found\n\n", c.listed.size());
        EXPECT_EQ(out.substr(at), closing) << out;
    }
}

}  // namespace
