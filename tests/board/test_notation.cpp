// Move texts: coordinate (with castling for the outside world), long and
// standard algebraic forms, parsing, and lookup in the ply-0 list.
#include <gtest/gtest.h>

#include "board_util.h"
#include "interface/protocol.h"

// Castling is stored as h1h1 or a1a1 for either colour, so move_to_text needs the globals side and
// variant to word it. For h1h1 the normal variant gives e1g1 with White to move and e8g8 with
// Black, while VARIANT_FRC gives O-O.
TEST(Notation, CastlingTexts) {
    struct Case {
        int colour, var;
        u32 move;
        const char* text;
    } cases[] = {
        {WHITE, VARIANT_NORMAL, word("h1h1", F_CASTLE), "e1g1"}, {BLACK, VARIANT_NORMAL, word("h1h1", F_CASTLE), "e8g8"},
        {WHITE, VARIANT_NORMAL, word("a1a1", F_CASTLE), "e1c1"}, {BLACK, VARIANT_NORMAL, word("a1a1", F_CASTLE), "e8c8"},
        {WHITE, VARIANT_FRC, word("h1h1", F_CASTLE), "O-O"},     {BLACK, VARIANT_FRC, word("a1a1", F_CASTLE), "O-O-O"},
        {WHITE, VARIANT_NORMAL, word("e7e8", F_PAWN | F_PROMO, ROOK), "e7e8r"},
        {WHITE, VARIANT_NORMAL, word("e5d6", 0x15), "e5d6"},
        {WHITE, VARIANT_NORMAL, NULLMOVE, "null"},
    };
    // side belongs to the position and is overwritten below without a matching board, so it must
    // be put back. The loop uses EXPECT, which carries on after a mismatch, so the restoring lines
    // are still reached.
    int saved_side = side;
    for (const Case& c : cases) {
        side = c.colour;
        variant = c.var;
        EXPECT_STREQ(move_to_text(c.move), c.text);
    }
    side = saved_side;
    variant = VARIANT_NORMAL;
}

// The origin is spelled out only as far as needed: the file first, the rank when the file is
// shared, and both when neither is enough. With queens on a1, a5 and e1 all reaching e5, the one
// on a1 shares its file with a5 and its rank with e1, hence Qa1e5; the one on e1 is alone on its
// file, hence Qee5.
TEST(Notation, StandardAlgebraic) {
    struct Case {
        const char* fen;
        const char* move;
        const char* san;
    } cases[] = {
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "b1d2", "Nbd2"},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "f3d2", "Nfd2"},
        {"4k3/8/8/R7/8/8/8/R3K3 w - -", "a1a3", "R1a3"},
        {"4k3/8/8/R7/8/8/8/R3K3 w - -", "a5a3", "R5a3"},
        {"6k1/8/8/Q7/8/8/8/Q3Q1K1 w - -", "a1e5", "Qa1e5"},
        {"6k1/8/8/Q7/8/8/8/Q3Q1K1 w - -", "e1e5", "Qee5"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", "exd6ep"},
        {"3rk3/4P3/8/8/8/8/8/4K3 w - -", "e7d8q", "exd8=Q"}, {"3rk3/4P3/8/8/8/8/8/4K3 w - -", "e7d8n", "exd8=N"},
        {"4k3/8/8/8/8/8/8/4K3 w - -", "e1d2", "Kd2"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "h1h1", "O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "a1a1", "O-O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1c1", "O-O-O"},
    };
    for (const Case& c : cases) {
        must_setboard(c.fen);
        // The parsed word holds squares and promotion but no flags. The text is therefore made
        // from the matching list entry, whose flags tell a capture, en passant or castling.
        int i = find_move(u32(parse_move_text(c.move)));
        ASSERT_GE(i, 0) << c.fen << " " << c.move;
        EXPECT_STREQ(move_to_san(move_stack[i].move), c.san) << c.fen;
    }
    // An empty origin square appends XXX to the text left in the buffer.
    must_setboard("4k3/8/8/8/8/8/8/4K3 w - -");
    // This call matters for its side effect: it leaves e2e4 in the buffer that move_to_san then
    // extends. Without it the expected prefix would depend on the conversion before.
    move_to_text(word("e2e4", 0));
    EXPECT_STREQ(move_to_san(word("e2e4", 0)), "e2e4XXX");
}

