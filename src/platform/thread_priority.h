#pragma once

// Scheduling of the threads that carry show time: the worker, the WAV feeder
// and the capture callbacks. On a busy machine a thread at normal priority
// can wait tens of milliseconds for a core, which is more than a frame.

#include <cstdint>

namespace orvane {

enum class ThreadPriority {
  RealTime,  // real-time round-robin scheduling at a modest priority
             // (Windows: the multimedia scheduler's "Pro Audio" task)
  Raised,    // normal scheduling with a raised priority (a negative nice
             // value; Windows: the highest thread priority of the process)
  Normal,    // the system refused both: unchanged
  Lowest,    // lowered for good (lower_thread_priority): runs only while
             // nothing else wants the processor
};

// Asks the system to run the calling thread with real-time round-robin
// scheduling at a modest priority; when that is refused, with a raised
// priority; otherwise leaves it unchanged. Never fails loudly. Threads that
// the calling thread starts afterwards begin with normal scheduling again.
//
// Only for threads that block between short bursts of work: a thread that
// could spin must never run with real-time priority, as it would starve the
// rest of the machine.
ThreadPriority raise_thread_priority();

// The scheduling of the calling thread as the system reports it now.
ThreadPriority current_thread_priority();

// A thread of this process, as lower_thread_priority names it; never 0.
std::uint64_t current_thread_ref();

// Lowers the thread `thread` (from current_thread_ref) of this process to
// the lowest scheduling the system has, for good: it then runs only while
// nothing else wants the processor. For a time-carrying thread the program
// has given up on, held inside a library that may never let it go and may
// spin there: raised, it would take its processor from the show. False when
// the system refuses, or knows no such thread.
bool lower_thread_priority(std::uint64_t thread);

}  // namespace orvane
