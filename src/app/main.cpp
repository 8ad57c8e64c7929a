// Process entry: start-up, the main loop and shutdown.
#include <csignal>
#include <cstring>

#include "app/app.h"
#include "shell/output.h"

int main(int argc, char** argv) {
    // "morvik bench [level [base]]" measures and exits; any other second
    // word names the setup file.
    if (argc > 1 && argv[1] && std::strcmp(argv[1], "bench") == 0) end_process(command_line_bench(argc, argv));
    // xboard interrupts a pondering engine with SIGINT before it sends a move;
    // the engine learns of every move from its input, so the signal is ignored
    // instead of ending the process.
    std::signal(SIGINT, SIG_IGN);
    engine_startup(argc, argv);
    main_loop();
    engine_shutdown();
    // The input thread is never joined and may still be blocked reading.
    end_process(0);
}
