// The UCI dialect: its processor, the end of its searches and its options.
// UCI searches run through the same think driver, time allocation and ponder
// handling as the other dialects; only the texts and the set-up differ.
#pragma once

struct Command;

// Processor of the UCI dialect, idle and during a search (same results as
// the other processors: idle 0 stops the engine, searching non-zero stops
// the search).
int uci_processor(Command* cmd);
// After every search in the UCI dialect: answers the "go" with its bestmove,
// or keeps the answer until "stop"/"ponderhit" after "go infinite"/"go ponder".
void uci_search_ended();

// Options: the "option ..." lines of the "uci" answer, and "setoption".
void uci_print_options();
void uci_set_option(const char* text);
// OwnBook: the book may be asked for the engine's moves.
inline int uci_own_book = 1;
// Move Overhead: milliseconds of the clock kept back for the interface's and
// the connection's delays, on top of a share of the clock.
inline int uci_move_overhead = 30;
