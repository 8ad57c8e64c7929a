// Hash table memory, on huge pages where the platform has them.
#include "shell/table_memory.h"

#include <cstdlib>

#include "shell/output.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

// Size and alignment of a huge page on the common Linux machines.
constexpr std::size_t HUGE_PAGE = std::size_t(2) << 20;

void* table_alloc(std::size_t bytes) {
    if (bytes < HUGE_PAGE) return std::malloc(bytes == 0 ? 1 : bytes);
    // aligned_alloc wants a multiple of the alignment.
    const std::size_t rounded = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    void* p = std::aligned_alloc(HUGE_PAGE, rounded);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only advice: without transparent huge pages the table keeps small pages.
    if (p) madvise(p, rounded, MADV_HUGEPAGE);
#endif
    return p;
}

void table_free(void* p) { std::free(p); }

// Largest power of two n (at least 2 for the table) with n * size <= kbytes * 1024.
std::uint32_t hash_entries_for(int kbytes, int record_size) {
    const std::uint64_t bytes = std::uint64_t(kbytes) * 1024;
    std::uint64_t n = 1;
    while ((n * 2) * std::uint64_t(record_size) <= bytes && n < (std::uint64_t(1) << 31)) n *= 2;
    return std::uint32_t(n);
}

void table_fatal(const char* text, int minimum) {
    if (minimum > 0)
        print_message(OUT_USER, 1, 0, text, minimum);
    else
        print_message(OUT_USER, 1, 0, "%s", text);
    print_message(OUT_USER, 1, 1, "Exiting ...\n");
    // end_process lets the messages reach the console and the log first.
    end_process(1);
}
