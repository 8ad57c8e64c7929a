// Game-level behaviour: user moves, result claims, the resign and draw
// decisions, the prompt, the clock charge and the PGN save.
#include <cstring>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "app/app.h"
#include "game_fixture.h"
#include "interface/command.h"
#include "interface/game_output.h"
#include "interface/handlers.h"
#include "interface/pgn.h"

namespace {

// Plays coordinate moves as the user would.
void play(std::initializer_list<const char*> moves) {
    // Nothing here checks that a move was accepted. A refused move only prints a report and leaves
    // hply where it was, so a test that depends on the whole line having been played should
    // compare hply with the number of moves.
    for (const char* text : moves) {
        Command cmd{};
        cmd.code = CMD_MOVE;
        std::snprintf(cmd.arg, sizeof cmd.arg, "%s", text);
        int parsed = parse_move_text(text);
        // A text that does not parse goes on as num -1 with move 0, the form handle_user_move
        // answers with a parse error. A parsed move gets num 0, whether or not the position allows
        // it.
        cmd.num = parsed > 0 ? 0 : -1;
        cmd.move = parsed > 0 ? u32(parsed) : 0;
        handle_user_move(&cmd, 1);
    }
}

// A file that cannot be opened reads as an empty string, so a failed save shows up as a text
// mismatch.
std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The process id keeps test programs running at the same time apart. Within one process each test
// has to pick its own name.
std::string temp_path(const char* name) {
    return std::string(::testing::TempDir()) + "/morvik_" + std::to_string(::getpid()) + "_" + name;
}

// Everything of the position that a failed or undone command must leave alone.
struct Snapshot {
    u64 key;
    // The trailing underscores matter: a member called hply, side or fifty would hide the global
    // of that name inside take().
    int hply_, side_, fifty_, castle, ep;
    std::string fen;
    // The values fill the members by position, so a new field must be added at the same place in
    // both lists. The defaulted comparison then covers it without further change.
    static Snapshot take() { return {Hashkey, hply, side, fifty, castle_flags, ep_square, board_to_fen()}; }
    bool operator==(const Snapshot&) const = default;
};

// The bishop on e2 stands between its king on e1 and the rook on e7. So e2e5 is no bishop move at
// all and is not found, while e2d3 is one but exposes the king and is illegal. The text e9e4 names
// a rank that does not exist.
TEST_F(GameTest, BadUserMovesAreReportedAndChangeNothing) {
    setboard("4k3/4r3/8/8/8/8/4B3/4K3 w - -");
    const Snapshot before = Snapshot::take();
    struct {
        const char* text;
        int num;
        u32 move;
        const char* report;
    } cases[] = {
        {"e9e4", -1, 0, "e9e4 - Move parse error"},
        {"e2e5", 0, u32(parse_move_text("e2e5")), "e2e5 - Move not found"},
        {"e2d3", 0, u32(parse_move_text("e2d3")), "e2d3 - Move is illegal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Command cmd{};
        cmd.code = CMD_MOVE;
        std::snprintf(cmd.arg, sizeof cmd.arg, "%s", c.text);
        cmd.num = c.num;
        cmd.move = c.move;
        handle_user_move(&cmd, 1);
        // Reading the output also consumes it, so each case sees only its own report.
        EXPECT_NE(output().find(c.report), std::string::npos);
        EXPECT_TRUE(Snapshot::take() == before);
    }
    // The same illegal move again: under this protocol the reason comes first, in brackets, and
    // the move after it. SetUp puts the console protocol back for the next test.
    protocol = PROTOCOL_XBOARD2;
    Command cmd{};
    cmd.code = CMD_MOVE;
    std::snprintf(cmd.arg, sizeof cmd.arg, "e2d3");
    cmd.move = u32(parse_move_text("e2d3"));
    handle_user_move(&cmd, 1);
    EXPECT_NE(output().find("Error (Move is illegal): e2d3"), std::string::npos);
}

TEST_F(GameTest, GameEndClaims) {
    struct {
        const char* name;
        const char* fen;
        // The value for computer_side: WHITE, BLACK or 0 for neither. The happy wording is
        // expected only when the engine is the mating side, so the black-mated case with 0 expects
        // the sad one.
        int engine;
        const char* claim;  // nullptr: no claim
    } cases[] = {
        {"stalemate", "7k/5Q2/6K1/8/8/8/8/8 b - -", BLACK, "1/2-1/2 {Stalemate, Morvik escapes}"},
        {"black mated, engine white", "7k/6Q1/6K1/8/8/8/8/8 b - -", WHITE, "1-0 {White mates, Morvik is happy}"},
        {"black mated, engine black", "7k/6Q1/6K1/8/8/8/8/8 b - -", BLACK, "1-0 {White mates, Morvik is sad}"},
        {"black mated, no engine side", "7k/6Q1/6K1/8/8/8/8/8 b - -", 0, "1-0 {White mates, Morvik is sad}"},
        {"white mated, engine white", "8/8/8/8/8/6k1/6q1/7K w - -", WHITE, "0-1 {Black mates, Morvik is sad}"},
        {"white mated, engine black", "8/8/8/8/8/6k1/6q1/7K w - -", BLACK, "0-1 {Black mates, Morvik is happy}"},
        {"fifty moves", "7k/8/8/8/8/8/8/R6K w - - 100 80", 0, "1/2-1/2 {Morvik claims draw by fifty move rule}"},
        {"99 plies: no claim", "7k/8/8/8/8/8/8/R6K w - - 99 80", 0, nullptr},
        {"two kings", "7k/8/8/8/8/8/8/7K w - -", 0, "1/2-1/2 {Morvik claims draw by Insufficient material}"},
        {"kings and a bishop", "7k/8/8/8/8/8/8/5B1K w - -", 0,
         "1/2-1/2 {Morvik claims draw by Insufficient material}"},
        {"kings and a knight", "7k/8/8/8/8/8/8/5n1K w - -", 0,
         "1/2-1/2 {Morvik claims draw by Insufficient material}"},
        {"kings and a pawn: no claim", "7k/8/8/8/8/8/5P2/7K w - -", 0, nullptr},
        {"kings and two knights: no claim", "7k/8/8/8/8/8/8/4NN1K w - -", 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setboard(c.fen);
        // Drops anything setting the board may have printed, so that the text searched below comes
        // from check_game_end alone.
        output();
        computer_side = c.engine;
        // A case with a claim leaves this at 1, which would make the next no-claim case fail.
        game_over = 0;
        check_game_end();
        std::string text = output();
        if (c.claim) {
            EXPECT_NE(text.find(c.claim), std::string::npos) << text;
            EXPECT_EQ(game_over, 1);
        } else {
            // Only the draw text is searched for here; a win claimed by mistake is caught by
            // game_over.
            EXPECT_EQ(text.find("1/2-1/2"), std::string::npos) << text;
            EXPECT_EQ(game_over, 0);
        }
    }
}

TEST_F(GameTest, RepetitionAndResignationClaims) {
    computer_side = 0;
    // The start position counts as its own first occurrence. It returns after ply 4 and would
    // return for the third time after ply 8, so seven plies must not bring a claim and the eighth,
    // f6g8, must.
    play({"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"});
    EXPECT_EQ(output().find("repetition"), std::string::npos);
    play({"f6g8"});
    EXPECT_NE(output().find("1/2-1/2 {Morvik claims draw by repetition}"), std::string::npos);

    new_game();
    generate_moves();
    // Set after new_game and before the move, because the claim is looked for once the user's move
    // has been made.
    resign_count = 4;
    play({"e2e4"});  // Black to move: the engine (White) resigned
    EXPECT_NE(output().find("0-1 {Morvik resigns}"), std::string::npos);
    // The count still stands, and the resignation is charged to the side that has just moved:
    // after e7e5 that is Black, so the result turns round to 1-0.
    play({"e7e5"});
    EXPECT_NE(output().find("1-0 {Morvik resigns}"), std::string::npos);
    resign_count = 0;
}

TEST_F(GameTest, ResignAndDrawDecisions) {
    struct {
        const char* name;
        // Inputs of one decision; the next line holds the counts and the offer expected after it.
        // A score of -1000 is below the threshold -987 and takes the resign count from 3 to 4,
        // while -500 sets it back to 0. A threshold of 0 turns resigning off and leaves the count
        // at 2. Scores of 1, 0 and -1 all count as drawish, and a book move sets a drawish run of
        // 4 back to 0.
        int threshold, score, book, offered, resign_before, draw_before;
        int resign_after, draw_after, offer;
    } cases[] = {
        {"bad score counts", -987, -1000, 0, 0, 3, 0, 4, 0, 0},
        {"good score resets", -987, -500, 0, 0, 3, 0, 0, 0, 0},
        {"resigning off keeps the count", 0, -5000, 0, 0, 2, 0, 2, 0, 0},
        {"fifth drawish move offers a draw", -987, 1, 0, 0, 0, 4, 0, 5, 1},
        {"fifteenth again", -987, 0, 0, 0, 0, 14, 0, 15, 1},
        {"sixth does not", -987, -1, 0, 0, 0, 5, 0, 6, 0},
        {"book moves never count", -987, 0, 1, 0, 0, 4, 0, 0, 0},
        {"offer accepted after three drawish moves", -987, 0, 0, 1, 0, 2, 0, 3, 1},
        {"offer refused after two", -987, 0, 0, 1, 0, 1, 0, 2, 0},
        {"offer accepted when behind with little material", -987, -50, 0, 1, 0, 0, 0, 0, 1},
    };
    setboard("4k3/8/8/8/8/8/4P3/3RK3 w - -");  // White's pieces: a rook, below 1500
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine_settings.resign_threshold = c.threshold;
        root_score = c.score;
        book_move_played = c.book;
        opponent_offers_draw = c.offered;
        resign_count = c.resign_before;
        draw_count = c.draw_before;
        decide_resign_and_draw();
        EXPECT_EQ(resign_count, c.resign_after);
        EXPECT_EQ(draw_count, c.draw_after);
        EXPECT_EQ(offer_draw, c.offer);
        // The opponent's offer is used up by the decision whether it is accepted or refused, so it
        // cannot be answered a second time on a later move.
        EXPECT_EQ(opponent_offers_draw, 0);
    }
    // These are globals that outlive the test, and the last cases leave counts and an offer behind
    // that would otherwise reach later tests.
    engine_settings.resign_threshold = -987;
    resign_count = draw_count = offer_draw = 0;
}

TEST_F(GameTest, PromptShowsSideAndMoveNumber) {
    struct {
        // The number depends on both values. Black at hply 7 is answering White's fourth move, so
        // it sees 4. White at hply 1 has the move out of turn, and the number goes on to 2 instead
        // of repeating 1.
        int hply_value, colour;
        const char* prompt;
    } cases[] = {{0, WHITE, "W<1>-> "}, {1, BLACK, "B<1>-> "}, {2, WHITE, "W<2>-> "},
                 {1, WHITE, "W<2>-> "}, {7, BLACK, "B<4>-> "}};
    // Before the first line of a piped session: no prompt, which a UCI
    // interface would read glued to the answer of its "uci".
    prompt_allowed = 0;
    show_prompt();
    EXPECT_EQ(output(), "");
    prompt_allowed = 1;
    // The loop writes hply without playing any moves, so the true value must be put back before
    // other code relies on it.
    const int saved_hply = hply;
    for (const auto& c : cases) {
        hply = c.hply_value;
        set_side(c.colour);
        show_prompt();
        EXPECT_EQ(output(), c.prompt);
    }
    hply = saved_hply;
    set_side(WHITE);
    // Edit mode has a prompt of its own, without side or move number.
    engine_state = STATE_EDIT;
    show_prompt();
    EXPECT_EQ(output(), "E> ");
    engine_state = STATE_IDLE;
    protocol = PROTOCOL_XBOARD;
    show_prompt();
    EXPECT_EQ(output(), "");
}

TEST_F(GameTest, ClockChargeAddsIncrementAndOverhead) {
    // The last value is the increment in seconds, which the charge adds as 2000 milliseconds.
    for (auto& period : time_control) period = {300, 40, 2};
    tc_period = 0;
    time_left = 60000;
    moves_to_go = 10;
    // Stops the clock at 5000 so that the elapsed time is exactly 5000 - 3500 = 1500. Passing -1
    // afterwards lets the real clock run again.
    clock_set_for_test(5000);
    start_time = 3500;
    charge_clock();
    clock_set_for_test(-1);
    // Elapsed time and a fixed overhead of 200 go off, the increment comes on: 60000 - 1500 - 200
    // + 2000 = 60300.
    EXPECT_EQ(time_left, 60000 - 1500 - 200 + 2000);
    EXPECT_EQ(moves_to_go, 9);
}

TEST_F(GameTest, AnnouncedMovesAndDrawOffers) {
    protocol = PROTOCOL_XBOARD2;
    play({"e2e4"});
    offer_draw = 1;
    announce_move(u32(parse_move_text("e2e4")));
    // The offer must stand before the move line, and sending it clears offer_draw so that it goes
    // out once.
    EXPECT_EQ(output(), "offer draw\nmove e2e4\n");
    EXPECT_EQ(offer_draw, 0);
    // On a chess server the offer is worded differently, but the order of the two lines stays the
    // same.
    ics_mode = 1;
    offer_draw = 1;
    announce_move(u32(parse_move_text("e2e4")));
    EXPECT_EQ(output(), "tellics draw\nmove e2e4\n");
    ics_mode = 0;
    // Castling of the side that has just moved (White), written for White.
    setboard("4k3/8/8/8/8/8/8/4K2R w K -");
    play({"e1g1"});
    // Squares count from a8 = 0 along the ranks, so 63 is h1. The castling word holds the rook's
    // square as both from and to, and the announcement has to turn that into the king's move e1g1.
    announce_move(make_move_word(63, 63, 0, F_CASTLE));
    EXPECT_NE(output().find("move e1g1\n"), std::string::npos);
    protocol = PROTOCOL_CONSOLE;
    offer_draw = 1;
    announce_move(u32(parse_move_text("e2e4")));
    // The whole output is compared: on the console the draw message appears without a move line.
    EXPECT_EQ(output(), "Draw offer accepted\n");
}

TEST_F(GameTest, PgnOfTwentyOnePliesWithCastlingAndEnPassant) {
    const std::string path = temp_path("game.pgn");
    // save_game appends, so a file left by an earlier run would spoil the exact comparison.
    std::remove(path.c_str());
    play({"e2e4", "d7d5", "e4e5", "f7f5", "e5f6", "g8f6", "g1f3", "c8e6", "f1e2", "b8c6", "e1g1", "d8d7",
          "d2d3", "e8c8", "b1c3", "h7h6", "c1e3", "g7g5", "d1d2", "f8g7", "a2a3"});
    // Stops here if any move was refused, since the expected text would then be meaningless.
    ASSERT_EQ(hply, 21);
    computer_side = WHITE;
    const Snapshot before = Snapshot::take();
    save_game(path.c_str());
    // Saving must leave the game exactly as it was, ready to be played on.
    EXPECT_TRUE(Snapshot::take() == before);
    EXPECT_EQ(ply, 0);
    // The text breaks after every fifth full move, keeping the space before the line end. The en
    // passant capture is written as a plain exf6, and the odd 21st ply leaves move 11 with White's
    // half only.
    EXPECT_EQ(read_text(path),
              "[Event \"\"]\n[Site \"\"]\n[Date \"????.??.??\"]\n[Round \"\"]\n[White \"The Morvik\"]\n"
              "[Black \"\"]\n[Result \"*\"]\n\n"
              "1. e4 d5 2. e5 f5 3. exf6 Nxf6 4. Nf3 Be6 5. Be2 Nc6 \n"
              "6. O-O Qd7 7. d3 O-O-O 8. Nc3 h6 9. Be3 g5 10. Qd2 Bg7 \n"
              "11. a3 *\n\n");
    // A second save appends a second complete game.
    const std::string once = read_text(path);
    save_game(path.c_str());
    EXPECT_EQ(read_text(path), once + once);
    std::remove(path.c_str());
}

TEST_F(GameTest, PgnOfEmptyGameAndOfSetUpPosition) {
    const std::string path = temp_path("setup.pgn");
    std::remove(path.c_str());
    save_game(path.c_str());
    // SetUp leaves computer_side at 0, which puts the engine's name under Black and a star under
    // White. With no moves the text is the result alone.
    EXPECT_EQ(read_text(path),
              "[Event \"\"]\n[Site \"\"]\n[Date \"????.??.??\"]\n[Round \"\"]\n[White \"*\"]\n"
              "[Black \"The Morvik\"]\n[Result \"*\"]\n\n*\n\n");
    std::remove(path.c_str());
    // A game from another position names it; Black moves first.
    setboard("4k3/8/8/8/8/8/4P3/4K3 b - -");
    play({"e8d7", "e2e4", "d7c6"});
    const Snapshot before = Snapshot::take();
    save_game(path.c_str());
    EXPECT_TRUE(Snapshot::take() == before);
    std::string text = read_text(path);
    // The FEN given to setboard had no counters, so the tag must supply "0 1". Black moving first
    // is written with three dots, and White's reply takes number 2.
    EXPECT_NE(text.find("[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1\"]\n\n1... Kd7 2. e4 Kc6 *\n\n"),
              std::string::npos)
        << text;
    std::remove(path.c_str());
    // The directory does not exist, so the open fails; this must end in a message and nothing
    // worse.
    save_game("/nonexistent-dir/x.pgn");
    EXPECT_EQ(output(), "Could not open file /nonexistent-dir/x.pgn\n\n");
}

// The result of a saved game comes from the position (mate, stalemate, three
// checks, the draw rules) or from a result given in the final position; the
// move numbers follow the start position's FEN, which carries all six fields.
TEST_F(GameTest, PgnResultsTagsAndMoveNumbers) {
    struct Case {
        const char* name;
        const char* fen;  // nullptr: the start position
        int var;
        std::initializer_list<const char*> moves;
        int declared;  // a "result" after the moves, 0 for none
        // A piece of the tag section starting at the Result tag. Where it ends in a blank line it
        // also proves that no further tag follows, for example no SetUp tag for a game from the
        // start position.
        const char* tags;
        const char* moves_text;
    } cases[] = {
        {"mate", nullptr, VARIANT_NORMAL, {"f2f3", "e7e5", "g2g4", "d8h4"}, 0,
         "[Result \"0-1\"]\n\n", "1. f3 e5 2. g4 Qh4# 0-1\n\n"},
        {"stalemate", "k7/8/8/8/3Q4/8/8/7K w - - 0 40", VARIANT_NORMAL, {"d4b6"}, 0,
         "[Result \"1/2-1/2\"]\n[SetUp \"1\"]\n[FEN \"k7/8/8/8/3Q4/8/8/7K w - - 0 40\"]\n\n",
         "40. Qb6 1/2-1/2\n\n"},
        {"black first at move 23", "4k3/8/8/8/8/8/4P3/4K3 b - - 5 23", VARIANT_NORMAL, {"e8d7", "e2e4", "d7c6"}, 0,
         "[Result \"*\"]\n[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 5 23\"]\n\n",
         "23... Kd7 24. e4 Kc6 *\n\n"},
        {"three checks from a set-up position", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", VARIANT_3CHECK,
         {"a1a8", "e8d7", "a8a7", "d7c6", "a7a6"}, 0,
         "[Result \"1-0\"]\n[Variant \"3check\"]\n[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/8/R3K3 w - - 0 1\"]\n\n",
         "1. Ra8+ Kd7 2. Ra7+ Kc6 3. Ra6+ 1-0\n\n"},
        {"three checks from the start", nullptr, VARIANT_3CHECK,
         {"e2e3", "f7f6", "d1h5", "g7g6", "h5g6", "h7g6", "f1d3", "g8h6", "d3g6"}, 0,
         "[Result \"1-0\"]\n[Variant \"3check\"]\n\n", "1. e3 f6 2. Qh5+ g6 3. Qxg6+ hxg6 4. Bd3 Nh6 5. Bxg6+ 1-0\n\n"},
        {"two checks are no end", nullptr, VARIANT_3CHECK, {"e2e3", "f7f6", "d1h5", "g7g6", "h5g6", "h7g6"}, 0,
         "[Result \"*\"]\n[Variant \"3check\"]\n\n", "1. e3 f6 2. Qh5+ g6 3. Qxg6+ hxg6 *\n\n"},
        // K and Q would name the outer rooks on h1 and h8: the inner ones go by their file.
        {"Fischer Random with an inner rook", "rk4rr/pppppppp/8/8/8/8/PPPPPPPP/RK4RR w GAga - 0 1", VARIANT_FRC,
         {"h1h1", "h1h1"}, 0,
         "[Result \"*\"]\n[Variant \"Chess960\"]\n[SetUp \"1\"]\n"
         "[FEN \"rk4rr/pppppppp/8/8/8/8/PPPPPPPP/RK4RR w GQgq - 0 1\"]\n\n",
         "1. O-O O-O *\n\n"},
        {"result command", nullptr, VARIANT_NORMAL, {"e2e4"}, RESULT_BLACK_WINS, "[Result \"0-1\"]\n\n",
         "1. e4 0-1\n\n"},
        {"unknown result", nullptr, VARIANT_NORMAL, {"e2e4"}, RESULT_UNKNOWN, "[Result \"*\"]\n\n", "1. e4 *\n\n"},
        {"fifty moves", "4k3/8/8/8/8/8/8/R3K3 w - - 99 80", VARIANT_NORMAL, {"a1a2"}, 0,
         "[Result \"1/2-1/2\"]\n[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/8/R3K3 w - - 99 80\"]\n\n",
         "80. Ra2 1/2-1/2\n\n"},
        {"insufficient material", "4k3/8/8/8/8/8/3r4/4K1N1 w - - 0 1", VARIANT_NORMAL, {"e1d2"}, 0,
         "[Result \"1/2-1/2\"]\n", "1. Kxd2 1/2-1/2\n\n"},
        {"repetition", nullptr, VARIANT_NORMAL, {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"}, 0,
         "[Result \"1/2-1/2\"]\n\n", "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 1/2-1/2\n\n"},
    };
    const std::string path = temp_path("results.pgn");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        new_game();
        // Must come before setboard, because the variant decides how castling letters such as GAga
        // are read.
        variant = c.var;
        if (c.fen) {
            ASSERT_EQ(setboard(c.fen), 1);
        }
        ply = 0;
        generate_moves();
        play(c.moves);
        // Fails the case if a move was refused or the game did not start from ply 0.
        ASSERT_EQ(hply, int(c.moves.size()));
        if (c.declared) handle_result(c.declared);
        std::remove(path.c_str());
        const Snapshot before = Snapshot::take();
        save_game(path.c_str());
        EXPECT_TRUE(Snapshot::take() == before);
        const std::string text = read_text(path);
        EXPECT_NE(text.find(c.tags), std::string::npos) << text;
        // The two line ends in front tie the moves to the blank line closing the tags, so nothing
        // may stand between them.
        EXPECT_NE(text.find("\n\n" + std::string(c.moves_text)), std::string::npos) << text;
        // The move text must also be the end of the file. For "1. e4 0-1" and its two line ends,
        // the distance from the last match to the end has to be 11.
        EXPECT_EQ(text.size() - text.rfind(c.moves_text), std::strlen(c.moves_text)) << text;
    }
    std::remove(path.c_str());
    variant = VARIANT_NORMAL;
}

// A result given off the board belongs to the position it was given in: a
// move or a take-back after it leaves the game going on again.
TEST_F(GameTest, DeclaredResultHoldsOnlyWhereItWasGiven) {
    const std::string path = temp_path("declared.pgn");
    play({"e2e4"});
    handle_result(RESULT_DRAW);
    play({"e7e5"});
    std::remove(path.c_str());
    save_game(path.c_str());
    EXPECT_NE(read_text(path).find("[Result \"*\"]"), std::string::npos);
    // Takes back e7e5, which returns to the position the draw was given in, so the result is
    // expected to count again.
    handle_undo();
    std::remove(path.c_str());
    save_game(path.c_str());
    EXPECT_NE(read_text(path).find("1. e4 1/2-1/2\n"), std::string::npos) << read_text(path);
    // One more step back is before the declaration, and the game is open again.
    handle_undo();
    std::remove(path.c_str());
    save_game(path.c_str());
    EXPECT_NE(read_text(path).find("[Result \"*\"]"), std::string::npos);
    // The same moves in a new game.
    play({"e2e4"});
    handle_result(RESULT_DRAW);
    // Playing e2e4 again brings back the same position at the same ply, so a match on those alone
    // would revive the old draw. Starting a new game has to drop it.
    handle_new(0);
    play({"e2e4"});
    std::remove(path.c_str());
    save_game(path.c_str());
    EXPECT_NE(read_text(path).find("1. e4 *\n"), std::string::npos) << read_text(path);
    std::remove(path.c_str());
}

}  // namespace

namespace {

TEST_F(GameTest, SideChangeDropsEnPassantAndRecomputesCheck) {
    // After e2e4 a black pawn on d4 could take en passant; with White to move
    // again that square means nothing and must not reach the move list.
    setboard("4k3/8/8/8/3p4/8/4P3/4K3 w - -");
    play({"e2e4"});
    // Makes sure there is an en passant square to lose; without it the checks below would pass for
    // nothing.
    ASSERT_GT(ep_square, 0);
    handle_white();
    EXPECT_EQ(side, WHITE);
    EXPECT_EQ(ep_square, -1);
    u64 key = 0, pawn_key = 0;
    // Computes the keys from scratch as a reference. The running Hashkey must agree, which fails
    // if the side change leaves the old en passant square or side in it.
    compute_keys(key, pawn_key, castle_flags, ep_square);
    EXPECT_EQ(Hashkey, key);
    // The list of ply 0 has to belong to the new side to move, with no en passant capture in it.
    for (int i = first_move[0]; i < first_move[1]; i++) EXPECT_FALSE(move_flags(move_stack[i].move) & F_EP);
    EXPECT_EQ(board_check(), 0);

    // Black given the move while its king is attacked: a move that ignores the check is refused.
    // (setboard refuses White to move with the black king attacked, so the
    // move goes to White first and back to Black.)
    setboard("4k3/p7/8/8/8/8/8/4R1K1 b - -");
    handle_white();
    // The check state belongs to the side to move: White's king is not attacked, but once Black
    // has the move again the rook on the open e-file gives check.
    EXPECT_EQ(in_check, 0);
    handle_black();
    EXPECT_EQ(in_check, 1);
    output();
    play({"a7a6"});
    EXPECT_NE(output().find("a7a6 - Move is illegal"), std::string::npos);
    // Neither the side changes nor the refused move may add a ply to the game.
    EXPECT_EQ(hply, 0);
}

}  // namespace
