// Self-play records: packing round trips through the record and its FEN, a
// cut-off file keeps its whole records, and a game is the same for the same
// seed and index and keeps only quiet, scored positions.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "record.h"
#include "selfplay.h"

namespace {

// Checks self-play records by driving the engine's global board: a position is set up or played
// to, packed, and read back either as squares or as a FEN. The tests share that board and its move
// list, so each one sets its own position before packing. Engine start-up runs once for the whole
// suite, before the first test. The last test plays entire games and then puts their records back
// on the board.
class Datagen : public ::testing::Test {
protected:
    static void SetUpTestSuite() { selfplay_startup(1024); }
};

// A random walk from a position with castling, promotions and en passant near.
TEST_F(Datagen, RecordRoundTrip) {
    std::mt19937 rng(11);
    const char* starts[] = {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
                            "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -"};
    for (const char* fen : starts) {
        ASSERT_TRUE(setboard(fen));
        for (int step = 0; step < 60; ++step) {
            // Scores run from -30 to 29, so negative values, zero and positive values all pass
            // through the record.
            const PackedPosition p = pack_position(step - 30);
            int squares[64], colour = 0;
            ASSERT_TRUE(unpack_position(p, squares, colour));
            for (int sq = 0; sq < 64; ++sq) ASSERT_EQ(squares[sq], board[sq]) << fen << " step " << step;
            EXPECT_EQ(colour, side);
            EXPECT_EQ(p.score, step - 30);
            const std::string text = record_fen(p);
            ply = 0;
            generate_moves();
            std::vector<u32> legal;
            for (int i = first_move[0]; i < first_move[1]; ++i)
                if (make_move(move_stack[i].move)) {
                    unmake_move();
                    legal.push_back(move_stack[i].move);
                }
            // Mate or stalemate ends this walk; it also keeps the modulo below from dividing by
            // zero.
            if (legal.empty()) break;
            make_move(legal[rng() % legal.size()]);
            // The record's FEN sets up the same men and side.
            const std::string here = board_to_fen();
            // The move is taken back because the record describes the position before it. The walk
            // later resumes from `here`, not from `text`, since a record's FEN has "-" for
            // castling and en passant.
            unmake_move();
            int again[64];
            std::memcpy(again, board, sizeof again);
            const int side_before = side;
            ASSERT_TRUE(setboard(text.c_str())) << text;
            for (int sq = 0; sq < 64; ++sq) ASSERT_EQ(board[sq], again[sq]) << text;
            EXPECT_EQ(side, side_before);
            ASSERT_TRUE(setboard(here.c_str()));
        }
    }
}

TEST_F(Datagen, CutOffFileKeepsWholeRecords) {
    ASSERT_TRUE(setboard("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -"));
    const PackedPosition p = pack_position(-17);
    const std::string path = (std::filesystem::temp_directory_path() / "morvik_datagen_cut.bin").string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(&p, sizeof p, 1, f);
    std::fwrite(&p, sizeof p, 1, f);
    // Ten bytes of a third record imitate an interrupted write; the reader must return 2 records,
    // not 3.
    std::fwrite(&p, 10, 1, f);
    std::fclose(f);
    const std::vector<PackedPosition> back = read_records(path.c_str());
    std::filesystem::remove(path);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(std::memcmp(&back[1], &p, sizeof p), 0);
    EXPECT_EQ(record_fen(back[0]), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b - - 0 1");
}

TEST_F(Datagen, GameIsDeterministicAndQuiet) {
    SelfPlayOptions o;
    o.nodes = 400;
    o.start_nodes = 200;
    o.max_plies = 120;
    std::vector<PackedPosition> a, b, c;
    const int ra = play_game(5, 3, o, a);
    // Runs after the first game in the same process, so state left by that game must not change
    // the result.
    const int rb = play_game(5, 3, o, b);
    play_game(5, 4, o, c);
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(ra, rb);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(PackedPosition)), 0);
    // The size test comes first, so memcmp runs only on equal lengths and cannot read past the end
    // of `c`.
    EXPECT_TRUE(c.size() != a.size() || std::memcmp(a.data(), c.data(), a.size() * sizeof(PackedPosition)) != 0);
    for (const PackedPosition& p : a) {
        EXPECT_EQ(p.result, ra);
        EXPECT_LT(std::abs(p.score), 30000);
        ASSERT_TRUE(setboard(record_fen(p).c_str()));
        EXPECT_EQ(in_check, 0) << record_fen(p);
    }
}

}  // namespace
