// Random legal walks: after every make and unmake the consistency check is
// silent, every global of the position is restored, the incremental keys
// equal the keys from scratch and key_after_move predicts make_move's key.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "board_util.h"

namespace {

#ifdef NDEBUG
constexpr int GAMES_PER_START = 6;
#else
constexpr int GAMES_PER_START = 2;
#endif
constexpr int MAX_GAME_LENGTH = 160;

struct WalkCounts {
    int moves = 0, castles = 0, promotions = 0, en_passant = 0, refused = 0;
};

// Tries every move of the ply-0 list with make/unmake; returns the legal ones.
std::vector<u32> check_every_move(WalkCounts& counts) {
    std::vector<u32> legal;
    PositionSnapshot before = take_snapshot();
    for (int i = first_move[ply]; i < first_move[ply + 1]; i++) {
        u32 m = move_stack[i].move;
        u64 predicted;
        key_after_move(m, predicted);
        if (!make_move(m)) {
            counts.refused++;
            EXPECT_EQ(snapshot_difference(before, take_snapshot()), "") << "refused " << move_to_text(m);
            continue;
        }
        legal.push_back(m);
        EXPECT_EQ(Hashkey, predicted) << board_to_fen();
        u64 key, pawn_key;
        compute_keys(key, pawn_key, castle_flags, ep_square);
        EXPECT_EQ(Hashkey, key);
        EXPECT_EQ(PawnHashkey, pawn_key);
        EXPECT_EQ(board_check(), 0) << board_to_fen() << "\n" << take_output();
        unmake_move();
        EXPECT_EQ(board_check(), 0) << take_output();
        std::string diff = snapshot_difference(before, take_snapshot());
        EXPECT_EQ(diff, "") << "after " << move_to_text(m) << " in " << board_to_fen();
        if (!diff.empty()) break;
    }
    return legal;
}

// Goes `depth` random moves down, then takes them back one by one, comparing
// each level with its snapshot.
void excursion(std::mt19937& rng, int depth) {
    std::vector<PositionSnapshot> stack;
    for (int d = 0; d < depth; d++) {
        generate_moves();
        std::vector<u32> legal;
        PositionSnapshot here = take_snapshot();
        for (int i = first_move[ply]; i < first_move[ply + 1]; i++)
            if (make_move(move_stack[i].move)) {
                legal.push_back(move_stack[i].move);
                unmake_move();
            }
        if (legal.empty()) break;
        stack.push_back(here);
        ASSERT_EQ(make_move(legal[rng() % legal.size()]), 1);
    }
    while (!stack.empty()) {
        unmake_move();
        ASSERT_EQ(snapshot_difference(stack.back(), take_snapshot()), "");
        stack.pop_back();
    }
}

// Random games from one start; castling and promotions are favoured.
void walk_from(const char* fen, unsigned seed, WalkCounts& counts) {
    std::mt19937 rng(seed);
    for (int game = 0; game < GAMES_PER_START; game++) {
        must_setboard(fen);
        for (int step = 0; step < MAX_GAME_LENGTH; step++) {
            generate_moves();
            std::vector<u32> legal = check_every_move(counts);
            if (testing::Test::HasFailure() || legal.empty()) return;
            if (step % 17 == 3) excursion(rng, 6);
            generate_moves();
            u32 chosen = legal[rng() % legal.size()];
            for (u32 m : legal)
                if ((move_flags(m) & (F_CASTLE | F_PROMO | F_EP)) && rng() % 2) chosen = m;
            counts.castles += (move_flags(chosen) & F_CASTLE) != 0;
            counts.promotions += (move_flags(chosen) & F_PROMO) != 0;
            counts.en_passant += (move_flags(chosen) & F_EP) != 0;
            ASSERT_EQ(make_move(chosen), 1);
            ply = 0;  // game level: the next move list is generated at ply 0
            counts.moves++;
        }
    }
}

}  // namespace

TEST(RandomWalk, NormalStarts) {
    const char* starts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "rnbqkb1r/pp1p1ppp/5n2/2pPp3/8/8/PPP1PPPP/RNBQKBNR w KQkq c6 0 4",
    };
    WalkCounts counts;
    unsigned seed = 1;
    for (const char* fen : starts) walk_from(fen, seed++, counts);
    EXPECT_GT(counts.moves, 1000);
    EXPECT_GT(counts.castles, 5);
    EXPECT_GT(counts.promotions, 5);
    EXPECT_GT(counts.en_passant, 0);
    EXPECT_GT(counts.refused, 0);
}

TEST(RandomWalk, FischerRandomStarts) {
    // King and rooks on many files, including king and rook side by side and
    // kings that stay on g1 or c1 when castling.
    const char* starts[] = {
        "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq -",
        "qrkbbnnr/pppppppp/8/8/8/8/PPPPPPPP/QRKBBNNR w KQkq -",
        "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w KQkq -",
        "nrbbqnkr/pppppppp/8/8/8/8/PPPPPPPP/NRBBQNKR w KQkq -",
        "rbbqnkrn/pppppppp/8/8/8/8/PPPPPPPP/RBBQNKRN w KQkq -",
        "1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w KQkq -",
        "r5kr/pppppppp/8/8/8/8/PPPPPPPP/RK5R w KQkq -",
    };
    WalkCounts counts;
    unsigned seed = 100;
    for (const char* fen : starts) walk_from(fen, seed++, counts);
    EXPECT_GT(counts.moves, 1000);
    EXPECT_GT(counts.castles, 10);
}
