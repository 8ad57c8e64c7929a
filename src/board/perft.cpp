// Perft: the number of legal leaf nodes below the current position, counted
// through the real generator and make/unmake; the move-generator oracle. The
// bulk form counts the last ply's legal moves without playing them, the walk
// form makes and unmakes every leaf as well.
#include "board/board.h"
#include "shell/output.h"

namespace {

// Leaf nodes at `depth` >= 1 plies, the last ply counted by count_legal_moves.
u64 perft_bulk(int depth) {
    if (depth == 1) return u64(count_legal_moves());
    generate_moves();
    u64 count = 0;
    int end = first_move[ply + 1];
    for (int i = first_move[ply]; i < end; i++) {
        if (!make_move(move_stack[i].move)) continue;
        count += perft_bulk(depth - 1);
        unmake_move();
    }
    return count;
}

}  // namespace

// Legal leaf nodes at `depth` plies, every leaf made and unmade.
u64 perft_walk(int depth) {
    if (depth <= 0) return 1;
    generate_moves();
    u64 count = 0;
    int end = first_move[ply + 1];
    for (int i = first_move[ply]; i < end; i++) {
        if (!make_move(move_stack[i].move)) continue;
        count += depth == 1 ? 1 : perft_walk(depth - 1);
        unmake_move();
    }
    return count;
}

// Legal leaf nodes at `depth` plies, the last ply counted in bulk where the
// position allows it (both kings present, the mover's opponent not in check).
u64 perft(int depth) {
    if (depth <= 0) return 1;
    return legal_count_applies() ? perft_bulk(depth) : perft_walk(depth);
}

// Prints each legal move of the position with its own count; returns the sum.
u64 perft_divide(int depth, bool walk) {
    generate_moves();
    u64 total = 0;
    int end = first_move[ply + 1];
    for (int i = first_move[ply]; i < end; i++) {
        u32 m = move_stack[i].move;
        if (!make_move(m)) continue;
        u64 n = walk ? perft_walk(depth - 1) : perft(depth - 1);
        unmake_move();
        print_message(OUT_ALWAYS, 0, 1, "%s %llu\n", move_to_text(m), static_cast<unsigned long long>(n));
        total += n;
    }
    return total;
}
