// morvik-perft "<fen>" <depth> [--divide] [--walk]: legal leaf count and speed.
// The last ply is counted without playing its moves unless --walk asks for
// every leaf to be made and unmade.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "interface/protocol.h"
#include "shell/output.h"
#include "shell/settings.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: morvik-perft \"<fen>\" <depth> [--divide] [--walk]\n");
        return 2;
    }
    int depth = std::atoi(argv[2]);
    bool divide = false, walk = false;
    for (int i = 3; i < argc; i++) {
        if (std::strcmp(argv[i], "--divide") == 0) divide = true;
        else if (std::strcmp(argv[i], "--walk") == 0) walk = true;
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (depth < 0 || depth > 20) {
        std::fprintf(stderr, "depth must lie between 0 and 20\n");
        return 2;
    }
    engine_settings.log_enabled = 0;
    open_log(nullptr);
    board_startup();
    variant = VARIANT_FRC;  // castling prints as O-O / O-O-O in divide lists
    if (!setboard(argv[1])) {
        terminate_log();
        std::fprintf(stderr, "position refused\n");
        return 1;
    }
    auto start = std::chrono::steady_clock::now();
    u64 nodes = divide ? perft_divide(depth, walk) : walk ? perft_walk(depth) : perft(depth);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double nps = seconds > 0 ? double(nodes) / seconds : 0.0;
    terminate_log();
    std::printf("nodes %llu\ntime %.3f s\nnps %.0f\n", static_cast<unsigned long long>(nodes), seconds, nps);
    return 0;
}
