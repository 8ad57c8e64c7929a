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
void tb_init();
// The distance value of the current position, or 32767 for no result.
int tb_probe();
