// Time-control state of the game and the stop times of the running search.
#pragma once

#include <cstdint>

#include "shell/game_clock.h"

inline int depth_limit = 64;

inline long start_time = 0;
inline long easy_stop_time = 0;
inline long min_stop_time = 0;
inline long max_stop_time = 0;
inline int time_extension_armed = 0;

// Milliseconds of the interface's clock that "time" held back from time_left;
// time_left + time_reserve is the clock the interface actually shows.
inline int time_reserve = 0;
// Until this clock time an own-move search whose first iteration is not yet
// complete is not abandoned; 0 = no such grace (set per own move).
inline long first_iteration_stop_time = 0;
// Nodes after which the clock check ends the search (0: no limit); read with
// the clock, every 16384 nodes.
inline long node_limit = 0;
// Node budget per move for self-play (0: none): read once an iteration is
// complete, no further iteration starts that would likely overrun it.
inline long soft_node_limit = 0;

// Depth limit 64 and stop times that are never reached, from now on
// (pondering and analysis).
void set_unlimited_search();
