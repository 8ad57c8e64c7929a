// The setup file reader on any file contents: the text is written to a
// private file once per input and read as "<base>.ini".
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "fuzz_support.h"

namespace {

// The private file, made once per process; its base name without ".ini".
const std::string& setup_base() {
    static std::string base;
    if (base.empty()) {
        char name[] = "/tmp/morvik-fuzz-setup-XXXXXX.ini";
        const int fd = mkstemps(name, 4);
        if (fd < 0) std::abort();
        close(fd);
        base.assign(name, sizeof name - 1 - 4);
    }
    return base;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_engine_init();
    const std::string& base = setup_base();
    std::FILE* f = std::fopen((base + ".ini").c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    read_setup(base.c_str());
    fuzz_drain_output();
    return 0;
}
