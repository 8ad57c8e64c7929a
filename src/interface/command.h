// The command record, the command ring filled by the input thread and the
// command pump that hands records to the protocol processors.
#pragma once

#include <atomic>
#include <cstdint>

struct Command {
    std::int16_t code;
    char text[256];
    char arg[256];
    std::int32_t num;
    std::int32_t num2;
    std::int32_t num3;
    std::uint32_t move;
};

constexpr int COMMAND_RING_SIZE = 512;

inline Command command_ring[COMMAND_RING_SIZE]{};
inline int command_write_index = 0;
inline int command_read_index = 0;
// Read without the lock at every search node.
inline std::atomic<int> command_pending{0};

void start_input();
void stop_input();
void queue_command();
void take_command();
int command_pump();
