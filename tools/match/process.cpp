// Child processes on pipes (see process.h).
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

// Runs a shell command as a child process and exchanges text lines with it over two pipes. After a
// successful start, send writes to the child's input, and read_line hands out lines from buffer_,
// polling the output pipe only when no complete line is waiting there; both log what passes. stop
// closes the pipes, reaps the child and sets pid_ and the descriptors back to -1, so it may be
// called again at any time. start calls it first, so one object can run several children in turn.
bool Process::start(const std::string& command, const std::string& dir, std::string& error) {
    stop();
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (pipe2(out, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        close(in[0]);
        close(in[1]);
        return false;
    }
    const std::string errfile = dir + "/stderr.txt";
    // With exec the shell replaces itself by a simple command, so pid_ names the engine and not a
    // shell waiting for it. Both strings are built before the fork because allocating in the child
    // is not async-signal-safe.
    const std::string shell_line = "exec " + command;
    int err = open(errfile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    pid_t pid = fork();
    if (pid < 0) {
        error = std::strerror(errno);
        for (int fd : {in[0], in[1], out[0], out[1], err})
            if (fd >= 0) close(fd);
        return false;
    }
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        dup2(in[0], 0);
        dup2(out[1], 1);
        if (err >= 0) dup2(err, 2);
        // Nothing of the runner's beyond the three standard streams.
        close_range(3, ~0U, 0);
        if (chdir(dir.c_str()) != 0) _exit(127);
        // Each engine in its own process group: a kill reaches its helpers
        // too, and the engine dies with the runner (also when it is killed;
        // Morvik, for one, outlives the end of its input).
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        execl("/bin/sh", "sh", "-c", shell_line.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent must drop the child's ends: while it held out[1] itself, reading out[0] would
    // never report end of file.
    close(in[0]);
    close(out[1]);
    if (err >= 0) close(err);
    pid_ = pid;
    to_child_ = in[1];
    from_child_ = out[0];
    buffer_.clear();
    eof_ = false;
    return true;
}

void Process::log(char direction, const std::string& line) {
    if (!log_) return;
    // Set at the first logged line and shared by all Process objects, so times in different logs
    // can be compared.
    static const auto origin = SteadyClock::now();
    double t = std::chrono::duration<double>(SteadyClock::now() - origin).count();
    std::fprintf(log_, "%10.3f %s %c %s\n", t, tag_.c_str(), direction, line.c_str());
    std::fflush(log_);
}

bool Process::send(const std::string& line) {
    if (to_child_ < 0) return false;
    log('<', line);
    std::string data = line + "\n";
    size_t done = 0;
    // write may take only part of the data; done marks how far it got.
    while (done < data.size()) {
        ssize_t n = write(to_child_, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

Process::Read Process::read_line(std::string& line, SteadyClock::time_point deadline,
                                 SteadyClock::time_point& when) {
    for (;;) {
        // Buffered lines go out before the deadline or eof_ is looked at, so several lines that
        // arrived in one read come out one per call.
        size_t nl = buffer_.find('\n');
        if (nl != std::string::npos) {
            line = buffer_.substr(0, nl);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            buffer_.erase(0, nl + 1);
            when = SteadyClock::now();
            log('>', line);
            return Read::Line;
        }
        if (eof_ || from_child_ < 0) return Read::Eof;
        auto now = SteadyClock::now();
        // Microseconds left, held at 0 or above because poll takes a negative timeout as an
        // endless wait. With 1500 left, (1500 + 999) / 1000 asks for 2 ms.
        auto wait = std::max<long>(0, std::chrono::duration_cast<std::chrono::microseconds>(deadline - now).count());
        pollfd p{from_child_, POLLIN, 0};
        // Whole milliseconds, rounded up so that a short wait still waits; a
        // deadline already past still takes what the pipe holds.
        int r = poll(&p, 1, int((wait + 999) / 1000));
        if (r < 0 && errno == EINTR) continue;
        if (r == 0 && SteadyClock::now() >= deadline) return Read::Timeout;
        if (r < 0) return Read::Eof;
        if (r == 0) continue;
        char chunk[4096];
        ssize_t n = read(from_child_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The loop goes round once more, so an unterminated last line is returned before a
            // later pass reports Eof.
            eof_ = true;
            if (!buffer_.empty()) buffer_ += '\n';  // a last line without newline
            continue;
        }
        buffer_.append(chunk, size_t(n));
    }
}

void Process::stop(std::chrono::milliseconds grace) {
    if (to_child_ >= 0) close(to_child_);
    if (from_child_ >= 0) close(from_child_);
    to_child_ = from_child_ = -1;
    if (pid_ <= 0) return;
    auto until = SteadyClock::now() + grace;
    int status = 0;
    for (;;) {
        pid_t r = waitpid(pid_, &status, WNOHANG);
        // An error other than EINTR means there is no child left to wait for.
        if (r == pid_ || (r < 0 && errno != EINTR)) break;
        if (SteadyClock::now() >= until) {
            // The negative number addresses the process group; the second kill covers a child that
            // has not yet made its own group.
            kill(-pid_, SIGKILL);
            kill(pid_, SIGKILL);
            // Waits without WNOHANG so that the killed child is reaped and leaves no zombie.
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
}
