// The engine's small layer over the C++ standard library: threads, manual-reset
// events, critical sections and a sleep call.
//
// Every object here is constant-initialised and needs no destructor work, so a
// global of these types can be used by any thread from the first line of main
// on, and a thread that is still running when the process exits (the input
// thread is never joined) never meets a destroyed object. Creating and deleting
// locks and events therefore needs no calls of its own.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

// A thread with a plain start routine. The handle lives on the heap so that a
// thread still running at exit does not end the process through ~thread.
struct EngineThread {
    std::thread* handle = nullptr;
};

// A manual-reset event: once set it stays set, releasing every waiter, until
// it is cleared. Waiting on a set event returns at once, so a set that comes
// before the wait is never lost.
struct ManualEvent {
    std::atomic<int> state{0};
};

// A critical section: at most one thread between enter and leave. Not
// recursive; never wait on an event while holding one.
struct CriticalSection {
    std::mutex mutex;
};

// Starts routine on a new thread.
void thread_start(EngineThread& t, void (*routine)());
// Waits until the thread has ended and releases its handle.
void thread_join(EngineThread& t);
// Lets the thread run on its own; its handle is released.
void thread_detach(EngineThread& t);
// 1 while the thread has been started and neither joined nor detached.
int thread_started(const EngineThread& t);

// Sets the event and wakes every waiter.
void event_set(ManualEvent& e);
// Clears the event; later waits block until the next set.
void event_clear(ManualEvent& e);
// Blocks without time-out until the event is set.
void event_wait(ManualEvent& e);
// 1 when the event is set.
int event_is_set(const ManualEvent& e);

// Enters the critical section, waiting for its owner to leave.
void lock_enter(CriticalSection& cs);
// Leaves the critical section.
void lock_leave(CriticalSection& cs);

// Suspends the calling thread for ms milliseconds.
void sleep_ms(int ms);

// 1 when standard input is a terminal (a person types), 0 for a pipe or file.
int input_is_terminal();
