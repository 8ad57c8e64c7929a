// The command ring and the input thread that fills it.
#include "interface/command.h"
#include "interface/game_output.h"

#include <cstdio>


// Set by take_command when it frees a slot; the input thread waits on it
// while the ring is full.
static ManualEvent command_room_event;
static EngineThread input_thread;

// A search reaches the processors through the pump whenever this ring can
// hold a record.
[[maybe_unused]] static const bool pump_registered = (search_command_pump = command_pump, true);

// 1 when queuing one more record would leave no free slot beside the one the
// main thread took last (a processor may still read it after take_command).
// The ring thus holds at most 510 waiting records and never looks empty
// while full.
static int ring_full() {
    int next = (command_write_index + 1) % COMMAND_RING_SIZE;
    return next == command_read_index || (next + 1) % COMMAND_RING_SIZE == command_read_index;
}

// Input thread: advances the write index over the filled slot, waiting while
// the ring is full, so that the slot filled next never holds a record the
// main thread has not finished with.
void queue_command() {
    lock_enter(command_lock);
    while (ring_full()) {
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

// The input thread: parses standard input until "quit" or its end; a
// session opened by "uci" goes on in the UCI dialect.
static void input_main() {
    if (parse_commands(stdin) == 2) read_uci_input(stdin);
}

// Starts the input thread over standard input; its handle is not kept.
void start_input() {
    prompt_allowed = input_is_terminal();
    thread_start(input_thread, input_main);
    thread_detach(input_thread);
}

// The lock and events are static objects: nothing to release at shutdown.
void stop_input() {}

// The event is cleared before command_pending is tested, and the input
// thread sets command_pending before the event: no wake-up is lost.
void wait_for_command(int with_prompt) {
    for (;;) {
        event_clear(command_event);
        if (command_pending.load()) return;
        if (with_prompt) show_prompt();
        with_prompt = 0;
        event_wait(command_event);
    }
}
