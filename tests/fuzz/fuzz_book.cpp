// Fuzz target of the book loader: the input is split into a White and a
// Black book file (the first byte chooses where), loaded, checked for
// consistent tables, then probed and asked for a move in two positions.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "board/board.h"
#include "interface/protocol.h"
#include "knowledge/knowledge.h"
#include "shell/output.h"
#include "shell/settings.h"

// Engine tables and a silent writer thread, once per process.
static bool fuzz_book_init() {
    engine_settings.log_enabled = 0;
    protocol = PROTOCOL_XBOARD;
    output_set_console(std::fopen("/dev/null", "w"));
    open_log(nullptr);
    board_startup();
    return true;
}

// Writes bytes to a file; false on failure.
static bool write_bytes(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return (std::fclose(f) == 0) && ok;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = fuzz_book_init();
    (void)ready;
    static const std::string base = "/tmp/morvik_fuzz_book_" + std::to_string(getpid());
    const size_t cut = size ? 1 + size_t(data[0]) * (size - 1) / 255 : 0;
    if (!write_bytes(base + "W.obp", data + (size ? 1 : 0), cut ? cut - 1 : 0)) return 0;
    if (!write_bytes(base + "B.obp", data + cut, size - cut)) return 0;
    book_load(base.c_str());
    // Every stored key sits in its own bucket, within the bucket's capacity, once.
    long stored[2] = {0, 0};
    for (int t = 0; t < 2; t++)
        for (u32 b = 0; b <= book_mask; b++) {
            const BookBucket& bucket = book_table[t][b];
            if (bucket.count < 0 || bucket.count > bucket.capacity) __builtin_trap();
            for (int i = 0; i < bucket.count; i++) {
                if ((bucket.keys[i].lo & book_mask) != b) __builtin_trap();
                for (int j = 0; j < i; j++)
                    if (bucket.keys[j].lo == bucket.keys[i].lo && bucket.keys[j].hi == bucket.keys[i].hi)
                        __builtin_trap();
            }
            stored[t] += bucket.count;
        }
    if (stored[0] != book_size_white || stored[1] != book_size_black) __builtin_trap();
    const long records = long((cut ? cut - 1 : 0) / 8 + (size - cut) / 8);
    if (book_size_white + book_size_black + book_duplicates != records) __builtin_trap();
    for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
                            "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -"}) {
        setboard(fen);
        const u64 key = Hashkey;
        ply = 0;
        generate_moves();
        book_probe();
        book_select();
        if (Hashkey != key || hply != 0) __builtin_trap();
    }
    return 0;
}
