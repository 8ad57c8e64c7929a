// Attack sets, check detection and static exchange evaluation.
#include <gtest/gtest.h>

#include "board_util.h"

TEST(Exchange, SeeCases) {
    struct Case {
        const char* fen;
        const char* move;
        int promotion;
        int expected;
    } cases[] = {
        {"4k3/8/2p5/3p4/8/8/8/3RK3 w - -", "d1d5", 0, 100 - 517},      // pawn defended by a pawn
        {"4k3/8/8/3p4/8/8/8/3RK3 w - -", "d1d5", 0, 100},              // undefended pawn
        {"4k3/8/8/3p4/8/8/8/3RK3 w - -", "d1d4", 0, 0},                // quiet move, nothing to lose
        // Knight defended by a bishop; the second queen behind joins by x-ray
        // and wins the bishop back.
        {"7k/8/5b2/4n3/8/8/1Q6/Q6K w - -", "b2e5", 0, 315 - 987 + 320},
        {"7k/8/5b2/4n3/8/8/1Q6/7K w - -", "b2e5", 0, 315 - 987},
        // A man defended only by the king, with a second attacker: no king recapture.
        {"8/8/8/4k3/4p3/8/4R3/K3R3 w - -", "e2e4", 0, 100},
        {"8/8/8/4k3/4p3/8/4R3/K7 w - -", "e2e4", 0, 100 - 517},
        // En passant: the target square is empty.
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", 0, 0},
        // Pawn takes a rook on the last rank and promotes to a queen.
        {"r3k3/1P6/8/8/8/8/8/4K3 w - -", "b7a8", QUEEN, 517 + 987 - 100},
    };
    for (const Case& c : cases) {
        must_setboard(c.fen);
        EXPECT_EQ(see(square(c.move), square(c.move + 2), c.promotion), c.expected) << c.fen;
    }
}

TEST(Exchange, KingInCheck) {
    must_setboard("4r2k/8/8/8/8/8/8/4K3 w - -");
    EXPECT_EQ(king_in_check(WHITE), 1);
    EXPECT_EQ(in_check, 1);
    must_setboard("4r2k/8/8/8/4N3/8/8/4K3 w - -");
    EXPECT_EQ(king_in_check(WHITE), 0);
    EXPECT_EQ(king_in_check(BLACK), 0);
}

// Every attack question agrees with a plain walk over the board, the king
// zone test (a man attacks a square or one next to it) for every pair of squares.
TEST(Exchange, AttacksAgreeWithBoardWalk) {
    const char* fens[] = {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
                          "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
                          "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -"};
    for (const char* fen : fens) {
        must_setboard(fen);
        u64 attackers[64];
        for (int sq = 0; sq < 64; sq++) {
            u64 expected = 0;
            for (int from = 0; from < 64; from++) {
                int c = board[from], kind = c < 0 ? -c : c;
                if (!c) continue;
                int dr = row_of(sq) - row_of(from), df = file_of(sq) - file_of(from);
                int adr = dr < 0 ? -dr : dr, adf = df < 0 ? -df : df;
                bool hits = false;
                if (kind == PAWN) hits = adf == 1 && dr == (c > 0 ? -1 : 1);
                else if (kind == KNIGHT) hits = (adr == 1 && adf == 2) || (adr == 2 && adf == 1);
                else if (kind == KING) hits = adr <= 1 && adf <= 1 && (adr || adf);
                else {
                    bool straight = (dr == 0) != (df == 0), diagonal = adr == adf && adr != 0;
                    bool can = (kind == ROOK && straight) || (kind == BISHOP && diagonal) ||
                               (kind == QUEEN && (straight || diagonal));
                    hits = can && !(between[from][sq] & All);
                }
                if (hits) expected |= set_mask[from];
            }
            u64 got;
            attacks_to(sq, got);
            EXPECT_EQ(got, expected) << fen << " square " << sq;
            EXPECT_EQ(attacked_by_white(sq), (expected & Whitepieces) != 0) << sq;
            EXPECT_EQ(attacked_by_black(sq), (expected & Blackpieces) != 0) << sq;
            attackers[sq] = expected;
        }
        for (int from = 0; from < 64; from++)
            for (int k = 0; k < 64; k++) {
                const int kind = board[from] < 0 ? -board[from] : board[from];
                bool hits = false;
                for (int sq = 0; sq < 64; sq++)
                    hits |= distance[k][sq] <= 1 && (attackers[sq] & set_mask[from]) && kind != KING;
                EXPECT_EQ(attacks_king_zone(from, k), hits) << fen << " from " << from << " king " << k;
            }
    }
}
