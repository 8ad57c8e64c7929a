// Opening book, position learning and endgame tablebases: the calls the
// rest of the engine makes into the knowledge files.
#pragma once

#include <cstdint>

#include "board/board.h"

// Opening book (<base>W.obp, <base>B.obp).
int book_load(const char* base);
// 1 when the current position is in the book.
int book_probe();
// A book move for the current position (root list generated), or 0.
u32 book_select();

// Position learning (<name>.wlp, <name>.blp): one record per searched root position.
struct LearnEntry {
    u32 key_lo;
    u32 key_hi;
    u32 move;
    std::int16_t score;
    std::int16_t depth;
};
static_assert(sizeof(LearnEntry) == 16);

int learn_load(const char* name);
int learn_save(const char* name);
void learn_line(int depth);
// The entry of the current position, or nullptr.
LearnEntry* learn_lookup();
// Records a completed iteration; 0, or 1 when memory ran out.
int learn_store(int score, int depth, u32 move);

// Endgame tablebases: the largest number of men covered (0: no probing).
inline int tb_max_men = 0;
// The kit's cache, allocated once at start-up and kept until exit.
inline unsigned char* tb_cache_buffer = nullptr;
// Probe working state: men per kind (White pawns..queens, Black pawns..
// queens), the two piece lists in kit squares (kind k in slots 3k..3k+2,
// the king in slot 15), and the last probe's table number, side index,
// invert flag and en passant square.
inline int tb_counts[10]{};
inline int tb_white_list[16]{};
inline int tb_black_list[16]{};
inline int tb_probe_table = 0, tb_probe_side = -1, tb_probe_invert = 0, tb_probe_ep = 127;
// Registers the tables of the tbpath directories (start-up, once).
void tb_init();
// The distance value of the current position, or 32767 for no result.
int tb_probe();
// Writes the kit squares of bitboard's men into row k of list; their number.
int tb_squares(int* list, int k, u64 bitboard);
