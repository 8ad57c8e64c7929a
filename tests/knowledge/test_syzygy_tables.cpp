// The Syzygy tables read through the library against our own tables:
// win/draw/loss of every position of a few tables (ours know no fifty-move
// rule, so a cursed win is a win and a blessed loss a loss there).
#include <tbprobe.h>

#include <vector>

#include "syzygy_fixture.h"

namespace {

// -1, 0, +1: the mover loses, draws, wins.
int own_class(tb_u8 b) {
    const int v = tb_byte_to_value(b);
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}
int syzygy_class(int wdl) {
    return wdl == SYZYGY_WIN || wdl == SYZYGY_CURSED_WIN ? 1 : wdl == SYZYGY_DRAW ? 0 : -1;
}

struct Tally {
    long compared = 0, through_board = 0, mismatches = 0, cursed = 0, blessed = 0;
};

// Every position of table t (both sides to move) from its unpacked squares,
// which are the library's own square numbers (a1 = 0); every 61st also set
// up on the board, with the colours exchanged for every other one, and
// probed through the engine's adapter.
void compare_table(int t, const std::vector<tb_u8>* bytes, Tally& tally) {
    const TbMaterial& m = TB_TABLES[t - 1];
    for (int s = 0; s < 2; ++s)
        for (tb_u32 idx = 0; idx < m.entries; ++idx) {
            const tb_u8 b = bytes[s][idx];
            if (b == TB_BYTE_NONE) continue;
            int sq[TB_MEN_MAX];
            tb_unpack(m, idx, sq);
            if (tb_pack(m, sq) != idx) continue;
            u64 first = 0, second = 0, kings = 0, kind[7] = {};
            unsigned ep = 0;
            for (int i = 0; i < m.men; ++i) {
                const int c = m.code[i];
                int q = sq[i];
                // A pawn on its own first rank stands for one that just made
                // a double step: the other side may take it en passant.
                if (c == 1 && q < 8) ep = unsigned(16 + q), q += 24;
                if (c == -1 && q >= 56) ep = unsigned(q - 16), q -= 24;
                (c > 0 ? first : second) |= u64(1) << q;
                if (c == 6 || c == -6) kings |= u64(1) << q;
                else kind[c > 0 ? c : -c] |= u64(1) << q;
            }
            const unsigned r = tb_probe_wdl(first, second, kings, kind[QUEEN], kind[ROOK], kind[BISHOP],
                                            kind[KNIGHT], kind[PAWN], 0, 0, ep, s == 0);
            const int want = own_class(b);
            const int got = r == TB_RESULT_FAILED ? 99 : syzygy_class(int(r));
            tally.cursed += r == TB_CURSED_WIN;
            tally.blessed += r == TB_BLESSED_LOSS;
            ++tally.compared;
            if (got != want && ++tally.mismatches <= 10)
                ADD_FAILURE() << m.name << " side " << s << " index " << idx << ": ours " << want << ", Syzygy "
                              << got;
            if (idx % 61 != 0) continue;
            const int swap = int(idx / 61) % 2;
            if (tb_setup_index(t, s, idx, swap) != 1) continue;
            ++tally.through_board;
            const int adapted = syzygy_probe_wdl();
            if ((adapted == SYZYGY_FAILED || syzygy_class(adapted) != want) && ++tally.mismatches <= 10)
                ADD_FAILURE() << board_to_fen() << ": ours " << want << ", through the board " << adapted;
        }
}

// Values of a table: the build's 3-man files, or generated for 4 men.
const std::vector<tb_u8>* own_values(int t, std::vector<tb_u8>* read) {
    if (TB_TABLES[t - 1].men == 3) {
        char name[32];
        for (int s = 0; s < 2; ++s) {
            tb_file_name(t, s, name, sizeof name);
            if (!tb_read_file((std::string(MORVIK_TB3_DIR) + "/" + name).c_str(), t, s, read[s])) return nullptr;
        }
        return read;
    }
    return tb_generated(t);
}

void compare_tables(const std::vector<const char*>& names) {
    ASSERT_EQ(syzygy_init(syzygy_dir().c_str(), ""), 4);
    Tally tally;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const int t = tb_table_by_name(name);
        ASSERT_GT(t, 0);
        std::vector<tb_u8> read[2];
        const std::vector<tb_u8>* v = own_values(t, read);
        ASSERT_NE(v, nullptr);
        compare_table(t, v, tally);
    }
    EXPECT_EQ(tally.mismatches, 0);
    EXPECT_GT(tally.through_board, tally.compared / 100);
    std::printf("compared %ld positions (%ld through the board), %ld cursed wins, %ld blessed losses\n",
                tally.compared, tally.through_board, tally.cursed, tally.blessed);
}

}  // namespace

TEST_F(SyzygyTest, ThreeManTablesAgreeWithOurs) { compare_tables({"kqk", "krk", "kpk"}); }

TEST_F(SyzygyTest, PieceEndingsAgreeWithOurs) {
    if (TB_SANITIZED) GTEST_SKIP() << "4-man generation is too slow under sanitizers";
    tb_generator_dir("", 0);
    compare_tables({"krkn", "kbnk"});
    tb_generator_release();
}

TEST_F(SyzygyTest, PawnEndingAgreesWithOurs) {
    if (TB_SANITIZED) GTEST_SKIP() << "4-man generation is too slow under sanitizers";
    tb_generator_dir("", 0);
    compare_tables({"kpkp"});
    tb_generator_release();
}
