// Edge cases of the evaluation, stage by stage, as tables of positions.
#include "eval/eval_view.h"
#include "eval_fixture.h"

using namespace evaltest;

namespace {

struct FenCase {
    const char* fen;
    int expect;
};

TEST(EvalRecogniser, DeadDrawsGradedByMaterial) {
    const FenCase cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - -", 0},
        {"4k3/8/8/8/8/8/8/2B1K3 w - -", 1},    // KB v K: +1 for the bishop side to move
        {"4k3/8/8/8/8/8/8/2B1K3 b - -", -1},
        {"4k3/8/8/8/8/8/8/1NN1K3 w - -", 1},   // two knights cannot force mate
        {"4kb2/8/8/8/8/8/8/1N2K3 w - -", 0},   // knight against bishop
        {"8/8/8/8/8/8/p7/1k2K2Q b - -", -1},   // queen against the a2 pawn, king b1, Black to move
        {"8/8/8/8/8/8/2p5/1k4KQ w - -", 1},    // c2 pawn, white king too far (g-file)
    };
    for (const FenCase& c : cases) EXPECT_EQ(eval_of(c.fen), c.expect) << c.fen;
    set_fen("4k3/8/8/8/8/8/8/1BB1K3 w - -");  // two bishops can win
    EXPECT_NE(win_chances(), 0);
    set_fen("7Q/8/8/8/8/3K4/2p5/1k6 w - -");  // c2 pawn, white king near: no draw
    EXPECT_NE(win_chances(), 0);
}

TEST(EvalRecogniser, RookPawnAndWrongBishop) {
    struct Case {
        const char* fen;
        int flags;
    };
    const Case cases[] = {
        {"7k/8/8/8/P7/8/8/1B2K3 w - -", 1},  // light bishop covers a8: White can win
        {"k7/8/8/8/P7/8/8/2B1K3 w - -", 0},  // dark bishop, king in the corner: White cannot
        {"1k6/8/8/8/8/8/P7/4K3 w - -", 0},   // bare rook pawn, king next to the corner
        {"k7/P7/8/8/8/8/8/1N2K3 w - -", 0},  // knight and a7 pawn, king on a8
    };
    for (const Case& c : cases) {
        set_fen(c.fen);
        EXPECT_EQ(win_chances() & 1, c.flags & 1) << c.fen;
    }
}

TEST(EvalMaterial, ImbalancesAndShutInRooks) {
    const FenCase cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0},
        {"4k3/8/8/8/8/8/8/6KR w - -", 517 - 28},        // king g1 without rights, rook h1
        {"4k3/8/8/8/8/8/8/4K2R w K -", 517},            // right held, h2 empty
        {"4k3/8/8/8/8/8/7R/4K2R w K -", 2 * 517 - 14},  // castling rook shut in by h2
        {"3qk3/8/8/8/8/8/8/2QQK3 w - -", 987 - 100},    // two queens against one
        {"4k3/8/8/8/8/8/PPP5/4K1r1 w - -", 300 - 517 + 30 + 3 * 3},
        {"4k3/8/8/8/8/8/PP6/4K1r1 w - -", 200 - 517 + 2 * 3},
        {"1n2k3/P7/8/8/8/8/8/1N2K3 w - -", 100 / 8},    // single pawn on a7, equal pieces
        {"1n2k3/8/8/8/8/8/P7/1N2K3 w - -", 100 * 6 / 8},
        {"1r2k1n1/8/8/8/8/8/8/3QK3 w - -", 987 - 517 - 315 + 7 - 10},  // queen against rook and knight
        {"1n2kb2/8/8/8/8/8/8/3RK3 w - -", 517 - 635 - 50 + 25},        // rook against two minors
    };
    for (const FenCase& c : cases) {
        set_fen(c.fen);
        EXPECT_EQ(evaluate_material(), c.expect) << c.fen;
    }
    set_fen(cases[0].fen);
    EXPECT_EQ(evaluate_base(), 0);
}

TEST(EvalPawns, DuosEscortTrappedBishops) {
    const FenCase pawn_cases[] = {
        {"4k3/8/8/4PP2/8/8/8/4K3 w - -", 2},      // duo on rank 5
        {"4k3/8/8/8/4PP2/8/8/4K3 w - -", 1},      // duo on rank 4
        {"3K4/4P3/8/8/8/8/8/k7 w - -", 95 - 19},  // passer escorted from d8
        {"2K5/4P3/8/8/8/8/8/k7 w - -", 47 - 19},  // from c8: half
        {"8/4P3/3K4/8/8/8/8/k7 w - -", -19},      // king behind: nothing
    };
    for (const FenCase& c : pawn_cases) {
        set_fen(c.fen);
        hash_clear();
        EXPECT_EQ(evaluate_pawns(), c.expect) << c.fen;
    }
    const FenCase bishop_cases[] = {
        {"4k3/B7/1p6/8/8/8/8/4K3 w - -", -108},
        {"4k3/7B/6p1/8/8/8/8/4K3 w - -", -108},
        {"4k3/8/8/8/8/1P6/b7/4K3 w - -", 108},
        {"4k3/B6B/1p4p1/8/8/6P1/7b/4K3 w - -", -108},
    };
    for (const FenCase& c : bishop_cases) {
        set_fen(c.fen);
        EXPECT_EQ(trapped_bishops(), c.expect) << c.fen;
    }
}

