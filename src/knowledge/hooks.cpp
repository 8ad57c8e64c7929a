// Knowledge hooks: no book, no learned positions and no tablebases are
// available yet, so every question finds nothing.
#include "knowledge/knowledge.h"

// No book files are read; the engine plays without a book.
int book_load(const char*) { return -1; }

// No position is in the book.
int book_probe() { return 0; }

// No book move exists.
u32 book_select() { return 0; }

// No tablebase directory is registered.
void tb_init() { tb_max_men = 0; }

// No tablebase result.
int tb_probe() { return 32767; }
