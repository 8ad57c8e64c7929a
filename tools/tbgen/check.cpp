// morvik-tbgen's measuring modes: probe speed through the kit, and the
// one-ply check of every table position with the engine's move generator.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/app.h"
#include "board/board.h"
#include "eval/eval.h"
#include "knowledge/knowledge.h"
#include "knowledge/tb_format.h"
#include "knowledge/tb_verify.h"
#include "search/tt.h"
#include "shell/engine.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// Registers the tables of paths with a cache of the engine's default size.
int register_tables(const char* paths) {
    static std::vector<unsigned char> cache(2097152);
    const int men = tb_kit_init(paths);
    tb_kit_set_cache(cache.data(), static_cast<long>(cache.size()));
    return men;
}

}  // namespace

// Probes per second from the cache and from the files.
int probe_bench(const char* paths) {
    tb_kit_messages = 1;
    if (register_tables(paths) == 0) {
        std::fprintf(stderr, "no tables in %s\n", paths);
        return 1;
    }
    std::vector<int> tables;
    int biggest = 0;
    for (int t = 1; t <= TB_TABLE_COUNT; ++t)
        if (tb_kit_registered(t, 0)) {
            tables.push_back(t);
            if (!biggest || TB_TABLES[t - 1].entries > TB_TABLES[biggest - 1].entries) biggest = t;
        }
    std::mt19937 random(1);
    // From the cache: indexes within 64 blocks of the biggest table.
    const tb_u32 span = std::min<tb_u32>(TB_TABLES[biggest - 1].entries, 64 * TB_BLOCK);
    for (tb_u32 i = 0; i < span; i += TB_BLOCK) tb_kit_probe(biggest, 0, i);
    const long reads0 = tb_kit_block_reads;
    const int n_cached = 20000000;
    long sum = 0;
    auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < n_cached; ++n) sum += tb_kit_probe(biggest, 0, static_cast<tb_u32>(random() % span));
    double secs = seconds_since(start);
    std::printf("%s: %.1f million probes/s from the cache (%ld block reads)\n", TB_TABLES[biggest - 1].name,
                n_cached / secs / 1e6, tb_kit_block_reads - reads0);
    // From the files: random indexes over every registered table.
    const long reads1 = tb_kit_block_reads;
    const int n_disk = 200000;
    start = std::chrono::steady_clock::now();
    for (int n = 0; n < n_disk; ++n) {
        const int t = tables[random() % tables.size()];
        sum += tb_kit_probe(t, static_cast<int>(random() % 2), static_cast<tb_u32>(random() % TB_TABLES[t - 1].entries));
    }
    secs = seconds_since(start);
    const long reads = tb_kit_block_reads - reads1;
    std::printf("%zu tables: %.0f probes/s with %.0f%% of them reading a block from the files (checksum %ld)\n",
                tables.size(), n_disk / secs, 100.0 * reads / n_disk, sum & 0xff);
    return 0;
}

// Checks every step-th position of the named tables (all registered ones
// when none is named) against its successors; returns the number of faults.
long verify_tables(const char* paths, const std::vector<int>& only, tb_u32 step) {
    init_engine_tables();
    tb_kit_messages = 1;
    register_tables(paths);
    long faults = 0;
    for (int t = 1; t <= TB_TABLE_COUNT; ++t) {
        bool wanted = only.empty();
        for (int o : only) wanted |= o == t;
        if (!wanted || !tb_kit_registered(t, 0) || !tb_kit_registered(t, 1)) continue;
        const auto start = std::chrono::steady_clock::now();
        long checked = 0, table_faults = 0;
        for (int s = 0; s < 2; ++s)
            for (tb_u32 i = 0; i < TB_TABLES[t - 1].entries; i += step) {
                if (tb_kit_probe(t, s, i) == TB_NO_RESULT) continue;
                if (!tb_setup_index(t, s, i, 0)) {
                    if (++table_faults <= 5) std::printf("%s side %d index %u: not set up\n", TB_TABLES[t - 1].name, s, i);
                    continue;
                }
                ++checked;
                const char* why = tb_one_ply_problem();
                if (why && ++table_faults <= 5) std::printf("%s %s: %s\n", TB_TABLES[t - 1].name, board_to_fen(), why);
            }
        faults += table_faults;
        std::printf("%-5s %10ld positions checked, %ld faults, %.1f s\n", TB_TABLES[t - 1].name, checked, table_faults,
                    seconds_since(start));
        std::fflush(stdout);
    }
    return faults;
}
