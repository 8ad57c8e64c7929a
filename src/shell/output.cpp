#include "shell/output.h"

#include <cstdarg>
#include <cstdio>

// Placeholder: writes straight to standard output until the queued writer lands.
void print_message(int kind, int, int, const char* format, ...) {
    if (kind != OUT_ALWAYS && kind != OUT_USER) return;
    va_list ap;
    va_start(ap, format);
    std::vprintf(format, ap);
    va_end(ap);
}
void log_debug(int, const char*, ...) {}
void report_error(const char* command_text, const char* error_text) {
    std::printf("%s - %s\n", command_text, error_text);
}
void open_log(const char*) {}
void terminate_log() {}
