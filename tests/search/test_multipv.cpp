// Several lines of analysis: every line its own first move, best first,
// the search reaching its depth however few moves are left; and the
// win/draw/loss figures shown beside a score.
#include <algorithm>
#include <set>
#include <sstream>

#include "search/multipv.h"
#include "search/thinking.h"
#include "search_fixture.h"

namespace {

struct ShownLine {
    int number, depth, score;
    std::string first;
};

// The numbered UCI thinking lines of the console text (mates as +-100000).
std::vector<ShownLine> shown_lines(const std::string& text) {
    std::vector<ShownLine> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string w, kind;
        ShownLine s{0, 0, 0, ""};
        words >> w;
        if (w != "info") continue;
        while (words >> w) {
            if (w == "multipv") words >> s.number;
            else if (w == "depth") words >> s.depth;
            else if (w == "score") {
                words >> kind >> s.score;
                if (kind == "mate") s.score = s.score > 0 ? 100000 - s.score : -100000 - s.score;
            } else if (w == "pv") {
                words >> s.first;
                break;
            }
        }
        lines.push_back(s);
    }
    return lines;
}

// The lines shown for one depth, in the order printed.
std::vector<ShownLine> at_depth(const std::vector<ShownLine>& lines, int depth) {
    std::vector<ShownLine> out;
    for (const ShownLine& s : lines)
        if (s.depth == depth) out.push_back(s);
    return out;
}

class MultiPvTest : public SearchTest {
protected:
    void SetUp() override {
        SearchTest::SetUp();
        protocol = PROTOCOL_UCI;
    }
    void TearDown() override {
        multipv_lines = 1;
        uci_show_wdl = 0;
        SearchTest::TearDown();
    }
};

}  // namespace

// With a line wanted for every move, the last pass has a single move left:
// the search must neither stop there as if the root had one move nor store
// that move as the root's result.
TEST_F(MultiPvTest, EveryMoveGetsItsLineAtEveryDepth) {
    struct Case {
        const char* fen;
        int legal;
    };
    const Case cases[] = {
        {"8/8/8/4k3/8/8/4P3/4K3 w - - 0 1", 6},
        {"4k3/8/8/8/8/8/r7/4K2R w K - 0 1", 12},
    };
    for (const Case& c : cases) {
        set_position(c.fen);
        ASSERT_EQ(count_legal_moves(), c.legal) << c.fen;
        multipv_lines = MULTIPV_MAX;
        console_clear();
        think_to_depth(6);
        const std::vector<ShownLine> lines = shown_lines(console_text());
        for (int d = 2; d <= 6; ++d) {
            const std::vector<ShownLine> shown = at_depth(lines, d);
            ASSERT_EQ(int(shown.size()), c.legal) << c.fen << " depth " << d;
            std::set<std::string> firsts;
            for (int k = 0; k < c.legal; ++k) {
                EXPECT_EQ(shown[k].number, k + 1) << c.fen;
                if (k > 0) {
                    EXPECT_LE(shown[k].score, shown[k - 1].score) << c.fen << " depth " << d;
                }
                firsts.insert(shown[k].first);
            }
            EXPECT_EQ(int(firsts.size()), c.legal) << c.fen << " depth " << d;
        }
        EXPECT_EQ(root_depth, 6) << c.fen;
        EXPECT_EQ(only_move, 0) << c.fen;
        EXPECT_EQ(move_to_uci(best_move, false), at_depth(lines, 6)[0].first) << c.fen;
        EXPECT_EQ(root_excluded_count, 0);
    }
}

// A mate in one leads; the other lines follow with their own scores.
TEST_F(MultiPvTest, MateLeadsTheLines) {
    set_position("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    multipv_lines = 3;
    console_clear();
    think_to_depth(4);
    const std::vector<ShownLine> lines = shown_lines(console_text());
    ASSERT_FALSE(lines.empty());
    const std::vector<ShownLine> last = at_depth(lines, lines.back().depth);
    ASSERT_EQ(last.size(), 3u);
    EXPECT_EQ(last[0].first, "a1a8");
    EXPECT_EQ(last[0].score, 100000 - 1);
    EXPECT_LT(last[1].score, 30000);
    EXPECT_EQ(move_to_uci(best_move, false), std::string("a1a8"));
}

// One line: no line numbers, as before.
TEST_F(MultiPvTest, OneLineIsNotNumbered) {
    set_position("r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8");
    console_clear();
    think_to_depth(4);
    const std::string text = console_text();
    EXPECT_NE(text.find("info depth 4 "), std::string::npos);
    EXPECT_EQ(text.find("multipv"), std::string::npos);
}

// Win/draw/loss: per mille, summing to 1000, a draw likeliest at 0, the
// colours mirrored, the win growing with the score, mates certain.
TEST(WinDrawLoss, FromTheScore) {
    int previous_win = -1;
    for (int s = -3000; s <= 3000; s += 25) {
        int w = 0, d = 0, l = 0, w2 = 0, d2 = 0, l2 = 0;
        score_to_wdl(s, w, d, l);
        score_to_wdl(-s, w2, d2, l2);
        EXPECT_EQ(w + d + l, 1000) << s;
        EXPECT_GE(std::min({w, d, l}), 0) << s;
        EXPECT_EQ(w, l2) << s;
        EXPECT_EQ(d, d2) << s;
        EXPECT_GE(w, previous_win) << s;
        previous_win = w;
    }
    int w = 0, d = 0, l = 0;
    score_to_wdl(0, w, d, l);
    EXPECT_EQ(w, l);
    EXPECT_GT(d, 500);
    score_to_wdl(150, w, d, l);
    EXPECT_EQ(w, 500);
    score_to_wdl(32765, w, d, l);
    EXPECT_EQ(w, 1000);
    score_to_wdl(-32765, w, d, l);
    EXPECT_EQ(l, 1000);
    EXPECT_EQ(w + d, 0);
}
