// The processors for commands that arrive during a search, row by row: what
// each command changes, whether the record is taken or left for the idle
// loop, and whether the search goes on or stops.
#include <cstdio>
#include <string>

#include "game_fixture.h"
#include "interface/command.h"
#include "ring_util.h"
#include "search/search.h"

namespace {


constexpr int KEEP = 99;  // the variable must keep its value
constexpr int CON = PROTOCOL_CONSOLE, XB1 = PROTOCOL_XBOARD, XB2 = PROTOCOL_XBOARD2, FR = PROTOCOL_FRITZ;

// In the think, ponder and analysis rows result and aborted agree: 1 ends the search. In the table
// a record is left in the ring (taken 0) only together with such a stop, so that it can be carried
// out once the search has ended; force shows that a stop may also consume its record.
struct Row {
    int state;
    int proto;
    const char* line;
    int result;          // of the pump
    int taken;           // the read index moved past the record
    const char* output;  // text the console must show ("" for none)
    int aborted;         // search_aborted afterwards
    int state_after;     // engine_state afterwards (KEEP: unchanged)
    int computer_after;  // computer_side afterwards, from -1 (KEEP: unchanged)
    int may_after;       // may_ponder afterwards, from 1 (KEEP: unchanged)
    // The lambdas in the table capture nothing, which lets them convert to this plain function
    // pointer; they can look at globals only.
    bool (*extra)();     // further checks, or nullptr
};

// Clock times arrive in hundredths of a second and are kept in milliseconds. otime 5000 becomes
// exactly 50000, while for time 6000 the engine must hold back 5 to 10 percent and end between
// 54000 and 57000 instead of at 60000. A version 2 ping during the engine's own search is kept in
// pending_pong, whereas during pondering or analysis it is answered on the spot.
const Row kRows[] = {
    // Own-move search
    {STATE_THINK, XB2, "quit", 1, 0, "", 1, KEEP, KEEP, KEEP, nullptr},
    {STATE_THINK, XB2, "e7e5", 0, 1, "Error (It is not your turn): e7e5", 0, KEEP, KEEP, KEEP, nullptr},
    {STATE_THINK, XB2, "force", 1, 1, "", 1, KEEP, 0, 0, nullptr},
    {STATE_THINK, XB1, "result 1-0", 1, 1, "", 1, KEEP, 0, 0, [] { return game_over == 0; }},
    {STATE_THINK, CON, "?", 1, 1, "", 1, KEEP, KEEP, KEEP, [] { return best_move != 0; }},
    {STATE_THINK, XB2, "new", 1, 0, "", 1, KEEP, KEEP, KEEP, [] { return best_move == 0; }},
    {STATE_THINK, XB2, "hard", 0, 1, "", 0, KEEP, KEEP, 0, [] { return ponder_enabled == 1; }},
    {STATE_THINK, XB2, "easy", 0, 1, "", 0, KEEP, KEEP, KEEP, [] { return ponder_enabled == 0; }},
    {STATE_THINK, XB2, "post", 0, 1, "", 0, KEEP, KEEP, KEEP, [] { return post_thinking == 1; }},
    {STATE_THINK, XB2, "ping 7", 0, 1, "", 0, KEEP, KEEP, KEEP, [] { return pending_pong == 7; }},
    {STATE_THINK, XB2, "bk", 0, 1, "Error (Command not accepted during search):  ", 0, KEEP, KEEP, KEEP, nullptr},
    {STATE_THINK, FR, "ping 7", 0, 1, "Error (Command not accepted during search):  ", 0, KEEP, KEEP, KEEP,
     [] { return pending_pong == -1; }},
    {STATE_THINK, FR, "fritz", 0, 1, "", 0, KEEP, KEEP, KEEP, nullptr},
    {STATE_THINK, XB2, "fritz", 0, 1, "Error (Command not accepted during search):  ", 0, KEEP, KEEP, KEEP, nullptr},
    // Ponder search on the position after e2e4 (the pondered move is e7e5)
    {STATE_PONDER, XB2, "g8f6", 1, 0, "", 1, KEEP, KEEP, 0, nullptr},
    {STATE_PONDER, XB2, "e7e5", 0, 1, "", 0, STATE_THINK, KEEP, KEEP, nullptr},
    {STATE_PONDER, CON, "e7e5", 0, 1, "Ponderhit\n", 0, STATE_THINK, KEEP, KEEP, nullptr},
    {STATE_PONDER, XB2, "draw", 0, 1, "", 0, KEEP, KEEP, KEEP, [] { return opponent_offers_draw == 1; }},
    {STATE_PONDER, XB2, "force", 1, 1, "", 1, KEEP, 0, 0, nullptr},
    {STATE_PONDER, XB2, "time 6000", 0, 1, "", 0, KEEP, KEEP, KEEP, [] { return time_left <= 57000 && time_left >= 54000; }},
    {STATE_PONDER, XB2, "otime 5000", 0, 1, "", 0, KEEP, KEEP, KEEP, [] { return opp_time_left == 50000; }},
    {STATE_PONDER, XB2, "sd 5", 0, 1, "", 0, KEEP, KEEP, KEEP, [] { return max_depth == 5 && fixed_depth == 1; }},
    {STATE_PONDER, XB2, "?", 0, 1, "Error (Not my turn): ?", 0, KEEP, KEEP, KEEP, nullptr},
    {STATE_PONDER, XB2, "quit", 1, 0, "", 1, KEEP, KEEP, KEEP, [] { return game_over == 1; }},
    {STATE_PONDER, XB2, "hard", 0, 1, "", 0, KEEP, KEEP, 0, [] { return ponder_enabled == 1; }},
    {STATE_PONDER, XB2, "easy", 1, 1, "", 1, KEEP, KEEP, 0, [] { return ponder_enabled == 0; }},
    {STATE_PONDER, XB2, "name someone", 0, 1, "", 0, KEEP, KEEP, KEEP, nullptr},
    {STATE_PONDER, XB2, "ping 3", 0, 1, "pong 3\n", 0, KEEP, KEEP, KEEP, [] { return pending_pong == -1; }},
    {STATE_PONDER, XB2, "go", 1, 0, "", 1, KEEP, KEEP, 0, nullptr},
    {STATE_PONDER, XB2, "undo", 1, 0, "", 1, KEEP, KEEP, 0, nullptr},
    {STATE_PONDER, XB2, "setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1", 1, 0, "", 1, KEEP, KEEP, 0, nullptr},
    {STATE_PONDER, XB2, "hint", 0, 1, "Error (Command not accepted):  ", 0, KEEP, KEEP, KEEP, nullptr},
    // Analysis, version 1 and version 2
    {STATE_ANALYZE, CON, "e7e5", 1, 0, "", 1, STATE_ANALYZE_COMMAND, KEEP, KEEP, nullptr},
    {STATE_ANALYZE, XB2, "exit", 1, 0, "", 1, STATE_ANALYZE_COMMAND, KEEP, KEEP, nullptr},
    {STATE_ANALYZE, XB1, "setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1", 1, 0, "", 1, STATE_ANALYZE_COMMAND, KEEP, KEEP,
     nullptr},
    {STATE_ANALYZE, XB2, "force", 0, 1, "", 0, KEEP, KEEP, KEEP, nullptr},
    {STATE_ANALYZE, XB2, "hard", 0, 1, "", 0, KEEP, KEEP, 0, [] { return ponder_enabled == 1; }},
    {STATE_ANALYZE, XB2, "hint", 0, 1, "Hint: d7d5\n", 0, KEEP, KEEP, KEEP, nullptr},
    {STATE_ANALYZE, CON, "help", 0, 1, "You're in Analyze mode. Type 'exit' to return to normal mode\n", 0, KEEP,
     KEEP, KEEP, nullptr},
    {STATE_ANALYZE, CON, "ping 4", 0, 1, " - Command not accepted", 0, KEEP, KEEP, KEEP, nullptr},
    {STATE_ANALYZE, XB2, "ping 4", 0, 1, "pong 4\n", 0, KEEP, KEEP, KEEP, nullptr},
    {STATE_ANALYZE, XB2, "go", 0, 1, "", 0, KEEP, KEEP, KEEP, nullptr},
    {STATE_ANALYZE, XB1, "go", 0, 1, "Error (Command not accepted):  ", 0, KEEP, KEEP, KEEP, nullptr},
    {STATE_ANALYZE, XB1, ".", 0, 1, "stat01: 25 4321 6 17 20\n", 0, KEEP, KEEP, KEEP, nullptr},
    {STATE_ANALYZE, XB2, ".", 0, 1, "stat01: 25 4321 6 16 20 ", 0, KEEP, KEEP, KEEP, nullptr},
    // Commands that interrupted an analysis
    {STATE_ANALYZE_COMMAND, XB2, "exit", 1, 1, "", 0, STATE_IDLE, 0, 0, nullptr},
    {STATE_ANALYZE_COMMAND, XB2, "quit", 0, 1, "", 0, KEEP, KEEP, KEEP, [] { return game_over == 1; }},
    {STATE_ANALYZE_COMMAND, XB2, "result 1-0", 1, 1, "", 0, KEEP, KEEP, 0, [] { return game_over == 0; }},
    {STATE_ANALYZE_COMMAND, XB2, "g8f6", 1, 1, "", 0, KEEP, KEEP, KEEP, [] { return hply == 2; }},
    {STATE_ANALYZE_COMMAND, XB2, "e7e4", 1, 1, "Error (Move not found): e7e4", 0, KEEP, KEEP, KEEP,
     [] { return hply == 1; }},
    {STATE_ANALYZE_COMMAND, XB2, "undo", 1, 1, "", 0, KEEP, 0, KEEP, [] { return hply == 0; }},
    {STATE_ANALYZE_COMMAND, XB2, "remove", 1, 1, "", 0, KEEP, KEEP, KEEP, [] { return hply == 1; }},
    {STATE_ANALYZE_COMMAND, XB2, "new", 1, 1, "", 0, STATE_IDLE, -1, 0, [] { return hply == 0; }},
    {STATE_ANALYZE_COMMAND, XB2, "setboard 4k3/8/8/8/8/8/8/4K3 b - - 0 1", 1, 1, "", 0, KEEP, KEEP, KEEP,
     [] { return side == BLACK && piece_count == 2; }},
};

class SearchCommands : public GameTest {};

// Each row gets a freshly built game, because a command may change the board, the state or the
// flags that the next row relies on.
TEST_F(SearchCommands, EveryRowOfTheProcessors) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(std::string(row.line) + " in state " + std::to_string(row.state) + ", protocol " +
                     std::to_string(row.proto));
        // The game after 1. e2e4, the engine playing Black; the searches
        // stand at their root with e7e5 as the predicted and best move.
        protocol = CON;
        new_game();
        ply = 0;
        generate_moves();
        ASSERT_EQ(make_move(move_stack[find_move_text("e2e4")].move), 1);
        // Back to ply 0, so that the position after e2e4 becomes the root and its moves start at
        // first_move[0].
        ply = 0;
        generate_moves();
        pondered_move = 0;
        // A ponder search stands one move further on, behind the predicted reply. A typed e7e5 is
        // thus already on the board and counts as a hit, while g8f6 is a miss.
        if (row.state == STATE_PONDER) {
            pondered_move = move_stack[find_move_text("e7e5")].move;
            ASSERT_EQ(make_move(pondered_move), 1);
            ply = 0;
            generate_moves();
        }
        // The moves differ by state: hint during analysis must print d7d5, and the think rows need
        // some best_move that ? keeps and new clears.
        if (row.state == STATE_ANALYZE) best_move = move_stack[find_move_text("d7d5")].move;
        if (row.state == STATE_THINK) best_move = move_stack[find_move_text("c7c5")].move;
        for (auto& period : time_control) period = {32767, 1, 0};
        // Set only now, so that the position was built under the console protocol and not under
        // the row's.
        engine_state = row.state;
        protocol = row.proto;
        // Start values behind the KEEP columns. They differ from the 0 that a changed row expects;
        // only new expects a computer_side of -1, which equals the start value.
        computer_side = -1;
        may_ponder = 1;
        ponder_enabled = 0;
        post_thinking = 0;
        game_over = 0;
        search_aborted = 0;
        pending_pong = -1;
        opponent_offers_draw = 0;
        // The status rows follow from these values: 10000 - 9745 = 255 ms is shown as 25
        // hundredths, then come 4321 nodes, depth 6, the moves left and 20 in all. With index 3,
        // version 1 shows 20 - 3 = 17 moves left and version 2 shows 20 - 3 - 1 = 16.
        root_depth = 6;
        root_move_count = 20;
        root_move_index = 3;
        td.nodes = 4321;
        clock_set_for_test(10000);
        start_time = 10000 - 255;
        // Discards the text printed during set-up, so that the output read below is the command's
        // own.
        output();

