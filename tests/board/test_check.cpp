// The consistency check names what went out of step.
#include <gtest/gtest.h>

#include "board_util.h"

// Damages one global at a time or two together and compares the exact text that board_check
// prints, after showing that an intact position prints nothing.
TEST(BoardCheck, SilentOnSetUpPositions) {
    must_setboard("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    EXPECT_EQ(board_check(), 0);
    EXPECT_EQ(take_output(), "");
}

TEST(BoardCheck, CatchesDamage) {
    must_setboard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    R45 &= clear_mask_r45[E1];
    EXPECT_EQ(board_check(), 1);
    EXPECT_EQ(take_output(), "R45 square 60 should contain a piece: 6\nBitboard R45 not correct\n");
    // Rebuilt from All, so the next report holds only the new damage.
    R45 = rotate_R45(All);
    Blackrooks |= set_mask[H1];
    EXPECT_EQ(board_check(), 1);
    EXPECT_EQ(take_output(), "Blackrooks square 63 is set, but a white rook is present\n");
    Blackrooks &= clear_mask[H1];
    // Two faults at once: both are reported, yet the result stays 1.
    pawn_count++;
    Hashkey ^= 5;
    EXPECT_EQ(board_check(), 1);
    EXPECT_EQ(take_output(),
              "pawn_count(17) does not correspond with number of pieces on the board(16)\n"
              "Hashkey not correct. Difference: 5\n");
    must_setboard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
}
