// Syzygy tables in the engine: messages for bad folders and damaged files
// (and no crash), the result a search reports from a table position, the
// root moves kept, and probes below the root after a capture.
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "search/syzygy_search.h"
#include "syzygy_fixture.h"

namespace {

// Writes a copy of a reference table into dir, changed by damage.
enum Damage { INTACT, EMPTY_FILE, CUT, GARBAGE, BODY };
void copy_table(const std::string& dir, const char* name, Damage damage) {
    std::ifstream in(syzygy_dir() + "/" + name, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::mt19937 random(7);
    if (damage == EMPTY_FILE) data.clear();
    if (damage == CUT) data.resize(data.size() / 2 + 5);
    if (damage == GARBAGE)
        for (char& c : data) c = char(random());
    // The first 64 bytes and the size intact, bytes 64-399 inverted (damage
    // of this kind brings the library down in the engine: scenario uci.sh).
    if (damage == BODY)
        for (size_t i = 64; i < 400; ++i) data[i] = char(~data[i]);
    std::ofstream(dir + "/" + name, std::ios::binary) << data;
}

// Probes legal placements of the white king and rook against the black king
// and knight (each side to move) as the search and the root do; the number
// of win/draw/loss answers.
long probe_rook_against_knight() {
    long answered = 0;
    for (int wk = 0; wk < 64; wk += 3)
        for (int bk = 1; bk < 64; bk += 2)
            for (int r = 0; r < 64; r += 5)
                for (int n = 2; n < 64; n += 7) {
                    if (wk == bk || r == wk || r == bk || n == wk || n == bk || n == r) continue;
                    char grid[64];
                    for (char& c : grid) c = '.';
                    grid[wk] = 'K', grid[bk] = 'k', grid[r] = 'R', grid[n] = 'n';
                    std::string fen;
                    for (int row = 0; row < 8; ++row) {
                        for (int f = 0; f < 8; ++f) fen += grid[row * 8 + f];
                        if (row < 7) fen += '/';
                    }
                    for (const char* stm : {" w - - 0 1", " b - - 0 1"}) {
                        std::string f = fen;
                        for (char d = '8'; d >= '1'; --d) {
                            const std::string dots(size_t(d - '0'), '.');
                            for (size_t p; (p = f.find(dots)) != std::string::npos;) f.replace(p, dots.size(), 1, d);
                        }
                        if (setboard((f + stm).c_str()) != 1) continue;
                        answered += syzygy_probe_wdl() != SYZYGY_FAILED;
                        ply = 0;
                        generate_moves();
                        SyzygyRootMove ranked[MAX_MOVES];
                        syzygy_rank_root(ranked, true, false);
                    }
                }
    return answered;
}

}  // namespace

TEST_F(SyzygyTest, MissingFoldersAreNamed) {
    console_clear();
    EXPECT_EQ(syzygy_init("/nonexistent-morvik-a:/nonexistent-morvik-b", "info string "), 0);
    const std::string out = console_text();
    EXPECT_NE(out.find("info string Syzygy folder /nonexistent-morvik-a not found\n"), std::string::npos) << out;
    EXPECT_NE(out.find("info string Syzygy folder /nonexistent-morvik-b not found\n"), std::string::npos) << out;
    EXPECT_NE(out.find("info string No Syzygy tables in "), std::string::npos) << out;
    ASSERT_EQ(setboard("8/8/8/3k4/8/8/8/K5Q1 w - - 0 1"), 1);
    EXPECT_EQ(syzygy_probe_wdl(), SYZYGY_FAILED);
    // Both separators, a good folder among bad ones.
    console_clear();
    EXPECT_EQ(syzygy_init(("/nonexistent-morvik;" + syzygy_dir()).c_str(), ""), 4);
    EXPECT_NE(console_text().find("Syzygy tables: 70 files, up to 4 men\n"), std::string::npos) << console_text();
    EXPECT_EQ(syzygy_probe_wdl(), SYZYGY_WIN);
    EXPECT_EQ(syzygy_init("", ""), 0);
    EXPECT_EQ(syzygy_probe_wdl(), SYZYGY_FAILED);
}

TEST_F(SyzygyTest, DamagedFilesAreRefusedOrSurvived) {
    TempDir dir("syzygy-damaged");
    copy_table(dir.path, "KQvK.rtbw", EMPTY_FILE);
    copy_table(dir.path, "KQvK.rtbz", INTACT);
    copy_table(dir.path, "KRvK.rtbw", CUT);
    copy_table(dir.path, "KRvK.rtbz", INTACT);
    copy_table(dir.path, "KRvKN.rtbw", GARBAGE);
    copy_table(dir.path, "KRvKN.rtbz", INTACT);
    console_clear();
    syzygy_init(dir.path.c_str(), "");
    const std::string out = console_text();
    for (const char* line : {"KQvK.rtbw refused: truncated\n", "KRvK.rtbw refused: truncated\n",
                             "KRvKN.rtbw refused: not a table file\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << " in " << out;
    // Probes of the damaged material fail or answer, but never bring the engine down.
    for (const char* fen : {"8/8/8/3k4/8/8/8/K5Q1 w - - 0 1", "8/8/8/3k4/8/8/8/K5R1 b - - 0 1"}) {
        ASSERT_EQ(setboard(fen), 1);
        EXPECT_EQ(syzygy_probe_wdl(), SYZYGY_FAILED) << fen;
    }
    // The rook ending: its distance file alone, the other one refused.
    EXPECT_EQ(probe_rook_against_knight(), 0);
}

// A file whose header is sound but whose data is not would bring the
// library down when it decodes it: its seal gives it away first, and the
// tables beside it are still read (through links to the good files).
TEST_F(SyzygyTest, AFileDamagedInsideIsRefusedAndTheOthersStayInUse) {
    TempDir dir("syzygy-body");
    // The folders of links in the temporary folder whose links lead into
    // this test's folder (other tests may make their own meanwhile).
    auto stand_ins = [&dir] {
        std::set<std::string> found;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), ec)) {
            if (entry.path().filename().string().rfind("morvik-syzygy-", 0) != 0) continue;
            for (const auto& link : std::filesystem::recursive_directory_iterator(entry.path(), ec))
                if (link.is_symlink(ec) && std::filesystem::read_symlink(link.path(), ec).string().rfind(dir.path, 0) == 0)
                    found.insert(entry.path());
        }
        return found;
    };
    copy_table(dir.path, "KQvKR.rtbw", INTACT);
    copy_table(dir.path, "KQvKR.rtbz", BODY);
    copy_table(dir.path, "KRvKN.rtbw", BODY);
    copy_table(dir.path, "KRvKN.rtbz", INTACT);
    copy_table(dir.path, "KQvK.rtbw", INTACT);
    console_clear();
    EXPECT_EQ(syzygy_init(dir.path.c_str(), ""), 4);
    const std::string out = console_text();
    for (const char* line : {"KQvKR.rtbz refused: damaged (checksum mismatch)\n",
                             "KRvKN.rtbw refused: damaged (checksum mismatch)\n", "Syzygy tables: 3 files, up to 4 men\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << " in " << out;
    ASSERT_EQ(setboard("8/8/8/8/8/2k5/3r4/KQ6 w - - 0 1"), 1);
    EXPECT_EQ(syzygy_probe_wdl(), SYZYGY_WIN);
    ply = 0;
    generate_moves();
    SyzygyRootMove ranked[MAX_MOVES];
    syzygy_rank_root(ranked, true, false);  // its distance file refused: any answer, no crash
    ASSERT_EQ(setboard("8/8/8/3k4/8/8/8/K5Q1 w - - 0 1"), 1);
    EXPECT_EQ(syzygy_probe_wdl(), SYZYGY_WIN);
    EXPECT_EQ(probe_rook_against_knight(), 0);
    set_position("8/8/8/8/8/2k5/3r4/KQ6 w - - 0 1");
    think_to_depth(6);
    EXPECT_GT(root_score, SYZYGY_WIN_SCORE - MAXPLY);
    // The links go with the next registration.
    EXPECT_EQ(stand_ins().size(), 1u);
    EXPECT_EQ(syzygy_init("", ""), 0);
    EXPECT_TRUE(stand_ins().empty());
}

namespace {

struct ReportCase {
    const char* fen;
    int outcome;  // +1 the side to move wins, 0 draw, -1 loses
};

const ReportCase kReports[] = {
    {"8/8/8/8/8/2k5/3r4/KQ6 w - - 0 1", 1},       // KQvKR
    {"8/8/4k3/8/8/8/1B6/KN6 w - - 0 1", 1},       // KBNvK
    {"8/8/8/4k3/8/2r5/8/K2R4 w - - 0 1", 0},      // KRvKR
    {"8/8/8/4k3/8/2q5/8/K2R4 w - - 0 1", -1},     // KRvKQ
    {"8/8/8/8/8/1k6/1p6/3K4 w - - 0 1", -1},      // KvKP: the pawn queens
    {"8/8/8/8/4k3/8/4P3/4K3 b - - 0 1", 0},       // KPvK, a draw for the defender
};

}  // namespace

TEST_F(SyzygyTest, SearchReportsTheTableResultAndKeepsIt) {
    ASSERT_EQ(syzygy_init(syzygy_dir().c_str(), ""), 4);
    for (const ReportCase& c : kReports) {
        SCOPED_TRACE(c.fen);
        set_position(c.fen);
        think_to_depth(6);
        // A table win or loss, or a mate the search found on the way.
        if (c.outcome == 0)
            EXPECT_EQ(root_score, 0);
        else
            EXPECT_GT(c.outcome * root_score, SYZYGY_WIN_SCORE - MAXPLY) << root_score;
        // The move keeps the outcome: the opponent then has the opposite one.
        ASSERT_EQ(setboard(c.fen), 1);
        ASSERT_TRUE(make_move(best_move));
        const int wdl = piece_count == 2 ? SYZYGY_DRAW : syzygy_probe_wdl();
        const int after = wdl == SYZYGY_WIN ? -1 : wdl == SYZYGY_LOSS ? 1 : 0;
        EXPECT_EQ(after, c.outcome) << move_to_text(best_move);
    }
}

TEST_F(SyzygyTest, RootKeepsTheMovesThatWinWithinTheFiftyMoveRule) {
    ASSERT_EQ(syzygy_init(syzygy_dir().c_str(), ""), 4);
    // Qc7 stalemates; with the counter at 99 only the mate in one still wins.
    const char* fen = "k7/8/1K6/8/8/8/8/2Q5 w - - 0 1";
    set_position(fen);
    syzygy_filter_root();
    EXPECT_EQ(syzygy_root_score, SYZYGY_WIN_SCORE);
    int kept = 0;
    for (int i = first_move[0]; i < first_move[1]; ++i) {
        const u32 m = move_stack[i].move;
        EXPECT_NE(std::string(move_to_text(m)), "c1c7");
        ASSERT_TRUE(make_move(m));
        EXPECT_EQ(syzygy_probe_wdl(), SYZYGY_LOSS) << move_to_text(m);
        unmake_move();
        ++kept;
    }
    EXPECT_GT(kept, 10);

    set_position("k7/8/1K6/8/8/8/8/2Q5 w - - 99 1");
    syzygy_filter_root();
    ASSERT_EQ(first_move[1] - first_move[0], 1);
    EXPECT_STREQ(move_to_text(move_stack[first_move[0]].move), "c1c8");
    EXPECT_EQ(syzygy_root_score, SYZYGY_WIN_SCORE);

    // At 60 the shortest way to mate with bishop and knight takes too long:
    // a draw by the rule, a win without it.
    const char* far = "8/8/8/8/8/2k5/8/KBN5 w - - 60 1";
    set_position(far);
    syzygy_filter_root();
    EXPECT_EQ(syzygy_root_score, SYZYGY_ROOT_NONE);
    const int shortest = first_move[1] - first_move[0];
    EXPECT_GE(shortest, 1);
    engine_settings.syzygy_50_move_rule = 0;
    set_position(far);
    syzygy_filter_root();
    EXPECT_EQ(syzygy_root_score, SYZYGY_WIN_SCORE);
    EXPECT_EQ(first_move[1] - first_move[0], shortest);
}

TEST_F(SyzygyTest, CapturesBelowTheRootReachTheTables) {
    // Five men: not in the tables until the queen takes the rook.
    const char* fen = "3r4/8/8/8/4k3/8/8/K2Q3N w - - 0 1";
    ASSERT_EQ(syzygy_init(syzygy_dir().c_str(), ""), 4);
    set_position(fen);
    think_to_depth(4);
    EXPECT_GT(td.tb_hits, 0);
    EXPECT_GT(root_score, SYZYGY_WIN_SCORE - MAXPLY);
    EXPECT_LT(root_score, SYZYGY_WIN_SCORE);
    // Below the probe depth nothing is probed.
    engine_settings.syzygy_probe_depth = 100;
    set_position(fen);
    think_to_depth(4);
    EXPECT_EQ(td.tb_probes, 0);
    EXPECT_LT(root_score, SYZYGY_WIN_SCORE - MAXPLY);
}

TEST_F(SyzygyTest, OwnTablesAnswerFirstWhereBothHaveThePosition) {
    const char* fen = "8/8/8/3k4/8/8/8/K5Q1 w - - 0 1";
    ASSERT_EQ(syzygy_init(syzygy_dir().c_str(), ""), 4);
    set_position(fen);
    think_to_depth(4);
    EXPECT_EQ(root_score, SYZYGY_WIN_SCORE);
    // With our 3-man tables beside them the search has the distance to mate.
    tb_max_men = tb_kit_init(MORVIK_TB3_DIR);
    ASSERT_EQ(tb_max_men, 3);
    set_position(fen);
    const int mate_moves = 32767 - tb_probe();
    think_to_depth(4);
    EXPECT_EQ(root_score, MATE + 1 - 2 * mate_moves);
}