// Game files: '+' and '#', no "ep", men told apart among the legal moves only;
// the engine's own form (thinking lines) beside it stays as it was.
TEST(Notation, GameFileAlgebraic) {
    // own is the text expected from move_to_san and file the one from move_to_pgn_san. In the
    // pinned knight row both knights reach c3 by their pattern, so own is Nbc3, but the one on e2
    // would expose its king to the rook on e8, so file is Nc3.
    struct Case {
        const char* fen;
        int var;
        const char* move;
        const char* own;
        const char* file;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/R3K3 w - -", VARIANT_NORMAL, "a1a8", "Ra8", "Ra8+"},
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", VARIANT_NORMAL, "a1a8", "Ra8", "Ra8#"},
        {"4k3/8/8/8/8/8/4B3/4R1K1 w - -", VARIANT_NORMAL, "e2d3", "Bd3", "Bd3+"},  // discovered
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", VARIANT_NORMAL, "e5d6", "exd6ep", "exd6"},
        {"8/4k3/8/3pP3/8/8/8/4K3 w - d6", VARIANT_NORMAL, "e5d6", "exd6ep", "exd6+"},
        {"4k3/1P6/8/8/8/8/8/4K3 w - -", VARIANT_NORMAL, "b7b8q", "b8=Q", "b8=Q+"},
        {"4k3/1P6/8/8/8/8/8/4K3 w - -", VARIANT_NORMAL, "b7b8n", "b8=N", "b8=N"},
        {"k7/2P5/1K6/8/8/8/8/8 w - -", VARIANT_NORMAL, "c7c8q", "c8=Q", "c8=Q#"},
        {"k7/2P5/1K6/8/8/8/8/8 w - -", VARIANT_NORMAL, "c7c8r", "c8=R", "c8=R#"},
        {"k7/2P5/1K6/8/8/8/8/8 w - -", VARIANT_NORMAL, "c7c8b", "c8=B", "c8=B"},
        {"1k6/8/8/8/8/8/6p1/4K2R b - -", VARIANT_NORMAL, "g2h1q", "gxh1=Q", "gxh1=Q+"},
        {"5k2/8/8/8/8/8/8/4K2R w K -", VARIANT_NORMAL, "h1h1", "O-O", "O-O+"},
        {"3k4/8/8/8/8/8/8/R3K3 w Q -", VARIANT_NORMAL, "a1a1", "O-O-O", "O-O-O+"},
        {"r3k3/8/8/8/8/8/8/4K3 b q -", VARIANT_NORMAL, "a1a1", "O-O-O", "O-O-O"},
        // A pinned knight or rook does not make the move ambiguous.
        {"k3r3/8/8/8/8/8/4N3/1N2K3 w - -", VARIANT_NORMAL, "b1c3", "Nbc3", "Nc3"},
        {"4k3/4r3/8/8/8/1R6/4R3/4K3 w - -", VARIANT_NORMAL, "b3b2", "Rbb2", "Rb2"},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", VARIANT_NORMAL, "b1d2", "Nbd2", "Nbd2"},
        {"6k1/8/8/Q7/8/8/8/Q3Q1K1 w - -", VARIANT_NORMAL, "a1e5", "Qa1e5", "Qa1e5"},
        {"4k3/8/8/R7/8/8/8/R3K3 w - -", VARIANT_NORMAL, "a1a3", "R1a3", "R1a3"},
        // Fischer Random castling: king b1 with rooks a1 and g1.
        {"5k2/8/8/8/8/8/8/RK4R1 w GA -", VARIANT_FRC, "h1h1", "O-O", "O-O+"},
        {"5k2/8/8/8/8/8/8/RK4R1 w GA -", VARIANT_FRC, "a1a1", "O-O-O", "O-O-O"},
        {"rk3r2/8/8/8/8/8/8/3K4 b fa -", VARIANT_FRC, "a1a1", "O-O-O", "O-O-O+"},
    };
    for (const Case& c : cases) {
        must_setboard(c.fen);
        variant = c.var;
        ply = 0;
        generate_moves();
        int i = find_move(u32(parse_move_text(c.move)));
        ASSERT_GE(i, 0) << c.fen << " " << c.move;
        const u32 move = move_stack[i].move;
        // Finding checks, mates and legal rivals involves trying moves on the real position, so
        // the snapshot proves that move_to_pgn_san leaves no trace.
        const PositionSnapshot before = take_snapshot();
        EXPECT_STREQ(move_to_pgn_san(move), c.file) << c.fen << " " << c.move;
        EXPECT_EQ(snapshot_difference(before, take_snapshot()), "") << c.fen;
        EXPECT_STREQ(move_to_san(move), c.own) << c.fen << " " << c.move;
    }
    variant = VARIANT_NORMAL;
    // With the game history full no reply can be made: a check is no mate then.
    must_setboard("4k3/8/8/8/8/8/8/R3K3 w - -");
    // One ply of room is left: the rook move takes hply to MAX_GAME_PLIES - 1, where make_move
    // refuses any further move. Counting playable replies alone would find none and turn this
    // plain check into Ra8#.
    hply = MAX_GAME_PLIES - 2;
    const int i = find_move(u32(parse_move_text("a1a8")));
    ASSERT_GE(i, 0);
    EXPECT_STREQ(move_to_pgn_san(move_stack[i].move), "Ra8+");
    // Setting up a position starts the history again at 0, so the nearly full hply does not
    // outlive this test.
    must_setboard("4k3/8/8/8/8/8/8/R3K3 w - -");
}

