// Transposition table: sizing and its messages, bucket choice, the two-slot
// replacement, mate conversion, move keeping and the aged draft.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "board/board.h"
#include "search/tt.h"
#include "shell/output.h"
#include "shell/settings.h"

namespace {

// Runs f with the console going to a temporary file; returns what was printed.
template <class F>
std::string console_of(F f) {
    std::FILE* out = std::tmpfile();
    output_set_console(out);
    engine_settings.log_enabled = 0;
    open_log(nullptr);
    output_wait_idle();
    std::fseek(out, 0, SEEK_END);
    const long start = std::ftell(out);
    f();
    output_wait_idle();
    terminate_log();
    output_set_console(nullptr);
    std::string text;
    std::fseek(out, start, SEEK_SET);
    char buf[512];
    while (std::fgets(buf, sizeof buf, out)) text += buf;
    std::fclose(out);
    return text;
}

class TransTable : public ::testing::Test {
protected:
    void SetUp() override {
        console_of([] {
            hash_set_size(256);
            pawn_hash_set_size(10);
        });
        set_side(WHITE);
        ply = 0;
        hash_age = 0;
    }
    void TearDown() override { set_side(WHITE); ply = 0; }
};

TEST(TransTableSize, EntriesAndReportedKbytes) {
    EXPECT_EQ(hash_entries_for(256, 24), 8192u);
    EXPECT_EQ(hash_entries_for(32768, 24), 1048576u);
    EXPECT_EQ(hash_entries_for(10, 72), 128u);
    const std::string text = console_of([] { hash_set_size(256); });
    EXPECT_EQ(text, "Transposition Hashtables set to 192 kbytes\n");
    EXPECT_EQ(hash_entries, 8192u);
    EXPECT_EQ(hash_mask, 8190u);
    const std::string ptext = console_of([] { pawn_hash_set_size(10); });
    EXPECT_EQ(ptext, "Pawn Evaluation Hashtables set to 9 kbytes\n");
    EXPECT_EQ(pawn_hash_entries, 128u);
    EXPECT_EQ(pawn_hash_mask, 127u);
}

// A table of 2 Mbytes or more starts on a huge-page boundary, and every slot
// of a fresh table is empty, whichever memory it came from.
TEST(TransTableSize, BigTableAlignedAndEmpty) {
    console_of([] { hash_set_size(4096); });
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(hash_table) % (2u << 20), 0u);
    for (std::uint32_t i = 0; i < hash_entries; ++i)
        ASSERT_TRUE(hash_slot(i).draft == -1 && hash_slot(i).age == 255 && hash_slot(i).key_lo == 0) << i;
    console_of([] { hash_set_size(256); });
    EXPECT_EQ(hash_entries, 8192u);
}

// Below the minimum the engine ends with the two messages and status 1.
TEST(TransTableSizeDeathTest, BelowMinimumEndsEngine) {
    auto run = [](bool pawn) {
        output_set_console(stderr);
        engine_settings.log_enabled = 0;
        open_log(nullptr);
        if (pawn)
            pawn_hash_set_size(9);
        else
            hash_set_size(255);
    };
    EXPECT_EXIT(run(false), ::testing::ExitedWithCode(1),
                "Transposition Hashtables require at least 256 kbytes\nExiting \\.\\.\\.\n");
    EXPECT_EXIT(run(true), ::testing::ExitedWithCode(1),
                "Pawn Evaluation Hashtables require at least 10 kbytes\nExiting \\.\\.\\.\n");
}

TEST_F(TransTable, SidesUseDifferentBuckets) {
    hash_store(50, 512, 0x1234, 0x5678, 0x0C0D, BOUND_EXACT, 0);
    ASSERT_NE(hash_probe(0x1234, 0x5678), nullptr);
    set_side(BLACK);
    EXPECT_EQ(hash_probe(0x1234, 0x5678), nullptr);
    hash_store(-50, 512, 0x1234, 0x5678, 0x0E0F, BOUND_EXACT, 0);
    EXPECT_EQ(hash_probe(0x1234, 0x5678)->score, -50);
    set_side(WHITE);
    EXPECT_EQ(hash_probe(0x1234, 0x5678)->score, 50);
}

