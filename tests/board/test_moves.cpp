// Move generation, make/unmake with every castling form,
// the repetition count and the guards on the move stack and game history.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "board_util.h"
#include "search/search.h"

TEST(Generate, PromotionsInOrder) {
    must_setboard("r3k3/1P6/8/8/8/8/8/4K3 w - -");
    const u32 expected[8] = {word("b7a8", 0x31, QUEEN), word("b7a8", 0x31, ROOK), word("b7a8", 0x31, BISHOP),
                             word("b7a8", 0x31, KNIGHT), word("b7b8", 0x30, QUEEN), word("b7b8", 0x30, ROOK),
                             word("b7b8", 0x30, BISHOP), word("b7b8", 0x30, KNIGHT)};
    for (int k = 0; k < 8; k++) EXPECT_EQ(move_stack[first_move[0] + k].move, expected[k]) << k;
}

TEST(Generate, CastlingCases) {
    struct Case {
        const char* fen;
        int from_to;  // expected castling entry, or -1 for none
        int absent;   // castling entry that must not be there, or -1
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", H1, -1},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", A1, -1},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", H1, -1},  // Black's castling is stored as 63 -> 63 too
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", A1, -1},
        {"r3k2r/8/8/8/8/8/8/R3K1rR w KQkq -", -1, H1},  // g1 occupied: no king-side
        {"r3k2r/8/8/8/4r3/8/8/R3K2R w KQkq -", -1, H1},  // in check: no castling at all
        {"r3k2r/8/8/8/4r3/8/8/R3K2R w KQkq -", -1, A1},
        {"4k3/8/8/8/8/8/8/5NKR w K -", -1, H1},          // FRC king g1: f1 must be empty
        {"4k3/8/8/8/8/8/8/6KR w K -", H1, -1},
        {"4k3/8/8/8/8/8/8/RK6 w Q -", A1, -1},            // king b1: c1 and d1 empty
        {"4k3/8/8/8/8/8/8/RK1N4 w Q -", -1, A1},
    };
    for (const Case& c : cases) {
        must_setboard(c.fen);
        if (c.from_to >= 0) {
            int i = find_in_list(c.from_to, c.from_to);
            ASSERT_GE(i, 0) << c.fen;
            EXPECT_EQ(move_flags(move_stack[i].move), F_CASTLE) << c.fen;
        }
        if (c.absent >= 0) {
            EXPECT_LT(find_in_list(c.absent, c.absent), 0) << c.fen;
        }
    }
}

TEST(Generate, EnPassantAfterDoubleStep) {
    must_setboard("4k3/3p4/8/4P3/8/8/8/4K3 b - -");
    u64 key_before = Hashkey;
    ASSERT_EQ(make_move(word("d7d5", F_PAWN | F_DOUBLE)), 1);
    EXPECT_EQ(ep_square, square("d6"));
    EXPECT_EQ(ep_square, 19);
    u64 key, pawn_key;
    compute_keys(key, pawn_key, castle_flags, -1);
    EXPECT_EQ(Hashkey, key ^ 19);
    ply = 0;
    generate_moves();
    int i = find_in_list(square("e5"), square("d6"));
    ASSERT_GE(i, 0);
    EXPECT_EQ(move_flags(move_stack[i].move), 0x15u);
    ASSERT_EQ(make_move(word("e1e2", 0)), 1);  // any move removes the square again
    EXPECT_EQ(ep_square, -1);
    compute_keys(key, pawn_key, castle_flags, -1);
    EXPECT_EQ(Hashkey, key);
    (void)key_before;
}

// Makes a move, checks the result, takes it back and checks the restore.
static void make_and_restore(u32 m, const char* fen_after) {
    PositionSnapshot before = take_snapshot();
    u64 predicted;
    key_after_move(m, predicted);
    ASSERT_EQ(make_move(m), 1) << move_to_text(m);
    EXPECT_STREQ(board_to_fen(), fen_after);
    EXPECT_EQ(Hashkey, predicted);
    EXPECT_EQ(board_check(), 0) << take_output();
    unmake_move();
    EXPECT_EQ(snapshot_difference(before, take_snapshot()), "");
    EXPECT_EQ(board_check(), 0) << take_output();
}

