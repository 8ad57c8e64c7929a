// The command scanner and grammar over whole input streams, as the input
// thread runs them, but on this thread: the stream is parsed in pieces of at
// most 200 lines, and the ring and the print queue are emptied after each
// piece so that queuing never waits for a reader. After "quit" the input
// thread stops reading, and so does this target.
#include <cassert>
#include <cstdio>
#include <cstring>

#include "fuzz_support.h"
#include "interface/command.h"

namespace {

// A line gives at most two records, so a piece never fills the ring.
constexpr int LINES_PER_PIECE = 200;

// Checks one queued record: texts ended within their fields, a known shape.
// Returns 1 when it is "quit".
int check_record(const Command& r) {
    if (std::memchr(r.text, '\0', sizeof r.text) == nullptr) __builtin_trap();
    if (std::memchr(r.arg, '\0', sizeof r.arg) == nullptr) __builtin_trap();
    if (r.text[0] != '\0' && std::strncmp(r.text, "Command received: ", 18) != 0) __builtin_trap();
    return r.code == CMD_QUIT;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_engine_init();
    command_read_index = command_write_index = 0;
    command_pending.store(0);
    std::size_t start = 0;
    bool quit = false;
    while (start < size && !quit) {
        std::size_t end = start;
        for (int lines = 0; end < size && lines < LINES_PER_PIECE;)
            if (data[end++] == '\n') ++lines;
        std::FILE* in = fmemopen(const_cast<std::uint8_t*>(data + start), end - start, "r");
        if (!in) return 0;
        const int first = command_write_index;
        parse_commands(in);
        std::fclose(in);
        for (int i = first; i != command_write_index; i = (i + 1) % COMMAND_RING_SIZE)
            if (check_record(command_ring[i])) quit = true;
        command_read_index = command_write_index;
        command_pending.store(0);
        fuzz_drain_output();
        start = end;
    }
    return 0;
}
