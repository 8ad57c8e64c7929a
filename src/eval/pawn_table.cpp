// The pawn hash memory: sizing, emptying and release of this thread's table.
#include "eval/eval.h"
#include "shell/output.h"
#include "shell/table_memory.h"

// Clears the valid byte of every pawn hash record, and the evaluation cache
// with it: both keep scores of the weights they were made with.
void pawn_table_clear() {
    for (std::uint32_t i = 0; i < pawn_hash_entries; i++) pawn_hash_table[i].valid = 0;
    eval_cache_clear();
}

int pawn_hash_set_size(int kbytes) {
    if (kbytes < PAWN_HASH_MIN_KBYTES) {
        pawn_hash_entries = 0;
        table_fatal("Pawn Evaluation Hashtables require at least %d kbytes\n", PAWN_HASH_MIN_KBYTES);
    }
    std::uint32_t n = hash_entries_for(kbytes, sizeof(PawnHashEntry));
    table_free(pawn_hash_table);
    pawn_hash_table = table_new<PawnHashEntry>(n);
    if (pawn_hash_table == nullptr) {
        pawn_hash_entries = 0;
        table_fatal("No pawnhashtables: Malloc failed\n", 0);
    }
    pawn_hash_entries = n;
    pawn_hash_mask = n - 1;
    pawn_table_clear();
    pawn_probes = pawn_hits = 0;
    pawn_entry = &pawn_scratch;
    print_message(OUT_USER, 1, 0, "Pawn Evaluation Hashtables set to %ld kbytes\n",
                  long(std::uint64_t(n) * sizeof(PawnHashEntry) / 1024));
    return 1;
}

void pawn_hash_alloc_quiet(int kbytes) {
    table_free(pawn_hash_table);
    const std::uint32_t n = hash_entries_for(kbytes, sizeof(PawnHashEntry));
    pawn_hash_table = table_new<PawnHashEntry>(n);
    pawn_hash_entries = pawn_hash_table ? n : 0;
    pawn_hash_mask = pawn_hash_entries ? n - 1 : 0;
    pawn_table_clear();
}

void pawn_hash_release() {
    table_free(pawn_hash_table);
    pawn_hash_table = nullptr;
    pawn_hash_entries = 0;
    pawn_entry = &pawn_scratch;
}
