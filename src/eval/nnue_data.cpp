// The built-in networks, assembled into the binary from the files the build
// names (MORVIK_NETWORK_FILE, MORVIK_LEVELS_NETWORK_FILE); a build without
// one has none.
#include "eval/nnue.h"

#ifdef MORVIK_NETWORK_FILE
asm(".section .rodata\n"
    ".balign 64\n"
    ".globl morvik_network_begin\n"
    "morvik_network_begin:\n"
    ".incbin \"" MORVIK_NETWORK_FILE "\"\n"
    ".globl morvik_network_end\n"
    "morvik_network_end:\n"
    ".previous\n");
extern "C" const unsigned char morvik_network_begin[];
extern "C" const unsigned char morvik_network_end[];

const unsigned char* nnue_builtin_data(long& size) {
    size = long(morvik_network_end - morvik_network_begin);
    return morvik_network_begin;
}
#else
const unsigned char* nnue_builtin_data(long& size) {
    size = 0;
    return nullptr;
}
#endif

// The strength levels' network (MORVIK_LEVELS_NETWORK_FILE), the same way.
#ifdef MORVIK_LEVELS_NETWORK_FILE
asm(".section .rodata\n"
    ".balign 64\n"
    ".globl morvik_levels_network_begin\n"
    "morvik_levels_network_begin:\n"
    ".incbin \"" MORVIK_LEVELS_NETWORK_FILE "\"\n"
    ".globl morvik_levels_network_end\n"
    "morvik_levels_network_end:\n"
    ".previous\n");
extern "C" const unsigned char morvik_levels_network_begin[];
extern "C" const unsigned char morvik_levels_network_end[];

const unsigned char* nnue_levels_data(long& size) {
    size = long(morvik_levels_network_end - morvik_levels_network_begin);
    return morvik_levels_network_begin;
}
#else
const unsigned char* nnue_levels_data(long& size) {
    size = 0;
    return nullptr;
}
#endif
