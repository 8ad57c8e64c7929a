// Opening book: two tables of position keys loaded from <base>W.obp and
// <base>B.obp, the probe of the current position and the uniform random
// choice among the moves that lead into the book.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "knowledge/knowledge.h"
#include "shell/output.h"

// The book's own generator; seeded from the clock by book_clear.
static std::mt19937_64 book_random;

// Largest bucket capacity the 16-bit counters can describe after one more growth step.
constexpr int BOOK_BUCKET_LIMIT = 32767 - 4;

// Empties both tables, zeroes the counters and seeds the generator from the clock.
void book_clear() {
    for (auto& table : book_table)
        for (BookBucket& b : table) {
            std::free(b.keys);
            b.keys = nullptr;
            b.count = 0;
            b.capacity = 0;
        }
    book_size_white = book_size_black = book_duplicates = 0;
    book_mask = BOOK_BUCKETS - 1;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    book_random.seed(std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

// Reseeds the generator with a known value.
void book_seed(std::uint64_t seed) { book_random.seed(seed); }

// Unsigned 32-bit little-endian value of four bytes.
static u32 read_le32(const unsigned char* p) {
    return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24);
}

// Stores one key in a table: 1 stored, 0 duplicate or dropped.
static int book_insert(BookBucket* table, u32 lo, u32 hi) {
    BookBucket& b = table[lo & book_mask];
    for (int i = 0; i < b.count; i++)
        if (b.keys[i].lo == lo && b.keys[i].hi == hi) {
            book_duplicates++;
            return 0;
        }
    if (b.count == b.capacity) {
        // A bucket that would outgrow its 16-bit counters drops the key like a failed allocation.
        if (b.capacity > BOOK_BUCKET_LIMIT) return 0;
        auto* grown = static_cast<BookKey*>(std::malloc(sizeof(BookKey) * std::size_t(b.capacity + 4)));
        if (!grown) return 0;
        if (b.count > 0) std::memcpy(grown, b.keys, sizeof(BookKey) * std::size_t(b.count));
        std::free(b.keys);
        b.keys = grown;
        b.capacity = std::int16_t(b.capacity + 4);
    }
    b.keys[b.count] = BookKey{lo, hi};
    b.count++;
    return 1;
}

// Reads one book file into a table; the number of keys stored, or -1 when it cannot be opened.
static long book_read_file(const std::string& name, BookBucket* table) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) {
        print_message(OUT_USER, 1, 0, "Not able to open the openingbook: %s\n", name.c_str());
        return -1;
    }
    long stored = 0;
    unsigned char record[8];
    // A trailing partial record fails the read and ends the loop.
    while (std::fread(record, 1, sizeof record, f) == sizeof record)
        stored += book_insert(table, read_le32(record), read_le32(record + 4));
    std::fclose(f);
    return stored;
}

// Loads <base>W.obp and <base>B.obp; 0, or -1 when a file cannot be opened.
int book_load(const char* base) {
    book_clear();
    const std::string stem = base ? base : "";
    const long white = book_read_file(stem + "W.obp", book_table[0]);
    if (white < 0) return -1;
    book_size_white = white;
    print_message(OUT_USER, 1, 0, "Size of White book: %ld entries\n", book_size_white);
    const long black = book_read_file(stem + "B.obp", book_table[1]);
    if (black < 0) return -1;
    book_size_black = black;
    print_message(OUT_USER, 1, 1, "Size of Black book: %ld entries\n", book_size_black);
    return 0;
}

// 1 when the current position (key and side to move) is in the book.
int book_probe() {
    const BookBucket* table = side < 0 ? book_table[0] : book_table[1];
    const u32 lo = u32(Hashkey), hi = u32(Hashkey >> 32);
    const BookBucket& b = table[lo & book_mask];
    if (b.count < 1) return 0;
    for (int i = 0; i < b.count; i++)
        if (b.keys[i].lo == lo && b.keys[i].hi == hi) return 1;
    return 0;
}

// A book move of the current position, chosen uniformly among the legal moves
// that reach a book position not seen before in the game; 0 when there is none.
u32 book_select() {
    static u32 candidates[MOVE_STACK_SIZE];
    int found = 0;
    for (int i = first_move[0]; i < first_move[1]; i++) {
        const u32 move = move_stack[i].move;
        char text[16];
        std::snprintf(text, sizeof text, "%s", move_to_text(move));
        if (!make_move(move)) continue;
        if (count_repetitions() == 0 && book_probe()) {
            candidates[found++] = move;
            print_message(OUT_USER, 1, 1, "bookmove: %s\n", text);
        }
        unmake_move();
    }
    if (found == 0) return 0;
    const u32 chosen = candidates[book_random() % std::uint64_t(found)];
    if (ics_mode && opponent_is_computer)
        print_message(OUT_ALWAYS, 0, 0, "tellall Bookmove selected: %s\n", move_to_text(chosen));
    return chosen;
}
