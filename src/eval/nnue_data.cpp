// The built-in networks, assembled into the binary from the files the build
// names (MORVIK_NETWORK_FILE, MORVIK_LEVELS_NETWORK_FILE); a build without
// one has none.
#include "eval/nnue.h"

// The bytes of FILE between the symbols NAME_begin and NAME_end.
#define MORVIK_EMBED(name, file)                 \
    asm(".section .rodata\n"                     \
        ".balign 64\n"                           \
        ".globl " #name "_begin\n" #name "_begin:\n" \
        ".incbin \"" file "\"\n"                 \
        ".globl " #name "_end\n" #name "_end:\n" \
        ".previous\n");                          \
    extern "C" const unsigned char name##_begin[]; \
    extern "C" const unsigned char name##_end[]

namespace {

const unsigned char* span(const unsigned char* begin, const unsigned char* end, long& size) {
    size = long(end - begin);
    return size > 0 ? begin : nullptr;
}

}  // namespace

#ifdef MORVIK_NETWORK_FILE
MORVIK_EMBED(morvik_network, MORVIK_NETWORK_FILE);
const unsigned char* nnue_builtin_data(long& size) { return span(morvik_network_begin, morvik_network_end, size); }
#else
const unsigned char* nnue_builtin_data(long& size) { return span(nullptr, nullptr, size); }
#endif

#ifdef MORVIK_LEVELS_NETWORK_FILE
MORVIK_EMBED(morvik_levels_network, MORVIK_LEVELS_NETWORK_FILE);
const unsigned char* nnue_levels_data(long& size) {
    return span(morvik_levels_network_begin, morvik_levels_network_end, size);
}
#else
const unsigned char* nnue_levels_data(long& size) { return span(nullptr, nullptr, size); }
#endif
