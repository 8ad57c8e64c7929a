// Runs the command parser over a text in a thread of its own while the test
// thread takes the records off the ring, as the main thread would.
#pragma once

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "interface/command.h"

struct ParseRun {
    int result = -1;
    std::vector<Command> records;
};

// Parses input and returns the parse result and every queued record in order.
// When wait_for_full is set, the records are taken only once the ring has
// filled up, so the input thread must wait for room.
inline ParseRun run_parser(const std::string& input, bool wait_for_full = false) {
    command_read_index = command_write_index = 0;
    command_pending.store(0);
    std::FILE* in = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), in);
    std::rewind(in);

    ParseRun run;
    std::atomic<int> done{0};
    std::thread producer([&] {
        run.result = parse_commands(in);
        done.store(1);
        event_set(command_event);
    });
    if (wait_for_full)
        for (;;) {
            lock_enter(command_lock);
            int full = (command_write_index + 1) % COMMAND_RING_SIZE == command_read_index;
            lock_leave(command_lock);
            if (full || done.load()) break;
            std::this_thread::yield();
        }
    for (;;) {
        event_clear(command_event);
        if (command_pending.load()) {
            lock_enter(command_lock);
            Command record = command_ring[command_read_index];
            lock_leave(command_lock);
            run.records.push_back(record);
            take_command();
        } else if (done.load()) {
            if (!command_pending.load()) break;
        } else {
            event_wait(command_event);
        }
    }
    producer.join();
    std::fclose(in);
    return run;
}