TEST_F(TransTable, TwoSlotReplacement) {
    // Keys sharing one bucket: same low word bits under the mask.
    const std::uint32_t lo = 0x40;
    auto slot0 = [&](std::uint32_t k = 0) { return hash_slot((lo & hash_mask) + k); };
    hash_store(10, 1024, lo, 1, 11, BOUND_EXACT, 0);
    // A shallower result for the same position leaves the table unchanged.
    hash_store(20, 512, lo, 1, 22, BOUND_EXACT, 0);
    EXPECT_EQ(slot0().score, 10);
    EXPECT_EQ(slot0().move, 11u);
    EXPECT_EQ(slot0(1).draft, -1);
    // A new position against a deeper current slot 0 goes to slot 1.
    hash_store(30, 512, lo, 2, 33, BOUND_EXACT, 0);
    EXPECT_EQ(slot0().key_hi, 1u);
    EXPECT_EQ(slot0(1).key_hi, 2u);
    EXPECT_EQ(hash_probe(lo, 2)->score, 30);
    // Equal draft against an exact slot 0: a bound result is refused and
    // overwrites slot 1 instead.
    hash_store(40, 1024, lo, 3, 44, BOUND_LOWER, 0);
    EXPECT_EQ(slot0().key_hi, 1u);
    EXPECT_EQ(slot0(1).key_hi, 3u);
    // A bound slot 0 of equal draft gives way, and moves down into slot 1.
    const std::uint32_t lo2 = 0x60;
    auto other = [&](std::uint32_t k = 0) { return hash_slot((lo2 & hash_mask) + k); };
    hash_store(45, 1024, lo2, 3, 0, BOUND_LOWER, 0);
    hash_store(50, 1024, lo2, 4, 55, BOUND_UPPER, 0);
    EXPECT_EQ(other().key_hi, 4u);
    EXPECT_EQ(other(1).key_hi, 3u);
    // An older slot 0 gives way to a shallower new result and moves down.
    hash_age = 7;
    hash_store(60, 256, lo, 5, 66, BOUND_EXACT, 0);
    EXPECT_EQ(slot0().key_hi, 5u);
    EXPECT_EQ(slot0(1).key_hi, 1u);
    EXPECT_EQ(slot0().age, 7);
}

TEST_F(TransTable, ExactGivesWayOnlyToExact) {
    const std::uint32_t lo = 0x80;
    auto slot0 = [&](std::uint32_t k = 0) { return hash_slot((lo & hash_mask) + k); };
    hash_store(10, 768, lo, 1, 1, BOUND_EXACT, 0);
    hash_store(20, 768, lo, 2, 2, BOUND_LOWER, 0);  // protected: goes to slot 1
    EXPECT_EQ(slot0().key_hi, 1u);
    EXPECT_EQ(slot0(1).key_hi, 2u);
    hash_store(30, 768, lo, 3, 3, BOUND_EXACT, 0);  // gives way
    EXPECT_EQ(slot0().key_hi, 3u);
    EXPECT_EQ(slot0(1).key_hi, 1u);
}

TEST_F(TransTable, ScoresBeyondLimitNotStored) {
    hash_store(35001, 256, 0x10, 9, 1, BOUND_LOWER, 0);
    hash_store(-35001, 256, 0x10, 9, 1, BOUND_UPPER, 0);
    hash_store_root(35001, 256, 0x10, 9, 1, BOUND_EXACT, 0);
    EXPECT_EQ(hash_probe(0x10, 9), nullptr);
    hash_store(35000, 256, 0x10, 9, 1, BOUND_LOWER, 0);
    EXPECT_NE(hash_probe(0x10, 9), nullptr);
}

