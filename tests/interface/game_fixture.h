// A fixture for the game-level tests: the board tables built once, a fresh
// game per test, and the console output captured through the print queue.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "board/board.h"
#include "interface/handlers.h"
#include "interface/protocol.h"
#include "search/timeman.h"
#include "shell/engine.h"
#include "shell/output.h"
#include "shell/settings.h"

class GameTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        console = std::tmpfile();
        output_set_console(console);
        engine_settings.log_enabled = 0;
        open_log(nullptr);
        init_zobrist();
        init_geometry();
        init_attacks();
    }
    static void TearDownTestSuite() {
        terminate_log();
        output_set_console(nullptr);
        std::fclose(console);
    }
    void SetUp() override {
        protocol = PROTOCOL_CONSOLE;
        variant = VARIANT_NORMAL;
        post_thinking = 0;
        for (auto& period : time_control) period = {32767, 1, 0};
        new_game();
        ply = 0;
        generate_moves();
        computer_side = 0;
        engine_state = STATE_IDLE;
        output();  // drop what earlier tests printed
    }
    // Console text printed since the last call.
    static std::string output() {
        output_wait_idle();
        std::fflush(console);
        std::fseek(console, read_offset, SEEK_SET);
        std::string text;
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, console)) > 0) text.append(buffer, n);
        read_offset = std::ftell(console);
        return text;
    }
    static inline std::FILE* console = nullptr;
    static inline long read_offset = 0;
};
