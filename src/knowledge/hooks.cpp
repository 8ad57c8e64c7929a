// Knowledge hooks: no book, no learned positions and no tablebases are
// available yet, so every question finds nothing.
#include "knowledge/knowledge.h"

// No book files are read; the engine plays without a book.
int book_load(const char*) { return -1; }

// No position is in the book.
int book_probe() { return 0; }

// No book move exists.
u32 book_select() { return 0; }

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
