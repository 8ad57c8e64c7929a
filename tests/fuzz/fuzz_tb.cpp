// Fuzz target for the table-file reader: the input's first byte chooses a
// table and side, the rest is stored as that table's file; registration,
// probes through the cache and the whole-file reader must neither crash nor
// read outside the file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "knowledge/tb_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = "/tmp/morvik-fuzz-tb-" + std::to_string(getpid());
    static bool made = [] {
        tb_kit_messages = 0;
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        return !ec;
    }();
    static std::vector<unsigned char> cache(4 * TB_BLOCK);
    if (!made || size == 0) return 0;
    // Only the small tables: a header claiming a big one is refused by size.
    const int t = 1 + data[0] % 5;
    const int s = (data[0] >> 3) & 1;
    char name[16];
    tb_file_name(t, s, name, sizeof name);
    const std::string path = dir + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    if (tb_kit_init(dir.c_str())) {
        tb_kit_set_cache(cache.data(), static_cast<long>(cache.size()));
        const tb_u32 n = TB_TABLES[t - 1].entries;
        for (tb_u32 i = 0; i < 64; ++i) {
            const int v = tb_kit_probe(t, s, (i * 2654435761u) % (n + 3));
            if (v != 32767 && (v > 32766 || v < -32766)) __builtin_trap();
        }
    }
    std::vector<tb_u8> whole;
    tb_read_file(path.c_str(), t, s, whole);
    std::remove(path.c_str());
    tb_kit_init("");
    return 0;
}
