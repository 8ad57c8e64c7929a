// Time-control state of the game: the three periods, the engine's and the
// opponent's clock and the depth setting. Filled by the time commands, reset
// by the setup defaults and a new game, charged after each own move, and
// turned into stop times by the time allocation of the search.
#pragma once

#include <cstdint>

// Longest clock kept, in milliseconds (about twelve days): an interface's
// larger clock is cut to it, so that no time arithmetic overflows and the
// search still takes its time.
constexpr long CLOCK_MAX_MS = 1L << 30;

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
