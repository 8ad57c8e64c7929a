// Rules of the full-width and quiescence searches: draws, mate bounds,
// three checks, the table switch, null-move conditions and extensions.
#include "eval/eval.h"
#include "search/probe.h"
#include "search_fixture.h"

namespace {

// Plays game moves given as coordinate texts (ply back to 0 after each).
void play(std::initializer_list<const char*> moves) {
    for (const char* text : moves) {
        ply = 0;
        generate_moves();
        const u32 m = root_move(text);
        ASSERT_NE(m, 0u) << text;
        ASSERT_EQ(make_move(m), 1) << text;
        ply = 0;
    }
    generate_moves();
}

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

}  // namespace

TEST_F(SearchTest, AspirationWindowFollowsThePreviousScore) {
    int beta1 = 0, widening = 0;
    aspiration_window(400, beta1, widening);
    EXPECT_EQ(beta1, 460);
    EXPECT_EQ(widening, 250);
    aspiration_window(0, beta1, widening);
    EXPECT_EQ(beta1, 30);
    EXPECT_EQ(widening, 125);
    aspiration_window(-400, beta1, widening);
    EXPECT_EQ(beta1, -200);  // half the score is the higher bound
}

TEST_F(SearchTest, RepetitionInsideTheSearchAndBeforeIt) {
    int count = 0;
    // The start position again after four knight moves, once before in the game.
    set_position(START);
    play({"g1f3", "g8f6", "f3g1", "f6g8"});
    search_start_hply = hply;  // the search starts here: one earlier occurrence is not enough
    EXPECT_EQ(is_repetition(count), 0);
    EXPECT_EQ(count, 1);
    search_start_hply = 0;  // the earlier occurrence lies inside the search
    EXPECT_EQ(is_repetition(count), 1);

    // A position of the game before the search, met again four plies into it.
    set_position(START);
    play({"g1f3", "g8f6", "b1c3", "b8c6", "f3g1", "f6g8", "c3b1", "c6b8"});
    search_start_hply = 4;
    EXPECT_EQ(is_repetition(count), 1);
    search_start_hply = 6;  // only two plies into the search
    EXPECT_EQ(is_repetition(count), 0);

    // Two earlier occurrences make a threefold repetition at the root.
    set_position(START);
    play({"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"});
    search_start_hply = hply;
    EXPECT_EQ(is_repetition(count), 1);
    EXPECT_EQ(count, 2);
}

TEST_F(SearchTest, FiftyMoveCounterAt100IsSearchedAt101IsADraw) {
    set_position("4k3/8/8/8/8/8/8/Q3K3 w - - 100 80");
    search_start_hply = hply;
    EXPECT_GT(search(-40000, 40000, 0), 500);
    set_position("4k3/8/8/8/8/8/8/Q3K3 w - - 101 80");
    EXPECT_EQ(search(-40000, 40000, 512), 0);
}

TEST_F(SearchTest, MateDistancePruning) {
    set_position(START);
    search_start_hply = hply;
    generate_moves();
    ASSERT_EQ(make_move(root_move("e2e4")), 1);
    generate_moves();
    ASSERT_EQ(make_move(move_stack[first_move[1]].move), 1);
    ASSERT_EQ(ply, 2);
    EXPECT_EQ(search(-40000, -32766, 512), -32765);
    unmake_move();
    unmake_move();
}

TEST_F(SearchTest, ThreeChecksGivenLoseForTheSideToMove) {
    set_position(START);
    variant = VARIANT_3CHECK;
    checks_given[0] = 3;
    EXPECT_EQ(search(-40000, 40000, 512), -32767);
    EXPECT_EQ(quiesce(-40000, 40000), -32767);
    checks_given[0] = 0;
    checks_given[1] = 3;
    EXPECT_EQ(search(-40000, 40000, 512), -32767);
    checks_given[1] = 0;
}

