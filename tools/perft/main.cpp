// morvik-perft "<fen>" <depth> [--divide]: legal leaf count and speed.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "interface/protocol.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: morvik-perft \"<fen>\" <depth> [--divide]\n");
        return 2;
    }
    int depth = std::atoi(argv[2]);
    bool divide = argc > 3 && std::strcmp(argv[3], "--divide") == 0;
    if (depth < 0 || depth > 20) {
        std::fprintf(stderr, "depth must lie between 0 and 20\n");
        return 2;
    }
    board_startup();
    variant = VARIANT_FRC;  // castling prints as O-O / O-O-O in divide lists
    if (!setboard(argv[1])) {
        std::fprintf(stderr, "position refused\n");
        return 1;
    }
    auto start = std::chrono::steady_clock::now();
    u64 nodes = divide ? perft_divide(depth) : perft(depth);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double nps = seconds > 0 ? double(nodes) / seconds : 0.0;
    std::printf("nodes %llu\ntime %.3f s\nnps %.0f\n", static_cast<unsigned long long>(nodes), seconds, nps);
    return 0;
}
