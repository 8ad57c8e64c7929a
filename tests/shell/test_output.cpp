// The print queue: kinds, stamps, the 511-character cut, order on both
// outputs, error-report forms and the log file's name and messages.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "interface/protocol.h"
#include "shell/engine.h"
#include "shell/output.h"
#include "shell/settings.h"
#include "test_helpers.h"

namespace {

// Runs the writer with the console captured in a temporary file and the log
// in a private directory; finish() ends the writer and collects both outputs.
class OutputTest : public testing::Test {
protected:
    std::string dir = make_temp_dir();
    std::FILE* console = std::tmpfile();
    std::string console_text, log_text;

    void SetUp() override {
        // Tests switch log_enabled and log_append, so each one starts from freshly built settings.
        engine_settings = EngineSettings{};
        protocol = PROTOCOL_CONSOLE;
        // With the clock fixed, every stamp reads 1234 and the log can be compared as plain text.
        clock_set_for_test(1234);
        output_set_console(console);
    }
    void TearDown() override {
        // Detach the console before fclose() below, so that the output code is not left with a
        // closed stream.
        output_set_console(nullptr);
        clock_set_for_test(-1);
        protocol = PROTOCOL_CONSOLE;
        std::fclose(console);
    }
    void start(const std::string& program = "engine") { open_log((dir + "/" + program).c_str()); }
    // The writer has to end before either output is read, or messages still queued would be
    // missing. The console is read from its start, so after a second run console_text also holds
    // what the first one printed.
    void finish(const std::string& log_name = "engine.log") {
        terminate_log();
        console_text = read_stream(console);
        log_text = read_file(dir + "/" + log_name);
    }
};

// Comes before a logged message whose third argument is 0. Its leading newline also breaks a line
// the previous message left open. The next constant is built from this one, so keep the order.
const std::string stamp = "\n--- at 1234 ---\n";
const std::string ending = stamp + "Normal Termination\n";

TEST_F(OutputTest, SecondMessageWithoutStampSharesTheStampLine) {
    start();
    print_message(OUT_ALWAYS, 1, 0, "first %d\n", 1);
    print_message(OUT_ALWAYS, 1, 1, "second %s\n", "line");
    finish();
    EXPECT_EQ(console_text, "first 1\nsecond line\n");
    EXPECT_EQ(log_text, stamp + "first 1\nsecond line\n" + ending);
}

// The second argument decides whether the log gets a message; the kind decides about the console.
// OUT_ALWAYS shows in both protocols used here, OUT_USER under PROTOCOL_CONSOLE but not
// PROTOCOL_XBOARD, OUT_LOG in neither.
TEST_F(OutputTest, KindsReachTheirOutputs) {
    start();
    print_message(OUT_USER, 1, 0, "user console\n");
    print_message(OUT_LOG, 1, 0, "log only\n");
    print_message(OUT_ALWAYS, 0, 0, "console only\n");
    print_message(OUT_LOG, 0, 0, "nowhere\n");
    protocol = PROTOCOL_XBOARD;
    print_message(OUT_USER, 1, 0, "Saving learned positions ... ");
    print_message(OUT_ALWAYS, 1, 0, "100%% sure\n");
    finish();
    EXPECT_EQ(console_text, "user console\nconsole only\n100% sure\n");
    EXPECT_EQ(log_text, stamp + "user console\n" + stamp + "log only\n" + stamp +
                            "Saving learned positions ... " + stamp + "100% sure\n" + ending);
}

TEST_F(OutputTest, LongMessagesAreCutAt511OnBothOutputs) {
    start();
    std::string long_text(600, 'a');
    print_message(OUT_ALWAYS, 1, 1, "%s", long_text.c_str());
    finish();
    EXPECT_EQ(console_text, std::string(511, 'a'));
    EXPECT_EQ(log_text, std::string(511, 'a') + ending);
}

TEST_F(OutputTest, ErrorReportForms) {
    struct Case {
        int protocol_mode;
        const char* expected;
    };
    // Only the console protocol puts the command first; the other four modes share one form.
    const Case cases[] = {
        {PROTOCOL_CONSOLE, "edit - Command not supported\n"},
        {PROTOCOL_XBOARD, "Error (Command not supported): edit\n"},
        {0x11, "Error (Command not supported): edit\n"},
        {PROTOCOL_XBOARD2, "Error (Command not supported): edit\n"},
        {PROTOCOL_FRITZ, "Error (Command not supported): edit\n"},
    };
    start();
    std::string expected_console, expected_log;
    for (const Case& c : cases) {
        protocol = c.protocol_mode;
        report_error("edit", "Command not supported");
        expected_console += c.expected;
        expected_log += stamp + c.expected;
    }
    finish();
    EXPECT_EQ(console_text, expected_console);
    EXPECT_EQ(log_text, expected_log + ending);
}

TEST_F(OutputTest, NoLogfileUsedOnlyInConsoleMode) {
    engine_settings.log_enabled = 0;
    start();
    log_debug(0, "Aging History\n");
    finish();
    EXPECT_EQ(console_text, "No logfile used\n");
    EXPECT_EQ(log_text, "");

    // The first console already holds the notice, so silence under PROTOCOL_XBOARD needs a stream
    // of its own. finish() would read the first console again.
    std::FILE* second = std::tmpfile();
    output_set_console(second);
    protocol = PROTOCOL_XBOARD;
    start();
    terminate_log();
    EXPECT_EQ(read_stream(second), "");
    output_set_console(console);
    std::fclose(second);
}

TEST_F(OutputTest, LogDebugWritesOnlyToTheLog) {
    start();
    log_debug(0, "Aging History\n");
    log_debug(1, "Aging %s history\n", "White");
    finish();
    EXPECT_EQ(console_text, "");
    EXPECT_EQ(log_text, stamp + "Aging History\nAging White history\n" + ending);
}

TEST_F(OutputTest, LogFileNamesAndOpenFailure) {
    // A lower-case .exe is replaced by .log, while .EXE stays and gets .log added: the comparison
    // is case-sensitive.
    start("ENGINE.exe");
    finish("ENGINE.log");
    EXPECT_EQ(log_text, ending);
    start("ENGINE.EXE");
    finish("ENGINE.EXE.log");
    EXPECT_EQ(log_text, ending);

    std::string missing = dir + "/no/such/dir/engine";
    // The parent directories do not exist, so the open fails. The two runs before it sent nothing
    // to the console, which leaves the failure message as its whole text.
    open_log(missing.c_str());
    finish("none");
    EXPECT_EQ(console_text, "Could not open logfile " + missing + ".log\n\n");
}

TEST_F(OutputTest, AppendModeKeepsTheOldLog) {
    start();
    print_message(OUT_LOG, 1, 0, "one\n");
    finish();
    engine_settings.log_append = 1;
    start();
    print_message(OUT_LOG, 1, 0, "two\n");
    finish();
    EXPECT_EQ(log_text, stamp + "one\n" + ending + stamp + "two\n" + ending);
}

TEST_F(OutputTest, FullQueueKeepsEveryMessageInOrder) {
    // Queue more than the ring holds before the writer runs: the main thread
    // nearly fills it, a second producer blocks on the full ring until the
    // writer starts and drains it.
    const int first = 2047, second = 1500;
    // This count must stay below what the ring holds: the same thread calls start() later, so
    // blocking here would hang the test.
    for (int i = 0; i < first; i++) print_message(OUT_ALWAYS, 1, 1, "m%d\n", i);
    std::thread producer([] {
        for (int i = first; i < first + second; i++) print_message(OUT_ALWAYS, 1, 1, "m%d\n", i);
    });
    start();
    producer.join();
    finish();
    std::string expected;
    for (int i = 0; i < first + second; i++) expected.append("m").append(std::to_string(i)).append("\n");
    EXPECT_EQ(console_text, expected);
    EXPECT_EQ(log_text, expected + ending);
}

TEST_F(OutputTest, ConcurrentProducersKeepTheirOwnOrder) {
    start();
    auto produce = [](char tag) {
        for (int i = 0; i < 3000; i++) print_message(OUT_ALWAYS, 1, 1, "%c%d\n", tag, i);
    };
    std::thread a(produce, 'a'), b(produce, 'b');
    a.join();
    b.join();
    finish();
    int next_a = 0, next_b = 0;
    std::size_t pos = 0;
    // The threads may interleave in any way, so each tag has its own counter. For "b17" the tag is
    // b and 17 must be the next number due for b.
    while (pos < console_text.size()) {
        std::size_t end = console_text.find('\n', pos);
        // Without this stop an unfinished last line would loop forever, because npos + 1 wraps to
        // 0 and the walk starts again.
        ASSERT_NE(end, std::string::npos);
        char tag = console_text[pos];
        int number = std::stoi(console_text.substr(pos + 1, end - pos - 1));
        if (tag == 'a') EXPECT_EQ(number, next_a++);
        else EXPECT_EQ(number, next_b++);
        pos = end + 1;
    }
    // The order checks alone would pass if the last messages of a thread were lost; the totals
    // catch that.
    EXPECT_EQ(next_a, 3000);
    EXPECT_EQ(next_b, 3000);
    EXPECT_EQ(log_text, console_text + ending);
}

}  // namespace
