// Transposition table memory.
//
// The table is one array of 24-byte entries used in buckets of two: slot 0
// takes every new position, slot 1 keeps what slot 0 displaced or refused to
// give way to. The bucket index is the low key word, complemented when Black
// is to move, so the two sides of one placement never meet. Mate scores are
// stored relative to the entry's own position and converted back by readers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "eval/eval.h"
#include "shell/table_memory.h"

constexpr int BOUND_SOLVED = 0, BOUND_EXACT = 1, BOUND_LOWER = 2, BOUND_UPPER = 3;
constexpr std::uint8_t FLAG_MATE_THREAT = 0x10;
constexpr int HASH_MIN_KBYTES = 256;
constexpr int MATE_THRESHOLD = 30000;
constexpr int HASH_SCORE_LIMIT = 35000;

// The decoded form of an entry; the table itself holds HashSlot words.
struct HashEntry {
    std::uint32_t key_lo;
    std::uint32_t key_hi;
    std::uint32_t move;
    std::uint8_t age;
    std::uint8_t flags;
    std::uint8_t spare[2];
    std::int32_t bound;
    std::int16_t draft;  // 1/256 ply; -1 marks an empty slot
    std::int16_t score;
};
static_assert(sizeof(HashEntry) == 24, "a table entry is 24 bytes");
// An entry as the table holds it: three words that threads read and write
// without locks. The key word is stored XORed with the two data words, so an
// entry torn by two writers no longer matches its key and reads as a miss.
struct HashSlot {
    std::uint64_t w[3];
};
static_assert(sizeof(HashSlot) == sizeof(HashEntry));
static_assert(offsetof(HashEntry, key_hi) == 4 && offsetof(HashEntry, bound) == 16 && offsetof(HashEntry, draft) == 20,
              "the key is the first word, the draft in the last one");

// Transposition table state
inline HashSlot* hash_table = nullptr;
inline std::uint32_t hash_entries = 0;
inline std::uint32_t hash_mask = 0;
inline std::uint8_t hash_age = 0;
inline thread_local std::uint32_t hash_probes = 0, hash_hits = 0;


// Start-up: sizes both tables from engine_settings; exits on failure.
void hash_alloc_all();
// Resizes the transposition table to kbytes; below the minimum the engine ends.
int hash_set_size(int kbytes);
// Empties the transposition table and the pawn hash.
void hash_clear();
// Stamps a new search with the age of the game ply.
void hash_new_search();
// Frees both tables.
void hash_free();
// Slot i of the table, decoded.
HashEntry hash_slot(std::uint32_t i);
// The entry of the position with the given key and the side to move, or null;
// it points at this thread's copy, good until its next probe.
HashEntry* hash_probe(std::uint32_t key_lo, std::uint32_t key_hi);
// Starts loading the bucket of a key into the cache.
void hash_prefetch(std::uint32_t key_lo);
// Remembers a search result with the two-slot replacement.
void hash_store(int score, int draft, std::uint32_t key_lo, std::uint32_t key_hi,
                std::uint32_t move, int bound, int threat);
// Remembers the root result: always slot 0.
void hash_store_root(int score, int draft, std::uint32_t key_lo, std::uint32_t key_hi,
                     std::uint32_t move, int bound, int threat);
// Draft of an entry as seen by the current search (older entries count less).
int hash_effective_draft(const HashEntry* entry);
// Converts a stored score back to the view of a node at the current ply.
int hash_score_to_node(int score);
