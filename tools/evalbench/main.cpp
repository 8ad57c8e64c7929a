// morvik-evalbench [rounds]: evaluations per second over a fixed set of
// positions (every position two plies from six middlegame and endgame
// positions), once with the pawn hash emptied before every evaluation (cold)
// and once with it filled (warm).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/board.h"
#include "eval/eval.h"
#include "search/tt.h"
#include "shell/settings.h"

static const char* const ROOTS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ -",
    "2r3k1/pp3ppp/4p3/3p4/3P4/2P1P3/PP3PPP/2R3K1 w - -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "6k1/5p2/6p1/8/7p/8/6PP/6K1 b - -",
};

// Appends the FEN of every position up to depth plies from the current one.
static void collect(int depth, std::vector<std::string>& out) {
    out.push_back(board_to_fen());
    if (depth == 0) return;
    generate_moves();
    const int end = first_move[ply + 1];
    for (int i = first_move[ply]; i < end; i++) {
        if (!make_move(move_stack[i].move)) continue;
        collect(depth - 1, out);
        unmake_move();
    }
}

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
    engine_settings.log_enabled = 0;
    board_startup();
    init_eval_tables();
    hash_set_size(256);
    pawn_hash_set_size(1024);

    std::vector<std::string> fens;
    for (const char* fen : ROOTS)
        if (setboard(fen)) collect(2, fens);
    long long sink = 0;
    auto timed = [&](bool cold) {
        double seconds = 0;
        long long count = 0;
        for (const std::string& fen : fens) {
            setboard(fen.c_str());
            const auto start = std::chrono::steady_clock::now();
            for (int r = 0; r < rounds; r++) {
                if (cold)
                    for (std::uint32_t j = 0; j < pawn_hash_entries; j++) pawn_hash_table[j].valid = 0;
                eval_cache_clear();  // measure the evaluation, not the cache
                sink += evaluate();
            }
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            count += rounds;
        }
        return std::pair<double, long long>(seconds, count);
    };
    // Cold: the smallest table (128 records) emptied before every evaluation;
    // the time of emptying it alone is measured and subtracted.
    pawn_hash_set_size(10);
    const auto [cold_s, cold_n] = timed(true);
    const auto clear_start = std::chrono::steady_clock::now();
    for (long long i = 0; i < cold_n; i++)
        for (std::uint32_t j = 0; j < pawn_hash_entries; j++) pawn_hash_table[j].valid = 0;
    const double clear_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - clear_start).count();
    pawn_hash_set_size(1024);
    const auto [warm_s, warm_n] = timed(false);
    std::printf("positions %zu, rounds %d\n", fens.size(), rounds);
    std::printf("cold pawn hash: %.0f evaluations/s\n", double(cold_n) / std::max(1e-9, cold_s - clear_s));
    std::printf("warm pawn hash: %.0f evaluations/s\n", double(warm_n) / std::max(1e-9, warm_s));
    std::printf("pawn hash probes %u hits %u (checksum %lld)\n", pawn_probes, pawn_hits, sink);
    return 0;
}
