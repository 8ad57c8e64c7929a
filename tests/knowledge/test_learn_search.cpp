// The learning table in the search: the root answered from it, the probes
// near the root, and the learning pass ("learn N").
#include "learn_util.h"
#include "interface/bench.h"
#include "interface/bench_positions.h"
#include "search/search_fixture.h"

namespace {

class LearnSearchTest : public SearchTest {
protected:
    TempDir dir;
    void SetUp() override {
        SearchTest::SetUp();
        std::snprintf(program_name, sizeof program_name, "%s", (dir / "pass").c_str());
    }
    void TearDown() override {
        position_learning = 0;
        book_enabled = 1;
        book_move_played = 1;
        SearchTest::TearDown();
    }
    // Stores a learned result for the position after move text (or the root).
    static void learn_after(const char* text, int score, int depth, u32 move) {
        if (text) {
            ASSERT_EQ(make_move(root_move(text)), 1);
        }
        learn_store(score, depth, move);
        if (text) unmake_move();
    }
};

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Number of times text occurs in out.
int count_of(const std::string& out, const std::string& text) {
    int n = 0;
    for (std::size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
    return n;
}

}  // namespace

TEST_F(LearnSearchTest, LearnedRootIsAnsweredAtTheStartOfTheSearch) {
    set_position(START);
    const u32 learned = root_move("a2a3");
    learn_after(nullptr, 77, 12, learned);
    think_to_depth(1);  // no iteration: only the table can answer
    EXPECT_EQ(best_move, learned);
    EXPECT_EQ(previous_score, 77);
    EXPECT_EQ(learn_probe_enabled, 1);
    // Without bit 0 the table is not consulted.
    engine_settings.learning = 2;
    think_to_depth(1);
    EXPECT_EQ(best_move, NOMOVE);
    EXPECT_EQ(learn_probe_enabled, 0);
}

TEST_F(LearnSearchTest, LearnedMoveThatIsNotLegalIsIgnored) {
    set_position(START);
    learn_after(nullptr, 77, 12, root_move("e2e4") ^ 0x3f00);  // another destination square
    think_to_depth(1);
    EXPECT_EQ(best_move, NOMOVE);
    EXPECT_EQ(learn_probe_enabled, 0);
}

TEST_F(LearnSearchTest, PositionsNearTheRootAreAnsweredFromTheTable) {
    set_position(START);
    // Every reply position is known deeply and even; after d2d4 Black stands badly.
    for (int i = first_move[0]; i < first_move[1]; ++i) {
        ASSERT_EQ(make_move(move_stack[i].move), 1);
        learn_store(std::string(move_to_text(move_stack[i].move)) == "d2d4" ? -123 : 0, 10, NOMOVE);
        unmake_move();
    }
    learn_after(nullptr, 0, 1, root_move("e2e4"));
    think_to_depth(3);
    EXPECT_EQ(best_move, root_move("d2d4"));
    EXPECT_EQ(root_score, 123);
    EXPECT_GT(td.learn_hits, 0);
    EXPECT_GE(td.learn_probes, td.learn_hits);
}

TEST_F(LearnSearchTest, OwnSearchesStoreEveryIteration) {
    set_position(START);
    start_time = clock_ms();
    easy_stop_time = min_stop_time = max_stop_time = start_time + 1073741824L;
    depth_limit = 4;
    searches_out_of_book = 2;
    engine_state = STATE_THINK;
    think();
    const LearnEntry* e = learn_lookup();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->depth, 4);
    EXPECT_EQ(e->move, best_move);
    EXPECT_EQ(e->score, root_score);
    EXPECT_EQ(learn_size[0], 1);
}

TEST_F(LearnSearchTest, LearningPassRunsToTheEndAndLeavesTheBookOff) {
    const char* fen = "4k3/ppp5/8/8/8/8/PPP5/4K3 w - - 0 1";
    set_position(fen);
    book_enabled = 1;
    learn_line(4);
    const std::string out = console_text();
    const int passes = count_of(out, "Iteration ");
    ASSERT_GE(passes, 1);
    EXPECT_NE(out.find("Iteration " + std::to_string(passes) + "\n"), std::string::npos);
    EXPECT_EQ(count_of(out, "White learning file: "), passes) << out;
    EXPECT_EQ(book_enabled, 0);
    EXPECT_EQ(book_move_played, 0);
    EXPECT_EQ(position_learning, 1);
    EXPECT_GT(learn_size[0], 0);
    EXPECT_GT(learn_size[1], 0);
    EXPECT_EQ(read_bytes(dir / "pass.wlp").size(), 32u + 16u * std::size_t(learn_size[0]));
    EXPECT_EQ(read_bytes(dir / "pass.blp").size(), 32u + 16u * std::size_t(learn_size[1]));
    // The last pass ended with a backward phase down to the first position.
    EXPECT_EQ(std::string(board_to_fen()).substr(0, 30), std::string(fen).substr(0, 30));
    EXPECT_EQ(board_check(), 0);
}

TEST_F(LearnSearchTest, LearningPassStopsAfterADecisiveFirstMove) {
    set_position("8/8/8/4k3/8/8/3PK3/8 w - - 0 1");
    const int plies = hply;
    learn_line(4);
    const std::string out = console_text();
    EXPECT_EQ(count_of(out, "Iteration "), 1);
    EXPECT_NE(out.find("\nscore="), std::string::npos);
    EXPECT_EQ(hply, plies + 1);  // the one move was played
    EXPECT_EQ(side, BLACK);
    EXPECT_TRUE(file_exists(dir / "pass.wlp"));
}

TEST_F(LearnSearchTest, LearningPassOnAPositionWithoutMovesPlaysNothing) {
    const char* const fens[] = {
        "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",  // mated
        "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",                                  // stalemate
    };
    for (const char* fen : fens) {
        set_position(fen);
        console_clear();
        const u64 key = Hashkey;
        const int plies = hply;
        learn_line(3);
        EXPECT_EQ(Hashkey, key) << fen;
        EXPECT_EQ(hply, plies) << fen;
        EXPECT_EQ(board_check(), 0);
        EXPECT_EQ(count_of(console_text(), "Iteration "), 1) << fen;
    }
}

TEST_F(LearnSearchTest, BenchmarkIgnoresLearnedPositions) {
    // Every benchmark position, and every position after its first legal
    // move, is in the table with a misleading result.
    engine_settings.learning = 3;
    for (const BenchPosition& p : BENCH_POSITIONS) {
        set_position(p.fen);
        const u32 first = move_stack[first_move[0]].move;
        learn_store(-900, 40, first);
        for (int i = first_move[0]; i < first_move[1]; ++i)
            if (make_move(move_stack[i].move)) {
                learn_store(900, 40, NOMOVE);
                unmake_move();
            }
    }
    const long stored = learn_size[0] + learn_size[1];
    run_benchmark(0);
    EXPECT_EQ(bench_nodes, 547939);
    EXPECT_EQ(engine_settings.learning, 3);
    EXPECT_EQ(learn_size[0] + learn_size[1], stored);  // the benchmark stores nothing either
}
