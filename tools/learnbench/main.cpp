// morvik-learnbench [positions] [dir]: times the learning files of a large
// table: a save (written beside, synced and renamed into place), a load of
// what was saved, and a load that merges the same files a second time.
// The table holds the given number of positions (default 1000000), half per
// side; the files go to dir (default: a new folder under /tmp, removed after).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "knowledge/knowledge.h"
#include "shell/output.h"
#include "shell/settings.h"

// Milliseconds taken by f.
template <class F>
static double time_ms(F f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Fills both tables with distinct pseudo-random positions.
static void fill_tables(long positions) {
    u32 x = 2463534242u;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    for (long i = 0; i < positions; ++i) {
        const LearnEntry e{next(), u32(i), next(), std::int16_t(int(next() % 2000) - 1000), std::int16_t(next() % 30)};
        learn_merge(int(i & 1), e);
    }
}

int main(int argc, char** argv) {
    const long positions = argc > 1 ? std::atol(argv[1]) : 1000000;
    std::string dir = argc > 2 ? argv[2] : "";
    const bool own_dir = dir.empty();
    if (own_dir) {
        char pattern[] = "/tmp/morvik_learnbench_XXXXXX";
        if (!mkdtemp(pattern)) return 1;
        dir = pattern;
    }
    const std::string base = dir + "/bench";
    engine_settings.log_enabled = 0;
    output_set_console(std::fopen("/dev/null", "w"));
    open_log(nullptr);

    const double fill = time_ms([&] { fill_tables(positions); });
    const long white = learn_size[0], black = learn_size[1];
    double save = time_ms([&] { learn_save(base.c_str()); });
    // The second save replaces existing files, the usual case at exit.
    save = std::min(save, time_ms([&] { learn_save(base.c_str()); }));
    const double load = time_ms([&] { learn_load(base.c_str()); });
    const bool same = learn_size[0] == white && learn_size[1] == black;
    std::snprintf(engine_settings.add_learn_files[0], 256, "%s", base.c_str());
    const double merge = time_ms([&] { learn_load(base.c_str()); });
    const auto bytes = std::filesystem::file_size(base + ".wlp") + std::filesystem::file_size(base + ".blp");
    terminate_log();

    std::printf("positions %ld (white %ld, black %ld), files %.1f MB\n", white + black, white, black, bytes / 1e6);
    std::printf("fill table    %8.1f ms\n", fill);
    std::printf("save          %8.1f ms\n", save);
    std::printf("load          %8.1f ms%s\n", load, same ? "" : "  (table differs after loading!)");
    std::printf("load + merge  %8.1f ms  (the same files read twice)\n", merge);
    if (own_dir) std::filesystem::remove_all(dir);
    return same ? 0 : 1;
}
