// Opening book, position learning and endgame tablebases: the calls the
// rest of the engine makes into the knowledge files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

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
// The record is the same in memory and on disk (little-endian, 16 bytes).
struct LearnEntry {
    u32 key_lo;
    u32 key_hi;
    u32 move;
    std::int16_t score;
    std::int16_t depth;
};
static_assert(sizeof(LearnEntry) == 16);

// One bucket of a learning table: an array grown in steps of 4 entries.
struct LearnBucket {
    LearnEntry* entries;
    std::int16_t count;
    std::int16_t capacity;
};

constexpr int LEARN_BUCKETS = 65536;
constexpr int LEARN_HEADER_SIZE = 32;
constexpr int LEARN_RECORD_SIZE = 16;
// Scores from this far from zero on are mates, which are never learned.
constexpr int LEARN_SCORE_LIMIT = 30000;

// Table 0 holds positions with White to move, table 1 with Black to move.
inline LearnBucket learn_table[2][LEARN_BUCKETS]{};
inline long learn_size[2]{};
inline u32 learn_mask = LEARN_BUCKETS - 1;

// Empties both tables and releases their arrays.
void learn_clear();
// Clears the tables, then reads the own files and the "addlrnfile" files.
int learn_load(const char* name);
// Reads one file into table t: 0, or -1 when not opened or of another build.
int learn_read_file(int t, const char* file);
// Reads an open stream into table t as learn_read_file does (file names the messages).
int learn_read_stream(int t, std::FILE* in, const char* file);
// Writes the non-empty tables to <name>.wlp / <name>.blp: 0, or -1 on failure.
int learn_save(const char* name);
// The file name of table t for a base name: cut at ".exe", then ".wlp" or ".blp".
std::string learn_file_name(const char* name, int t);
// Merges one record into table t as the loader does (deeper wins); 0, or 1 when dropped.
int learn_merge(int t, const LearnEntry& e);
// The entry of the current position, or nullptr.
LearnEntry* learn_lookup();
// Records a completed iteration; 0, or 1 when memory ran out.
int learn_store(int score, int depth, u32 move);
// The 16 bytes of a record on disk, and back.
void learn_encode(const LearnEntry& e, unsigned char* out);
LearnEntry learn_decode(const unsigned char* in);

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
