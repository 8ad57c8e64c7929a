// morvik-tbgen: writes endgame tables into a directory, and measures them.
//   morvik-tbgen -o DIR [-i DIR] 3|4|NAME...
// "3" generates every 3-man table, "4" every 4-man table, a name such as
// "kqkr" one table. Tables needed for captures and promotions are read from
// DIR (or the -i directory) when present, else generated and written too.
//   morvik-tbgen --probe-bench DIRS      probes per second
//   morvik-tbgen --verify DIRS [--sample N] [NAME...]
//                                        one-ply check of every (N-th) position
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "knowledge/tb_format.h"

// Peak resident memory of this process in kbytes (Linux), or -1.
static long peak_kbytes() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atol(line + 6);
    std::fclose(f);
    return kb;
}

// Copies the tables of another directory that the output lacks.
static void copy_inputs(const std::string& from, const std::string& to) {
    for (int t = 1; t <= TB_TABLE_COUNT; ++t)
        for (int s = 0; s < 2; ++s) {
            char name[16];
            tb_file_name(t, s, name, sizeof name);
            std::error_code ec;
            if (!std::filesystem::exists(to + "/" + name))
                std::filesystem::copy_file(from + "/" + name, to + "/" + name, ec);
        }
}

int probe_bench(const char* paths);
long verify_tables(const char* paths, const std::vector<int>& only, tb_u32 step);

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--probe-bench") == 0) return probe_bench(argv[2]);
    if (argc >= 3 && std::strcmp(argv[1], "--verify") == 0) {
        std::vector<int> only;
        tb_u32 step = 1;
        for (int a = 3; a < argc; ++a) {
            if (std::strcmp(argv[a], "--sample") == 0 && a + 1 < argc)
                step = static_cast<tb_u32>(std::max(1, std::atoi(argv[++a])));
            else if (const int t = tb_table_by_name(argv[a]))
                only.push_back(t);
        }
        return verify_tables(argv[2], only, step) == 0 ? 0 : 1;
    }
    std::string out, in;
    std::vector<int> tables;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        if (arg == "-o" && a + 1 < argc) {
            out = argv[++a];
        } else if (arg == "-i" && a + 1 < argc) {
            in = argv[++a];
        } else if (arg == "3" || arg == "4") {
            for (int t = 1; t <= TB_TABLE_COUNT; ++t)
                if (TB_TABLES[t - 1].men == arg[0] - '0') tables.push_back(t);
        } else if (const int t = tb_table_by_name(arg.c_str())) {
            tables.push_back(t);
        } else {
            std::fprintf(stderr, "usage: morvik-tbgen -o DIR [-i DIR] 3|4|kqkr...\n");
            return 2;
        }
    }
    if (out.empty() || tables.empty()) {
        std::fprintf(stderr, "usage: morvik-tbgen -o DIR [-i DIR] 3|4|kqkr...\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (!in.empty()) copy_inputs(in, out);
    tb_generator_dir(out.c_str(), 1);
    tb_generator_verbose = 1;
    const auto start = std::chrono::steady_clock::now();
    for (int t : tables) {
        if (!tb_generated(t)) return 1;
        tb_generator_release();
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "%zu tables in %.1f s, peak memory %ld kbytes\n", tables.size(), secs, peak_kbytes());
    return 0;
}
