// Memory for the big hash tables. On Linux a table of 2 Mbytes or more is
// aligned to and backed by huge pages where the kernel offers them: a probe
// into a 64-Mbyte table then rarely misses the TLB, which with 4-kbyte pages
// it does on almost every probe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

// Uninitialised memory for a table of the given size, or nullptr.
void* table_alloc(std::size_t bytes);
// Releases memory from table_alloc; nullptr is ignored.
void table_free(void* p);
// Number of entries a table of kbytes holds (largest power of two that fits).
std::uint32_t hash_entries_for(int kbytes, int record_size);
// Prints the message pair of a failed table sizing (text with the minimum
// in kbytes, or as it is when the minimum is 0) and ends the engine.
[[noreturn]] void table_fatal(const char* text, int minimum);

// A table of n entries in table memory, each value-initialised, or nullptr;
// the entries need no destructor.
template <typename Entry>
Entry* table_new(std::uint32_t n) {
    static_assert(std::is_trivially_destructible_v<Entry>);
    auto* t = static_cast<Entry*>(table_alloc(std::size_t(n) * sizeof(Entry)));
    if (t) std::uninitialized_value_construct_n(t, n);
    return t;
}