TEST_F(TransTable, MateScoresRelativeAndSolved) {
    struct Case {
        int score, ply, draft, bound;
        int stored, stored_bound;
    };
    // Mate in 3 (5 plies) found at ply 4: 32767 - 9 = 32758.
    const Case cases[] = {
        {32758, 4, 5 * 256, BOUND_EXACT, 32762, BOUND_SOLVED},
        {32758, 4, 2 * 256, BOUND_EXACT, 32762, BOUND_EXACT},
        {32758, 4, 5 * 256, BOUND_LOWER, 32762, BOUND_LOWER},
        {-32758, 4, 5 * 256, BOUND_EXACT, -32762, BOUND_SOLVED},
        {-32758, 4, 2 * 256, BOUND_EXACT, -32762, BOUND_EXACT},
        {-32767 + 3, 3, 0, BOUND_EXACT, -32767, BOUND_SOLVED},
        {250, 4, 512, BOUND_EXACT, 250, BOUND_EXACT},
    };
    std::uint32_t hi = 100;
    for (const Case& c : cases) {
        ply = c.ply;
        hash_store(c.score, c.draft, 0x200, ++hi, 0, c.bound, 1);
        const HashEntry* e = hash_probe(0x200, hi);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->score, c.stored) << c.score;
        EXPECT_EQ(e->bound, c.stored_bound) << c.score;
        EXPECT_EQ(e->flags, FLAG_MATE_THREAT);
        EXPECT_EQ(hash_score_to_node(e->score), c.score);
        hash_clear();
    }
}

TEST_F(TransTable, MoveKeptOnStoreWithoutMove) {
    hash_store(10, 256, 0x300, 7, 0x1234, BOUND_LOWER, 0);
    hash_store(12, 512, 0x300, 7, 0, BOUND_EXACT, 0);
    EXPECT_EQ(hash_probe(0x300, 7)->move, 0x1234u);
    EXPECT_EQ(hash_probe(0x300, 7)->score, 12);
    hash_store_root(14, 768, 0x300, 7, 0, BOUND_EXACT, 0);
    EXPECT_EQ(hash_probe(0x300, 7)->move, 0x1234u);
    // A different position in slot 0 is pushed down by the root store.
    hash_store_root(16, 0, 0x300, 8, 0x55, BOUND_UPPER, 0);
    auto slot0 = [&](std::uint32_t k = 0) { return hash_slot((0x300 & hash_mask) + k); };
    EXPECT_EQ(slot0().key_hi, 8u);
    EXPECT_EQ(slot0(1).key_hi, 7u);
    EXPECT_EQ(slot0(1).move, 0x1234u);
}

TEST_F(TransTable, EffectiveDraftAges) {
    HashEntry e{};
    e.draft = 4000;
    struct Case {
        int now, then, expect;
    };
    const Case cases[] = {
        {3, 3, 4000},         {5, 3, 4000 - 256},  {3, 5, 4000},  // a later search, after a take-back
        {3, 13, 4000},        {3, 250, 4000 - 9 * 128},           // wrapped age
        {200, 0, 0},                                              // never below zero
    };
    for (const Case& c : cases) {
        hash_age = std::uint8_t(c.now);
        e.age = std::uint8_t(c.then);
        EXPECT_EQ(hash_effective_draft(&e), c.expect) << c.now << " " << c.then;
    }
}

TEST_F(TransTable, NewSearchAndClear) {
    hply = 300;
    hash_probes = 9;
    hash_new_search();
    EXPECT_EQ(hash_age, 300 & 255);
    EXPECT_EQ(hash_probes, 0u);
    hash_store(1, 256, 0x400, 1, 1, BOUND_EXACT, 0);
    pawn_hash_table[3].valid = 1;
    hash_clear();
    EXPECT_EQ(hash_age, 0);
    EXPECT_EQ(pawn_hash_table[3].valid, 0);
    EXPECT_EQ(hash_probe(0x400, 1), nullptr);
    for (std::uint32_t i = 0; i < hash_entries; i++) {
        ASSERT_EQ(hash_slot(i).draft, -1);
        ASSERT_EQ(hash_slot(i).age, 255);
    }
    hply = 0;
}

}  // namespace
