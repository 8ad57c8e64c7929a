// Perft against the reference counts: every position of perft.tsv (standard
// and Fischer Random) and a sample of the 960 start positions.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "board_util.h"

namespace {

struct PerftRow {
    std::string name, fen;
    int depth;
    u64 nodes;
};

#ifdef NDEBUG
constexpr u64 ROW_CAP = 2000000;           // every row up to this size
constexpr u64 SMALLEST_ROW_CAP = 4000000;  // a position's smallest row up to this
constexpr int DEEP960_EVERY = 48;          // these 960 positions also at depth 4
#else
constexpr u64 ROW_CAP = 100000;
constexpr u64 SMALLEST_ROW_CAP = 700000;
constexpr int DEEP960_EVERY = 960;
#endif

std::vector<PerftRow> read_rows(const char* file) {
    std::ifstream in(shared_path(file));
    EXPECT_TRUE(in.good()) << "missing reference file " << shared_path(file);
    std::vector<PerftRow> rows;
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::stringstream fields(line);
        PerftRow r;
        std::string depth, nodes;
        std::getline(fields, r.name, '\t');
        std::getline(fields, r.fen, '\t');
        std::getline(fields, depth, '\t');
        std::getline(fields, nodes, '\t');
        r.depth = std::stoi(depth);
        r.nodes = std::stoull(nodes);
        rows.push_back(r);
    }
    return rows;
}

// Rows up to the cap, and for each position its smallest row when affordable.
std::vector<PerftRow> select_rows(bool fischer) {
    std::vector<PerftRow> all = read_rows("perft.tsv"), chosen;
    std::map<std::string, PerftRow> smallest;
    for (const PerftRow& r : all) {
        bool is_frc = r.name.rfind("frc-", 0) == 0 || r.name.rfind("xfen-", 0) == 0;
        if (is_frc != fischer) continue;
        if (r.nodes <= ROW_CAP) chosen.push_back(r);
        auto it = smallest.find(r.name);
        if (it == smallest.end() || r.nodes < it->second.nodes) smallest[r.name] = r;
    }
    for (auto& [name, r] : smallest)
        if (r.nodes > ROW_CAP && r.nodes <= SMALLEST_ROW_CAP) chosen.push_back(r);
    return chosen;
}

void run_rows(const std::vector<PerftRow>& rows, size_t expected_positions) {
    std::map<std::string, int> covered;
    for (const PerftRow& r : rows) {
        must_setboard(r.fen.c_str());
        EXPECT_EQ(perft(r.depth), r.nodes) << r.name << " depth " << r.depth;
        covered[r.name]++;
    }
    EXPECT_GE(covered.size(), expected_positions);
}

}  // namespace

TEST(PerftReference, StandardPositions) {
#ifdef NDEBUG
    run_rows(select_rows(false), 47);
#else
    run_rows(select_rows(false), 35);
#endif
}

TEST(PerftReference, FischerRandomPositions) { run_rows(select_rows(true), 40); }

TEST(PerftReference, Sample960) {
    std::vector<PerftRow> rows = read_rows("perft960.tsv");
    int checked = 0;
    for (size_t i = 0; i < rows.size(); i++) {
        const PerftRow& r = rows[i];
        int id = std::stoi(r.name.substr(4));
        bool sampled = id % 12 == 5 && r.depth == 3;
        bool deep = id % DEEP960_EVERY == 5 && r.depth == 4;
        if (!sampled && !deep) continue;
        must_setboard(r.fen.c_str());
        EXPECT_EQ(perft(r.depth), r.nodes) << r.name;
        checked++;
    }
    EXPECT_EQ(checked, 80 + 960 / DEEP960_EVERY);
}