TEST(EvalPieces, BishopPairValues) {
    const FenCase cases[] = {
        {"rn1qk1nr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKB1R w KQkq -", 0},  // 16 pawns: nothing
        {"rn1qk1nr/pppp4/8/8/8/8/8/RNBQKB1R w KQkq -", 46},          // 4 pawns
        {"r2qk2r/pppp4/8/8/8/8/8/RNBQKB1R w KQkq -", 56},            // no black minors: 10 more
    };
    for (const FenCase& c : cases) {
        set_fen(c.fen);
        evaluate_base();
        EXPECT_EQ(bishop_pair_terms(), c.expect) << c.fen;
    }
}

TEST(EvalPieces, PinFoundAndScored) {
    set_fen("4k3/p7/2n5/1B6/8/8/P7/4K3 w - -");
    evaluate();
    EXPECT_EQ(pinned_pieces, u64(1) << 18);   // c6
    EXPECT_EQ(pinning_pieces, u64(1) << 25);  // b5
    // The pinned knight may not move; taking its pinner is allowed.
    EXPECT_EQ(exchange_with_pins(18, 35, 0, pinned_pieces, pinning_pieces), -987);
    EXPECT_EQ(exchange_with_pins(18, 25, 0, 0, 0), 320);
}

TEST(EvalExchange, CapturesAndPromotions) {
    struct Case {
        const char* fen;
        int from, to, promo, expect;
    };
    const Case cases[] = {
        {"4k3/8/2p5/3p4/8/8/8/3QK3 w - -", 59, 27, 0, 100 - 987},   // queen takes a defended pawn
        {"4k3/8/8/3p4/8/4N3/8/4K3 w - -", 44, 27, 0, 100},          // knight takes a loose pawn
        {"1r2k3/P7/8/8/8/8/8/4K3 w - -", 8, 1, 5, 517 + 987 - 100},  // pawn takes rook, queens
        {"4k3/P7/8/8/8/8/8/4K3 w - -", 8, 0, 5, 887},               // free promotion
    };
    for (const Case& c : cases) {
        set_fen(c.fen);
        EXPECT_EQ(exchange_with_pins(c.from, c.to, c.promo, 0, 0), c.expect) << c.fen;
    }
}

// passed_pawns run again after a full evaluation (its inputs are then complete).
int passers_of(const char* fen) {
    set_fen(fen);
    evaluate();
    return passed_pawns();
}

TEST(EvalPassers, RacesAndRunners) {
    const FenCase cases[] = {
        {"k7/8/8/5P2/8/8/8/7K b - -", 603},   // outside the square
        {"1k6/8/8/5P2/8/8/8/7K b - -", 0},    // escapes into the square; own king behind
        {"8/4k3/6K1/7P/8/8/8/8 w - -", 603},  // h-pawn shepherded from the g-file
        {"8/4k3/6K1/7P/8/8/8/8 b - -", 0},    // the tempo makes it too close
        {"8/P7/8/8/4k3/8/6n1/7K w - -", 617}, // a7 runs in one against a knight
    };
    for (const FenCase& c : cases) EXPECT_EQ(passers_of(c.fen), c.expect) << c.fen;
}

TEST(EvalScaling, OppositeBishopsAndRookEndings) {
    set_fen("4kb2/4p3/8/8/8/8/4P3/4KB2 w - -");  // bishops on opposite colours, equal
    const int cases[][2] = {{200, 96}, {100, 20}, {-200, -96}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(endgame_scaling(c[0]), c[1]) << c[0];
    set_fen("4k3/8/8/8/8/8/P7/R3K2r w - -");  // rook ending, White's pawns on rook files only
    EXPECT_EQ(endgame_scaling(120), 24);
    EXPECT_EQ(endgame_scaling(300), 180);
}

TEST(EvalKing, OpenHFileAgainstG1) {
    set_fen("k6r/7q/8/8/8/8/5PP1/6K1 w - -");
    evaluate();
    const int open = king_safety_by[0];
    EXPECT_LE(open, -450);
    set_fen("k6r/7q/8/8/8/8/5PPP/6K1 w - -");
    evaluate();
    EXPECT_GT(king_safety_by[0], -450);
    // kingsafety 0 keeps king danger out of the score.
    engine_settings.kingsafety = 0;
    set_fen("k6r/7q/8/8/8/8/5PP1/6K1 w - -");
    const int without = full_evaluation(evaluate_base());
    engine_settings.kingsafety = 100;
    const int with = full_evaluation(evaluate_base());
    EXPECT_EQ(without - with, -(king_safety_by[0] - king_safety_by[1]));
}

TEST(EvalEntry, PatzerAndThreeCheck) {
    engine_settings.patzer = 1;
    EXPECT_EQ(eval_of("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -"), 0);
    EXPECT_EQ(eval_of("4k3/8/8/8/8/8/8/2B1K3 w - -"), 1);  // dead draws still graded
    engine_settings.patzer = 0;
    variant = VARIANT_3CHECK;
    set_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    checks_given[0] = 2;
    EXPECT_EQ(evaluate(), 987 + 1);
    checks_given[0] = 0;
    EXPECT_EQ(evaluate(), 2);  // a non-draw zero
    variant = VARIANT_NORMAL;
}

}  // namespace
