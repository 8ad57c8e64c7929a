#include "interface/processors.h"

#include "interface/command.h"

// Placeholders until the protocol processors land: take the record, go on.
int console_processor(Command*) { take_command(); return 1; }
int xboard_processor(Command*) { take_command(); return 1; }
int xboard2_processor(Command*) { take_command(); return 1; }
int fritz_processor(Command*) { take_command(); return 1; }
