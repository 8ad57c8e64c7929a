// Transposition table: sizing, clearing, probe and the two-slot store.
#include "search/tt.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>

#include "board/board.h"
#include "search/search.h"
#include "search/threads.h"
#include "shell/output.h"
#include "shell/settings.h"
#include "shell/table_memory.h"


// Reads slot i word by word and decodes it.
static HashEntry read_slot(std::uint32_t i) {
    std::uint64_t w[3];
    for (int k = 0; k < 3; ++k) w[k] = std::atomic_ref<std::uint64_t>(hash_table[i].w[k]).load(std::memory_order_relaxed);
    w[0] ^= w[1] ^ w[2];
    HashEntry e;
    std::memcpy(&e, w, sizeof e);
    return e;
}

HashEntry hash_slot(std::uint32_t i) { return read_slot(i); }

// Marks every table entry empty.
static void clear_table() {
    HashEntry empty{};
    empty.draft = -1;
    empty.age = 255;
    // Encoded once, then written over the whole table.
    std::uint64_t w[3];
    std::memcpy(w, &empty, sizeof w);
    w[0] ^= w[1] ^ w[2];
    // Only the main thread clears, with the helpers stopped: plain stores.
    const HashSlot slot{{w[0], w[1], w[2]}};
    std::fill(hash_table, hash_table + hash_entries, slot);
}

int hash_set_size(int kbytes) {
    // 1. Minimum size
    if (kbytes < HASH_MIN_KBYTES) {
        hash_entries = 0;
        table_fatal("Transposition Hashtables require at least %d kbytes\n", HASH_MIN_KBYTES);
    }
    // 2. Power of two that fits
    std::uint32_t n = hash_entries_for(kbytes, sizeof(HashEntry));
    if (n < 2) n = 2;
    // 3. Release and allocate
    table_free(hash_table);
    hash_table = table_new<HashSlot>(n);
    if (hash_table == nullptr) {
        hash_entries = 0;
        table_fatal("No hashtables: Memory allocation failed\n", 0);
    }
    hash_entries = n;
    // 4. Empty entries
    clear_table();
    // 5. Report
    print_message(OUT_USER, 1, 0, "Transposition Hashtables set to %ld kbytes\n",
                  long(std::uint64_t(hash_entries) * sizeof(HashEntry) / 1024));
    // 6. Mask, age, counters
    hash_mask = hash_entries - 2;
    hash_age = 0;
    hash_probes = hash_hits = 0;
    return 1;
}

void hash_alloc_all() {
    hash_table = nullptr;
    hash_set_size(engine_settings.hash);
    pawn_hash_set_size(engine_settings.shash);
}

// How a new position empties the search's memory and tables.
static void forget_history_and_killers() {
    for (auto& by_side : td.history)
        for (auto& by_from : by_side)
            for (int& h : by_from) h = 0;
    clear_killers();
}
[[maybe_unused]] static const bool registered =
    (forget_search_memory = forget_history_and_killers, clear_position_tables = hash_clear, true);

void hash_clear() {
    log_debug(0, "Resetting hash\n");
    note_tables_cleared();
    hash_age = 0;
    pawn_table_clear();
    clear_table();
}

void hash_new_search() {
    hash_age = std::uint8_t(hply & 0xFF);
    hash_probes = hash_hits = 0;
}

void hash_free() {
    table_free(hash_table);
    hash_table = nullptr;
    hash_entries = 0;
    pawn_hash_release();
}

// Index of slot 0 of the bucket for the key and the side to move.
static std::uint32_t bucket_of(std::uint32_t key_lo) {
    return (side < 0 ? ~key_lo : key_lo) & hash_mask;
}

void hash_prefetch(std::uint32_t key_lo) {
    if (hash_entries >= 2) __builtin_prefetch(&hash_table[bucket_of(key_lo)]);
}

// The words of a slot as plain relaxed loads and stores (a mov each).
static inline std::uint64_t load_word(std::uint64_t& w) {
    return std::atomic_ref<std::uint64_t>(w).load(std::memory_order_relaxed);
}
static inline void store_word(std::uint64_t& w, std::uint64_t v) {
    std::atomic_ref<std::uint64_t>(w).store(v, std::memory_order_relaxed);
}
// Fields of the data words: w[1] = move | age << 32 | flags << 40,
// w[2] = bound | draft << 32 | score << 48.
static inline int draft_of(std::uint64_t w2) { return std::int16_t(w2 >> 32); }
static inline int age_of(std::uint64_t w1) { return std::uint8_t(w1 >> 32); }
static inline int bound_of(std::uint64_t w2) { return std::int32_t(w2); }

// What the last probe of this thread found.
static thread_local HashEntry probe_copy;

HashEntry* hash_probe(std::uint32_t key_lo, std::uint32_t key_hi) {
    hash_probes++;
    if (hash_entries < 2) return nullptr;
    HashSlot* s = &hash_table[bucket_of(key_lo)];
    const std::uint64_t key = std::uint64_t(key_lo) | std::uint64_t(key_hi) << 32;
    // The last word holds the draft as it is: an empty slot ends the probe.
    for (int k = 0; k < 2; ++k, ++s) {
        const std::uint64_t w2 = load_word(s->w[2]);
        if (draft_of(w2) < 0) return nullptr;
        const std::uint64_t w1 = load_word(s->w[1]);
        if ((load_word(s->w[0]) ^ w1 ^ w2) == key) {
            const std::uint64_t w[3] = {key, w1, w2};
            std::memcpy(&probe_copy, w, sizeof w);
            hash_hits++;
            return &probe_copy;
        }
    }
    return nullptr;
}

