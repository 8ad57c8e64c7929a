// The command ring and the input thread that fills it.
#include "interface/command.h"

#include <cstdio>


// Set by take_command when it frees a slot; the input thread waits on it
// while the ring is full.
static ManualEvent command_room_event;
static EngineThread input_thread;

// Input thread: advances the write index over the filled slot, waiting while
// the ring is full, so that a record the main thread has not taken is never
// overwritten and the ring never looks empty while full.
void queue_command() {
    lock_enter(command_lock);
    while ((command_write_index + 1) % COMMAND_RING_SIZE == command_read_index) {
        // Cleared under the lock before the wait: a slot freed after the
        // test sets the event again.
        event_clear(command_room_event);
        lock_leave(command_lock);
        event_wait(command_room_event);
        lock_enter(command_lock);
    }
    command_write_index = (command_write_index + 1) % COMMAND_RING_SIZE;
    command_pending.store(1, std::memory_order_relaxed);
    lock_leave(command_lock);
}

// Main thread: advances the read index past the record just handled.
void take_command() {
    lock_enter(command_lock);
    command_read_index = (command_read_index + 1) % COMMAND_RING_SIZE;
    command_pending.store(command_read_index != command_write_index, std::memory_order_relaxed);
    lock_leave(command_lock);
    event_set(command_room_event);
}

// The input thread: parses standard input until "quit" or its end.
static void input_main() { parse_commands(stdin); }

// Starts the input thread over standard input; its handle is not kept.
void start_input() {
    thread_start(input_thread, input_main);
    thread_detach(input_thread);
}

// The lock and events are static objects: nothing to release at shutdown.
void stop_input() {}
