// Abandoning a search: by the clock and by a command. The board is unwound
// to the root, the best move so far stays, and a pending ping is answered.
#include <cstring>

#include "interface/command.h"
#include "search_fixture.h"

namespace {

constexpr const char* MIDDLE_GAME = "r1bq1rk1/1pp1bppp/p1p5/2n1P3/3N4/2N5/PPP2PPP/R1BQR1K1 b - -";

// Queues one command record as the input thread would.
void queue(int code, int num) {
    Command& c = command_ring[command_write_index];
    c = Command{};
    c.code = std::int16_t(code);
    c.num = num;
    std::snprintf(c.text, sizeof c.text, "command %d", code);
    queue_command();
}

}  // namespace

TEST_F(SearchTest, ClockAbandonsTheSearchAndThinkUnwindsTheBoard) {
    set_position(MIDDLE_GAME);
    const u64 key = Hashkey;
    const int game_plies = hply;
    for (auto& tc : time_control) tc = {300, 0, 0};
    sudden_death = 1;
    time_left = 0;
    clock_set_for_test(1000);
    start_time = 0;
    easy_stop_time = min_stop_time = 1073741824L;
    max_stop_time = 0;  // passed: the first clock check (at node 0, below the root) ends it
    depth_limit = 64;
    pending_pong = 7;
    protocol = PROTOCOL_XBOARD;
    engine_state = STATE_THINK;
    think();
    EXPECT_EQ(search_aborted, 1);
    EXPECT_EQ(td.nodes.load() % CLOCK_CHECK_NODES, 0);
    EXPECT_EQ(ply, 0);
    EXPECT_EQ(hply, game_plies);
    EXPECT_EQ(Hashkey, key);
    EXPECT_EQ(board_check(), 0);
    // Out of time before the first iteration: the first legal root move.
    ASSERT_NE(best_move, 0u);
    EXPECT_EQ(make_move(best_move), 1);
    unmake_move();
    EXPECT_EQ(pending_pong, -1);
    EXPECT_NE(console_text().find("pong 7\n"), std::string::npos);
}

TEST_F(SearchTest, MoveNowCommandStopsTheSearchWithTheFirstRootMove) {
    set_position(MIDDLE_GAME);
    const u64 key = Hashkey;
    protocol = PROTOCOL_XBOARD;
    engine_state = STATE_THINK;
    queue(CMD_PING, 9);
    queue(CMD_MOVENOW, 0);
    think_to_depth(20);
    EXPECT_EQ(search_aborted, 1);
    EXPECT_EQ(command_pending.load(), 0);
    EXPECT_EQ(ply, 0);
    EXPECT_EQ(Hashkey, key);
    EXPECT_EQ(root_depth, 2);  // stopped inside the first iteration
    EXPECT_NE(best_move, 0u);  // the first root move, chosen before it was searched
    EXPECT_NE(console_text().find("pong 9\n"), std::string::npos);
}
