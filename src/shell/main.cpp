// Process entry: start-up, the main loop and shutdown.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "board/board.h"
#include "shell/engine.h"

int main(int argc, char** argv) {
    clock_init();
    if (argc > 0) std::snprintf(program_name, sizeof program_name, "%s", argv[0]);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::printf("Morvik chess engine\n");
    std::string line;
    while (std::getline(std::cin, line))
        if (line == "quit") break;
    return 0;
}
