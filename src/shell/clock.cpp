#include <chrono>

#include "shell/engine.h"

static long long clock_base_s = 0;
static long pinned_ms = -1;

void clock_init() {
    using namespace std::chrono;
    clock_base_s = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void clock_set_for_test(long ms) { pinned_ms = ms; }

long clock_ms() {
    using namespace std::chrono;
    if (pinned_ms >= 0) return pinned_ms;
    long long now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return long((now / 1000 - clock_base_s) * 1000 + now % 1000);
}
