// Process entry: start-up, the main loop and shutdown.
#include <cstdio>
#include <cstdlib>

#include "shell/engine.h"

int main(int argc, char** argv) {
    engine_startup(argc, argv);
    main_loop();
    engine_shutdown();
    // The input thread is never joined and may still be reading: end the
    // process without running static destructors under its feet.
    std::fflush(nullptr);
    std::_Exit(0);
}
