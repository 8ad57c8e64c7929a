// Fuzz target of the book builder's readers: the input is read as a Polyglot
// book and as PGN text, and the games read are walked for both colours.
// The reader sources are compiled into this target, so it links against
// morvik_core alone.
#include <cstdint>
#include <cstdio>
#include <string>

#include "../../tools/book/builder.cpp"
#include "../../tools/book/pgn_reader.cpp"
#include "../../tools/book/polyglot_file.cpp"
#include "interface/protocol.h"
#include "shell/output.h"
#include "shell/settings.h"

// Engine tables and a silent writer thread, once per process.
static bool fuzz_input_init() {
    engine_settings.log_enabled = 0;
    protocol = PROTOCOL_XBOARD;
    output_set_console(std::fopen("/dev/null", "w"));
    open_log(nullptr);
    board_startup();
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = fuzz_input_init();
    (void)ready;
    std::vector<PolyglotEntry> entries;
    std::string message;
    if (polyglot_parse(data, size, entries, message) != size / 16) __builtin_trap();
    for (size_t i = 1; i < entries.size(); i++)
        if (entries[i - 1].key > entries[i].key) __builtin_trap();
    PgnSource source;
    PgnStats stats;
    std::vector<std::string> messages;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    pgn_parse(text, "fuzz.pgn", 12, source.tally, stats, messages);
    if (stats.used + stats.fen_skipped > stats.games) __builtin_trap();
    BookOptions options;
    options.depth = 12;
    options.share = 0;
    std::set<u64> keys;
    book_walk(source, WHITE, options, keys);
    book_walk(source, BLACK, options, keys);
    if (board_check() != 0) __builtin_trap();
    return 0;
}
