// Threads, events, locks and sleep over the C++ standard library.
#include "shell/platform.h"

#include <chrono>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

// Starts routine on a new thread.
void thread_start(EngineThread& t, void (*routine)()) { t.handle = new std::thread(routine); }

// Waits until the thread has ended and releases its handle.
void thread_join(EngineThread& t) {
    if (!t.handle) return;
    t.handle->join();
    delete t.handle;
    t.handle = nullptr;
}

// Lets the thread run on its own; its handle is released.
void thread_detach(EngineThread& t) {
    if (!t.handle) return;
    t.handle->detach();
    delete t.handle;
    t.handle = nullptr;
}

// 1 while the thread has been started and neither joined nor detached.
int thread_started(const EngineThread& t) { return t.handle != nullptr; }

// Sets the event and wakes every waiter. The store happens before the wake-up,
// so a waiter woken by it, or arriving later, sees the event set.
void event_set(ManualEvent& e) {
    e.state.store(1, std::memory_order_release);
    e.state.notify_all();
}

// Clears the event; later waits block until the next set. The clear is a
// read-modify-write, so it is ordered with the set it overwrites: a consumer
// that clears and then tests its condition (even with a relaxed load) either
// sees the producer's work or leaves the producer's later set in force. A
// plain store here would let the test run ahead of the clear and lose a wake-up.
void event_clear(ManualEvent& e) { e.state.exchange(0, std::memory_order_acq_rel); }

// Blocks without time-out until the event is set. atomic::wait compares and
// sleeps as one step, so a set between the test and the sleep is not missed.
void event_wait(ManualEvent& e) {
    while (e.state.load(std::memory_order_acquire) == 0) e.state.wait(0, std::memory_order_acquire);
}

// 1 when the event is set.
int event_is_set(const ManualEvent& e) { return e.state.load(std::memory_order_acquire) != 0; }

// Enters the critical section, waiting for its owner to leave.
void lock_enter(CriticalSection& cs) { cs.mutex.lock(); }

// Leaves the critical section.
void lock_leave(CriticalSection& cs) { cs.mutex.unlock(); }

// Suspends the calling thread for ms milliseconds.
void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// 1 when standard input is a terminal (a person types), 0 for a pipe or file.
int input_is_terminal() { return isatty(fileno(stdin)) ? 1 : 0; }