TEST_F(SearchTest, PatzerIgnoresTheTable) {
    set_position(START);
    search_start_hply = hply;
    td.first_line = 0;
    store_here(1234, 20 * 256, NOMOVE, BOUND_EXACT, 0);
    EXPECT_EQ(search(-40000, 40000, 512), 1234);
    engine_settings.patzer = 1;
    EXPECT_NE(search(-40000, 40000, 512), 1234);
    EXPECT_EQ(null_move_allowed(0, 0, 1, 100), 0);
}

TEST_F(SearchTest, NullMoveNeedsMoreThanAKnightOnEachSide) {
    td.first_line = 0;
    set_position("4k3/p2n4/8/8/8/8/P2N4/4K3 w - - 0 1");
    EXPECT_EQ(null_move_allowed(0, 0, 1, 100), 0);
    set_position("4k3/p2b4/8/8/8/8/P2B4/4K3 w - - 0 1");
    EXPECT_EQ(null_move_allowed(0, 0, 1, 100), 1);
    EXPECT_EQ(null_move_allowed(1, 0, 1, 100), 0);      // in check
    EXPECT_EQ(null_move_allowed(0, 1, 1, 100), 0);      // mate threat
    EXPECT_EQ(null_move_allowed(0, 0, 0, 100), 0);      // vetoed by the table
    EXPECT_EQ(null_move_allowed(0, 0, 1, 30000), 0);    // mate window
    td.first_line = 1;
    EXPECT_EQ(null_move_allowed(0, 0, 1, 100), 0);      // first line
    td.first_line = 0;
}

TEST_F(SearchTest, CheckmateAndStalemateScores) {
    set_position("k7/8/8/8/8/8/6PP/r6K w - - 0 1");
    search_start_hply = hply;
    EXPECT_EQ(search(-40000, 40000, 512), -32767);
    const HashEntry* h = probe_here();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->bound, BOUND_SOLVED);
    set_position("k7/8/1Q6/8/8/8/8/7K b - - 0 1");
    EXPECT_EQ(search(-40000, 40000, 512), 0);
}

TEST_F(SearchTest, SingleReplyIsSearchedAPlyDeeper) {
    // White in check from a1 with Kg2 as the only reply.
    const char* fen = "k7/8/8/8/8/8/7P/r6K w - - 0 1";
    set_position(fen);
    search_start_hply = hply;
    td.first_line = 0;
    td.seldepth = 0;
    search(-40000, 40000, 256);
    EXPECT_GE(td.seldepth, 2);
    engine_settings.extensions = 0;
    set_position(fen);
    td.seldepth = 0;
    search(-40000, 40000, 256);
    EXPECT_EQ(td.seldepth, 1);
}

// The singular test searches a node again with its table move left out: the
// move is skipped, the table is neither used nor written for that node, and
// the left-out move is forgotten at once, so the node's children search
// every move.
TEST_F(SearchTest, ASingularTestSkipsItsMoveAndLeavesTheTableAlone) {
    set_position("4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1");  // Rxd5 wins the queen
    search_start_hply = hply;
    td.first_line = 0;
    const u32 take = root_move("d2d5");
    EXPECT_GT(search(-40000, 40000, 3 * 256), 500);
    hash_clear();
    store_here(777, 256, take, BOUND_LOWER, 0);  // a shallow entry that any store would replace
    td.stack[ply].excluded = take;
    EXPECT_LT(search(-40000, 40000, 3 * 256), -300);  // the queen takes the rook instead
    EXPECT_EQ(td.stack[ply].excluded, NOMOVE);
    const HashEntry* h = probe_here();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->move, take);
    EXPECT_EQ(h->bound, BOUND_LOWER);
    EXPECT_EQ(score_from_table(h->score), 777);
    // With the only legal move left out, the test fails low at once.
    set_position("k7/8/8/8/8/8/7P/r6K w - - 0 1");
    td.stack[ply].excluded = root_move("h1g2");
    EXPECT_EQ(search(-20, -19, 4 * 256), -20);
}
