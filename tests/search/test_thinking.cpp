// Thinking lines in the console and xboard layouts.
#include "interface/game_output.h"
#include "search/probe.h"
#include "search/thinking.h"
#include "search_fixture.h"

namespace {

// e2e4, e7e5 and g1f3 are looked up by their text from this position, so another start position
// needs other moves in the tests below.
constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Sets the start position with the line e4 e5 as principal variation.
void line_e4_e5() {
    set_position(START);
    search_start_hply = hply;
    best_move = root_move("e2e4");
    td.pv[0][0] = best_move;
    ASSERT_EQ(make_move(best_move), 1);
    // The move list for ply 1 must be generated while e4 is on the board; it then lies between
    // first_move[1] and first_move[2].
    generate_moves();
    for (int i = first_move[1]; i < first_move[2]; ++i)
        if (move_to_text(move_stack[i].move) == std::string("e7e5")) td.pv[0][1] = move_stack[i].move;
    unmake_move();
    td.pv_length[0] = 2;
    td.seldepth = 9;
    start_time = 10000;
    // The search has run 11500 - 10000 = 1500 ms, which xboard lines show as 150 centiseconds and
    // console lines as 0:01.50.
    clock_set_for_test(11500);
    post_thinking = 1;
}

}  // namespace

TEST_F(SearchTest, XboardThinkingLine) {
    line_e4_e5();
    protocol = PROTOCOL_XBOARD;
    td.nodes = 20000;
    console_clear();
    print_thinking(7, 35, '.');
    EXPECT_EQ(console_text(), "7. 35 150 20000 e4 e5\n");
    // Printing a line also records its score in root_score.
    EXPECT_EQ(root_score, 35);
    console_clear();
    print_thinking(7, 32766, '&');
    EXPECT_EQ(console_text(), "7& 32766 150 20000 e4 e5\n");
}

TEST_F(SearchTest, ConsoleThinkingLineShowsMates) {
    line_e4_e5();
    protocol = PROTOCOL_CONSOLE;
    td.nodes = 20000;
    console_clear();
    // 32766 is one below 32767, a mate one ply away, so the console prints MATE1 where xboard gets
    // the raw number.
    print_thinking(3, 32766, '.');
    EXPECT_EQ(console_text(), "\r  3( 9).   0:01.50     20000  MATE1 e4 e5\n");
    console_clear();
    print_thinking(3, -150, '+');
    EXPECT_EQ(console_text(), "\r  3( 9)+   0:01.50     20000   -1.50 e4 e5\n");
}

TEST_F(SearchTest, ShortSearchesStayQuietUnlessDecisive) {
    line_e4_e5();
    protocol = PROTOCOL_XBOARD;
    td.nodes = 10000;
    console_clear();
    print_thinking(2, 12, '.');
    EXPECT_EQ(console_text(), "");
    // At the same depth and node count a score of 12 printed nothing but 0 is shown at once. No
    // clear is needed in between, as the console is still empty.
    print_thinking(2, 0, '.');
    EXPECT_EQ(console_text(), "2. 0 150 10000 e4 e5\n");
    post_thinking = 0;
    console_clear();
    print_thinking(2, 0, '.');
    EXPECT_EQ(console_text(), "");
}

TEST_F(SearchTest, VariationContinuesFromTheTableInParentheses) {
    line_e4_e5();
    protocol = PROTOCOL_XBOARD;
    td.nodes = 20000;
    // The table knows Nf3 after e4 e5.
    ASSERT_EQ(make_move(td.pv[0][0]), 1);
    generate_moves();
    ASSERT_EQ(make_move(td.pv[0][1]), 1);
    generate_moves();
    u32 nf3 = 0;
    for (int i = first_move[2]; i < first_move[3]; ++i)
        if (move_to_text(move_stack[i].move) == std::string("g1f3")) nf3 = move_stack[i].move;
    ASSERT_NE(nf3, 0u);
    // The entry is stored with both moves made, so that it belongs to the position where the
    // two-move variation ends. Both are taken back before printing, which starts from the root.
    store_here(10, 256, nf3, BOUND_EXACT, 0);
    unmake_move();
    unmake_move();
    console_clear();
    print_thinking(1, 20, '.');
    EXPECT_EQ(console_text(), "1. 20 150 20000 e4 e5 (Nf3)\n");
}

TEST_F(SearchTest, PonderLineStartsWithThePonderedMove) {
    line_e4_e5();
    protocol = PROTOCOL_XBOARD;
    td.nodes = 20000;
    // Ponder on e4 with the reply e5 as the line.
    pondered_move = td.pv[0][0];
    ASSERT_EQ(make_move(pondered_move), 1);
    // Ply 0 makes the position after e4 the root, so generate_moves fills the root list with
    // Black's replies.
    ply = 0;
    generate_moves();
    best_move = td.pv[0][1];
    td.pv[0][0] = best_move;
    // The variation holds e5 alone; the e4 in the expected text comes from pondered_move.
    td.pv_length[0] = 1;
    engine_state = STATE_PONDER;
    console_clear();
    print_thinking(4, -20, '.');
    EXPECT_EQ(console_text(), "4. -20 150 20000 e4 e5\n");
    unmake_move();
    // The move was taken back with ply already forced to 0, so ply is set again for the tests that
    // follow.
    ply = 0;
    pondered_move = 0;
    engine_state = STATE_IDLE;
}

TEST_F(SearchTest, KibitzLineNumbersTheMoves) {
    line_e4_e5();
    td.nodes = 30000;
    // The expected 7(9) is this depth with the seldepth of 9 set by line_e4_e5, and the score 35
    // is shown in pawns as +0.35.
    pv_depth = 7;
    root_score = 35;
    opponent_is_computer = 0;
    clock_set_for_test(11000);  // 1000 ms after the start: 30 knps
    console_clear();
    print_kibitz();
    EXPECT_EQ(console_text(), "tellothers 7(9). +0.35 (30 knps) 1. e4 e5 [H]\n");
}
