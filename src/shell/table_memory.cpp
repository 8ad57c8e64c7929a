// Hash table memory, on huge pages where the platform has them.
#include "shell/table_memory.h"

#include <cstdlib>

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