TEST(MakeMove, EveryCastlingForm) {
    struct Case {
        const char* fen;
        const char* move;
        const char* after;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "h1h1", "r3k2r/8/8/8/8/8/8/R4RK1 b kq -"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "a1a1", "r3k2r/8/8/8/8/8/8/2KR3R b kq -"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "h1h1", "r4rk1/8/8/8/8/8/8/R3K2R w KQ -"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "a1a1", "2kr3r/8/8/8/8/8/8/R3K2R w KQ -"},
        // Orthodox forms carrying the king's destination.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1", "r3k2r/8/8/8/8/8/8/R4RK1 b kq -"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1c1", "r3k2r/8/8/8/8/8/8/2KR3R b kq -"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8g8", "r4rk1/8/8/8/8/8/8/R3K2R w KQ -"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8c8", "2kr3r/8/8/8/8/8/8/R3K2R w KQ -"},
        // Fischer Random: king f1 and rook g1 trade places; king b1 to c1.
        {"4k3/8/8/8/8/8/8/5KR1 w K -", "h1h1", "4k3/8/8/8/8/8/8/5RK1 b - -"},
        {"4k3/8/8/8/8/8/8/RK6 w Q -", "a1a1", "4k3/8/8/8/8/8/8/2KR4 b - -"},
        {"4k3/8/8/8/8/8/8/6KR w K -", "h1h1", "4k3/8/8/8/8/8/8/5RK1 b - -"},
        {"4k3/8/8/8/8/8/8/1RK5 w Q -", "a1a1", "4k3/8/8/8/8/8/8/2KR4 b - -"},
        {"rk5r/8/8/8/8/8/8/4K3 b kq -", "h1h1", "r4rk1/8/8/8/8/8/8/4K3 w - -"},
        {"1r2k1r1/8/8/8/8/8/8/4K3 b kq -", "a1a1", "2kr2r1/8/8/8/8/8/8/4K3 w - -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        must_setboard(c.fen);
        make_and_restore(word(c.move, F_CASTLE), c.after);
    }
}

