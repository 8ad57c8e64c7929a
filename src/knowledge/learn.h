// Position learning: a table of searched root positions with their best
// move, score and depth, consulted at and near the root.
#pragma once

#include <cstdint>

#include "board/board.h"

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
// The entry of the current position, or nullptr.
LearnEntry* learn_lookup();
// Records a completed iteration; 0, or 1 when memory ran out.
int learn_store(int score, int depth, u32 move);