        queue_lines(std::string(row.line) + "\n");
        EXPECT_EQ(command_pump(), row.result);
        // The index is compared as an absolute slot, which needs the row's record to sit in slot
        // 0.
        EXPECT_EQ(command_read_index, row.taken ? 1 : 0);
        const std::string text = output();
        // A given text may stand anywhere in the output. An empty one rules out only the word
        // Error, so other output still passes such a row.
        if (row.output[0]) {
            EXPECT_NE(text.find(row.output), std::string::npos) << text;
        } else {
            EXPECT_EQ(text.find("Error"), std::string::npos) << text;
        }
        EXPECT_EQ(search_aborted, row.aborted);
        EXPECT_EQ(engine_state, row.state_after == KEEP ? row.state : row.state_after);
        EXPECT_EQ(computer_side, row.computer_after == KEEP ? -1 : row.computer_after);
        EXPECT_EQ(may_ponder, row.may_after == KEEP ? 1 : row.may_after);
        if (row.extra) {
            EXPECT_TRUE(row.extra());
        }
    }
    clock_set_for_test(-1);
    // These globals outlive the test. Equal indexes and a zero count make the ring empty, even
    // where a record was left behind.
    command_read_index = command_write_index = 0;
    command_pending.store(0);
    protocol = CON;
}

