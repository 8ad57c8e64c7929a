// A child process on two pipes: lines written to its input, lines read from
// its output with a deadline (poll), steady-clock time stamps.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using SteadyClock = std::chrono::steady_clock;

class Process {
public:
    enum class Read { Line, Timeout, Eof };

    Process() = default;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process() { stop(); }

    // Starts `command` (run by /bin/sh) in folder `dir`, its standard error
    // appended to dir/stderr.txt. False with `error` set when it cannot start.
    bool start(const std::string& command, const std::string& dir, std::string& error);
    bool running() const { return pid_ > 0; }
    // Writes one line (a newline is added); false when the pipe is closed.
    bool send(const std::string& line);
    // Next line of output, waiting until `deadline`; `when` is the moment it
    // was read (for the clock).
    Read read_line(std::string& line, SteadyClock::time_point deadline, SteadyClock::time_point& when);
    // Closes the pipes, waits up to `grace` for the child to end, then kills it.
    void stop(std::chrono::milliseconds grace = std::chrono::milliseconds(300));
    // Protocol log: every line in and out with its time (nullptr: none).
    void set_log(std::FILE* log, const std::string& tag) {
        log_ = log;
        tag_ = tag;
    }

private:
    int pid_ = -1;
    int to_child_ = -1, from_child_ = -1;
    std::string buffer_;
    bool eof_ = false;
    std::FILE* log_ = nullptr;
    std::string tag_;
    void log(char direction, const std::string& line);
};
