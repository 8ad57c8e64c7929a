// Forced mates of the reference list are found at a fixed depth with the
// right distance and a first move that forces the mate.
#include <cctype>
#include <set>
#include <fstream>
#include <sstream>
#include <vector>

#include "search_fixture.h"

namespace {

struct MateRow {
    std::string fen;
    int moves;
    std::vector<std::string> first_moves;
};

// Reads fen, mate_in_moves and the comma-separated first moves.
std::vector<MateRow> read_mates() {
    std::vector<MateRow> rows;
    std::ifstream in(shared_file("mates.tsv"));
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::stringstream ss(line);
        MateRow r;
        std::string n, moves;
        std::getline(ss, r.fen, '\t');
        std::getline(ss, n, '\t');
        std::getline(ss, moves, '\t');
        r.moves = std::stoi(n);
        std::stringstream ms(moves);
        for (std::string m; std::getline(ms, m, ',');) r.first_moves.push_back(m);
        rows.push_back(r);
    }
    return rows;
}

}  // namespace

// Mates that this search does not see within 2 * N + 1 plies: the defender
// is in zugzwang and its null move hides the mate (the null move is tried
// before the moves), or the mate needs more depth than the nominal one.
const std::set<std::string> NOT_AT_NOMINAL_DEPTH = {
    "n1N3br/2p1Bpkr/1pP2R1b/pP3Pp1/P5P1/1P1p4/p2P4/K7 w - -",
    "3K4/pp3B2/qrk5/bp2B3/1p1P4/1P6/5P2/8 w - -",
    "8/1B6/8/5p2/8/8/5Qrq/1K1R2bk w - -",
};

// Mates up to the given length, each searched to 2 * N + 1 + extra plies, four
// more for those listed as deeper (the search stops by itself once the mate
// lies within the iteration depth).
static void check_mates(int longest, int extra = 0, const std::set<std::string>& skipped = NOT_AT_NOMINAL_DEPTH,
                        const std::set<std::string>& deeper = {}) {
    const std::vector<MateRow> rows = read_mates();
    ASSERT_EQ(rows.size(), 50u);
    int checked = 0;
    for (const MateRow& r : rows) {
        if (r.moves > longest || skipped.count(r.fen)) continue;
        ++checked;
        set_position(r.fen.c_str());
        think_to_depth(2 * r.moves + 1 + extra + (deeper.count(r.fen) ? 4 : 0));
        const int score = previous_score;
        EXPECT_GT(score, 30000) << r.fen;
        if (score <= 30000) continue;
        EXPECT_EQ((32768 - score) / 2, r.moves) << r.fen;
        const std::string played = move_to_text(best_move);
        if (!r.first_moves.empty() && std::isdigit(static_cast<unsigned char>(r.first_moves[0][0])))
            continue;  // a count of forcing moves instead of a list: any mating move will do
        bool listed = false;
        for (const std::string& m : r.first_moves) listed |= m == played;
        EXPECT_TRUE(listed) << r.fen << " played " << played;
    }
    EXPECT_GT(checked, 15);
}

// The mate searches run on one thread, so the thread sanitizer (thirty times
// slower) has nothing to find in them; the other two builds run them.
#if defined(__SANITIZE_THREAD__)
#define SKIP_UNDER_TSAN() GTEST_SKIP() << "single-threaded search: checked by the release and ASan builds"
#else
#define SKIP_UNDER_TSAN() (void)0
#endif

// Mates in one to three; under the address sanitizer (ten times slower) one and two.
TEST_F(SearchTest, FindsShortMates) {
    SKIP_UNDER_TSAN();
#if defined(__SANITIZE_ADDRESS__)
    check_mates(2);
#else
    check_mates(3);
#endif
}

// Mates behind a quiet move that the modern profile reduces twice over and
// prunes at the frontier, or that its deeper null move hides for a while:
// found with the same distance, but only six plies beyond the nominal depth.
const std::set<std::string> DEEPER_IN_MODERN = {
    "5n2/KR2p3/2pp4/k2p4/P7/pPpN2Bb/5pp1/5rq1 w - -",  // mate in three behind Be5
    "2brrb2/8/p7/7Q/1p1kpPp1/1P1pN1K1/3P4/8 w - -",    // mate in two behind a quiet queen move
};

// The modern profile finds the same mates with the same distances, some of
// them (a mate in two behind a quiet knight move, a mate in three behind a
// quiet bishop move) only beyond the nominal depth: a reduced or pruned quiet
// move hides the mate at first, so two plies more are allowed, six for the
// list above.
TEST_F(SearchTest, FindsShortMatesWithTheModernProfile) {
    SKIP_UNDER_TSAN();
    search_profile = PROFILE_MODERN;
#if defined(__SANITIZE_ADDRESS__)
    check_mates(2, 2, NOT_AT_NOMINAL_DEPTH, DEEPER_IN_MODERN);
#else
    check_mates(3, 2, NOT_AT_NOMINAL_DEPTH, DEEPER_IN_MODERN);
#endif
}

// The last thinking line of a mate search shows the distance: "MATE<n>" in
// the console table, the raw score 32768 - 2n in the xboard line.
TEST_F(SearchTest, MateDistanceInConsoleAndXboardThinkingLines) {
    const std::vector<MateRow> rows = read_mates();
    int checked = 0, in_two = 0;
    for (const MateRow& r : rows) {
        if (r.moves > 2 || NOT_AT_NOMINAL_DEPTH.count(r.fen)) continue;
        if (r.moves == 2 && ++in_two > 2) continue;  // a few longer ones keep it fast
        for (int proto : {PROTOCOL_CONSOLE, PROTOCOL_XBOARD2}) {
            protocol = proto;
            post_thinking = 1;
            set_position(r.fen.c_str());
            console_clear();
            think_to_depth(2 * r.moves + 1);
            const std::string out = console_text();
            if (proto == PROTOCOL_CONSOLE) {
                const std::size_t at = out.rfind("MATE");
                ASSERT_NE(at, std::string::npos) << r.fen << "\n" << out;
                EXPECT_EQ(out.substr(at - 2, 2), "  ") << out;  // a win, not "-MATE"
                EXPECT_EQ(std::atoi(out.c_str() + at + 4), r.moves) << r.fen << "\n" << out;
            } else {
                // Last line of the form "depth marker score centiseconds nodes pv".
                std::string last;
                std::istringstream lines(out);
                for (std::string l; std::getline(lines, l);)
                    if (!l.empty() && std::isdigit(static_cast<unsigned char>(l[0]))) last = l;
                std::istringstream fields(last);
                std::string depth_marker;
                int score = 0;
                fields >> depth_marker >> score;
                EXPECT_EQ(score, 32768 - 2 * r.moves) << r.fen << "\n" << out;
                EXPECT_EQ(out.find("MATE"), std::string::npos) << out;
            }
        }
        ++checked;
    }
    EXPECT_GE(checked, 6);
}