// Fills slot s, whose data words are w1 and w2 and whose key word decodes
// to `held`: mate conversion, move keeping, key, draft, age, flags.
static inline void write_slot(HashSlot* s, std::uint64_t held, std::uint64_t w1, std::uint64_t w2, int score,
                              int draft, std::uint64_t key, std::uint32_t move, int bound, int threat, bool root) {
    int stored = score;
    int b = bound;
    if (score < -MATE_THRESHOLD) {
        stored = score - ply;
        if (bound == BOUND_EXACT && stored - (draft >> 8) <= -32767) b = BOUND_SOLVED;
    } else if (score > MATE_THRESHOLD) {
        stored = score + ply;
        if (bound == BOUND_EXACT && stored + (draft >> 8) >= 32767) b = BOUND_SOLVED;
    }
    // The root store keeps the move without asking whether the slot is in use.
    const bool same = (root || draft_of(w2) >= 0) && held == key;
    const std::uint32_t m = move == 0 && same ? std::uint32_t(w1) : move;
    const std::uint64_t n1 = std::uint64_t(m) | std::uint64_t(hash_age) << 32 |
                             std::uint64_t(threat ? FLAG_MATE_THREAT : 0) << 40 | (w1 & 0xFFFF000000000000ULL);
    const std::uint64_t n2 = std::uint64_t(std::uint32_t(b)) | std::uint64_t(std::uint16_t(draft)) << 32 |
                             std::uint64_t(std::uint16_t(stored)) << 48;
    store_word(s->w[0], key ^ n1 ^ n2);
    store_word(s->w[1], n1);
    store_word(s->w[2], n2);
}

// Moves slot 0 of a bucket (words w0, w1, w2 as stored, key `held`) down
// into slot 1 when it holds another position; the encoding does not depend
// on the slot.
static inline void push_down(HashSlot* s, std::uint64_t w0, std::uint64_t w1, std::uint64_t w2,
                             std::uint64_t held, std::uint64_t key) {
    if (draft_of(w2) >= 0 && held != key) {
        store_word(s[1].w[0], w0);
        store_word(s[1].w[1], w1);
        store_word(s[1].w[2], w2);
    }
}

void hash_store(int score, int draft, std::uint32_t key_lo, std::uint32_t key_hi,
                std::uint32_t move, int bound, int threat) {
    // 1. Out-of-range scores are not stored
    if (score > HASH_SCORE_LIMIT || score < -HASH_SCORE_LIMIT) return;
    if (hash_entries < 2) return;
    HashSlot* s = &hash_table[bucket_of(key_lo)];
    const std::uint64_t key = std::uint64_t(key_lo) | std::uint64_t(key_hi) << 32;
    const std::uint64_t w1 = load_word(s->w[1]), w2 = load_word(s->w[2]);
    const std::uint64_t w0 = load_word(s->w[0]), held = w0 ^ w1 ^ w2;
    // 2. Choose the slot
    const int d0 = draft_of(w2);
    if (d0 >= draft && age_of(w1) == hash_age) {
        const int b0 = bound_of(w2);
        const bool gives_way =
            d0 == draft && (b0 == BOUND_LOWER || b0 == BOUND_UPPER || (b0 == BOUND_EXACT && bound == BOUND_EXACT));
        if (!gives_way) {
            if (held == key) return;
            const std::uint64_t v1 = load_word(s[1].w[1]), v2 = load_word(s[1].w[2]);
            const std::uint64_t v0 = load_word(s[1].w[0]) ^ v1 ^ v2;
            write_slot(s + 1, v0, v1, v2, score, draft, key, move, bound, threat, false);
            return;
        }
    }
    push_down(s, w0, w1, w2, held, key);
    write_slot(s, held, w1, w2, score, draft, key, move, bound, threat, false);
}

void hash_store_root(int score, int draft, std::uint32_t key_lo, std::uint32_t key_hi,
                     std::uint32_t move, int bound, int threat) {
    if (score > HASH_SCORE_LIMIT || score < -HASH_SCORE_LIMIT) return;
    if (hash_entries < 2) return;
    HashSlot* s = &hash_table[bucket_of(key_lo)];
    const std::uint64_t key = std::uint64_t(key_lo) | std::uint64_t(key_hi) << 32;
    const std::uint64_t w1 = load_word(s->w[1]), w2 = load_word(s->w[2]);
    const std::uint64_t w0 = load_word(s->w[0]), held = w0 ^ w1 ^ w2;
    push_down(s, w0, w1, w2, held, key);
    write_slot(s, held, w1, w2, score, draft, key, move, bound, threat, true);
}

int hash_effective_draft(const HashEntry* entry) {
    const int now = hash_age, then = entry->age;
    int d = entry->draft;
    if (now >= then)
        d -= 128 * (now - then);
    else if (then > now + 10)
        d -= 128 * (now + 256 - then);
    return d < 0 ? 0 : d;
}

int hash_score_to_node(int score) {
    if (score > MATE_THRESHOLD) return score - ply;
    if (score < -MATE_THRESHOLD) return score + ply;
    return score;
}
