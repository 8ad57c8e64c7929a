// Endgame tablebase access: the search probes positions with few men.
#pragma once

// Largest number of men covered by the registered tables (0: no probing).
inline int tb_max_men = 0;

void tb_init();
// The distance value of the current position, or 32767 for no result.
int tb_probe();
