// The network evaluation: the lazily updated accumulator equals one computed
// from scratch at every node of random walks (castling of both kinds,
// promotions, en passant, null moves, positions skipped), the score of a
// position equals that of its colour-flipped twin, and damaged or foreign
// network files are refused with the network in force kept.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "eval/nnue.h"
#include "eval_fixture.h"

namespace {

// Table-driven CRC-32 of n bytes: the table holds the effect of each byte value, then one lookup
// per byte folds the data into a register that starts with all bits set and is inverted at the
// end. Empty input gives 0. It has to agree with the checksum the loader computes, or the
// generated files are refused.
std::uint32_t crc32_of(const unsigned char* p, size_t n) {
    std::uint32_t table[256];
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    std::uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return ~c;
}

// Low byte first whatever the machine's own order: 0x01020304 is written as 04 03 02 01.
void put32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back((unsigned char)(v >> (8 * k)));
}

// A network file of random weights (seeded), in the engine's format.
std::vector<unsigned char> random_network(unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> w(-60, 60), b(-200, 200);
    std::vector<unsigned char> payload;
    // Signed values go out as two bytes in two's complement, low byte first, so -2 becomes FE FF.
    auto put16 = [&](int v) {
        payload.push_back((unsigned char)(v & 0xFF));
        payload.push_back((unsigned char)((v >> 8) & 0xFF));
    };
    // The payload order has to match the loader's: input weights, hidden biases, output weights
    // for two sets of hidden values, then one 32-bit output bias.
    for (int i = 0; i < NNUE_INPUTS * NNUE_HIDDEN; ++i) put16(w(rng));
    for (int i = 0; i < NNUE_HIDDEN; ++i) put16(b(rng));
    for (int i = 0; i < 2 * NNUE_HIDDEN; ++i) put16(w(rng));
    put32(payload, std::uint32_t(b(rng) * 100));
    // The header is 20 bytes: magic at 0, version at 4, inputs at 8, hidden size at 12 and payload
    // size at 16. The damage cases below rely on these offsets.
    std::vector<unsigned char> out = {'M', 'V', 'K', 'N'};
    put32(out, NNUE_VERSION);
    put32(out, NNUE_INPUTS);
    put32(out, NNUE_HIDDEN);
    put32(out, std::uint32_t(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    // The checksum covers the payload only, so a changed header field has to be caught by its own
    // check.
    put32(out, crc32_of(payload.data(), payload.size()));
    return out;
}

// Each test starts with the network of seed 1 in force, whatever an earlier test loaded. If
// loading fails, the assertion in SetUp keeps the test body from running.
class Network : public ::testing::Test {
protected:
    void SetUp() override {
        evaltest::startup();
        const std::vector<unsigned char> net = random_network(1);
        const char* why = "";
        ASSERT_EQ(nnue_load_bytes(net.data(), long(net.size()), &why), 0) << why;
    }
    // The walks' checks add up in the check counters, which set-up keeps.
    void TearDown() override { checks_given[0] = checks_given[1] = 0; }
};

// The totals show that the walks really met the special moves; without them a walk that met none
// would pass unnoticed.
struct WalkCounts {
    int checked = 0, castles = 0, promotions = 0, en_passant = 0, nulls = 0;
};

// Finds the legal moves by making each generated one and taking it back, so the position is
// unchanged afterwards while the move list of the current ply is rewritten.
std::vector<u32> legal_moves() {
    generate_moves();
    std::vector<u32> legal;
    for (int i = first_move[ply]; i < first_move[ply + 1]; ++i)
        if (make_move(move_stack[i].move)) {
            unmake_move();
            legal.push_back(move_stack[i].move);
        }
    return legal;
}

// Compares the hidden values byte by byte as well as the score, since two different accumulators
// could still give the same score. A failed assertion leaves only this function, and the walk goes
// on.
void expect_fresh(WalkCounts& counts) {
    const NnueAccumulator& lazy = nnue_accumulator();
    NnueAccumulator fresh;
    nnue_refresh(fresh);
    ASSERT_EQ(std::memcmp(lazy.values, fresh.values, sizeof fresh.values), 0) << board_to_fen();
    EXPECT_EQ(nnue_evaluate(), nnue_evaluate_refreshed());
    counts.checked++;
}

// Random games with excursions of a few plies made and taken back; about
// one node in three is skipped, as the search skips evaluations.
void walk(const char* fen, unsigned seed, WalkCounts& counts) {
    std::mt19937 rng(seed);
    for (int game = 0; game < 3; ++game) {
        ASSERT_TRUE(setboard(fen)) << fen;
        for (int step = 0; step < 120; ++step) {
            ply = 0;
            if (rng() % 3) expect_fresh(counts);
            const int depth = int(rng() % 4);
            int made = 0;
            for (int d = 0; d < depth; ++d) {
                ply = made;
                // A null move is not allowed in check, so it is drawn, about one time in eight,
                // only outside check.
                if (!in_check && rng() % 8 == 0) {
                    make_null_move();
                    counts.nulls++;
                } else {
                    const std::vector<u32> legal = legal_moves();
                    // Leaving before made is raised keeps it equal to the number of moves played,
                    // which is the number the loop below takes back.
                    if (legal.empty()) break;
                    const u32 m = legal[rng() % legal.size()];
                    make_move(m);
                }
                ++made;
                ply = made;
                // A skipped node leaves the accumulator behind, so the next check has to catch up
                // over several moves at once.
                if (rng() % 3) expect_fresh(counts);
            }
            while (made-- > 0) unmake_move();
            ply = 0;
            if (rng() % 3) expect_fresh(counts);
            const std::vector<u32> legal = legal_moves();
            // The margin of 8 leaves room in the game history for this step's move and an
            // excursion of up to 3 plies.
            if (legal.empty() || hply >= MAX_GAME_PLIES - 8) break;
            // Castling, promotions and en passant are taken whenever offered.
            u32 m = legal[rng() % legal.size()];
            for (u32 x : legal)
                if (move_flags(x) & (F_CASTLE | F_PROMO | F_EP)) m = x;
            if (move_flags(m) & F_CASTLE) counts.castles++;
            if (move_flags(m) & F_PROMO) counts.promotions++;
            if (move_flags(m) & F_EP) counts.en_passant++;
            make_move(m);
        }
    }
}

TEST_F(Network, LazyAccumulatorEqualsRefreshOnRandomWalks) {
    const char* starts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "rnbqkb1r/pp1p1ppp/5n2/2pPp3/8/8/PPP1PPPP/RNBQKBNR w KQkq c6 0 4",
        // Fischer Random: king and rooks side by side, kings that stay put.
        "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq -",
        "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w KQkq -",
        "1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w KQkq -",
    };
    WalkCounts counts;
    unsigned seed = 7;
    for (const char* fen : starts) walk(fen, seed++, counts);
    EXPECT_GT(counts.checked, 3000);
    EXPECT_GT(counts.castles, 10);
    EXPECT_GT(counts.promotions, 10);
    EXPECT_GT(counts.en_passant, 3);
    EXPECT_GT(counts.nulls, 50);
}

// The score is from the side to move, so exchanging the colours and the mover must leave its value
// and sign alone.
TEST_F(Network, ScoreEqualsColourFlippedPosition) {
    std::mt19937 rng(3);
    const char* starts[] = {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
                            "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -"};
    int compared = 0;
    for (const char* fen : starts) {
        ASSERT_TRUE(setboard(fen));
        for (int step = 0; step < 40; ++step) {
            ply = 0;
            const std::vector<u32> legal = legal_moves();
            if (legal.empty()) break;
            make_move(legal[rng() % legal.size()]);
            const std::string here = board_to_fen();
            const int score = nnue_evaluate();
            ASSERT_TRUE(setboard(evaltest::mirror_fen(here).c_str())) << here;
            EXPECT_EQ(nnue_evaluate(), score) << here;
            // Setting up the mirror overwrote the board, so the text saved in here brings the
            // position back before the next random move.
            ASSERT_TRUE(setboard(here.c_str()));
            ++compared;
        }
    }
    EXPECT_GT(compared, 60);
}

TEST_F(Network, DamagedOrForeignFilesAreRefusedAndTheNetworkStays) {
    ASSERT_TRUE(setboard("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"));
    // Evaluated from scratch, so the number depends on the weights in force and not on a stored
    // accumulator.
    const int before = nnue_evaluate_refreshed();
    const std::vector<unsigned char> good = random_network(2);
    struct Case {
        const char* name;
        size_t at;       // byte changed (npos: none)
        int change;
        long size_delta; // bytes cut off (negative) or appended
        const char* reason;
    };
    const size_t none = size_t(-1);
    const Case cases[] = {
        {"magic", 0, 'X' - 'M', 0, "not a Morvik network file"},
        {"version", 4, 1, 0, "unknown network version"},
        {"hidden size", 12, 1, 0, "network of another shape"},
        {"payload size", 16, 2, 0, "wrong size"},
        {"cut short", none, 0, -100, "wrong size"},
        {"longer", none, 0, 3, "wrong size"},
        {"weight damaged", 5000, 1, 0, "checksum mismatch"},
        {"checksum damaged", good.size() - 1, 1, 0, "checksum mismatch"},
        {"empty", none, 0, -long(good.size()), "not a Morvik network file"},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> bytes = good;
        if (c.at != none) bytes[c.at] = (unsigned char)(bytes[c.at] + c.change);
        if (c.size_delta < 0) bytes.resize(bytes.size() - size_t(-c.size_delta));
        else bytes.insert(bytes.end(), size_t(c.size_delta), 0);
        const char* why = "";
        EXPECT_EQ(nnue_load_bytes(bytes.data(), long(bytes.size()), &why), 1) << c.name;
        EXPECT_NE(std::strstr(why, c.reason), nullptr) << c.name << ": " << why;
        EXPECT_EQ(nnue_evaluate_refreshed(), before) << c.name;
    }
    const char* why = "";
    EXPECT_EQ(nnue_load_file("/nonexistent/morvik.nnue", &why), 1);
    EXPECT_EQ(nnue_evaluate_refreshed(), before);
    // The same bytes through a file load and change the network.
    const std::string path = (std::filesystem::temp_directory_path() / "morvik_test_net.nnue").string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(good.data(), 1, good.size(), f);
    std::fclose(f);
    // Loading the undamaged bytes succeeds, which shows that the refusals in the table came from
    // the damage alone.
    EXPECT_EQ(nnue_load_file(path.c_str(), &why), 0) << why;
    std::filesystem::remove(path);
    EXPECT_NE(nnue_evaluate_refreshed(), before);
}

}  // namespace
