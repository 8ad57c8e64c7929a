// Strength levels: a limited own move keeps to its budget and plays a legal
// move, the pick among the candidates repeats for a seed and never gives
// away more than its level allows, and full strength searches as before.
#include <algorithm>
#include <set>

#include "eval/nnue.h"
#include "search/multipv.h"
#include "search/strength.h"
#include "search_fixture.h"

namespace {

class StrengthTest : public SearchTest {
protected:
    void TearDown() override {
        set_strength(0);
        strength_stop_nodes = LONG_MAX;
        multipv_lines = 1;
        SearchTest::TearDown();
    }
    // One own move of the limited engine without a clock: the budget and the
    // cap end it. Returns the move as text.
    std::string limited_move(const char* fen, int elo, std::uint64_t seed) {
        set_position(fen);
        set_strength(elo);
        strength_seed = seed;
        engine_state = STATE_THINK;
        // As the main loop runs an own move: the clock first, then the level.
        start_time = clock_ms();
        easy_stop_time = min_stop_time = max_stop_time = start_time + 1073741824L;
        depth_limit = 64;
        searches_out_of_book = 100;
        EXPECT_TRUE(strength_begin());
        think();
        strength_end();
        engine_state = STATE_IDLE;
        return best_move ? move_to_uci(best_move, false) : "";
    }
};

const char* const POSITIONS[] = {
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 b - - 0 10",
};

}  // namespace

// Every level of both profiles plays a legal move and stops within its
// budget (the check at each node may overrun by the quiescence search below
// the last one), unless the first iteration, which always completes, needed more.
TEST_F(StrengthTest, LimitedSearchKeepsToItsBudgetAndPlaysLegalMoves) {
    for (int profile : {PROFILE_CLASSIC, PROFILE_MODERN})
        for (const char* fen : POSITIONS)
            for (int elo : {STRENGTH_ELO_MIN, 1500, 2000}) {
                search_profile = profile;
                const std::string move = limited_move(fen, elo, 7);
                ASSERT_FALSE(move.empty()) << fen << " at " << elo;
                set_position(fen);
                EXPECT_GE(find_move_text(move.c_str()), 0) << move << " in " << fen;
                const StrengthPlan plan = strength_plan(elo);
                EXPECT_TRUE(search_nodes() <= plan.nodes + 4000 || root_depth <= FIRST_ITERATION + 1)
                    << search_nodes() << " nodes, depth " << root_depth << " in " << fen << " at " << elo;
                EXPECT_LE(root_depth, plan.depth) << fen << " at " << elo;
                EXPECT_EQ(strength_stop_nodes, LONG_MAX);
                EXPECT_EQ(multipv_lines, 1);
            }
}

// The plans of the points measured against Stockfish (docs/strength.md): a
// change here invalidates that calibration. Between them the budget and the
// cap never shrink with the rating, and the pick ends at 1800.
TEST_F(StrengthTest, CalibratedPointsKeepTheirPlans) {
    struct Case {
        int elo;
        long nodes;
        int depth, lines;
    };
    const Case cases[] = {{1500, 6107, 7, 3}, {1900, 27000, 11, 1}, {2200, 1367631, 14, 1}};
    for (const Case& c : cases) {
        const StrengthPlan p = strength_plan(c.elo);
        EXPECT_EQ(p.nodes, c.nodes) << c.elo;
        EXPECT_EQ(p.depth, c.depth) << c.elo;
        EXPECT_EQ(p.lines, c.lines) << c.elo;
    }
    for (int elo = STRENGTH_ELO_MIN; elo < STRENGTH_ELO_MAX; ++elo) {
        const StrengthPlan a = strength_plan(elo), b = strength_plan(elo + 1);
        EXPECT_LE(a.nodes, b.nodes) << elo;
        EXPECT_LE(a.depth, b.depth) << elo;
        EXPECT_EQ(a.lines, elo < 1800 ? 3 : 1) << elo;
    }
}

// The same seed gives the same games; other seeds give other moves at the lowest level.
TEST_F(StrengthTest, PickRepeatsForASeed) {
    std::set<std::string> seen;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        const std::string a = limited_move(POSITIONS[0], STRENGTH_ELO_MIN, seed);
        const std::string b = limited_move(POSITIONS[0], STRENGTH_ELO_MIN, seed);
        EXPECT_EQ(a, b) << "seed " << seed;
        seen.insert(a);
    }
    EXPECT_GT(seen.size(), 1u);
}

