// Helpers shared by the shell tests: a private temporary directory and
// whole-file reads.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

// Creates a fresh temporary directory and returns its path. Every directory
// made here is removed with its contents when the test program ends. Without
// one the program stops: a fixture must never fall back to a shared
// directory that its tear-down would then wipe.
inline std::string make_temp_dir() {
    struct Made {
        std::vector<std::string> dirs;
        ~Made() {
            std::error_code ignored;
            for (const std::string& d : dirs) std::filesystem::remove_all(d, ignored);
        }
    };
    static Made made;
    char pattern[] = "/tmp/morvik_shell_XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        std::abort();
    }
    made.dirs.push_back(pattern);
    return pattern;
}

// One temporary directory for the whole test program, made on first use (so
// that a death-test child which never asks for it leaves none behind).
inline const std::string& program_temp_dir() {
    static const std::string dir = make_temp_dir();
    return dir;
}

// Returns the whole contents of a file ("" when it cannot be read).
inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Writes text to a file, replacing it.
inline void write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Returns everything written to a stream opened with tmpfile().
inline std::string read_stream(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    return text;
}
