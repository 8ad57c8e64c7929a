// Polyglot book files: the 16-byte big-endian entries read from memory.
#include <algorithm>
#include <cstdio>

#include "book_builder.h"

// Unsigned big-endian value of n bytes.
static u64 read_be(const unsigned char* p, int n) {
    u64 v = 0;
    for (int i = 0; i < n; i++) v = (v << 8) | p[i];
    return v;
}

// Appends the whole entries of a Polyglot book in memory, sorted by key.
std::size_t polyglot_parse(const unsigned char* data, std::size_t size, std::vector<PolyglotEntry>& entries,
                           std::string& message) {
    const std::size_t whole = size / 16, rest = size % 16;
    entries.reserve(entries.size() + whole);
    for (std::size_t i = 0; i < whole; i++) {
        const unsigned char* p = data + 16 * i;
        entries.push_back(PolyglotEntry{read_be(p, 8), std::uint16_t(read_be(p + 8, 2)),
                                        std::uint16_t(read_be(p + 10, 2)), u32(read_be(p + 12, 4))});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const PolyglotEntry& a, const PolyglotEntry& b) { return a.key < b.key; });
    message.clear();
    if (rest) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "truncated Polyglot file: %zu bytes, the last %zu bytes are not a whole 16-byte entry and "
                      "are ignored (%zu entries read)",
                      size, rest, whole);
        message = text;
    } else if (whole == 0) {
        message = "empty Polyglot file: no entries";
    }
    return whole;
}
