// Engine shell state: the engine's mode, the sides it plays, the game-level
// flags of the main loop and the millisecond clock.
#pragma once

#include <atomic>
#include <cstdint>

constexpr int STATE_IDLE = 0, STATE_EDIT = 1, STATE_ANALYZE = 2, STATE_ANALYZE_COMMAND = 3,
              STATE_PONDER = 4, STATE_THINK = 5;

// Build constants shown by the banner and the protocol's feature list.
inline constexpr char version_string[] = "1.0";
inline constexpr char date_string[] = "Dec 15 2026";

// 1 while command records wait in the ring (set by the input thread); read
// without the lock (relaxed) at every search node.
inline std::atomic<int> command_pending{0};
// What a search runs while a command waits: the command interface's pump,
// registered by it; non-zero when the search must stop.
inline int (*search_command_pump)() = nullptr;

// Mode and sides (main thread only).
inline int engine_state = STATE_IDLE;
inline int computer_side = -1;
inline int ponder_enabled = 0;
inline int may_ponder = 0;
inline int game_over = 0;
inline int last_move = -1;
inline std::uint32_t best_move = 0;
inline std::uint32_t pondered_move = 0;
inline int root_score = 0;
// Resign and draw decisions of the own moves.
inline int book_move_played = 1;
inline int resign_count = 0;
inline int draw_count = 0;
inline int offer_draw = 0;
inline int opponent_offers_draw = 0;
inline char program_name[256] = "frcmorvik";

// Milliseconds since start-up; every time in the engine is in these units.
long clock_ms();
void clock_init();
// Tests may pin the clock; a negative value returns to the wall clock.
void clock_set_for_test(long ms);
