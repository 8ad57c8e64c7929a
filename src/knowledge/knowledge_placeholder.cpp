// Placeholders until the knowledge files land: no book, nothing learned,
// no tablebases. Delete this file when the real hooks exist.
#include "knowledge/knowledge.h"

int book_load(const char*) { return -1; }
int book_probe() { return 0; }
int learn_load(const char*) { return 0; }
int learn_save(const char*) { return 0; }
void learn_line(int) {}
void tb_init() {}
