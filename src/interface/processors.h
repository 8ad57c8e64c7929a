// Protocol processors: each takes the record at the ring's read index and
// returns 0 to stop the engine (idle) or non-zero to stop a running search.
#pragma once

struct Command;

int console_processor(Command* cmd);
int xboard_processor(Command* cmd);
int xboard2_processor(Command* cmd);
int fritz_processor(Command* cmd);
