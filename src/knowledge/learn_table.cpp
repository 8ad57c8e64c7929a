// The learning tables in memory: two hash tables of growable buckets, one
// per side to move, consulted by the search and filled by its iterations.
#include <new>

#include "knowledge/knowledge.h"
#include "shell/settings.h"

// A bucket grows by this many entries; its 16-bit capacity bounds it.
constexpr int LEARN_GROWTH = 4;
constexpr int LEARN_BUCKET_MAX = 32767 - (32767 % LEARN_GROWTH);

// Empties both tables and releases their arrays.
void learn_clear() {
    for (auto& table : learn_table)
        for (LearnBucket& b : table) {
            delete[] b.entries;
            b = LearnBucket{nullptr, 0, 0};
        }
    learn_size[0] = learn_size[1] = 0;
    learn_mask = LEARN_BUCKETS - 1;
}

// Makes room for one more entry; false when memory ran out or the bucket is
// at the largest size its 16-bit capacity can describe.
static bool learn_make_room(LearnBucket& b) {
    if (b.count < b.capacity) return true;
    if (b.capacity + LEARN_GROWTH > LEARN_BUCKET_MAX) return false;
    LearnEntry* grown = new (std::nothrow) LearnEntry[b.capacity + LEARN_GROWTH];
    if (!grown) return false;
    for (int i = 0; i < b.count; ++i) grown[i] = b.entries[i];
    delete[] b.entries;
    b.entries = grown;
    b.capacity = std::int16_t(b.capacity + LEARN_GROWTH);
    return true;
}

// Appends an entry to table t; 1 when it could not be stored.
static int learn_append(int t, const LearnEntry& e) {
    LearnBucket& b = learn_table[t][e.key_lo & learn_mask];
    if (!learn_make_room(b)) return 1;
    b.entries[b.count] = e;
    b.count = std::int16_t(b.count + 1);
    learn_size[t] += 1;
    return 0;
}

// The first entry of table t with both key halves, or nullptr.
static LearnEntry* learn_find(int t, u32 key_lo, u32 key_hi) {
    LearnBucket& b = learn_table[t][key_lo & learn_mask];
    for (int i = 0; i < b.count; ++i)
        if (b.entries[i].key_lo == key_lo && b.entries[i].key_hi == key_hi) return &b.entries[i];
    return nullptr;
}

// Merges one record into table t as the loader does: a known position keeps
// the deeper result (the first one read on equal depth); 1 when dropped.
int learn_merge(int t, const LearnEntry& e) {
    if (LearnEntry* known = learn_find(t, e.key_lo, e.key_hi)) {
        if (e.depth > known->depth) {
            known->move = e.move;
            known->score = e.score;
            known->depth = e.depth;
        }
        return 0;
    }
    return learn_append(t, e);
}

// Table index of the side to move: 0 for White, 1 for Black.
static int learn_side_table() { return side > 0 ? 0 : 1; }

// The entry of the current position, or nullptr (also when the table is not used).
LearnEntry* learn_lookup() {
    if (!(engine_settings.learning & 1)) return nullptr;
    return learn_find(learn_side_table(), u32(Hashkey), u32(Hashkey >> 32));
}

// Records a completed iteration of the current position. Mate scores are
// never kept: they are distances from one particular search.
int learn_store(int score, int depth, u32 move) {
    const int learning = engine_settings.learning;
    if (!(learning & 2) || score >= LEARN_SCORE_LIMIT || score <= -LEARN_SCORE_LIMIT) return 0;
    const int t = learn_side_table();
    if (learning & 1)
        if (LearnEntry* known = learn_find(t, u32(Hashkey), u32(Hashkey >> 32))) {
            known->move = move;
            known->score = std::int16_t(score);
            known->depth = std::int16_t(depth);
            return 0;
        }
    const LearnEntry e{u32(Hashkey), u32(Hashkey >> 32), move, std::int16_t(score), std::int16_t(depth)};
    return learn_append(t, e);
}