// The knight move and the promotion are made before their texts are asked for, so the man already
// stands on its destination. The castling texts need no such step, nor even a rook on the board:
// squares and flag decide them.
TEST(Notation, LongAlgebraic) {
    must_setboard("3rk3/4P3/8/8/8/8/8/4K1N1 w - -");
    u32 knight = word("g1f3", 0);
    ASSERT_EQ(make_move(knight), 1);
    EXPECT_STREQ(move_to_long_text(knight), "Ng1-f3");
    unmake_move();
    u32 promotion = word("e7d8", F_PAWN | F_CAPTURE | F_PROMO, QUEEN);
    ASSERT_EQ(make_move(promotion), 1);
    EXPECT_STREQ(move_to_long_text(promotion), "e7xd8Q");
    unmake_move();
    EXPECT_STREQ(move_to_long_text(word("h1h1", F_CASTLE)), "O-O");
    EXPECT_STREQ(move_to_long_text(word("a1a1", F_CASTLE)), "O-O-O");
}

// The two failure values differ: -1 means the length is neither four nor five characters, 0 means
// the length fits but a square or promotion letter does not exist. The letter is accepted in
// either case.
TEST(Notation, ParseMoveText) {
    struct Case {
        const char* text;
        int result;
    } cases[] = {
        {"e2e4", int(word("e2e4", 0))},
        {"e7e8Q", int(word("e7e8", 0, QUEEN))},
        {"e7e8n", int(word("e7e8", 0, KNIGHT))},
        {"e7e8x", 0},
        {"a9a1", 0},
        {"e2", -1},
        {"e2e4e4", -1},
        {"", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_move_text(c.text), c.result) << c.text;
}

// find_move accepts the orthodox king step as another name for the stored castling entry, but only
// when the king really stands on the origin square.
TEST(Notation, FindMove) {
    must_setboard("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    int i = find_move(u32(parse_move_text("e1g1")));
    ASSERT_GE(i, 0);
    EXPECT_EQ(move_stack[i].move, word("h1h1", F_CASTLE));
    i = find_move(u32(parse_move_text("e1c1")));
    ASSERT_GE(i, 0);
    EXPECT_EQ(move_stack[i].move, word("a1a1", F_CASTLE));
    EXPECT_EQ(find_move(u32(parse_move_text("e1e3"))), -1);
    // Fischer Random: with the king on b1, e1g1 is the rook's move, not castling.
    must_setboard("1k5r/8/8/8/8/8/8/1K2R2R w K -");
    i = find_move(u32(parse_move_text("e1g1")));
    ASSERT_GE(i, 0);
    EXPECT_EQ(move_stack[i].move, word("e1g1", 0));
    must_setboard("1k5r/8/8/8/8/8/8/1K5R w K -");
    variant = VARIANT_FRC;
    // The word passed in has no flags, yet it finds the castling entry; the O-O text shows that
    // the entry's own F_CASTLE is what comes back.
    i = find_move(word("h1h1", 0));
    ASSERT_GE(i, 0);
    EXPECT_STREQ(move_to_text(move_stack[i].move), "O-O");
    variant = VARIANT_NORMAL;
}

TEST(Notation, FindMoveText) {
    must_setboard("k7/4P3/8/8/8/8/8/4K3 w - -");
    // Four entries share these squares, one for each promotion piece; a text without a letter
    // selects the queen.
    int q = find_move_text("e7e8");
    ASSERT_GE(q, 0);
    EXPECT_EQ(move_promo(move_stack[q].move), QUEEN);
    int n = find_move_text("e7e8n");
    ASSERT_GE(n, 0);
    EXPECT_EQ(move_promo(move_stack[n].move), KNIGHT);
    EXPECT_EQ(move_promo(move_stack[find_move_text("e7e8r")].move), ROOK);
    EXPECT_EQ(move_promo(move_stack[find_move_text("e7e8")].move), QUEEN);  // the list is unchanged
    EXPECT_EQ(find_move_text("e1g1"), -1);
    EXPECT_EQ(find_move_text("e1"), -1);
    must_setboard("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    // Unlike find_move, this lookup wants castling in its stored form, h1h1.
    EXPECT_EQ(find_move_text("e1g1"), -1);  // no castling aliases here
    EXPECT_GE(find_move_text("h1h1"), 0);
}

// UCI texts: every legal move of each position has one text per castling
// convention, the text finds the same move again (in either convention), and
// castling reads as the king's two-square step or as the king taking its rook.
TEST(Notation, UciTextsRoundTrip) {
    // castle_standard picks one castling of the position and castle_960 is its other text; nullptr
    // means the position has none to check. In the fourth row both are f8g8, because the king's
    // destination is also the rook's square.
    struct Case {
        const char* fen;
        const char* castle_standard;
        const char* castle_960;
    } cases[] = {
        {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq -", "e1g1", "e1h1"},
        {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq -", "e8c8", "e8a8"},
        {"rk4rn/pppppppp/8/8/8/8/PPPPPPPP/RK4RN w GAga -", "b1c1", "b1a1"},
        {"1r3kr1/8/8/8/8/8/8/1R3KR1 b GBgb -", "f8g8", "f8g8"},
        {"4k3/1P6/8/8/8/8/8/4K3 w - -", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        must_setboard(c.fen);
        ply = 0;
        generate_moves();
        bool castle_found = false;
        for (int i = first_move[0]; i < first_move[1]; i++) {
            const u32 m = move_stack[i].move;
            for (bool as960 : {false, true}) {
                const std::string text = move_to_uci(m, as960);
                ASSERT_GE(text.size(), 4u) << c.fen;
                // Only a castling written like an ordinary king step yields to that step.
                for (bool reading960 : {as960, !as960}) {
                    const int found = find_uci_move(text.c_str(), reading960);
                    ASSERT_GE(found, 0) << c.fen << " " << text;
                    // A different index is allowed for a shared text alone. In the third position
                    // castling on the a-side reads b1c1 in the standard form, as does the plain
                    // king step, and the step wins. The next two checks demand exactly that: a
                    // castling giving way to a non-castling move with the same text.
                    if (found == i) continue;
                    EXPECT_TRUE((move_flags(m) & F_CASTLE) && !(move_flags(move_stack[found].move) & F_CASTLE))
                        << c.fen << " " << text;
                    EXPECT_EQ(move_to_uci(move_stack[found].move, reading960), text) << c.fen;
                }
            }
            if (!(move_flags(m) & F_CASTLE) || !c.castle_standard) continue;
            const std::string standard = move_to_uci(m, false), chess960 = move_to_uci(m, true);
            // The castling on the other wing does not match and is passed over, so castle_found is
            // needed: without it a wrong standard text would skip the comparison and still pass.
            if (standard == c.castle_standard) {
                EXPECT_EQ(chess960, c.castle_960) << c.fen;
                castle_found = true;
            }
        }
        if (c.castle_standard) {
            EXPECT_TRUE(castle_found) << c.fen;
        }
        // The stored form a1a1 is no UCI text, even where a-side castling is in the list.
        EXPECT_EQ(find_uci_move("a1a1", true), -1);
    }
    // Promotions carry their lower-case piece letter.
    must_setboard("4k3/1P6/8/8/8/8/8/4K3 w - -");
    ply = 0;
    generate_moves();
    EXPECT_GE(find_uci_move("b7b8n", false), 0);
    // The promotion letter is required here, whereas find_move_text would take the queen.
    EXPECT_EQ(find_uci_move("b7b8", false), -1);
    EXPECT_STREQ(move_to_uci(NOMOVE, false), "0000");
}
