// Knowledge hooks: no tablebases are available yet, so every probe finds nothing.
#include "knowledge/knowledge.h"

// No tablebase directory is registered.
void tb_init() { tb_max_men = 0; }

// No tablebase result.
int tb_probe() { return 32767; }
