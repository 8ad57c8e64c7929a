// The command ring: a flood of lines through a full ring loses nothing and
// keeps the order; take_command keeps command_pending right.
#include <gtest/gtest.h>

#include <string>

#include "interface/command.h"
#include "test_scanner_helpers.h"

namespace {

TEST(Ring, FloodThroughAFullRingLosesNothing) {
    const int lines = 5000;
    std::string input;
    for (int i = 0; i < lines; i++) {
        input += "ping " + std::to_string(i) + "\n";
        if (i % 7 == 0) input += "\n";
        if (i % 11 == 0) input += "junk " + std::to_string(i) + "\n";
    }
    ParseRun run = run_parser(input, true);
    EXPECT_EQ(run.result, 1);
    int next = 0, blanks = 0, errors = 0;
    for (const Command& r : run.records) {
        // The increment inside the check makes it test the order as well: ping i must be the i-th
        // ping to arrive.
        if (r.code == CMD_PING) EXPECT_EQ(r.num, next++);
        else if (r.code == CMD_EMPTY) blanks++;
        else if (r.code == CMD_PARSE_ERROR) errors++;
        else ADD_FAILURE() << "unexpected code " << r.code;
    }
    EXPECT_EQ(next, lines);
    // Rounded up, since i = 0 counts too: 5000 lines give 715 blank ones and 455 junk ones, and
    // each junk line leaves two records.
    EXPECT_EQ(blanks, (lines + 6) / 7);
    EXPECT_EQ(errors, 2 * ((lines + 10) / 11));
}

TEST(Ring, PendingFollowsTheIndices) {
    // Two records from index 510 take the write index through 511 to 0, so the wrap is covered.
    // Pending is a flag, not a count: it stays 1 until the last record is taken.
    command_read_index = command_write_index = 510;
    command_pending.store(0);
    queue_command();
    queue_command();
    EXPECT_EQ(command_write_index, 0);
    EXPECT_EQ(command_pending.load(), 1);
    take_command();
    EXPECT_EQ(command_pending.load(), 1);
    take_command();
    EXPECT_EQ(command_read_index, 0);
    EXPECT_EQ(command_pending.load(), 0);
    command_read_index = command_write_index = 0;
}

}  // namespace
