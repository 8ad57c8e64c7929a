// Memory for the big hash tables. On Linux a table of 2 Mbytes or more is
// aligned to and backed by huge pages where the kernel offers them: a probe
// into a 64-Mbyte table then rarely misses the TLB, which with 4-kbyte pages
// it does on almost every probe.
#pragma once

#include <cstddef>

// Uninitialised memory for a table of the given size, or nullptr.
void* table_alloc(std::size_t bytes);
// Releases memory from table_alloc; nullptr is ignored.
void table_free(void* p);
