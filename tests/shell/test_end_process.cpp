// Ending the process while the input thread is blocked reading standard
// input: the queued messages still come out and the process ends at once
// with the given status (flushing standard input would wait for that thread).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include "shell/output.h"
#include "shell/settings.h"

namespace {

// Runs in the death-test child: a reader blocked on a pipe that nobody
// closes stands for an interface that keeps standard input open.
[[noreturn]] void end_with_reader_blocked(int status) {
    alarm(20);  // a hang ends as a signal, which the test reports as failure
    int fds[2];
    if (pipe(fds) != 0 || dup2(fds[0], 0) < 0) _exit(99);
    std::thread reader([] { std::fgetc(stdin); });
    reader.detach();
    // Give the reader time to take the stream's lock and block in read.
    usleep(20000);
    engine_settings.log_enabled = 0;
    output_set_console(stderr);
    open_log(nullptr);
    print_message(OUT_ALWAYS, 0, 0, "last words before the end\n");
    end_process(status);
}

}  // namespace

TEST(EndProcess, EndsWithStandardInputHeldOpen) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int status : {0, 1}) {
        SCOPED_TRACE(status);
        EXPECT_EXIT(end_with_reader_blocked(status), ::testing::ExitedWithCode(status), "last words before the end");
    }
}
