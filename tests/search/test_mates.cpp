// Forced mates of the reference list are found at a fixed depth with the
// right distance and a first move that forces the mate.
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
    std::ifstream in(std::string(MORVIK_SHARED_DIR) + "/mates.tsv");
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

// Mates up to the given length, searched to 2 * N + 1 plies at most.
static void check_mates(int longest) {
    const std::vector<MateRow> rows = read_mates();
    ASSERT_EQ(rows.size(), 50u);
    for (const MateRow& r : rows) {
        if (r.moves > longest) continue;
        set_position(r.fen.c_str());
        think_to_depth(2 * r.moves + 1);
        const int score = previous_score;
        ASSERT_GT(score, 30000) << r.fen;
        EXPECT_EQ((32768 - score) / 2, r.moves) << r.fen;
        const std::string played = move_to_text(best_move);
        bool listed = false;
        for (const std::string& m : r.first_moves) listed |= m == played;
        EXPECT_TRUE(listed) << r.fen << " played " << played;
    }
}

TEST_F(SearchTest, FindsMatesInOneToThree) { check_mates(3); }
