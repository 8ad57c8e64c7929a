// The print queue and its writer thread, the log file and error reports.
#include "shell/output.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/engine.h"
#include "shell/platform.h"
#include "shell/settings.h"

// One queued message. kind is OUT_ALWAYS, OUT_LOG or OUT_END: an OUT_USER
// message is resolved against the protocol when it is queued, so the writer
// thread never reads the main thread's protocol variable.
struct LogEntry {
    char text[MESSAGE_MAX + 1];
    int kind;
    int to_log;
    int no_stamp;
};

constexpr int LOG_QUEUE_SIZE = 2048;

// The ring: producers claim the slot at the write index under log_lock; the
// writer reads the slot at the read index outside the lock, which is safe
// because no producer writes a slot between the read and the write index.
static LogEntry log_queue[LOG_QUEUE_SIZE];
static int log_write_index = 0;
static int log_read_index = 0;
static CriticalSection log_lock;
static ManualEvent log_event;
static EngineThread log_thread;
static std::FILE* log_file = nullptr;
static std::FILE* console_stream = nullptr;  // null: standard output

// Queues one formatted message; waits in steps of 100 ms while the ring is full.
static void queue_message(int kind, int to_log, int no_stamp, const char* format, va_list args) {
    char text[MESSAGE_MAX + 1];
    std::vsnprintf(text, sizeof text, format, args);
    if (kind == OUT_USER) kind = protocol == PROTOCOL_CONSOLE ? OUT_ALWAYS : OUT_LOG;

    lock_enter(log_lock);
    while ((log_write_index + 1) % LOG_QUEUE_SIZE == log_read_index) {
        lock_leave(log_lock);
        sleep_ms(100);
        lock_enter(log_lock);
    }
    LogEntry& entry = log_queue[log_write_index];
    std::memcpy(entry.text, text, sizeof text);
    entry.kind = kind;
    entry.to_log = to_log;
    entry.no_stamp = no_stamp;
    log_write_index = (log_write_index + 1) % LOG_QUEUE_SIZE;
    lock_leave(log_lock);
    event_set(log_event);
}

// Formats a message (printf conventions, cut at 511 characters) and queues it.
void print_message(int kind, int to_log, int no_stamp, const char* format, ...) {
    va_list args;
    va_start(args, format);
    queue_message(kind, to_log, no_stamp, format, args);
    va_end(args);
}

// Queues a log-only note when logging is on and a log file is open.
void log_debug(int no_stamp, const char* format, ...) {
    if (!engine_settings.log_enabled || !log_file) return;
    va_list args;
    va_start(args, format);
    queue_message(OUT_LOG, 1, no_stamp, format, args);
    va_end(args);
}

// Prints an error about a command: xboard and fritz modes put the error text
// first, console mode the command.
void report_error(const char* command_text, const char* error_text) {
    if (protocol == 0x10 || protocol == 0x11 || protocol == 0x12 || protocol == 0x111)
        print_message(OUT_ALWAYS, 1, 0, "Error (%s): %s\n", error_text, command_text);
    else if (protocol == PROTOCOL_UCI)
        print_message(OUT_ALWAYS, 1, 0, "info string Error (%s): %s\n", error_text, command_text);
    else
        print_message(OUT_ALWAYS, 1, 0, "%s - %s\n", command_text, error_text);
}

// Writes an entry's log copy, preceded by a stamp line unless it continues the
// previous entry.
static void write_log_copy(const LogEntry& entry) {
    if (!log_file || !entry.to_log) return;
    if (!entry.no_stamp) std::fprintf(log_file, "\n--- at %ld ---\n", clock_ms());
    std::fputs(entry.text, log_file);
    std::fflush(log_file);
}

// The writer thread: empties the ring in order to the console and the log
// until it meets the final message.
static void log_writer() {
    std::FILE* console = console_stream ? console_stream : stdout;
    for (;;) {
        // Clearing the event under the lock before the emptiness test means a
        // message queued after the test sets it again and is not missed.
        lock_enter(log_lock);
        event_clear(log_event);
        if (log_read_index == log_write_index) {
            lock_leave(log_lock);
            event_wait(log_event);
            continue;
        }
        const LogEntry& entry = log_queue[log_read_index];
        lock_leave(log_lock);

        if (entry.kind == OUT_END) {
            write_log_copy(entry);
            return;
        }
        if (entry.kind == OUT_ALWAYS) {
            std::fputs(entry.text, console);
            std::fflush(console);
        }
        write_log_copy(entry);

        lock_enter(log_lock);
        log_read_index = (log_read_index + 1) % LOG_QUEUE_SIZE;
        lock_leave(log_lock);
    }
}

// The log file's name: the program path with a final "exe" replaced by "log",
// else with ".log" appended; "morvik.log" without a path.
static std::string log_file_name(const char* program_path) {
    if (!program_path) return "morvik.log";
    std::string name = program_path;
    if (name.size() >= 3 && name.compare(name.size() - 3, 3, "exe") == 0)
        name.replace(name.size() - 3, 3, "log");
    else
        name += ".log";
    return name;
}

// Makes standard output unbuffered, opens the log file and starts the writer.
// The file is opened before the writer starts, so the writer never sees
// log_file change under it and messages queued earlier reach the log too.
void open_log(const char* program_path) {
    std::fflush(stdout);
    std::setvbuf(stdout, nullptr, _IONBF, 0);

    log_file = nullptr;
    std::string name;
    if (engine_settings.log_enabled) {
        name = log_file_name(program_path);
        log_file = std::fopen(name.c_str(), engine_settings.log_append ? "a" : "w");
    }
    if (!thread_started(log_thread)) thread_start(log_thread, log_writer);

    if (!engine_settings.log_enabled)
        print_message(OUT_USER, 0, 0, "No logfile used\n");
    else if (!log_file)
        print_message(OUT_USER, 1, 0, "Could not open logfile %s\n\n", name.c_str());
}

// Queues the final message, waits for the writer to end and closes the log.
// The final entry and anything queued behind it are dropped, so the queue is
// empty again (a later open_log, as in tests, starts afresh).
void terminate_log() {
    print_message(OUT_END, 1, 0, "Normal Termination\n");
    thread_join(log_thread);
    lock_enter(log_lock);
    log_read_index = log_write_index;
    lock_leave(log_lock);
    if (log_file) std::fclose(log_file);
    log_file = nullptr;
}

// Where the writer sends console text; null means standard output.
void output_set_console(std::FILE* stream) { console_stream = stream; }

// Waits until the running writer has written everything queued so far.
void output_wait_idle() {
    for (;;) {
        lock_enter(log_lock);
        int empty = log_read_index == log_write_index;
        lock_leave(log_lock);
        if (empty || !thread_started(log_thread)) return;
        sleep_ms(1);
    }
}

// Ends the process with status. Only the output streams are flushed: the
// input thread may be blocked in a read on standard input while holding that
// stream's lock, and flushing every stream (or exit()) would wait for it until
// the interface closes the pipe. No destructors run under that thread's feet.
void end_process(int status) {
    output_wait_idle();
    if (console_stream) std::fflush(console_stream);
    if (log_file) std::fflush(log_file);
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}
