// Zobrist keys: the additive lagged-Fibonacci generator, the key table, the
// keys of the current position from scratch and the repetition filter.
#include "board/board.h"

// Seed of the generator; book and learning files depend on these exact words.
static constexpr u32 random_seed[55] = {
    0x5414d5f4, 0xb3935330, 0xd0773e27, 0xac62a182, 0x5db20c92, 0xc1e618ac, 0xd003926a, 0x171fa3b3,
    0x9ad12101, 0x762172c1, 0xbc5d9dc3, 0x07b72a70, 0x6e5ac890, 0xf7be54d1, 0x0d6332fa, 0x56ba8fbe,
    0xeba585ec, 0x571421c5, 0x96b3c079, 0x12eb9b92, 0xc07c0978, 0x0700c5bd, 0x31a43513, 0x74eba4aa,
    0x4ec55db5, 0x2c91c2e9, 0x208771f6, 0x304ee204, 0x1e004673, 0xf3ac22f9, 0xa8561feb, 0xded13435,
    0xd03e7513, 0xdae66bc2, 0x01c20be1, 0x46638997, 0xfb26ce62, 0x01f87fc3, 0xc0016099, 0x44429270,
    0xb04f4481, 0xf31b8ad7, 0x86dd7a46, 0x03e72091, 0x96a22589, 0x74dcb7d4, 0x12d0fc03, 0x474a16e8,
    0x2ff5717c, 0x54bded92, 0x783a9487, 0xe767978c, 0x3052d5cd, 0x16eca191, 0x8eaf6d15};

// Generator state, seeded on the first call.
static u32 random_state[55];
static int random_i = 23, random_j = 54;
static bool random_seeded = false;

// Next 32-bit output of the lagged-Fibonacci generator.
u32 random32() {
    if (!random_seeded) {
        for (int k = 0; k < 55; k++) random_state[k] = random_seed[k];
        random_seeded = true;
    }
    random_state[random_j] += random_state[random_i];
    u32 r = random_state[random_j];
    if (--random_i < 0) random_i = 54;
    if (--random_j < 0) random_j = 54;
    return r;
}

// Fills zobrist[64][13] square by square, high word first; done only once so
// that the table is the same whatever calls it again.
void init_zobrist() {
    static bool done = false;
    if (done) return;
    done = true;
    for (int sq = 0; sq < 64; sq++)
        for (int k = 0; k < 13; k++) {
            u64 high = random32();
            u64 low = random32();
            zobrist[sq][k] = (high << 32) | low;
        }
}

// Both keys of the position on the board, from scratch.
void compute_keys(u64& key, u64& pawn_key, int castle, int ep) {
    key = 0;
    pawn_key = 0;
    for (int sq = 0; sq < 64; sq++) {
        int c = board[sq];
        key ^= zobrist[sq][c + 6];
        pawn_key ^= (c == PAWN || c == -PAWN || c == KING || c == -KING) ? zobrist[sq][c + 6] : zobrist[sq][6];
    }
    key ^= u64(u32(castle)) << 32;
    if (ep > 0) key ^= u64(u32(ep));
}

// Empties the repetition filter.
void rep_clear() {
    for (int& c : rep_table) c = 0;
}

// Recounts the filter from the game history since the last irreversible move.
void rep_rebuild() {
    rep_clear();
    int last = hply - fifty;
    if (last < 0) last = 0;
    for (int i = hply - 1; i >= last; i--) rep_table[(game_history[i].hashkey >> 32) & 0xFFF]++;
}
