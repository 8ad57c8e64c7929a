// Evaluation-only masks built at start-up: the rule-of-the-square regions.
#include "eval/eval.h"
#include "eval/eval_view.h"

// Region of a white pawn on row r (r moves to go, a pawn on row 6 counting
// as on row 5): rows 0..r and files within r of the pawn's file.
static u64 square_region(int row, int file) {
    if (row >= 7) return ~u64(0);
    const int r = row == 6 ? 5 : row;
    u64 b = 0;
    for (int y = 0; y <= r; y++)
        for (int x = 0; x < 8; x++)
            if (x - file <= r && file - x <= r) b |= bit(square_at(y, x));
    return b;
}

void init_eval_tables() {
    for (int sq = 0; sq < 64; sq++) {
        square_zone[sq] = square_region(row_of(sq), file_of(sq));
        big_square_zone[sq] = square_region(row_of(sq) + 1, file_of(sq));
    }
}
