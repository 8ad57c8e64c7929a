// Opening book, position learning and endgame tablebases: the calls the
// rest of the engine makes into the knowledge files.
#pragma once

#include <cstdint>

#include "board/board.h"

// Opening book (<base>W.obp, <base>B.obp): two headerless files of 8-byte
// little-endian position keys, low word first. book_table[0] holds White's
// book (positions after White's book moves, Black to move), book_table[1]
// Black's book. A key goes into the bucket of its low word AND book_mask.
struct BookKey {
    u32 lo;
    u32 hi;
};
static_assert(sizeof(BookKey) == 8);

struct BookBucket {
    BookKey* keys;
    std::int16_t count;
    std::int16_t capacity;
};

constexpr int BOOK_BUCKETS = 32768;
inline BookBucket book_table[2][BOOK_BUCKETS]{};
inline u32 book_mask = BOOK_BUCKETS - 1;
inline long book_size_white = 0, book_size_black = 0, book_duplicates = 0;

// Empties both tables, zeroes the counters and seeds the book's generator from the clock.
void book_clear();
// Loads <base>W.obp and <base>B.obp; 0, or -1 when a file cannot be opened.
int book_load(const char* base);
// 1 when the current position is in the book.
int book_probe();
// A book move for the current position (root list generated), or 0.
u32 book_select();
// Reseeds the book's generator (tests and tools that need a known sequence).
void book_seed(std::uint64_t seed);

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