// The version 2 status line names the root move being searched.
TEST_F(SearchCommands, VersionTwoStatusLineNamesTheRootMove) {
    engine_state = STATE_ANALYZE;
    protocol = XB2;
    // The fixture's position has to offer 20 moves, as the start position does; with index 5 the
    // moves left are 20 - 5 - 1 = 14.
    root_move_count = first_move[1] - first_move[0];
    root_move_index = 5;
    const std::string move = move_to_text(move_stack[first_move[0] + 5].move);
    output();
    queue_lines(".\n");
    EXPECT_EQ(command_pump(), 0);
    const std::string text = output();
    EXPECT_NE(text.find(" 20 " + move + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" 14 20 "), std::string::npos) << text;
    protocol = CON;
    engine_state = STATE_IDLE;
}

// A pondered castling is hit by the king's two-square step as well as by
// the castling text; another king move misses it.
TEST_F(SearchCommands, PonderedCastlingIsHitByTheKingStep) {
    struct Case {
        const char* line;
        int hit;
    };
    // e8f8 is a plain king step and e8c8 the castling to the other side; neither may pass for the
    // pondered castling.
    const Case cases[] = {{"e8g8", 1}, {"O-O", 1}, {"e8f8", 0}, {"e8c8", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(setboard("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 0 1"), 1);
        ply = 0;
        generate_moves();
        pondered_move = 0;
        // The castling is picked by flag and target, since a king-side castling has H1 as its
        // target square for Black as well.
        for (int i = first_move[0]; i < first_move[1]; ++i)
            if ((move_flags(move_stack[i].move) & F_CASTLE) && move_to(move_stack[i].move) == H1)
                pondered_move = move_stack[i].move;
        ASSERT_NE(pondered_move, 0u);
        ASSERT_EQ(make_move(pondered_move), 1);
        ply = 0;
        generate_moves();
        // The poll comes at some node below the root: one move deep here.
        ASSERT_EQ(make_move(move_stack[find_move_text("a2a3")].move), 1);
        engine_state = STATE_PONDER;
        // A miss aborts the search, so the flag is cleared before each case.
        search_aborted = 0;
        queue_lines(std::string(c.line) + "\n");
        // A hit lets the search run on as the engine's own, with 0 from the pump and STATE_THINK.
        // A miss stops it and leaves the state as it was.
        EXPECT_EQ(command_pump(), c.hit ? 0 : 1);
        EXPECT_EQ(engine_state, c.hit ? STATE_THINK : STATE_PONDER);
        // Takes back a2a3 only; the castling goes when the next setboard replaces the position.
        unmake_move();
        ply = 0;
    }
    // A missed move stays in the ring for the idle loop, which does not run here, so the ring is
    // emptied by hand.
    command_read_index = command_write_index = 0;
    command_pending.store(0);
    engine_state = STATE_IDLE;
    output();
}

// The fritz ponder order makes a legal move, castling named by the king's
// step included, and ponders; anything else is refused and leaves the
// engine idle with the board unchanged.
TEST_F(SearchCommands, FritzPonderOrder) {
    struct Case {
        const char* line;
        int ponders;
    };
    // The knight on b1 blocks castling to the queen side, so e1c1 is refused while e1g1 is made.
    const Case cases[] = {{"ponder e2e4", 1}, {"ponder e1g1", 1}, {"ponder e2e5", 0}, {"ponder e1c1", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        protocol = CON;
        ASSERT_EQ(setboard("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/RN2K2R w KQkq - 0 1"), 1);
        ply = 0;
        generate_moves();
        protocol = FR;
        engine_state = STATE_IDLE;
        output();
        queue_lines(std::string(c.line) + "\n");
        // The pump returns 1 and takes the record in both outcomes; the state, hply and
        // pondered_move tell them apart.
        EXPECT_EQ(command_pump(), 1);
        EXPECT_EQ(command_read_index, 1);
        EXPECT_EQ(engine_state, c.ponders ? STATE_PONDER : STATE_IDLE);
        EXPECT_EQ(hply, c.ponders ? 1 : 0);
        if (c.ponders) {
            // The move in the history and the one pondered on must be the same word, also for a
            // castling typed as a king's step.
            EXPECT_EQ(game_history[0].move, pondered_move);
        } else {
            EXPECT_EQ(pondered_move, 0u);
            EXPECT_NE(output().find("Error (Pondermove not possible): ponder"), std::string::npos);
        }
    }
    command_read_index = command_write_index = 0;
    command_pending.store(0);
    protocol = CON;
    engine_state = STATE_IDLE;
    output();
}

}  // namespace
