// Every legal 3-man position, both sides to move and both colourings, read
// through the kit from the build's tables and compared with the Gaviota
// library's answer from its own tables: the same result and distance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "knowledge/tb_format.h"
#include "tb_sanitized.h"

extern "C" {
#include <gtb-probe.h>
}

namespace {

// The kit's value for one position: men as (table code, square) with the
// first side White unless black_first; stm 0 White to move.
int kit_value(const TbMaterial& m, const int* sq, bool black_first, int stm) {
    int counts[10] = {};
    int white[16] = {}, black[16] = {};
    for (int i = 0; i < m.men; ++i) {
        const int c = m.code[i];
        // A positive code belongs to the table's first side. Comparing with black_first flips the
        // colour, so code 5 is a white queen normally and a black one when black_first is set.
        const bool is_white = (c > 0) != black_first;
        int* list = is_white ? white : black;
        const int kind = c > 0 ? c : -c;
        if (kind == 6) {
            list[15] = sq[i];
        } else {
            // Kinds 1 to 5 own three neighbouring slots each, and White's counts sit at 0 to 4,
            // Black's at 5 to 9. A lone white queen, kind 5, raises counts[4] to 1 and goes to
            // list[12]; the king has slot 15 and is not counted.
            int& n = counts[(is_white ? 0 : 5) + kind - 1];
            list[3 * (kind - 1) + n++] = sq[i];
        }
    }
    int t = tb_kit_find_table(counts);
    // This value and -99998 below lie outside the range of expected results, so a table that is
    // not found or not registered shows up as a mismatch and cannot pass for a draw.
    if (t == 0) return -99999;
    const int* first = white;
    const int* second = black;
    int s = stm, invert = 0;
    // A negative number means the table holds this material with the colours exchanged. The lists
    // then swap places and the side index turns round: with Black owning the queen and White to
    // move, stm 0 becomes s 1, the table's second side.
    if (t < 0) {
        t = -t;
        s = 1 - stm;
        first = black;
        second = white;
        invert = 1;
    }
    if (!tb_kit_registered(t, s)) return -99998;
    return tb_kit_probe(t, s, tb_kit_index_function(t, s)(first, second, TB_NO_EP, invert));
}

// Opens the library once for the whole suite. The path list stays in a static member because
// TearDownTestSuite must still release it, after the cache and the library have been closed.
class GaviotaLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        paths = tbpaths_init();
        paths = tbpaths_add(paths, MORVIK_GTB_DIR);
        tb_init(0, tb_CP4, paths);
        tbcache_init(64 * 1024 * 1024, 0);
    }
    static void TearDownTestSuite() {
        tbcache_done();
        tb_done();
        paths = tbpaths_done(paths);
    }
    static const char** paths;
};
const char** GaviotaLibrary::paths = nullptr;

}  // namespace

TEST_F(GaviotaLibrary, EveryThreeManPositionAgrees) {
    ASSERT_EQ(tb_kit_init(MORVIK_TB3_DIR), 3);
    static std::vector<unsigned char> cache(2 * 1024 * 1024);
    tb_kit_set_cache(cache.data(), static_cast<long>(cache.size()));
    ASSERT_TRUE(tb_availability() & 1) << "no Gaviota 3-man tables in " MORVIK_GTB_DIR;
    long compared = 0, forbidden = 0, mismatches = 0;
    for (const TbMaterial& m : TB_TABLES) {
        if (m.men != 3) continue;
        const int kind = m.code[2];
        for (int black_first = 0; black_first < 2; ++black_first)
            for (int wk = 0; wk < 64; ++wk)
                for (int bk = 0; bk < 64; ++bk)
                    for (int ps = 0; ps < 64; ++ps) {
                        if (wk == bk || ps == wk || ps == bk) continue;
                        if (kind == 1 && (ps < 8 || ps >= 56)) continue;
                        // Sanitizer builds check a spread sample.
                        if (TB_SANITIZED && (wk * 64 + bk + ps) % 13 != 0) continue;
                        // kit_value pairs sq with m.code by index, so the order has to be the
                        // first side's king, the other king, the extra man.
                        const int sq[3] = {wk, bk, ps};
                        // The king of the table's first side stands on wk.
                        unsigned w_sq[3], b_sq[3];
                        unsigned char w_pc[3], b_pc[3];
                        const bool piece_white = !black_first;
                        w_sq[0] = static_cast<unsigned>(black_first ? bk : wk);
                        b_sq[0] = static_cast<unsigned>(black_first ? wk : bk);
                        w_pc[0] = b_pc[0] = tb_KING;
                        // The extra man belongs to the first side, so that side's list holds two
                        // men before its end marker and the bare king's list only one. kind is
                        // passed on unchanged, so it relies on the library numbering the pieces in
                        // the same way.
                        unsigned* with = piece_white ? w_sq : b_sq;
                        unsigned* without = piece_white ? b_sq : w_sq;
                        unsigned char* with_pc = piece_white ? w_pc : b_pc;
                        unsigned char* without_pc = piece_white ? b_pc : w_pc;
                        with[1] = static_cast<unsigned>(ps);
                        with_pc[1] = static_cast<unsigned char>(kind);
                        with[2] = tb_NOSQUARE;
                        with_pc[2] = tb_NOPIECE;
                        without[1] = tb_NOSQUARE;
                        without_pc[1] = tb_NOPIECE;
                        for (int stm = 0; stm < 2; ++stm) {
                            unsigned info = 0, plies = 0;
                            const int ok = tb_probe_hard(static_cast<unsigned>(stm), tb_NOSQUARE, tb_NOCASTLE, w_sq,
                                                         b_sq, w_pc, b_pc, &info, &plies);
                            if (ok && info == tb_FORBID) {
                                ++forbidden;
                                continue;
                            }
                            ASSERT_TRUE(ok) << m.name << " " << wk << " " << bk << " " << ps;
                            int expected = 0;
                            if (info == tb_WMATE || info == tb_BMATE) {
                                // Turns plies into the kit's value as the mover sees it. A
                                // winner's count is odd: 19 plies are 10 moves and give 32757. A
                                // loser's is even: 0 plies, already mated, gives -32766 and 2
                                // plies give -32765. Draws keep 0.
                                const bool mover_wins = (info == tb_WMATE) == (stm == 0);
                                expected = mover_wins ? 32767 - static_cast<int>((plies + 1) / 2)
                                                      : static_cast<int>(plies / 2) - 32766;
                            }
                            const int got = kit_value(m, sq, black_first != 0, stm);
                            ++compared;
                            if (got != expected && ++mismatches <= 10)
                                ADD_FAILURE() << m.name << (black_first ? " (colours exchanged)" : "") << " wk "
                                              << wk << " bk " << bk << " man " << ps << " stm " << stm
                                              << ": kit " << got << ", library " << expected;
                        }
                    }
    }
    EXPECT_EQ(mismatches, 0);
    // The lower bound keeps a run that skipped nearly everything from passing merely because it
    // found no mismatch.
    EXPECT_GT(compared, TB_SANITIZED ? 100000 : 1000000);
    EXPECT_GT(forbidden, 0);
    std::printf("compared %ld positions, %ld illegal ones left out\n", compared, forbidden);
}
