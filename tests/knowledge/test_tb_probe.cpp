// The engine's probe: piece lists, table numbers, side index, invert flag
// and en passant square; start-up messages; the search's use of the probe.
#include <cstring>

#include "tb_fixture.h"

namespace {

struct ProbeCase {
    const char* fen;
    int counts[10];
    int table_sign;  // +1 table as given, -1 colours exchanged
    int side, invert, ep;
};

const ProbeCase kProbeCases[] = {
    // King and queen against king, White to move.
    {"4k3/8/8/8/8/8/8/4K2Q w - - 0 1", {0, 0, 0, 0, 1, 0, 0, 0, 0, 0}, +1, 0, 0, 127},
    // The same with Black to move.
    {"4k3/8/8/8/8/8/8/4K2Q b - - 0 1", {0, 0, 0, 0, 1, 0, 0, 0, 0, 0}, +1, 1, 0, 127},
    // Colours exchanged, White to move: the table's second side moves.
    {"4k2q/8/8/8/8/8/8/4K3 w - - 0 1", {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, -1, 1, 1, 127},
    {"4k2q/8/8/8/8/8/8/4K3 b - - 0 1", {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, -1, 0, 1, 127},
    // A pawn each and an en passant square e3.
    {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0}, +1, 1, 0, 20},
    // White's pawn against Black's knight: the table holds it the other way.
    {"4k1n1/8/8/8/8/8/P7/4K3 w - - 0 1", {1, 0, 0, 0, 0, 0, 1, 0, 0, 0}, -1, 1, 1, 127},
};

}  // namespace

TEST_F(TbTest, ProbeBuildsCountsListsAndTableNumbers) {
    engine_settings = EngineSettings{};
    std::snprintf(engine_settings.tb_path, sizeof engine_settings.tb_path, "%s", MORVIK_TB3_DIR);
    engine_settings.log_enabled = 0;
    // Only the 3-man tables are there: the other materials find no table.
    tb_init();
    ASSERT_EQ(tb_max_men, 3);
    for (const ProbeCase& c : kProbeCases) {
        SCOPED_TRACE(c.fen);
        ASSERT_EQ(setboard(c.fen), 1);
        const int v = tb_probe();
        for (int k = 0; k < 10; ++k) EXPECT_EQ(tb_counts[k], c.counts[k]) << "kind " << k;
        const int expected_t = tb_table_for_counts(c.counts);
        ASSERT_NE(expected_t, 0);
        EXPECT_EQ(expected_t > 0 ? 1 : -1, c.table_sign);
        const bool three = TB_TABLES[(expected_t > 0 ? expected_t : -expected_t) - 1].men == 3;
        if (!three) {
            // No file for this material: no table number and no result.
            EXPECT_EQ(tb_probe_table, 0);
            EXPECT_EQ(v, 32767);
            continue;
        }
        EXPECT_EQ(tb_probe_table, expected_t);
        EXPECT_EQ(tb_probe_side, c.side);
        EXPECT_EQ(tb_probe_invert, c.invert);
        EXPECT_EQ(tb_probe_ep, c.ep);
        EXPECT_EQ(tb_white_list[15], flip[white_king_sq]);
        EXPECT_EQ(tb_black_list[15], flip[black_king_sq]);
        EXPECT_NE(v, 32767);
    }
}

TEST_F(TbTest, EnPassantSquareAndListsForTablesWithoutFiles) {
    // The lists and the en passant square are built before the table is
    // looked for, so they can be seen without any table.
    tb_kit_init("");
    ASSERT_EQ(setboard("N3k3/8/8/8/8/8/8/4K2N w - - 0 1"), 1);
    EXPECT_EQ(tb_probe(), 32767);
    EXPECT_EQ(tb_counts[1], 2);
    EXPECT_EQ(tb_white_list[3], 56);  // a8 first, as the lower engine square
    EXPECT_EQ(tb_white_list[4], 7);
    EXPECT_EQ(tb_white_list[15], 4);  // e1
    EXPECT_EQ(tb_black_list[15], 60); // e8

    int list[16];
    for (int& x : list) x = -5;
    EXPECT_EQ(tb_squares(list, 2, 0), 0);
    for (int x : list) EXPECT_EQ(x, -5);
    // a8 and h1 in engine squares are 0 and 63.
    EXPECT_EQ(tb_squares(list, 4, (1ull << 0) | (1ull << 63)), 2);
    EXPECT_EQ(list[12], 56);
    EXPECT_EQ(list[13], 7);
    EXPECT_EQ(list[14], -5);
}

TEST_F(TbTest, KitEnPassantSquareIsFlippedEngineSquare) {
    tb_kit_init(MORVIK_TB3_DIR);
    ASSERT_EQ(setboard("4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1"), 1);
    tb_probe();
    EXPECT_EQ(tb_probe_ep, 20);
    ASSERT_EQ(setboard("4k3/8/8/8/3pP3/8/8/4K3 b - - 0 1"), 1);
    tb_probe();
    EXPECT_EQ(tb_probe_ep, 127);
}

TEST_F(TbTest, StartUpMessagesOnlyWithTables) {
    console_clear();
    std::snprintf(engine_settings.tb_path, sizeof engine_settings.tb_path, "%s", "/nonexistent/tb;;, ");
    tb_init();
    EXPECT_EQ(tb_max_men, 0);
    EXPECT_EQ(console_text(), "");

    std::snprintf(engine_settings.tb_path, sizeof engine_settings.tb_path, "/nonexistent ; %s", MORVIK_TB3_DIR);
    engine_settings.tb_cache = 65536;
    tb_init();
    EXPECT_EQ(tb_max_men, 3);
    EXPECT_EQ(console_text(), "Including 3-man Endgame Table Bases\nEGTB cache size is 65536 bytes\n");
}

// Distances of a few 3-man positions (the mover's view).
struct ValueCase {
    const char* fen;
    int value;
};

const ValueCase kValues[] = {
    {"k7/8/1K6/8/8/8/8/6Q1 w - - 0 1", 32767 - 1},          // Qg8#
    {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", -32766},             // checkmated
    {"k7/7Q/1K6/8/8/8/8/8 b - - 0 1", -32765},              // Kb8 Qb7#
    {"8/8/8/8/8/k7/P7/K7 w - - 0 1", 0},                   // blocked rook pawn
    {"k7/P7/1K6/8/8/8/8/8 b - - 0 1", 0},                  // stalemate
    {"8/8/8/8/k7/8/8/KN6 w - - 0 1", 0},                   // knight: no mate
};

TEST_F(TbTest, ValuesOfKnownPositions) {
    ASSERT_EQ(tb_kit_init(MORVIK_TB3_DIR), 3);
    for (const ValueCase& c : kValues) {
        SCOPED_TRACE(c.fen);
        ASSERT_EQ(setboard(c.fen), 1);
        EXPECT_EQ(tb_probe(), c.value);
        EXPECT_EQ(tb_one_ply_problem_text(), "");
    }
}

TEST_F(TbTest, SearchScoresTableMatesAndNeverProbesSixMen) {
    std::snprintf(engine_settings.tb_path, sizeof engine_settings.tb_path, "%s", MORVIK_TB3_DIR);
    tb_init();
    ASSERT_EQ(tb_max_men, 3);
    // A rook mate: the root score is the table's distance.
    set_position("8/8/8/4k3/8/8/8/K6R w - - 0 1");
    const int v = tb_probe();
    ASSERT_GT(v, 0);
    think_to_depth(3);
    EXPECT_EQ(root_score, MATE - (2 * (32767 - v) - 1));
    EXPECT_GT(td.tb_probes, 0);
    EXPECT_EQ(td.tb_hits, td.tb_probes);
    // A drawn pawn ending scores 0.
    set_position("8/8/8/8/8/k7/P7/K7 w - - 0 1");
    think_to_depth(3);
    EXPECT_EQ(root_score, 0);

    // With five-man tables claimed, six men never probe and five men do.
    tb_max_men = 5;
    set_position("4k3/8/8/8/8/8/PP6/4K1NN w - - 0 1");
    think_to_depth(2);
    EXPECT_EQ(td.tb_probes, 0);
    set_position("4k3/8/8/8/8/8/P7/4K1NN w - - 0 1");
    think_to_depth(2);
    EXPECT_GT(td.tb_probes, 0);
    EXPECT_EQ(td.tb_hits, 0);
}
