// Polyglot books: the Polyglot key of the engine's position, Polyglot moves
// as engine moves, and the listed moves of a position.
#include <algorithm>
#include <cstdio>

#include "book_builder.h"
#include "polyglot_random64.h"

// Offsets of the non-piece groups in the constant table.
constexpr int PG_CASTLE = 768, PG_EP = 772, PG_TURN = 780;

// Polyglot key of the position on the engine's board. Pieces are numbered
// black pawn 0, white pawn 1, ... white king 11; rows count from rank 1.
// The en passant file counts only when a pawn of the side to move stands
// beside the pawn that has just made its double step.
u64 polyglot_key() {
    u64 key = 0;
    for (int sq = 0; sq < 64; sq++) {
        const int c = board[sq];
        if (c == 0) continue;
        const int kind = c > 0 ? c : -c;
        const int piece = 2 * (kind - 1) + (c > 0 ? 1 : 0);
        key ^= POLYGLOT_RANDOM64[64 * piece + 8 * (7 - row_of(sq)) + file_of(sq)];
    }
    // Engine rights: 1 White king-side, 2 White queen-side, 4 Black king-side, 8 Black queen-side.
    for (int k = 0; k < 4; k++)
        if (castle_flags & (1 << k)) key ^= POLYGLOT_RANDOM64[PG_CASTLE + k];
    if (ep_square > 0 && ep_square < 64) {
        const int pushed = ep_square + (side > 0 ? 8 : -8);
        const int own_pawn = PAWN * side;
        const int f = file_of(pushed);
        if (pushed >= 0 && pushed < 64 &&
            ((f > 0 && board[pushed - 1] == own_pawn) || (f < 7 && board[pushed + 1] == own_pawn)))
            key ^= POLYGLOT_RANDOM64[PG_EP + file_of(ep_square)];
    }
    if (side > 0) key ^= POLYGLOT_RANDOM64[PG_TURN];
    return key;
}

// Engine square of a Polyglot file and row (row 0 = rank 1).
static int engine_square(int file, int row) { return 8 * (7 - row) + file; }

// The engine move of the ply's move list that a Polyglot move names, or 0.
// Castling is written as the king taking its own rook (e1h1, e1a1, e8h8, e8a8).
u32 polyglot_move_to_engine(std::uint16_t pg_move) {
    const int to = engine_square(pg_move & 7, (pg_move >> 3) & 7);
    const int from = engine_square((pg_move >> 6) & 7, (pg_move >> 9) & 7);
    const int pg_promo = (pg_move >> 12) & 7;
    if (pg_promo > 4) return 0;
    const int promo = pg_promo ? pg_promo + 1 : 0;  // 1 knight .. 4 queen -> KNIGHT .. QUEEN
    const bool king_takes_rook = board[from] == KING * side && board[to] == ROOK * side;
    for (int i = first_move[ply]; i < first_move[ply + 1]; i++) {
        const u32 m = move_stack[i].move;
        if (move_flags(m) & F_CASTLE) {
            if (!king_takes_rook || promo) continue;
            const int castle_to = file_of(to) > file_of(from) ? H1 : A1;
            if (move_to(m) == castle_to) return m;
            continue;
        }
        if (king_takes_rook) continue;
        if (move_from(m) == from && move_to(m) == to && move_promo(m) == promo) return m;
    }
    return 0;
}

// The legal listed moves of the current position with their summed weights.
void PolyglotSource::moves(std::vector<WeightedMove>& out) {
    out.clear();
    const u64 key = polyglot_key();
    auto range = std::equal_range(entries.begin(), entries.end(), PolyglotEntry{key, 0, 0, 0},
                                  [](const PolyglotEntry& a, const PolyglotEntry& b) { return a.key < b.key; });
    for (auto it = range.first; it != range.second; ++it) {
        const u32 m = polyglot_move_to_engine(it->move);
        bool legal = m != 0 && make_move(m);
        if (legal) unmake_move();
        if (!legal) {
            illegal++;
            continue;
        }
        auto same = std::find_if(out.begin(), out.end(), [m](const WeightedMove& w) { return w.move == m; });
        if (same != out.end())
            same->weight += it->weight;
        else
            out.push_back(WeightedMove{m, it->weight});
    }
}
