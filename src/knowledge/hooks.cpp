// Knowledge hooks: no book, no learned positions and no tablebases are
// available yet, so every question finds nothing.
#include "knowledge/knowledge.h"

// The learning table starts and stays empty.
int learn_load(const char*) { return 0; }

// Nothing to save.
int learn_save(const char*) { return 0; }

// No learned entry for any position.
LearnEntry* learn_lookup() { return nullptr; }

// The learning pass over a game finds nothing to learn.
void learn_line(int) {}

// Learned results are not kept.
int learn_store(int, int, u32) { return 0; }

// No tablebase directory is registered.
void tb_init() { tb_max_men = 0; }

// No tablebase result.
int tb_probe() { return 32767; }
