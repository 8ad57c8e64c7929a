// Protocol processors: each takes the record at the ring's read index.
// While idle they return 0 to stop the engine and non-zero to go on; while
// a search runs they hand the record to the search-time processors, which
// return non-zero to stop the search.
#pragma once

struct Command;

int console_processor(Command* cmd);
int xboard_processor(Command* cmd);
int xboard2_processor(Command* cmd);
int fritz_processor(Command* cmd);

// Dialects, as bits so that a table can say which processors handle a command.
constexpr unsigned DIALECT_CONSOLE = 1, DIALECT_XBOARD1 = 2, DIALECT_XBOARD2 = 4, DIALECT_FRITZ = 8;

// Edit mode: entered by "edit", runs its own command loop until the position
// is accepted or "quit" arrives.
int edit_mode(unsigned dialect);
int edit_command(Command* cmd, unsigned dialect);

// Processors for commands that arrive during a search.
int thinking_processor(Command* cmd, unsigned dialect);
int ponder_processor(Command* cmd);
// The opponent played the predicted move: the ponder search becomes the
// own-move search (takes the record; returns 0, the search goes on).
int ponder_hit();
int analysis_processor(Command* cmd, unsigned dialect);
int analysis_command_processor(Command* cmd, unsigned dialect);
