// Tables and keys: the exact Zobrist keys, rotated layouts, line attacks.
#include <gtest/gtest.h>

#include <random>

#include "board_util.h"

// Checks the fixed tables behind position keys and sliding-piece attacks. Known key and bit
// positions pin down the layouts, and a slow ray walk then confirms the fast lookups on random
// boards. The attack lookups read the global occupancy and its three rotated copies, which must
// describe the same board.
TEST(Tables, ZobristKeys) {
    EXPECT_EQ(zobrist[0][0], 0x039B11BF4890D6A4ull);
    init_zobrist();  // a second call changes nothing
    EXPECT_EQ(zobrist[0][0], 0x039B11BF4890D6A4ull);
    // The side to move is not part of the key.
    must_setboard("4k3/8/8/8/8/8/8/4K3 w - -");
    u64 white = Hashkey;
    must_setboard("4k3/8/8/8/8/8/8/4K3 b - -");
    EXPECT_EQ(Hashkey, white);
}

TEST(Tables, RotatedLayouts) {
    // In this layout a file becomes one byte, running from rank 1 to rank 8: a1 is bit 0, a8 bit
    // 7, and h1 starts the last byte at 56.
    EXPECT_EQ(rotate_R90(set_mask[A1]), u64(1) << 0);
    EXPECT_EQ(rotate_R90(set_mask[A8]), u64(1) << 7);
    EXPECT_EQ(rotate_R90(set_mask[H1]), u64(1) << 56);
    EXPECT_EQ(rotate_R90(set_mask[H8]), u64(1) << 63);
    EXPECT_EQ(rotate_R45(set_mask[A8]), u64(1) << 0);
    EXPECT_EQ(rotate_R45(set_mask[H1]), u64(1) << 63);
    EXPECT_EQ(rotate_L45(set_mask[H8]), u64(1) << 0);
    EXPECT_EQ(rotate_L45(set_mask[A1]), u64(1) << 63);
    // The diagonals are packed one after another from the corner a8. Seven shorter ones, 1 + 2 +
    // ... + 7 = 28 bits, come before the long one from a1, whose eight squares need the mask 255.
    EXPECT_EQ(shift45[A1], 28);
    EXPECT_EQ(mask45[A1], 255);
}

TEST(Tables, RankAttackExample) {
    int e4 = square("e4");
    u64 occupancy = set_mask[square("c4")] | set_mask[square("g4")] | set_mask[e4];
    u64 expected = set_mask[square("c4")] | set_mask[square("d4")] | set_mask[square("f4")] | set_mask[square("g4")];
    // The shift brings the piece's rank down to the low byte, which indexes the table. Blockers on
    // c4 and g4 are included in the attack set, but b4 and h4 behind them are not.
    EXPECT_EQ(rank_attacks[e4][(occupancy >> (e4 & ~7)) & 255], expected);
}

// The table lookups through the rotated boards equal a ray walk, for random
// occupancies.
TEST(Tables, LineAttacksAgreeWithRayWalk) {
    std::mt19937_64 rng(3);
    u64 saved_all = All, saved_r90 = R90, saved_r45 = R45, saved_l45 = L45;
    for (int trial = 0; trial < 300; trial++) {
        // Combining two random words leaves about a quarter of the squares occupied, so rays of
        // varied length occur.
        All = rng() & rng();
        R90 = rotate_R90(All);
        R45 = rotate_R45(All);
        L45 = rotate_L45(All);
        for (int sq = 0; sq < 64; sq++) {
            u64 rook = 0, bishop = 0;
            const int steps[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
            for (int k = 0; k < 8; k++) {
                int r = row_of(sq) + steps[k][0], f = file_of(sq) + steps[k][1];
                while (r >= 0 && r < 8 && f >= 0 && f < 8) {
                    (k < 4 ? rook : bishop) |= set_mask[8 * r + f];
                    // The blocker's square was added just before this stop, so it counts as
                    // attacked.
                    if (All & set_mask[8 * r + f]) break;
                    r += steps[k][0];
                    f += steps[k][1];
                }
            }
            ASSERT_EQ(rook_attack_set(sq), rook) << sq;
            ASSERT_EQ(bishop_attack_set(sq), bishop) << sq;
        }
    }
    All = saved_all;
    R90 = saved_r90;
    R45 = saved_r45;
    L45 = saved_l45;
}
