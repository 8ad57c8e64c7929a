// The engine's millisecond clock: wall-clock seconds since start-up times
// 1000 plus the current millisecond part. Tests may pin it to a fixed value.
#include <atomic>
#include <chrono>

#include "shell/engine.h"

// Whole seconds of the wall clock at start-up, and the pinned test value
// (negative: not pinned). Atomic because the log writer stamps its entries
// with the clock while the main thread may pin it in tests.
static std::atomic<long long> clock_base_s{0};
static std::atomic<long> pinned_ms{-1};

// Records the start-up second that clock_ms counts from.
void clock_init() {
    using namespace std::chrono;
    clock_base_s.store(duration_cast<seconds>(system_clock::now().time_since_epoch()).count(),
                       std::memory_order_relaxed);
}

// Pins clock_ms to ms; a negative value returns to the wall clock.
void clock_set_for_test(long ms) { pinned_ms.store(ms, std::memory_order_relaxed); }

// Milliseconds since start-up.
long clock_ms() {
    using namespace std::chrono;
    long pinned = pinned_ms.load(std::memory_order_relaxed);
    if (pinned >= 0) return pinned;
    long long now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return long((now / 1000 - clock_base_s.load(std::memory_order_relaxed)) * 1000 + now % 1000);
}
