// Process entry: start-up, the main loop and shutdown.
#include "shell/engine.h"

int main(int argc, char** argv) {
    engine_startup(argc, argv);
    main_loop();
    engine_shutdown();
    return 0;
}
