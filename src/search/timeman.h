// Time-control state of the game and the stop times of the running search.
#pragma once

#include <cstdint>

struct TimeControl {
    std::int16_t seconds;
    std::uint8_t moves;
    std::uint8_t increment;
};

inline TimeControl time_control[3] = {{32767, 1, 0}, {32767, 1, 0}, {32767, 1, 0}};
inline int tc_period = 0;
inline int moves_to_go = 1;
inline int time_left = 0;
inline int opp_time_left = 0;
inline int sudden_death = 0;
inline int tc_start_hply = 0;
inline int max_depth = 6;
inline int fixed_depth = 0;
inline int depth_limit = 64;

inline long start_time = 0;
inline long easy_stop_time = 0;
inline long min_stop_time = 0;
inline long max_stop_time = 0;
inline int time_extension_armed = 0;
// Nodes after which the clock check ends the search (0: no limit); read with
// the clock, every 16384 nodes.
inline long node_limit = 0;
