// Colour symmetry and pawn-hash transparency over a large varied set of
// positions: short perft walks from the reference positions (normal and
// Fischer Random) and the test-suite positions.
#include <algorithm>

#include "eval_fixture.h"

using namespace evaltest;

namespace {

#if defined(__SANITIZE_THREAD__)
constexpr int SAMPLE = 37;  // ThreadSanitizer runs this single-threaded code some 30 times slower
#elif defined(__SANITIZE_ADDRESS__)
constexpr int SAMPLE = 9;  // the address sanitizer build checks every ninth position
#else
constexpr int SAMPLE = 1;
#endif

// One position of the set with what the evaluation said about it when the
// walk reached it through make_move.
struct Sample {
    std::string fen;
    int score;
    u64 pinned, pinning, disco;
    int phase[2];  // king_phase follows captures only, so it depends on the path
};

// Sets up a position of the set with the king phases it was evaluated with.
bool set_sample(const Sample& p) {
    if (!setboard(p.fen.c_str())) return false;
    king_phase[0] = p.phase[0];
    king_phase[1] = p.phase[1];
    return true;
}

// Evaluates every position of a legal walk of the given depth.
void walk_eval(int depth, std::vector<Sample>& out, size_t& counter) {
    if (counter++ % SAMPLE == 0) {
        const int score = evaluate();
        out.push_back({board_to_fen(), score, pinned_pieces, pinning_pieces, discovered_check_candidates,
                       {king_phase[0], king_phase[1]}});
    }
    if (depth == 0) return;
    generate_moves();
    const int end = first_move[ply + 1];
    for (int i = first_move[ply]; i < end; i++) {
        if (!make_move(move_stack[i].move)) continue;
        walk_eval(depth - 1, out, counter);
        unmake_move();
    }
}

// Every position of the set, built once.
const std::vector<Sample>& position_set() {
    static std::vector<Sample> all;
    if (!all.empty()) return all;
    startup();
    variant = VARIANT_FRC;
    size_t counter = 0;
    for (const std::string& fen : fens_of_tsv(shared("perft.tsv")))
        if (setboard(fen.c_str())) walk_eval(2, all, counter);
    const std::vector<std::string> frc = fens_of_tsv(shared("perft960.tsv"));
    for (size_t i = 0; i < frc.size(); i++)
        if (setboard(frc[i].c_str())) walk_eval(i % 16 == 0 ? 2 : 1, all, counter);
    for (const char* suite : {"suites/wac.txt", "suites/bk.txt", "suites/ecm.txt", "suites/kaufman.txt",
                              "suites/lct2.txt", "suites/mates.txt"}) {
        for (const std::string& fen : fens_of_suite(shared(suite)))
            if (setboard(fen.c_str())) walk_eval(1, all, counter);
    }
    variant = VARIANT_NORMAL;
    return all;
}

// For every position, the colour mirror (board flipped top to bottom, colours
// and side to move exchanged) scores the same from the side to move, and the
// pin sets are the mirror images. No exception is needed: a non-draw score of
// 0 becomes +2 for either side to move, which is itself symmetric.
TEST(EvalSymmetry, MirroredPositionScoresTheSame) {
    const auto& all = position_set();
    ASSERT_GT(all.size() * SAMPLE, 100000u);
    variant = VARIANT_FRC;
    int failures = 0;
    for (const Sample& p : all) {
        const std::string mirror = mirror_fen(p.fen);
        ASSERT_TRUE(setboard(mirror.c_str())) << mirror;
        king_phase[0] = p.phase[1];
        king_phase[1] = p.phase[0];
        const int b = evaluate();
        const bool same_sets = __builtin_bswap64(p.pinned) == pinned_pieces &&
                               __builtin_bswap64(p.pinning) == pinning_pieces &&
                               __builtin_bswap64(p.disco) == discovered_check_candidates;
        if (p.score != b || !same_sets) {
            if (++failures <= 10) ADD_FAILURE() << p.fen << " -> " << p.score << "   " << mirror << " -> " << b;
        }
    }
    variant = VARIANT_NORMAL;
    EXPECT_EQ(failures, 0) << "of " << all.size();
}

// The same scores with an empty pawn hash, a warm one and the smallest table.
TEST(EvalSymmetry, PawnHashIsTransparent) {
    const auto& all = position_set();
    variant = VARIANT_FRC;
    const size_t step = 13;
    std::vector<int> cold;
    for (size_t i = 0; i < all.size(); i += step) {
        set_sample(all[i]);
        for (std::uint32_t j = 0; j < pawn_hash_entries; j++) pawn_hash_table[j].valid = 0;
        cold.push_back(evaluate());
        ASSERT_EQ(evaluate(), cold.back()) << "warm: " << all[i].fen;
    }
    // Smallest table, filled in passing: hits from other positions must agree.
    pawn_hash_set_size(10);
    size_t k = 0;
    for (size_t i = 0; i < all.size(); i += step, k++) {
        set_sample(all[i]);
        ASSERT_EQ(evaluate(), cold[k]) << "small: " << all[i].fen;
    }
    // Large table, warm from a first pass.
    pawn_hash_set_size(1024);
    for (size_t i = 0; i < all.size(); i += step) {
        set_sample(all[i]);
        evaluate();
    }
    k = 0;
    for (size_t i = 0; i < all.size(); i += step, k++) {
        set_sample(all[i]);
        ASSERT_EQ(evaluate(), cold[k]) << "warm table: " << all[i].fen;
    }
    pawn_hash_set_size(64);
    variant = VARIANT_NORMAL;
}

// The evaluation cache answers exactly what a fresh evaluation says: walks
// deep enough to meet positions again through other move orders (and after
// other captures, with other king phases) are evaluated with the cache
// filling as they go, then every position again from a fresh set-up.
TEST(EvalSymmetry, EvalCacheIsTransparent) {
    startup();
    std::vector<Sample> walked;
    size_t counter = 0;
    for (const char* fen : {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
                            "r1b1k2r/ppp2ppp/2n5/3q4/1b1P4/2N2N2/PP3PPP/R2QKB1R w KQkq -",
                            "2r2rk1/pp3ppp/2n1b3/3pN3/3P4/2PB4/P4PPP/R4RK1 w - -"}) {
        ASSERT_TRUE(setboard(fen)) << fen;
        walk_eval(3, walked, counter);
    }
    int failures = 0;
    for (const Sample& p : walked) {
        ASSERT_TRUE(set_sample(p)) << p.fen;
        const int fresh = evaluate();
        const bool same_sets = p.pinned == pinned_pieces && p.pinning == pinning_pieces &&
                               p.disco == discovered_check_candidates;
        if (p.score != fresh || !same_sets) {
            if (++failures <= 10) ADD_FAILURE() << p.fen << ": walk " << p.score << ", fresh " << fresh;
        }
    }
    EXPECT_EQ(failures, 0) << "of " << walked.size();
    // The same men with White's king a phase further on (another capture order)
    // are another position for the cache.
    for (size_t i = 0; i < walked.size(); i += 97) {
        const Sample& p = walked[i];
        const int later = std::min(p.phase[0] + 1, 3);
        ASSERT_TRUE(setboard(p.fen.c_str()));
        king_phase[1] = p.phase[1];
        king_phase[0] = later;
        const int fresh = evaluate();
        ASSERT_TRUE(setboard(p.fen.c_str()));
        king_phase[1] = p.phase[1];
        king_phase[0] = p.phase[0];
        evaluate();
        king_phase[0] = later;
        EXPECT_EQ(evaluate(), fresh) << p.fen << " phase " << p.phase[0] << " then " << later;
    }
}

// The lazy evaluation gives the full score when the bound is out of reach,
// and otherwise either that score or the base score less the margin, a bound
// that never enters the cache: a full evaluation of the same position
// afterwards still says what a fresh one says.
TEST(EvalSymmetry, LazyBoundNeverEntersTheCache) {
    const auto& all = position_set();
    variant = VARIANT_FRC;
    int lazy = 0, failures = 0;
    for (size_t i = 0; i < all.size(); i += 5) {
        const Sample& p = all[i];
        ASSERT_TRUE(set_sample(p)) << p.fen;
        const int full = evaluate_at_least(40000, 200);
        ASSERT_TRUE(set_sample(p)) << p.fen;
        const int low = evaluate_at_least(-40000, 200);
        const int after = evaluate();
        if (low != full) ++lazy;
        if (full != p.score || after != p.score) {
            if (++failures <= 10) ADD_FAILURE() << p.fen << ": " << p.score << ", " << full << ", " << after;
        }
    }
    variant = VARIANT_NORMAL;
    EXPECT_EQ(failures, 0);
    EXPECT_GT(lazy, 0);
}

}  // namespace
