// Killers, history with its halving, and the picker's hash move.
#include <algorithm>
#include <cstring>

#include "search_fixture.h"

namespace {

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Empties killers and history.
void clear_memory() {
    std::memset(td.history, 0, sizeof td.history);
    clear_killers();
    std::memset(td.cont_history, 0, sizeof td.cont_history);
}

// Ordering score of a move in the list of the current ply.
int listed_score(u32 move) {
    const int i = find_in_list(move);
    EXPECT_GE(i, 0);
    return i >= 0 ? move_stack[i].score : 0;
}

}  // namespace

TEST_F(SearchTest, KillersShiftAndRememberMates) {
    set_position(START);
    clear_memory();
    const u32 a = root_move("g1f3"), b = root_move("e2e4");
    update_history_and_killers(a, 50, 4 * 256);
    update_history_and_killers(b, 30001, 4 * 256);
    EXPECT_EQ(td.stack[0].killer1, b);
    EXPECT_EQ(td.stack[0].killer2, a);
    EXPECT_EQ(td.stack[0].mate_killer1, 1);
    EXPECT_EQ(td.stack[0].mate_killer2, 0);
    update_history_and_killers(b, 20, 4 * 256);  // the same move again: killer2 stays
    EXPECT_EQ(td.stack[0].killer2, a);
    EXPECT_EQ(td.stack[0].mate_killer1, 0);
    EXPECT_EQ(td.history[0][move_from(b)][move_to(b)], 32);  // 2 x 4 x 4
}

TEST_F(SearchTest, HistoryHalvesTheColourTableAboveTheLimit) {
    set_position(START);
    clear_memory();
    const u32 m = root_move("g1f3");
    td.history[0][move_from(m)][move_to(m)] = 524288 - 63;  // + 8 x 8 gives 524289
    td.history[0][1][2] = 101;
    td.history[1][1][2] = 101;
    update_history_and_killers(m, 10, 8 * 256);
    EXPECT_EQ(td.history[0][move_from(m)][move_to(m)], 524289 >> 1);
    EXPECT_EQ(td.history[0][1][2], 50);
    EXPECT_EQ(td.history[1][1][2], 101);  // the other colour's table is untouched
}

TEST_F(SearchTest, StartPositionMovesScoreByTheManMoved) {
    set_position(START);
    clear_memory();
    td.refutation_move = NOMOVE;
    score_moves();
    ASSERT_EQ(first_move[1] - first_move[0], 20);
    int pawns = 0, knights = 0;
    for (int i = first_move[0]; i < first_move[1]; i++) {
        const int man = board[move_from(move_stack[i].move)];
        if (man == PAWN) {
            pawns++;
            EXPECT_EQ(move_stack[i].score, 5);
        }
        if (man == KNIGHT) {
            knights++;
            EXPECT_EQ(move_stack[i].score, 4);
        }
    }
    EXPECT_EQ(pawns, 16);
    EXPECT_EQ(knights, 4);
}