// Even the lowest level takes a queen left hanging, and answers a threat to its own.
TEST_F(StrengthTest, LowestLevelStillTakesAHangingQueen) {
    struct Case {
        const char* fen;
        const char* move;
    };
    const Case cases[] = {
        {"rnb1kbnr/pppp1ppp/8/4p1q1/3PP3/8/PPP2PPP/RNBQKBNR w KQkq - 0 3", "c1g5"},
        {"r1b1kbnr/pppp1ppp/2n5/4p3/4P2q/3P1N2/PPP2PPP/RNBQKB1R w KQkq - 1 4", "f3h4"},
    };
    for (const Case& c : cases)
        for (std::uint64_t seed = 1; seed <= 8; ++seed)
            EXPECT_EQ(limited_move(c.fen, STRENGTH_ELO_MIN, seed), c.move) << c.fen << " seed " << seed;
}

// The pick over a table of candidate scores: at 2000 only the best move is
// played, lower down a weaker one now and then (at 1400 one that gives up a
// pawn), a queen worse never.
TEST_F(StrengthTest, PickGivesAwayNoMoreThanTheLevelAllows) {
    const int scores[] = {40, 20, -60, -860};
    struct Case {
        int elo;
        int never_from;  // candidates from this one on are never picked
        int sometimes;   // this candidate is picked at least once in the draws
    };
    const Case cases[] = {{2000, 1, 0}, {1700, 2, 1}, {1400, 3, 2}, {STRENGTH_ELO_MIN, 3, 2}};
    for (const Case& c : cases) {
        const StrengthPlan plan = strength_plan(c.elo);
        strength_seed = 12345;
        int count[4] = {};
        for (int draw = 0; draw < 2000; ++draw) ++count[strength_pick(scores, 4, plan)];
        for (int k = c.never_from; k < 4; ++k) EXPECT_EQ(count[k], 0) << c.elo << " candidate " << k;
        EXPECT_GT(count[c.sometimes], 0) << c.elo;
        if (c.sometimes > 0) {
            EXPECT_GT(count[0], count[c.sometimes]) << c.elo;
        }
    }
}

// Full strength arms nothing: the search and its node count are the ones of
// an engine that never heard of levels, before and after a limited move.
TEST_F(StrengthTest, FullStrengthSearchIsUnchanged) {
    auto full_search = [&] {
        set_position(POSITIONS[1]);
        engine_state = STATE_THINK;
        EXPECT_FALSE(strength_begin());
        think_to_depth(5);
        engine_state = STATE_IDLE;
        return std::make_pair(search_nodes(), best_move);
    };
    set_strength(0);
    const auto before = full_search();
    limited_move(POSITIONS[1], 1500, 3);
    set_strength(0);
    EXPECT_EQ(full_search(), before);
    // Analysis and ponder-free states are never limited.
    set_strength(1500);
    engine_state = STATE_ANALYZE;
    EXPECT_FALSE(strength_begin());
    engine_state = STATE_IDLE;
}

// A limited move evaluates with the network the levels were calibrated
// with; full strength, before and after, with the one in force.
TEST_F(StrengthTest, LimitedMovesUseTheLevelsNetwork) {
    nnue_startup();
    ASSERT_TRUE(nnue_levels_network.present) << "the build has no levels network";
    // Mark the full-strength network so that the two tell apart.
    nnue_network.output_bias += 1000;
    const int full_bias = nnue_network.output_bias, levels_bias = nnue_levels_network.output_bias;
    set_position(POSITIONS[0]);
    engine_state = STATE_THINK;
    set_strength(0);
    EXPECT_FALSE(strength_begin());
    EXPECT_EQ(nnue_network.output_bias, full_bias);
    set_strength(1900);
    ASSERT_TRUE(strength_begin());
    EXPECT_EQ(nnue_network.output_bias, levels_bias);
    EXPECT_TRUE(nnue_levels_in_force);
    strength_end();
    EXPECT_EQ(nnue_network.output_bias, full_bias);
    EXPECT_EQ(nnue_levels_network.output_bias, levels_bias);
    EXPECT_FALSE(nnue_levels_in_force);
    engine_state = STATE_IDLE;
    nnue_startup();
}
