// The benchmark's node total is the search's fingerprint, and the test-suite
// runner judges positions and prints its summary.
#include <cstdio>
#include <fstream>

#include "interface/bench.h"
#include "search_fixture.h"
#include "shell/test_helpers.h"

namespace {

// Node total of "bench 0" with the default settings (256 kbyte table,
// no learning, no tablebases). A change of the search or the evaluation
// changes it; update it together with such a change.
constexpr long BENCH0_NODES = 547939;
// The same with the modern search profile.
constexpr long BENCH0_MODERN_NODES = 123917;

// Runs "bench 0" and returns its node total.
long bench0() {
    run_benchmark(0);
    return bench_nodes;
}

// Writes a test file into the program's temporary directory and returns its path.
std::string write_suite(const char* name, const std::string& text) {
    const std::string path = program_temp_dir() + "/" + name;
    std::ofstream(path) << text;
    return path;
}

}  // namespace

TEST_F(SearchTest, BenchNodeTotalIsTheSameOnEveryRun) {
    const long first = bench0();
    EXPECT_GT(first, 0);
    EXPECT_EQ(bench0(), first);
    if (BENCH0_NODES != 0) {
        EXPECT_EQ(first, BENCH0_NODES);
    }
    const std::string out = console_text();
    EXPECT_NE(out.find("\n\nTest summary\n------------\n"), std::string::npos);
    EXPECT_NE(out.find("Total nodes=" + std::to_string(first) + "\n"), std::string::npos);
    EXPECT_EQ(engine_state, STATE_IDLE);
    EXPECT_EQ(book_enabled, 1);
}

// The modern profile has its own node total, the same on every run, searches
// a far smaller tree than the classic one, and leaves the classic total
// untouched when switched back.
TEST_F(SearchTest, ModernProfileBenchIsRepeatableAndSmaller) {
    search_profile = PROFILE_MODERN;
    const long modern = bench0();
    EXPECT_EQ(modern, BENCH0_MODERN_NODES);
    EXPECT_EQ(bench0(), modern);
    EXPECT_LT(modern, BENCH0_NODES / 2);
    search_profile = PROFILE_CLASSIC;
    EXPECT_EQ(bench0(), BENCH0_NODES);
}

TEST_F(SearchTest, TestSuiteJudgesAndSummarises) {
    const std::string path = write_suite("suite.txt",
        "title Three mates\r\n"
        "setboard 5K2/8/2qk4/2nPp3/3r4/6B1/B7/3R4 w - e6\n"
        "solution d5e6\n"
        "setboard 7n/BBP2P1P/8/P1PpK3/P5RR/5k2/Pn2NPN1/3Q2b1 w - d6\n"
        "solution c5d6?\n"
        "setboard 8/2N3p1/5b2/k1B2P2/pP4R1/8/K1nn4/8 b - b3\n"
        "solution c2e1 a4b3\n"
        "ending is ignored\n"
        "end\n"
        "setboard 8/8/8/8/8/8/8/8 w - -\n");
    console_clear();
    run_test_suite(2, path.c_str());
    const std::string out = console_text();
    EXPECT_NE(out.find("Three mates \n" + std::string(70, '=') + "\n"), std::string::npos) << out;  // "\r" became a blank
    EXPECT_NE(out.find("solution d5e6 \n"), std::string::npos) << out;
    EXPECT_NE(out.find("Move played: d5e6 ----------------------> solution correct (1/1).\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("Move played: c5d6 ----------------------> solution incorrect (1/2).\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("Move played: a4b3 ----------------------> solution correct (2/3).\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("\n\n\ntest results summary:\n\n"), std::string::npos) << out;
    EXPECT_NE(out.find("time per position................." + std::string(11, ' ') + "2\n"), std::string::npos);
    EXPECT_NE(out.find("percentage right.................." + std::string(10, ' ') + "66\n"), std::string::npos);
    EXPECT_NE(out.find("percentage wrong.................." + std::string(10, ' ') + "33\n"), std::string::npos);
    EXPECT_EQ(engine_state, STATE_IDLE);
}

TEST_F(SearchTest, TestSuiteStopsAtAnUnknownSolutionMove) {
    const std::string path = write_suite("bad.txt",
        "setboard 5K2/8/2qk4/2nPp3/3r4/6B1/B7/3R4 w - e6\n"
        "solution a1a2\n");
    console_clear();
    run_test_suite(1, path.c_str());
    const std::string out = console_text();
    EXPECT_NE(out.find("unknown command"), std::string::npos) << out;
    EXPECT_NE(out.find("Legal moves are:\n "), std::string::npos) << out;
    EXPECT_EQ(out.find("test results summary"), std::string::npos) << out;
    console_clear();
    const std::string missing = program_temp_dir() + "/missing.txt";
    run_test_suite(1, missing.c_str());
    EXPECT_EQ(console_text(), "file " + missing + " does not exist.\n");
}

TEST_F(SearchTest, TestSuiteReadsTheReferenceSuiteFormat) {
    // The first four entries of the reference mate suite (mates in one).
    std::ifstream in(shared_file("suites/mates.txt"));
    ASSERT_TRUE(in.good());
    std::string text, line;
    for (int solutions = 0; solutions < 4 && std::getline(in, line);) {
        text += line + "\n";
        if (line.rfind("solution", 0) == 0) ++solutions;
    }
    text += "end\n";
    const std::string path = write_suite("reference.txt", text);
    console_clear();
    run_test_suite(1, path.c_str());
    const std::string out = console_text();
    EXPECT_NE(out.find("MT.0001 mate in 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("solution correct (4/4).\n"), std::string::npos) << out;
    EXPECT_NE(out.find("total positions searched.........." + std::string(11, ' ') + "4\n"), std::string::npos);
    EXPECT_NE(out.find("percentage right.................." + std::string(9, ' ') + "100\n"), std::string::npos);
}

TEST_F(SearchTest, FirstSearchOutOfBookRecordsABookHole) {
    std::remove("hole.txt");
    set_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    for (const char* text : {"e2e4", "e7e5", "g1f3", "b8c6"}) {
        ply = 0;
        generate_moves();
        ASSERT_EQ(make_move(root_move(text)), 1);
    }
    ply = 0;
    generate_moves();
    engine_settings.bookhole = 10;
    start_time = clock_ms();
    easy_stop_time = min_stop_time = max_stop_time = start_time + 1073741824L;
    depth_limit = 2;
    searches_out_of_book = 0;
    think();
    std::ifstream in("hole.txt");
    std::string line;
    std::getline(in, line);
    const std::string head = "1.e2e4 e7e5 2.g1f3 b8c6 (" + std::string(move_to_text(best_move)) + ") 2/";
    EXPECT_EQ(line.substr(0, head.size()), head) << line;
    std::remove("hole.txt");
}