// Both perft forms leave the position exactly as they found it.
TEST(PerftReference, PositionUnchanged) {
    must_setboard("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    PositionSnapshot before = take_snapshot();
    EXPECT_EQ(perft(3), 97862u);
    EXPECT_EQ(snapshot_difference(before, take_snapshot()), "");
    EXPECT_EQ(perft_walk(3), 97862u);
    EXPECT_EQ(snapshot_difference(before, take_snapshot()), "");
}

namespace {

// Every standard reference position by name, and every 97th Fischer Random one.
std::map<std::string, std::string> reference_positions() {
    std::map<std::string, std::string> fens;
    for (const PerftRow& r : read_rows("perft.tsv")) fens[r.name] = r.fen;
    std::vector<PerftRow> frc = read_rows("perft960.tsv");
    for (size_t i = 0; i < frc.size(); i += 97) fens[frc[i].name] = frc[i].fen;
    return fens;
}

// Moves of the current position that make_move accepts.
int made_move_count() {
    generate_moves();
    int n = 0;
    for (int i = first_move[ply]; i < first_move[ply + 1]; i++)
        if (make_move(move_stack[i].move)) {
            n++;
            unmake_move();
        }
    return n;
}

// Compares the bulk count with the made count at every node `depth` plies
// deep; returns the number of nodes compared.
int compare_counts(int depth, const std::string& name) {
    int legal = made_move_count();
    PositionSnapshot before = take_snapshot();
    EXPECT_EQ(count_legal_moves(), legal) << name << " at " << board_to_fen();
    EXPECT_EQ(snapshot_difference(before, take_snapshot()), "") << name;
    int compared = 1;
    if (depth == 0) return compared;
    generate_moves();
    int end = first_move[ply + 1];
    for (int i = first_move[ply]; i < end; i++) {
        if (!make_move(move_stack[i].move)) continue;
        compared += compare_counts(depth - 1, name);
        unmake_move();
    }
    return compared;
}

}  // namespace

// The bulk count of the last ply equals the number of moves make_move accepts
// in every position two plies below each reference position (checks, pins,
// en passant, promotions, castling of both kinds).
TEST(PerftReference, BulkCountEqualsMadeMoves) {
    int compared = 0;
    for (const auto& [name, fen] : reference_positions()) {
        must_setboard(fen.c_str());
        if (!legal_count_applies()) continue;
        compared += compare_counts(2, name);
    }
    EXPECT_GT(compared, 10000);
}

// The walk, the make/unmake oracle, against the reference rows below a cap.
TEST(PerftReference, WalkMatchesReference) {
    std::vector<PerftRow> rows = read_rows("perft.tsv");
    int checked = 0;
    for (const PerftRow& r : rows) {
        if (r.nodes > 200000) continue;
        must_setboard(r.fen.c_str());
        EXPECT_EQ(perft_walk(r.depth), r.nodes) << r.name << " depth " << r.depth;
        checked++;
    }
    EXPECT_GT(checked, 100);
}

namespace {

// Compares the unplayed answers for every quiet move with make_move's at
// every node not in check down to `depth` plies; counts the moves compared.
int compare_quiet_moves(int depth, const std::string& name) {
    generate_moves();
    const int end = first_move[ply + 1];
    int compared = 0;
    for (int i = first_move[ply]; i < end; i++) {
        const u32 m = move_stack[i].move;
        const bool quiet = !(move_flags(m) & (F_CAPTURE | F_EP | F_PROMO | F_CASTLE));
        int legal = -1, checks = -1;
        if (quiet && !in_check) {
            legal = quiet_move_legal(m);
            checks = quiet_move_checks(m);
            compared++;
        }
        if (!make_move(m)) {
            EXPECT_NE(legal, 1) << name << ": " << move_to_text(m) << " is illegal";
            continue;
        }
        if (legal >= 0) {
            EXPECT_EQ(legal, 1) << name << ": " << move_to_text(m) << " is legal";
            EXPECT_EQ(checks, in_check) << name << ": check by " << move_to_text(m) << " at " << board_to_fen();
        }
        if (depth > 1) compared += compare_quiet_moves(depth - 1, name);
        unmake_move();
    }
    return compared;
}

}  // namespace

// Legality and check of quiet moves told without playing them agree with
// make_move at each reference position and at every position up to two
// moves below it (pins, discovered checks, king steps, pawn checks, Fischer
// Random set-ups).
TEST(PerftReference, QuietMovesTestedUnplayed) {
    int compared = 0;
    for (const auto& [name, fen] : reference_positions()) {
        must_setboard(fen.c_str());
        compared += compare_quiet_moves(3, name);
    }
    EXPECT_GT(compared, 1000000);
}
