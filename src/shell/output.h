// The print queue: every text the engine emits goes through print_message
// into a ring that a writer thread empties to the console and the log.
#pragma once

constexpr int OUT_ALWAYS = 0, OUT_USER = 1, OUT_LOG = 2, OUT_END = 3;

void print_message(int kind, int to_log, int no_stamp, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void log_debug(int no_stamp, const char* format, ...) __attribute__((format(printf, 2, 3)));
void report_error(const char* command_text, const char* error_text);
void open_log(const char* program_path);
void terminate_log();
