// 4-man tables from the generator: the published longest mates, and a
// sample of positions whose values agree with a one-ply search over the
// tables done with the engine's own move generator.
#include <random>

#include "knowledge/tb_verify.h"
#include "tb_fixture.h"

namespace {

struct LongestMate {
    const char* table;
    int moves;
};

// Longest mates with the stronger side to move, in moves.
const LongestMate kLongest[] = {{"kqkr", 35}, {"kbnk", 33}, {"krkn", 40}, {"kbbk", 19}};

}  // namespace

TEST_F(TbTest, FourManLongestMatesAndOnePlyConsistency) {
    if (TB_SANITIZED) GTEST_SKIP() << "4-man generation is too slow under sanitizers";
    TempDir dir("four");
    tb_generator_dir(dir.path.c_str(), 1);
    for (const LongestMate& lm : kLongest) {
        SCOPED_TRACE(lm.table);
        const int t = tb_table_by_name(lm.table);
        const std::vector<tb_u8>* v = tb_generated(t);
        ASSERT_NE(v, nullptr);
        int longest_win = 0, longest_loss = -1;
        for (tb_u8 b : v[0])
            if (b > 0 && b < TB_BYTE_LOSS && b > longest_win) longest_win = b;
        for (tb_u8 b : v[1])
            if (b >= TB_BYTE_LOSS && b != TB_BYTE_NONE && b - TB_BYTE_LOSS > longest_loss) longest_loss = b - TB_BYTE_LOSS;
        EXPECT_EQ(longest_win, lm.moves);
        // The defender's longest resistance: mated after as many own moves.
        EXPECT_EQ(longest_loss, lm.moves);
    }
    tb_generator_dir("", 0);
    const std::string paths = std::string(MORVIK_TB3_DIR) + ";" + dir.path;
    ASSERT_EQ(tb_kit_init(paths.c_str()), 4);
    static std::vector<unsigned char> cache(4 * 1024 * 1024);
    tb_kit_set_cache(cache.data(), static_cast<long>(cache.size()));
    std::mt19937 random(20261215);
    int checked = 0;
    for (const LongestMate& lm : kLongest) {
        const int t = tb_table_by_name(lm.table);
        const std::vector<tb_u8>* v = tb_generated(t);
        for (int n = 0; n < 400;) {
            const int s = static_cast<int>(random() % 2);
            const tb_u32 idx = static_cast<tb_u32>(random() % TB_TABLES[t - 1].entries);
            if (v[s][idx] == TB_BYTE_NONE) continue;
            ++n;
            // Half of them with the colours exchanged on the board.
            const int swap = n % 2;
            ASSERT_EQ(tb_setup_index(t, s, idx, swap), 1) << lm.table << " index " << idx;
            EXPECT_EQ(tb_probe(), tb_byte_to_value(v[s][idx])) << board_to_fen();
            EXPECT_EQ(tb_one_ply_problem_text(), "") << board_to_fen();
            ++checked;
        }
    }
    EXPECT_EQ(checked, 1600);
    tb_generator_release();
}
