// Opening book, position learning and endgame tablebases: the calls the
// rest of the engine makes into the knowledge files.
#pragma once

// Opening book (<base>W.obp, <base>B.obp).
int book_load(const char* base);
int book_probe();

// Position learning (<name>.wlp, <name>.blp).
int learn_load(const char* name);
int learn_save(const char* name);
void learn_line(int depth);

// Endgame tablebases.
void tb_init();
