// The command pump: blank lines and parse errors handled on the spot with
// the state answer, the log and console lines of a bad line, the fritz
// ponder order's move looked up on the main thread, unknown protocols.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "board/board.h"
#include "interface/command.h"
#include "ring_util.h"
#include "interface/handlers.h"
#include "interface/protocol.h"
#include "shell/engine.h"
#include "shell/output.h"
#include "shell/settings.h"

namespace {


// Reads a whole stream written through tmpfile().
std::string read_all(std::FILE* f) {
    std::string text;
    std::rewind(f);
    char buffer[512];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    return text;
}

TEST(Pump, BlankLinesAndParseErrorsAnswerByState) {
    struct Case {
        int state;
        int answer;
    };
    const Case cases[] = {
        {STATE_IDLE, 1}, {STATE_EDIT, 1}, {STATE_ANALYZE_COMMAND, 1},
        {STATE_ANALYZE, 0}, {STATE_PONDER, 0}, {STATE_THINK, 0},
    };
    const std::string dir = [] {
        char pattern[] = "/tmp/morvik_pump_XXXXXX";
        return std::string(mkdtemp(pattern));
    }();
    for (const Case& c : cases) {
        engine_settings = EngineSettings{};
        std::FILE* console = std::tmpfile();
        output_set_console(console);
        clock_set_for_test(77);
        open_log((dir + "/engine").c_str());

        queue_lines("\nhello\n");
        engine_state = c.state;
        int answers[3];
        for (int& answer : answers) {
            ASSERT_EQ(command_pending.load(), 1);
            answer = command_pump();
        }
        EXPECT_EQ(command_pending.load(), 0);
        engine_state = STATE_IDLE;

        terminate_log();
        output_set_console(nullptr);
        clock_set_for_test(-1);
        for (int answer : answers) EXPECT_EQ(answer, c.answer) << "state " << c.state;
        const std::string message = "Error {Error on input}: parse error, unexpected STRING\n";
        EXPECT_EQ(read_all(console), message);
        std::FILE* log = std::fopen((dir + "/engine.log").c_str(), "r");
        ASSERT_NE(log, nullptr);
        EXPECT_EQ(read_all(log), "\n--- at 77 ---\n" + message + "\n--- at 77 ---\nCommand received: hello\n" +
                                     "\n--- at 77 ---\nNormal Termination\n");
        std::fclose(log);
        std::fclose(console);
    }
    std::filesystem::remove_all(dir);
}

TEST(Pump, PonderMoveIsLookedUpOnTheMainThread) {
    init_geometry();
    init_attacks();
    init_zobrist();
    new_game();
    ply = 0;
    generate_moves();
    const int saved_protocol = protocol;
    protocol = 0x7777;  // no processor: the record stays in the ring

    queue_lines("ponder e2e4\nponder e2e5\n");
    EXPECT_EQ(command_pump(), 0);
    const Command& found = command_ring[0];
    EXPECT_EQ(found.num, 0);
    ASSERT_GE(found.num2, 0);
    EXPECT_EQ(found.move, move_stack[found.num2].move);
    EXPECT_EQ(move_from(found.move), 52);
    EXPECT_EQ(move_to(found.move), 36);
    take_command();
    EXPECT_EQ(command_pump(), 0);
    EXPECT_EQ(command_ring[1].num, -1);
    take_command();

    // Write out the queued log lines so the print queue stays short.
    protocol = saved_protocol;
    engine_settings.log_enabled = 0;
    std::FILE* console = std::tmpfile();
    output_set_console(console);
    open_log(nullptr);
    terminate_log();
    output_set_console(nullptr);
    std::fclose(console);
    engine_settings.log_enabled = 1;
}

}  // namespace
