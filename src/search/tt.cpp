// Transposition table: sizing, clearing, probe and the two-slot store.
#include "search/tt.h"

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

// Encodes an entry into slot i.
static void put_slot(std::uint32_t i, const HashEntry& e) {
    std::uint64_t w[3];
    std::memcpy(w, &e, sizeof w);
    w[0] ^= w[1] ^ w[2];
    for (int k = 0; k < 3; ++k) std::atomic_ref<std::uint64_t>(hash_table[i].w[k]).store(w[k], std::memory_order_relaxed);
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
    for (std::uint32_t i = 0; i < hash_entries; i++)
        for (int k = 0; k < 3; ++k)
            std::atomic_ref<std::uint64_t>(hash_table[i].w[k]).store(w[k], std::memory_order_relaxed);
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

static bool holds(const HashEntry& e, std::uint32_t key_lo, std::uint32_t key_hi) {
    return e.key_lo == key_lo && e.key_hi == key_hi;
}

void hash_prefetch(std::uint32_t key_lo) {
    if (hash_entries >= 2) __builtin_prefetch(&hash_table[bucket_of(key_lo)]);
}

// What the last probe of this thread found.
static thread_local HashEntry probe_copy;

HashEntry* hash_probe(std::uint32_t key_lo, std::uint32_t key_hi) {
    hash_probes++;
    if (hash_entries < 2) return nullptr;
    const std::uint32_t b = bucket_of(key_lo);
    const std::uint64_t key = std::uint64_t(key_lo) | std::uint64_t(key_hi) << 32;
    for (std::uint32_t i = b; i < b + 2; ++i) {
        // The last word holds the draft as it is: an empty slot ends the probe.
        std::uint64_t w[3];
        w[2] = std::atomic_ref<std::uint64_t>(hash_table[i].w[2]).load(std::memory_order_relaxed);
        struct {
            std::int32_t bound;
            std::int16_t draft, score;
        } tail;
        std::memcpy(&tail, &w[2], sizeof tail);
        if (tail.draft < 0) return nullptr;
        w[1] = std::atomic_ref<std::uint64_t>(hash_table[i].w[1]).load(std::memory_order_relaxed);
        w[0] = std::atomic_ref<std::uint64_t>(hash_table[i].w[0]).load(std::memory_order_relaxed) ^ w[1] ^ w[2];
        if (w[0] == key) {
            std::memcpy(&probe_copy, w, sizeof w);
            hash_hits++;
            return &probe_copy;
        }
    }
    return nullptr;
}

// Fills slot i, whose present content is `e`: mate conversion, move keeping,
// key, draft, age, flags.
static void write_slot(std::uint32_t i, HashEntry e, int score, int draft, std::uint32_t key_lo,
                       std::uint32_t key_hi, std::uint32_t move, int bound, int threat, bool root) {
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
    const bool same = (root || e.draft >= 0) && holds(e, key_lo, key_hi);
    if (!(move == 0 && same)) e.move = move;
    e.score = std::int16_t(stored);
    e.bound = b;
    e.key_lo = key_lo;
    e.key_hi = key_hi;
    e.draft = std::int16_t(draft);
    e.age = hash_age;
    e.flags = threat ? FLAG_MATE_THREAT : 0;
    put_slot(i, e);
}

// Moves slot i (content e0) down into slot i + 1 when it holds another position.
static void push_down(std::uint32_t i, const HashEntry& e0, std::uint32_t key_lo, std::uint32_t key_hi) {
    if (e0.draft >= 0 && !holds(e0, key_lo, key_hi)) put_slot(i + 1, e0);
}

void hash_store(int score, int draft, std::uint32_t key_lo, std::uint32_t key_hi,
                std::uint32_t move, int bound, int threat) {
    // 1. Out-of-range scores are not stored
    if (score > HASH_SCORE_LIMIT || score < -HASH_SCORE_LIMIT) return;
    if (hash_entries < 2) return;
    const std::uint32_t b = bucket_of(key_lo);
    const HashEntry slot0 = read_slot(b);
    // 2. Choose the slot
    const int d0 = slot0.draft;
    if (d0 >= draft && slot0.age == hash_age) {
        const bool gives_way =
            d0 == draft && (slot0.bound == BOUND_LOWER || slot0.bound == BOUND_UPPER ||
                            (slot0.bound == BOUND_EXACT && bound == BOUND_EXACT));
        if (!gives_way) {
            if (holds(slot0, key_lo, key_hi)) return;
            write_slot(b + 1, read_slot(b + 1), score, draft, key_lo, key_hi, move, bound, threat, false);
            return;
        }
    }
    push_down(b, slot0, key_lo, key_hi);
    write_slot(b, slot0, score, draft, key_lo, key_hi, move, bound, threat, false);
}

void hash_store_root(int score, int draft, std::uint32_t key_lo, std::uint32_t key_hi,
                     std::uint32_t move, int bound, int threat) {
    if (score > HASH_SCORE_LIMIT || score < -HASH_SCORE_LIMIT) return;
    if (hash_entries < 2) return;
    const std::uint32_t b = bucket_of(key_lo);
    const HashEntry slot0 = read_slot(b);
    push_down(b, slot0, key_lo, key_hi);
    write_slot(b, slot0, score, draft, key_lo, key_hi, move, bound, threat, true);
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
