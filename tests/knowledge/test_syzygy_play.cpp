// Won table endings played out by the real engine with only the Syzygy
// tables: it must mate before the fifty-move rule ends the game, never
// letting the win slip, while the defence picks the longest resistance
// the distance-to-zeroing tables know.
#include <tbprobe.h>

#include <fstream>
#include <vector>

#include "engine_process.h"
#include "syzygy_fixture.h"

namespace {

// The move the tables choose for the side to move on the referee's board
// (the slowest loss for a defender), as a move of the ply-0 list, or 0.
u32 table_move() {
    ply = 0;
    generate_moves();
    auto lib = [](u64 b) { return __builtin_bswap64(b); };
    const u64 kings = (u64(1) << (white_king_sq ^ 56)) | (u64(1) << (black_king_sq ^ 56));
    const unsigned r =
        tb_probe_root(lib(Whitepieces), lib(Blackpieces), kings, lib(Whitequeens | Blackqueens),
                      lib(Whiterooks | Blackrooks), lib(Whitebishops | Blackbishops), lib(Whiteknights | Blackknights),
                      lib(Whitepawns | Blackpawns), unsigned(fifty), 0, ep_square < 0 ? 0 : unsigned(ep_square ^ 56),
                      side == WHITE, nullptr);
    if (r == TB_RESULT_FAILED || r == TB_RESULT_CHECKMATE || r == TB_RESULT_STALEMATE) return 0;
    const int from = int(TB_GET_FROM(r)) ^ 56, to = int(TB_GET_TO(r)) ^ 56;
    constexpr int promo_piece[5] = {0, QUEEN, ROOK, BISHOP, KNIGHT};
    const int promo = promo_piece[TB_GET_PROMOTES(r) & 7];
    for (int i = first_move[0]; i < first_move[1]; ++i) {
        const u32 m = move_stack[i].move;
        if (move_from(m) == from && move_to(m) == to && ((move_flags(m) & F_PROMO) ? move_promo(m) == promo : !promo))
            return m;
    }
    return 0;
}

bool has_legal_move() {
    ply = 0;
    generate_moves();
    for (int i = first_move[0]; i < first_move[1]; ++i)
        if (make_move(move_stack[i].move)) {
            unmake_move();
            return true;
        }
    return false;
}

struct Game {
    const char* name;
    const char* fen;  // the engine's side wins
};

const Game kGames[] = {
    {"KBNvK", "8/8/8/4k3/8/8/8/KBN5 w - - 0 1"},
    {"KQvKR", "8/8/8/8/3k4/8/3r4/K6Q w - - 0 1"},
    {"KQvKR, Black wins", "k7/7q/3R4/8/3K4/8/8/8 b - - 0 1"},
    {"KRvKB", "8/8/R7/8/8/3K4/8/1k4b1 w - - 0 1"},
};

class SyzygyPlay : public SyzygyTest {
protected:
    void SetUp() override {
        SyzygyTest::SetUp();
        ASSERT_EQ(syzygy_init(syzygy_dir().c_str(), ""), 4);
    }
};

}  // namespace

TEST_F(SyzygyPlay, WonEndingsAreMatedWithinTheFiftyMoveRule) {
    TempDir dir("syzygy-play");
    std::ofstream(dir.path + "/play.ini") << "log off\nhash 4096\nlearning 0\nresign 0\nbookfile none\n"
                                          << "tbpath /nonexistent-morvik\nSyzygyPath " << syzygy_dir() << "\n";
    for (const Game& g : kGames) {
        SCOPED_TRACE(g.name);
        EngineProcess e;
        e.start(dir.path, "morvik", "play");
        e.send("uci\n");
        ASSERT_TRUE(e.wait_for("uciok"));
        EXPECT_EQ(e.count("Syzygy tables: 70 files, up to 4 men"), 1) << e.out;
        ASSERT_EQ(setboard(g.fen), 1);
        std::string moves;
        int answers = 0, engine_moves = 0;
        bool mated = false;
        for (int n = 0; n < 200 && !mated; ++n) {
            e.send("position fen " + std::string(g.fen) + (moves.empty() ? "" : " moves" + moves) + "\ngo depth 6\n");
            ASSERT_TRUE(e.wait_for("bestmove ", ++answers)) << e.out.substr(e.out.size() > 2000 ? e.out.size() - 2000 : 0);
            const std::size_t at = e.out.rfind("bestmove ");
            const std::string text = e.out.substr(at + 9, e.out.find_first_of(" \n", at + 9) - at - 9);
            if (engine_moves == 0) {
                // The first answer reports a table win (or a mate).
                const std::size_t info = e.out.rfind("score ", at);
                ASSERT_NE(info, std::string::npos);
                const std::string score = e.out.substr(info, e.out.find(' ', info + 9) - info);
                const bool mate = score.rfind("score mate ", 0) == 0;
                EXPECT_TRUE(mate || (score.rfind("score cp ", 0) == 0 && std::stoi(score.substr(9)) > 28900)) << score;
            }
            ply = 0;
            generate_moves();
            const int i = find_uci_move(text.c_str(), false);
            ASSERT_GE(i, 0) << "illegal move " << text << " in " << board_to_fen();
            ASSERT_TRUE(make_move(move_stack[first_move[0] + i].move));
            ++engine_moves;
            moves += " " + text;
            if (!has_legal_move()) {
                EXPECT_TRUE(in_check) << "stalemate in " << board_to_fen();
                mated = in_check;
                break;
            }
            // Still lost for the defender, with the fifty-move rule not yet over.
            ASSERT_EQ(syzygy_probe_wdl(), SYZYGY_LOSS) << "the win slipped after " << text << ": " << board_to_fen();
            ASSERT_LT(fifty, 100) << board_to_fen();
            const u32 reply = table_move();
            ASSERT_NE(reply, 0u) << board_to_fen();
            moves += std::string(" ") + move_to_uci(reply, false);
            ASSERT_TRUE(make_move(reply));
        }
        EXPECT_TRUE(mated) << "no mate after " << engine_moves << " moves: " << board_to_fen();
        std::printf("%s: mate in %d moves\n", g.name, engine_moves);
        e.send("quit\n");
        EXPECT_EQ(e.finish(), 0);
    }
}
