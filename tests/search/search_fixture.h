// Shared set-up of the search tests: the engine's tables built once, a
// console stream captured to a temporary file, and small position helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/app.h"
#include "board/board.h"
#include "eval/eval.h"
#include "interface/protocol.h"
#include "knowledge/knowledge.h"
#include "search/search.h"
#include "search/timeman.h"
#include "search/tt.h"
#include "shell/engine.h"
#include "shell/output.h"
#include "shell/settings.h"

// Path of a reference file: ../shared beside the project, or one level
// further up when the project is a worktree in a folder of its own.
inline std::string shared_file(const std::string& name) {
    std::string places[2] = {MORVIK_SHARED_DIR, MORVIK_SOURCE_DIR};
    places[1].append("/../../shared");
    for (const std::string& dir : places) {
        std::string path = dir;
        path.append("/").append(name);
        if (std::FILE* f = std::fopen(path.c_str(), "r")) {
            std::fclose(f);
            return path;
        }
    }
    std::string path = places[0];
    return path.append("/").append(name);
}

// Console text of the engine goes here; read it with console_text().
inline std::FILE* test_console = nullptr;

// Builds the engine's tables once per test binary.
inline void engine_init_once() {
    static bool done = false;
    if (done) return;
    done = true;
    init_engine_tables();
}

// Where console_text starts reading.
inline long console_mark = 0;

// Sends the console to a fresh temporary file and starts the writer (no log file).
inline void console_open() {
    test_console = std::tmpfile();
    output_set_console(test_console);
    engine_settings.log_enabled = 0;
    open_log(nullptr);
    console_mark = 0;
}

// Ends the writer and returns the console to standard output.
inline void console_close() {
    output_wait_idle();
    terminate_log();
    output_set_console(nullptr);
    std::fclose(test_console);
    test_console = nullptr;
}

// Forgets what was written to the console so far.
inline void console_clear() {
    output_wait_idle();
    std::fflush(test_console);
    std::fseek(test_console, 0, SEEK_END);
    console_mark = std::ftell(test_console);
}

// Everything written to the console since the last clear.
inline std::string console_text() {
    output_wait_idle();
    std::fflush(test_console);
    std::fseek(test_console, console_mark, SEEK_SET);
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, test_console)) > 0) text.append(buffer, n);
    std::fseek(test_console, 0, SEEK_END);
    return text;
}

// Default settings and idle engine state for a search test.
inline void reset_search_settings() {
    engine_settings = EngineSettings{};
    engine_settings.log_enabled = 0;
    variant = VARIANT_NORMAL;
    protocol = PROTOCOL_CONSOLE;
    post_thinking = 0;
    engine_state = STATE_IDLE;
    search_profile = PROFILE_CLASSIC;
    book_enabled = 0;
    pondered_move = 0;
    pending_pong = -1;
    clock_set_for_test(-1);
    // Searches that store learned positions must not answer later tests.
    learn_clear();
}

// Sets up a position (moves generated at ply 0) and empties the tables.
inline void set_position(const char* fen) {
    ASSERT_EQ(setboard(fen), 1) << fen;
    hash_clear();
    ply = 0;
    generate_moves();
}

// The move of the ply-0 list written as text (e.g. "e2e4"), or 0.
inline u32 root_move(const char* text) {
    const int i = find_move_text(text);
    return i < 0 ? 0 : move_stack[first_move[0] + i].move;
}

// Searches the current position with a depth limit and no clock.
inline void think_to_depth(int depth) {
    start_time = clock_ms();
    easy_stop_time = min_stop_time = max_stop_time = start_time + 1073741824L;
    depth_limit = depth;
    searches_out_of_book = 100;
    think();
}

// Fixture that prepares the engine before each test.
class SearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_init_once();
        reset_search_settings();
        console_open();
    }
    void TearDown() override {
        console_close();
        clock_set_for_test(-1);
        engine_settings = EngineSettings{};
        engine_settings.log_enabled = 0;
        variant = VARIANT_NORMAL;
        search_profile = PROFILE_CLASSIC;
    }
};