TEST_F(SearchTest, KillerCaptureIsScoredAsCapture) {
    set_position("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
    clear_memory();
    const u32 capture = root_move("e4d5");
    const int i = find_in_list(capture);
    td.stack[0].killer1 = capture;
    score_moves();
    EXPECT_EQ(move_stack[i].score, 0x6000000 + 100 + 25);
    td.stack[0].mate_killer1 = 1;
    score_moves();
    EXPECT_EQ(move_stack[i].score, 0xA000000);
    clear_memory();
}

TEST_F(SearchTest, MateKillerIsOrderedAboveCaptures) {
    // After a cutoff with a mate score the killer outranks every capture.
    set_position("4k3/8/8/3p4/4P3/8/8/4K2R w - - 0 1");
    clear_memory();
    const u32 quiet = root_move("h1h7");
    update_history_and_killers(quiet, 30001, 2 * 256);
    generate_moves();
    score_moves();
    int quiet_score = 0, capture_score = 0;
    for (int i = first_move[0]; i < first_move[1]; ++i) {
        if (move_stack[i].move == quiet) quiet_score = move_stack[i].score;
        if (move_to_text(move_stack[i].move) == std::string("e4d5")) capture_score = move_stack[i].score;
    }
    EXPECT_EQ(quiet_score, 167772160);
    EXPECT_GT(quiet_score, capture_score);
}

TEST_F(SearchTest, PickerSkipsAHashMoveNotInTheList) {
    set_position(START);
    clear_memory();
    td.stack[0].picker_started = 0;
    td.stack[ply].tt_move = make_move_word(E1, E8, 0, 0);  // a collision: no such move here
    int score = 0;
    int count = 0;
    bool made = true;
    while (u32 m = next_move(score, -40000, 40000, 256, false, made)) {
        ++count;
        unmake_move();
        EXPECT_NE(m, make_move_word(E1, E8, 0, 0));
    }
    EXPECT_EQ(count, 20);
}

// With deferral the picker still hands over every legal move once and no
// illegal one; the moves it leaves unmade are quiet and give no check. Here
// the knight is pinned, the rook and the pawn can check and king-side
// castling is barred by the black rook.
TEST_F(SearchTest, PickerDefersOnlyLegalQuietMovesWithoutCheck) {
    set_position("4k3/8/3P4/8/1b4r1/8/3N4/4K2R w K - 0 1");
    clear_memory();
    td.stack[0].picker_started = 0;
    td.stack[ply].tt_move = NOMOVE;
    int score = 0, made_count = 0, unmade_count = 0;
    bool made = true;
    while (u32 m = next_move(score, -40000, 40000, 256, true, made)) {
        if (made) {
            ++made_count;
            unmake_move();
            continue;
        }
        ++unmade_count;
        EXPECT_FALSE(move_flags(m) & (F_CAPTURE | F_EP | F_PROMO | F_CASTLE)) << move_to_text(m);
        ASSERT_TRUE(make_move(m)) << move_to_text(m);
        EXPECT_FALSE(in_check) << move_to_text(m);
        unmake_move();
    }
    EXPECT_EQ(made_count + unmade_count, count_legal_moves());
    EXPECT_GT(unmade_count, 5);
    EXPECT_GT(made_count, 0);
}

// Modern profile: the quiet moves passed over before a quiet cutoff lose the
// cutoff's credit, never below zero and never the cutoff move itself; the
// classic profile keeps its history as it was.
TEST_F(SearchTest, PassedOverQuietMovesLoseHistoryOnlyInTheModernProfile) {
    set_position(START);
    const u32 a = root_move("g1f3"), b = root_move("e2e4"), cut = root_move("d2d4");
    const u32 tried[3] = {a, b, cut};
    for (int profile : {PROFILE_CLASSIC, PROFILE_MODERN}) {
        clear_memory();
        search_profile = profile;
        td.history[0][move_from(a)][move_to(a)] = 40;
        td.history[0][move_from(b)][move_to(b)] = 5;
        td.history[0][move_from(cut)][move_to(cut)] = 7;
        penalise_quiet_moves(tried, 3, cut, 3 * 256);
        const bool modern = profile == PROFILE_MODERN;
        EXPECT_EQ(td.history[0][move_from(a)][move_to(a)], modern ? 31 : 40);
        EXPECT_EQ(td.history[0][move_from(b)][move_to(b)], modern ? 0 : 5);
        EXPECT_EQ(td.history[0][move_from(cut)][move_to(cut)], 7);
    }
}

// Modern profile: a quiet cutoff after 1.e4 raises Black's answer in the
// order and lowers the quiet moves tried before it, by their continuation
// entries (which saturate below the limit however often they are credited);
// the classic profile generates the same scores as before.
TEST_F(SearchTest, ContinuationHistoryMovesAnswersInTheModernOrderOnly) {
    set_position(START);
    ASSERT_TRUE(make_move(root_move("e2e4")));
    generate_search_moves();
    auto listed = [](const char* text) {
        for (int i = first_move[ply]; i < first_move[ply + 1]; ++i)
            if (std::strcmp(move_to_uci(move_stack[i].move, false), text) == 0) return move_stack[i].move;
        return u32(NOMOVE);
    };
    const u32 nf6 = listed("g8f6"), d5 = listed("d7d5"), c5 = listed("c7c5");
    ASSERT_TRUE(nf6 && d5 && c5);
    const u32 tried[3] = {nf6, d5, c5};
    int plain[2] = {};
    for (int profile : {PROFILE_CLASSIC, PROFILE_MODERN}) {
        clear_memory();
        search_profile = profile;
        generate_search_moves();
        plain[0] = listed_score(c5), plain[1] = listed_score(nf6);
        credit_continuation(c5, tried, 3, 4 * 256);
        generate_search_moves();
        const int step = profile == PROFILE_MODERN ? CONT_HISTORY_WEIGHT * 32 * 16 : 0;
        EXPECT_EQ(listed_score(c5), plain[0] + step);
        EXPECT_EQ(listed_score(nf6), plain[1] - step);
    }
    for (int i = 0; i < 500; ++i) credit_continuation(c5, tried, 3, 20 * 256);
    generate_search_moves();
    EXPECT_GT(listed_score(c5), plain[0] + CONT_HISTORY_WEIGHT * 16000);
    EXPECT_LE(listed_score(c5), plain[0] + CONT_HISTORY_WEIGHT * CONT_HISTORY_LIMIT);
    EXPECT_LT(listed_score(nf6), plain[1] - CONT_HISTORY_WEIGHT * 16000);
    search_profile = PROFILE_CLASSIC;
    unmake_move();
}

// Late-move reductions: none in the classic profile, in check, near the
// root's first moves, with few plies left or a mate score in the window; in
// the modern profile they grow with depth and move number up to two plies,
// are a ply smaller at principal-variation nodes, and always leave the move
// at least a ply. A move's own record moves it a ply: a counter move is
// reduced one less and, from six plies left on, a move without history or
// with a negative order score one more. The move is made, as in the search:
// White's g1f3 with Black to move.
TEST_F(SearchTest, LateMoveReductionsGrowWithDepthAndMoveNumber) {
    set_position(START);
    clear_memory();
    const u32 nf3 = root_move("g1f3");
    ASSERT_TRUE(make_move(nf3));
    td.history[0][move_from(nf3)][move_to(nf3)] = 100;
    auto lmr = [&](int d, int m, int check, int alpha, int beta, int order = 1000) {
        return late_move_reduction(d * 256, (d - 1) * 256, m, check, alpha, beta, nf3, order);
    };
    search_profile = PROFILE_CLASSIC;
    EXPECT_EQ(lmr(12, 30, 0, 0, 1), 0);
    search_profile = PROFILE_MODERN;
    EXPECT_EQ(lmr(12, 30, 1, 0, 1), 0);  // in check
    EXPECT_EQ(lmr(2, 30, 0, 0, 1), 0);   // two plies left
    EXPECT_EQ(lmr(12, 2, 0, 0, 1), 0);   // second move
    EXPECT_EQ(lmr(12, 30, 0, 30000, 30001), 0);
    for (int with_history : {1, 0}) {
        td.history[0][move_from(nf3)][move_to(nf3)] = with_history ? 100 : 0;
        int previous = 0;
        for (int d = 3; d <= 40; ++d)
            for (int m = 3; m <= 60; ++m) {
                const int scout = lmr(d, m, 0, 0, 1);
                const int at_pv = lmr(d, m, 0, 0, 50);
                ASSERT_GE(scout, 256) << d << " " << m;
                ASSERT_LE(scout, std::min(2, d - 2) * 256) << d << " " << m;
                ASSERT_EQ(scout % 256, 0);
                ASSERT_LE(at_pv, scout);
                if (m > 3) {
                    ASSERT_GE(scout, previous) << d << " " << m;
                }
                if (d > 3) {
                    ASSERT_GE(scout, lmr(d - 1, m, 0, 0, 1));
                }
                previous = scout;
            }
    }
    td.history[0][move_from(nf3)][move_to(nf3)] = 100;
    EXPECT_EQ(lmr(20, 40, 0, 0, 1), 2 * 256);  // the most a move loses
    EXPECT_EQ(lmr(6, 3, 0, 0, 1), 256);
    EXPECT_EQ(lmr(6, 3, 0, 0, 1, 0x400000 + 1000), 0);  // a counter move
    EXPECT_EQ(lmr(6, 3, 0, 0, 1, -200), 2 * 256);      // a negative order score
    td.history[0][move_from(nf3)][move_to(nf3)] = 0;
    EXPECT_EQ(lmr(6, 3, 0, 0, 1), 2 * 256);  // never cut off
    EXPECT_EQ(lmr(5, 3, 0, 0, 1), 256);      // near the frontier: no extra ply
    unmake_move();
}

// Which moves the modern profile may reduce or prune: quiet moves, including
// a piece escaping a pawn and castling, but not a killer, a check or a
// capture (in the classic profile nothing is reduced or pruned at all).
TEST_F(SearchTest, KillersChecksAndCapturesAreNeverLateQuietMoves) {
    clear_memory();
    set_position("4k3/8/8/4pp2/3N4/8/8/R3K3 w Q - 0 1");  // the d4 knight is attacked by a pawn
    td.stack[0].killer1 = root_move("e1d1");
    generate_moves();  // order again with the killer known
    score_moves();
    struct Case {
        const char* move;
        int quiet;
    } cases[] = {
        {"a1a2", 1}, {"e1f2", 1}, {"d4b3", 1}, {"a1a1", 1 /* queenside castling */},
        {"e1d1", 0}, {"a1a8", 0}, {"d4f5", 0},
    };
    for (const Case& c : cases) {
        const int i = find_move_text(c.move) + first_move[0];
        ASSERT_GE(i, first_move[0]) << c.move;
        ASSERT_TRUE(make_move(move_stack[i].move)) << c.move;
        EXPECT_EQ(quiet_late_move(move_stack[i].move, move_stack[i].score, 0), c.quiet) << c.move;
        unmake_move();
    }
    clear_memory();
}

// A scout node without a table move: the modern profile searches it a ply
// shallower (not in check, where the few evasions keep their depth) and
// leaves its moves to the plain order; principal-variation nodes and the
// classic profile keep internal iterative deepening.
TEST_F(SearchTest, ModernScoutNodesWithoutATableMoveAreSearchedAPlyShallower) {
    set_position(START);
    const int deep = engine_settings.iidmindepth;
    struct Case {
        int profile, alpha, beta, depth, check;
        u32 table_move;
        int reduction, iid;
    } cases[] = {
        {PROFILE_MODERN, 0, 1, deep, 0, NOMOVE, 256, 0},
        {PROFILE_MODERN, 0, 1, deep + 2048, 0, NOMOVE, 256, 0},
        {PROFILE_MODERN, 0, 1, deep - 256, 0, NOMOVE, 0, 0},
        {PROFILE_MODERN, 0, 50, deep, 0, NOMOVE, 0, 1},
        {PROFILE_MODERN, 0, 1, deep, 1, NOMOVE, 0, 0},
        {PROFILE_MODERN, 0, 1, deep, 0, root_move("e2e4"), 0, 0},
        {PROFILE_CLASSIC, 0, 1, deep, 0, NOMOVE, 0, 1},
        {PROFILE_CLASSIC, 0, 50, deep, 0, NOMOVE, 0, 1},
    };
    for (const Case& c : cases) {
        search_profile = c.profile;
        td.stack[ply].tt_move = c.table_move;
        EXPECT_EQ(iterative_reduction(c.alpha, c.beta, c.depth, c.check), c.reduction)
            << c.profile << " " << c.beta << " " << c.depth << " " << c.check;
        EXPECT_EQ(iid_wanted(c.alpha, c.beta), c.iid) << c.profile << " " << c.beta;
    }
    td.stack[ply].tt_move = NOMOVE;
    search_profile = PROFILE_CLASSIC;
}

// Which nodes test their table move for being singular: the modern profile
// only, below the root, not in check or on the first line, six plies or more
// left, a lower or exact bound from the table at most three plies shallower,
// and no mate score.
TEST_F(SearchTest, OnlyDeepModernNodesWithAGoodTableEntryTestForASingularMove) {
    set_position(START);
    const u32 e4 = root_move("e2e4");
    const int d = 8 * 256;
    struct Case {
        int profile, at_ply, check, on_first_line, depth;
        u32 table_move;
        int draft, bound, score, wanted;
    } cases[] = {
        {PROFILE_MODERN, 2, 0, 0, d, e4, d, BOUND_LOWER, 30, 1},
        {PROFILE_MODERN, 2, 0, 0, d, e4, d - 768, BOUND_EXACT, -30, 1},
        {PROFILE_MODERN, 2, 0, 0, 6 * 256, e4, 6 * 256, BOUND_LOWER, 30, 1},
        {PROFILE_CLASSIC, 2, 0, 0, d, e4, d, BOUND_LOWER, 30, 0},
        {PROFILE_MODERN, 0, 0, 0, d, e4, d, BOUND_LOWER, 30, 0},             // root
        {PROFILE_MODERN, 2, 1, 0, d, e4, d, BOUND_LOWER, 30, 0},             // in check
        {PROFILE_MODERN, 2, 0, 1, d, e4, d, BOUND_LOWER, 30, 0},             // first line
        {PROFILE_MODERN, 2, 0, 0, 5 * 256, e4, d, BOUND_LOWER, 30, 0},       // too shallow
        {PROFILE_MODERN, 2, 0, 0, d, NOMOVE, d, BOUND_LOWER, 30, 0},         // no table move
        {PROFILE_MODERN, 2, 0, 0, d, e4, d, BOUND_UPPER, 30, 0},             // upper bound
        {PROFILE_MODERN, 2, 0, 0, d, e4, d - 1024, BOUND_LOWER, 30, 0},      // entry too shallow
        {PROFILE_MODERN, 2, 0, 0, d, e4, d, BOUND_LOWER, 31000, 0},          // mate score
    };
    for (const Case& c : cases) {
        search_profile = c.profile;
        ply = c.at_ply;
        td.first_line = c.on_first_line;
        td.stack[ply].tt_move = c.table_move;
        EXPECT_EQ(singular_wanted(c.depth, c.draft, c.bound, c.score, c.check), c.wanted)
            << c.profile << " " << c.at_ply << " " << c.depth << " " << c.draft << " " << c.bound << " " << c.score;
    }
    EXPECT_LT(singular_bound(100, d), 100);
    ply = 0;
    td.first_line = 0;
    td.stack[ply].tt_move = NOMOVE;
    search_profile = PROFILE_CLASSIC;
}

// Reverse futility: only a modern frontier node (a static score known, at
// most three plies left) whose static score beats beta by 100 centipawns a
// ply returns at once, with that score less the margin; never for a side
// with pawns alone, where zugzwang is common.
TEST_F(SearchTest, ReverseFutilityCutsOnlyModernFrontierNodesFarAboveBeta) {
    struct Case {
        int profile;
        const char* fen;
        int eval, beta, plies, result;
    } cases[] = {
        {PROFILE_MODERN, START, 250, 100, 1, 150},
        {PROFILE_MODERN, START, 400, 100, 3, 100},
        {PROFILE_MODERN, START, 399, 100, 3, -MATE},
        {PROFILE_MODERN, START, 900, 100, 4, -MATE},    // too deep
        {PROFILE_MODERN, START, -MATE, 100, 1, -MATE},  // no static score: not a frontier node
        {PROFILE_MODERN, "4k3/pppp4/8/8/8/8/PPPP4/4K3 w - - 0 1", 900, 100, 1, -MATE},
        {PROFILE_MODERN, "4k3/pppp4/8/8/8/8/PPPP4/3NK3 w - - 0 1", 900, 100, 1, 800},
        {PROFILE_MODERN, "4k3/pppp4/8/8/8/8/PPPP4/3NK3 b - - 0 1", 900, 100, 1, -MATE},
        {PROFILE_CLASSIC, START, 900, 100, 1, -MATE},
    };
    for (const Case& c : cases) {
        search_profile = c.profile;
        set_position(c.fen);
        const int eval = c.profile == PROFILE_CLASSIC ? frontier_eval(0, 1, 0, 0) : c.eval;
        EXPECT_EQ(reverse_futility(eval, c.beta, c.plies * 256 + 64), c.result) << c.fen << " " << c.eval;
    }
    search_profile = PROFILE_CLASSIC;
}

// After a move whose man then attacks the king's square or one next to it
// (the queen or bishop on f7), the side to move may not stand on its static
// score, and a scout node without a table move keeps its depth; after a move
// elsewhere both apply. The move itself, searched late in its list, is
// reduced a ply less from six plies on.
TEST_F(SearchTest, AMoveThatReachesTheKingStopsReverseFutilityAndTheShallowerScoutAndIsReducedLess) {
    search_profile = PROFILE_MODERN;
    const int deep = engine_settings.iidmindepth;
    struct Case {
        const char* move;
        int futility, reduction, late_six;  // late_six: the move's own reduction, third move, six plies
    } cases[] = {
        {"d1h5", -MATE, 0, 256},
        {"f1c4", -MATE, 0, 256},
        {"g1f3", 800, 256, 512},
        {"b1c3", 800, 256, 512},
    };
    for (const Case& c : cases) {
        set_position("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2");
        const u32 move = root_move(c.move);
        td.history[0][move_from(move)][move_to(move)] = 0;
        ASSERT_EQ(make_move(move), 1) << c.move;
        td.stack[ply].tt_move = NOMOVE;
        EXPECT_EQ(reverse_futility(900, 100, 256 + 64), c.futility) << c.move;
        EXPECT_EQ(iterative_reduction(0, 1, deep, 0), c.reduction) << c.move;
        // the move itself, once made, as a late quiet move of its node: the
        // king's attacker loses a ply less from six plies on, not nearer
        EXPECT_EQ(late_move_reduction(6 * 256, 5 * 256, 3, 0, 0, 1, move, 1000), c.late_six) << c.move;
        EXPECT_EQ(late_move_reduction(5 * 256, 4 * 256, 3, 0, 0, 1, move, 1000), 256) << c.move;
        unmake_move();
    }
    search_profile = PROFILE_CLASSIC;
}
