// The print queue: every text the engine emits goes through print_message
// into a ring that a writer thread empties to the console and the log file,
// in the order the messages were queued.
//
// The queue's lock and event are static objects that exist before main runs
// (see shell/platform.h), so any thread may print at any time; messages queued
// before open_log starts the writer are written once it runs.
#pragma once

#include <cstdio>

// Protocol dialect (set by the command interface): it decides who sees a
// console-only message and the form of an error report.
constexpr int PROTOCOL_CONSOLE = 0, PROTOCOL_XBOARD = 0x10, PROTOCOL_XBOARD2 = 0x12,
              PROTOCOL_FRITZ = 0x111, PROTOCOL_UCI = 0x2000;
inline int protocol = PROTOCOL_CONSOLE;
// Flags of the dialect that decide what the engine says: thinking lines
// ("post"), an Internet chess server, a computer opponent, and the UCI form
// of castling (the king taking its own rook with UCI_Chess960 on, its
// two-square step when off).
inline int post_thinking = 0;
inline int ics_mode = 0;
inline int opponent_is_computer = 0;
inline int uci_chess960 = 0;
// UCI dialect: thinking lines carry "wdl W D L" (per mille) after the score.
inline int uci_show_wdl = 0;

// Message kinds: console always, console only in console mode, log only, and
// the last message (the writer ends after it).
constexpr int OUT_ALWAYS = 0, OUT_USER = 1, OUT_LOG = 2, OUT_END = 3;

// Longest message text; longer texts are cut.
constexpr int MESSAGE_MAX = 511;

// Formats a message (printf conventions, cut at 511 characters) and queues it.
void print_message(int kind, int to_log, int no_stamp, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Queues a log-only note when logging is on and a log file is open.
void log_debug(int no_stamp, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Prints an error about a command in the form of the current protocol.
void report_error(const char* command_text, const char* error_text);
// Makes standard output unbuffered, opens the log file and starts the writer.
void open_log(const char* program_path);
// Queues the final message, waits for the writer to end and closes the log.
void terminate_log();

// Test hooks: where the writer sends console text (standard output unless
// changed; set it before open_log), and a wait until the running writer has
// written everything queued so far.
void output_set_console(std::FILE* stream);
void output_wait_idle();

// Ends the process with status: lets the writer finish what is queued, then
// flushes the output streams only and exits without running destructors.
[[noreturn]] void end_process(int status);
