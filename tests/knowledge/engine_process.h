// Runs the real engine binary as a child process with pipes for its input
// and output, so that tests can talk to it, wait for its lines and kill it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

struct EngineProcess {
    pid_t pid = -1;
    int to_engine = -1;
    int from_engine = -1;
    std::string out;

    // Starts the engine in dir with argv0 as its own path (it names the log
    // and the learning files) and setup as the setup file's base name.
    void start(const std::string& dir, const std::string& argv0, const std::string& setup) {
        signal(SIGPIPE, SIG_IGN);
        int in[2], output[2];
        if (pipe(in) != 0 || pipe(output) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(in[0], 0);
            dup2(output[1], 1);
            dup2(output[1], 2);
            close(in[0]);
            close(in[1]);
            close(output[0]);
            close(output[1]);
            if (chdir(dir.c_str()) != 0) _exit(126);
            execl(MORVIK_BINARY, argv0.c_str(), setup.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(output[1]);
        to_engine = in[1];
        from_engine = output[0];
    }

    void send(const std::string& text) {
        if (to_engine >= 0 && write(to_engine, text.data(), text.size()) < 0) {
            close(to_engine);
            to_engine = -1;
        }
    }

    // Reads what the engine printed within ms milliseconds; false at its end of output.
    bool read_some(int ms) {
        pollfd p{from_engine, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return true;
        char buffer[65536];
        const ssize_t n = read(from_engine, buffer, sizeof buffer);
        if (n <= 0) return false;
        out.append(buffer, std::size_t(n));
        return true;
    }

    // Number of times text shows in the output so far.
    int count(const std::string& text) const {
        int n = 0;
        for (std::size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
        return n;
    }

    // Waits until text shows times times in the output (at most timeout_ms); true when it did.
    bool wait_for(const std::string& text, int times = 1, int timeout_ms = 60000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (count(text) < times) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !read_some(int(left.count()))) return count(text) >= times;
        }
        return true;
    }

    // Closes the engine's input, reads the rest of its output and returns its
    // exit status (-1 when it had to be killed after timeout_ms).
    int finish(int timeout_ms = 60000) {
        if (to_engine >= 0) close(to_engine);
        to_engine = -1;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (std::chrono::steady_clock::now() < end && read_some(100)) {
        }
        int status = 0;
        pid_t done = 0;
        while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end) usleep(10000);
        if (done == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            status = -1;
        } else {
            status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        close(from_engine);
        from_engine = -1;
        pid = -1;
        return status;
    }

    // Ends the engine at once, wherever it is.
    void kill_now() {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        if (to_engine >= 0) close(to_engine);
        close(from_engine);
        to_engine = from_engine = -1;
        pid = -1;
    }

    ~EngineProcess() {
        if (pid > 0) kill_now();
    }
};
