// Perft: the number of legal leaf nodes below the current position, counted
// through the real generator and make/unmake; the move-generator oracle.
#include <cstdio>

#include "board/board.h"

// Legal leaf nodes at `depth` plies below the current position.
u64 perft(int depth) {
    if (depth <= 0) return 1;
    generate_moves();
    u64 count = 0;
    int end = first_move[ply + 1];
    for (int i = first_move[ply]; i < end; i++) {
        if (!make_move(move_stack[i].move)) continue;
        count += depth == 1 ? 1 : perft(depth - 1);
        unmake_move();
    }
    return count;
}

// Prints each legal move of the position with its own count; returns the sum.
u64 perft_divide(int depth) {
    generate_moves();
    u64 total = 0;
    int end = first_move[ply + 1];
    for (int i = first_move[ply]; i < end; i++) {
        u32 m = move_stack[i].move;
        if (!make_move(m)) continue;
        u64 n = perft(depth - 1);
        unmake_move();
        std::printf("%s %llu\n", move_to_text(m), static_cast<unsigned long long>(n));
        total += n;
    }
    return total;
}
