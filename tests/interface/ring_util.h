// Test helper: parses command lines straight into the command ring.
#pragma once

#include <cstdio>
#include <string>

#include "interface/command.h"

// Parses input into an empty ring on the test thread (fewer records than the
// ring holds, so the parser never waits).
inline void queue_lines(const std::string& input) {
    command_read_index = command_write_index = 0;
    command_pending.store(0);
    std::FILE* in = std::tmpfile();
    std::fputs(input.c_str(), in);
    std::rewind(in);
    parse_commands(in);
    std::fclose(in);
}