TEST(MakeMove, RefusedCastlingChangesNothing) {
    struct Case {
        const char* fen;
        const char* move;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/6r1/R3K2R w KQkq -", "h1h1"},   // destination attacked
        {"r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq -", "h1h1"},   // passes an attacked square
        {"r3k2r/8/8/8/4r3/8/8/R3K2R w KQkq -", "a1a1"},   // in check
        {"4k3/8/8/8/8/8/8/RK6 w Q -", "e1c1"},            // orthodox form without its king
        {"3k4/8/8/8/8/8/8/qR1K4 w Q -", "a1a1"},          // the rook shielded c1 from a1
        {"r3k2r/8/8/8/8/8/8/R3K2R w - -", "h1h1"},        // no right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        must_setboard(c.fen);
        PositionSnapshot before = take_snapshot();
        EXPECT_EQ(make_move(word(c.move, F_CASTLE)), 0);
        EXPECT_EQ(snapshot_difference(before, take_snapshot()), "");
    }
    must_setboard("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    EXPECT_EQ(make_move(word("e1e1", F_CASTLE)), 0);
    EXPECT_EQ(take_output(), "move - Tried a castle move to an illegal square\n");
}

TEST(MakeMove, LegalityAndMaterial) {
    // A pinned bishop may not leave the pin line.
    must_setboard("4k3/4r3/8/8/8/8/4B3/4K3 w - -");
    PositionSnapshot before = take_snapshot();
    EXPECT_EQ(make_move(word("e2d3", 0)), 0);
    EXPECT_EQ(snapshot_difference(before, take_snapshot()), "");
    // Promotion to a knight adds its value and leaves the king phase alone.
    must_setboard("4k3/1P6/8/8/8/8/8/4K3 w - -");
    int phase0 = king_phase[0], phase1 = king_phase[1];
    make_and_restore(word("b7b8", F_PAWN | F_PROMO, KNIGHT), "1N2k3/8/8/8/8/8/8/4K3 b - -");
    ASSERT_EQ(make_move(word("b7b8", F_PAWN | F_PROMO, KNIGHT)), 1);
    EXPECT_EQ(piece_mat[EVAL_LIGHT], 315);
    EXPECT_EQ(king_phase[0], phase0);
    EXPECT_EQ(king_phase[1], phase1);
    // Wrong colour and own-man captures are refused with a report.
    must_setboard("4k3/8/8/8/8/8/8/3QK3 w - -");
    EXPECT_EQ(make_move(word("e8e7", 0)), 0);
    EXPECT_NE(take_output().find("Moved a piece, but not correct side to move"), std::string::npos);
    EXPECT_EQ(make_move(word("d1e1", F_CAPTURE)), 0);
    EXPECT_EQ(take_output(), "move - Captured a piece, but captured own piece\n");
}

TEST(MakeMove, KingPhaseSteps) {
    // Black has queen + rook (1504): taking the rook leaves one queen -> phase 3.
    must_setboard("q3k2r/8/8/8/8/8/8/4K2R w - -");
    EXPECT_EQ(king_phase[0], 2);
    ASSERT_EQ(make_move(word("h1h8", F_CAPTURE)), 1);
    EXPECT_EQ(piece_mat[EVAL_DARK], 987);
    EXPECT_EQ(king_phase[0], 3);
    unmake_move();
    EXPECT_EQ(king_phase[0], 2);
}

TEST(Repetition, KnightShuffle) {
    must_setboard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    const char* moves[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (const char* m : moves) ASSERT_EQ(make_move(word(m, 0)), 1);
    EXPECT_EQ(count_repetitions(), 1);
    for (const char* m : moves) ASSERT_EQ(make_move(word(m, 0)), 1);
    EXPECT_EQ(count_repetitions(), 2);
    rep_rebuild();
    PositionSnapshot rebuilt = take_snapshot();
    EXPECT_EQ(rebuilt.rep_table_[(Hashkey >> 32) & 0xFFF], 2);
    // A clock read from a FEN longer than the history never reads before it.
    must_setboard("4k3/8/8/8/8/8/8/4K3 w - - 90 1");
    ASSERT_EQ(make_move(word("e1e2", 0)), 1);
    ASSERT_EQ(make_move(word("e8e7", 0)), 1);
    ASSERT_EQ(make_move(word("e2e1", 0)), 1);
    ASSERT_EQ(make_move(word("e7e8", 0)), 1);
    EXPECT_EQ(count_repetitions(), 1);
    rep_rebuild();
}

TEST(Limits, GameHistoryIsBounded) {
    must_setboard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    const char* moves[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < MAX_GAME_PLIES - 1; i++) {
        ASSERT_EQ(make_move(word(moves[i % 4], 0)), 1) << i;
        ply = 0;
    }
    EXPECT_EQ(hply, MAX_GAME_PLIES - 1);
    PositionSnapshot before = take_snapshot();
    EXPECT_EQ(make_move(word(moves[(MAX_GAME_PLIES - 1) % 4], 0)), 0);
    EXPECT_EQ(snapshot_difference(before, take_snapshot()), "");
    EXPECT_EQ(board_check(), 0);
}

// Plays a coordinate move of the ply-0 list.
static void play(const char* text) {
    ply = 0;
    generate_moves();
    const int index = find_move_text(text);
    ASSERT_GE(index, 0) << text;
    ASSERT_EQ(make_move(move_stack[index].move), 1) << text;
    ply = 0;
}

// Every repetition answer the search can ask for two plies below the root.
static std::vector<int> repetition_answers() {
    std::vector<int> answers{count_repetitions()};
    search_start_hply = hply;
    ply = 0;
    generate_moves();
    for (int i = first_move[0]; i < first_move[1]; i++) {
        if (!make_move(move_stack[i].move)) continue;
        int count = 0;
        answers.push_back(is_repetition(count) * 10 + count);
        generate_moves();
        for (int j = first_move[1]; j < first_move[2]; j++) {
            if (!make_move(move_stack[j].move)) continue;
            answers.push_back(is_repetition(count) * 10 + count);
            unmake_move();
        }
        unmake_move();
    }
    return answers;
}

// The position with the game-dependent fields left out.
static PositionSnapshot game_free_snapshot() {
    PositionSnapshot s = take_snapshot();
    s.hply_ = 0;
    std::memset(s.rep_table_, 0, sizeof s.rep_table_);
    return s;
}

TEST(Limits, ForgettingEarlyHistoryKeepsWhatTheSearchReads) {
    must_setboard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    const char* kingside[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    const char* queenside[] = {"b1c3", "b8c6", "c3b1", "c6b8"};
    // 300 plies of shuffles, two pawn moves, then 42 plies in which the
    // positions repeat: the last 42 plies decide every repetition.
    for (int i = 0; i < 300; i++) play(kingside[i % 4]);
    play("e2e3");
    play("e7e6");
    std::vector<PositionSnapshot> line;
    for (int i = 0; i < 42; i++) {
        line.push_back(game_free_snapshot());
        play(queenside[i % 4]);
    }
    ASSERT_EQ(hply, 344);
    rep_rebuild();
    const std::vector<int> before = repetition_answers();
    ASSERT_GT(std::count_if(before.begin(), before.end(), [](int a) { return a != 0; }), 2) << "no repetition to keep";
    const PositionSnapshot position = game_free_snapshot();
    PositionSnapshot filter = take_snapshot();

    EXPECT_EQ(forget_early_history(HISTORY_KEPT), 344 - HISTORY_KEPT);
    EXPECT_EQ(hply, HISTORY_KEPT);
    EXPECT_EQ(snapshot_difference(position, game_free_snapshot()), "");
    EXPECT_EQ(std::memcmp(filter.rep_table_, rep_table, sizeof rep_table), 0) << "repetition filter";
    EXPECT_EQ(repetition_answers(), before);
    EXPECT_EQ(forget_early_history(HISTORY_KEPT), 0);

    // Take-backs still walk through the kept records.
    for (int i = 41; i >= 0; i--) {
        ply = 1;
        unmake_move();
        ply = 0;
        EXPECT_EQ(snapshot_difference(line[i], game_free_snapshot()), "") << i;
    }
    EXPECT_EQ(board_check(), 0);
}

TEST(Limits, MoveStackHoldsSixtyFourFullPlies) {
    // 218 legal moves in one position; generated at every ply of a line.
    must_setboard("3Q4/1Q4Q1/4Q3/2Q4R/Q4Q2/3Q4/1Q4Rp/1K1BBNNk w - - 0 1");
    int legal = 0;
    for (int i = first_move[0]; i < first_move[1]; i++)
        if (make_move(move_stack[i].move)) {
            legal++;
            unmake_move();
        }
    EXPECT_EQ(legal, MAX_MOVES);
    for (ply = 0; ply < MAXPLY; ply++) {
        generate_moves();
        ASSERT_GE(first_move[ply + 1] - first_move[ply], MAX_MOVES) << ply;
    }
    // Past the ply limit: an empty list, and make_move refuses.
    generate_moves();
    EXPECT_EQ(first_move[MAXPLY + 1], first_move[MAXPLY]);
    EXPECT_EQ(make_move(move_stack[first_move[0]].move), 0);
    ply = 0;
    // With too little room left the list is empty rather than overflowing.
    ply = 1;
    first_move[1] = MOVE_STACK_SIZE - GEN_RESERVE + 1;
    generate_moves();
    EXPECT_EQ(first_move[2], first_move[1]);
    ply = 0;
    must_setboard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
}

TEST(NullMove, MadeAndTakenBack) {
    must_setboard("4k3/3p4/8/4P3/8/8/8/4K3 b - -");
    ASSERT_EQ(make_move(word("d7d5", F_PAWN | F_DOUBLE)), 1);
    PositionSnapshot before = take_snapshot();
    u64 predicted;
    key_after_move(NULLMOVE, predicted);
    make_null_move();
    EXPECT_EQ(ep_square, -1);
    EXPECT_EQ(side, BLACK);
    EXPECT_EQ(Hashkey, predicted);
    EXPECT_EQ(board_check(), 0);
    unmake_move();
    EXPECT_EQ(snapshot_difference(before, take_snapshot()), "");
}
