#pragma once

// The system's timer resolution for a thread that must wake on time, such as
// the worker that sends queued messages at their deadlines.
//
// On Windows a wait with a time-out ends on the system's timer tick, 15.6 ms
// apart unless some program asks for a finer one: a deadline may pass by up
// to that much before the waiting thread runs. A FineTimerResolution raises
// the resolution to 1 ms while it is on. Elsewhere waits end close to their
// deadline as they are, and it does nothing.

#include <chrono>

namespace orvane {

// Off when made; turned off when destroyed.
class FineTimerResolution {
 public:
  FineTimerResolution() = default;
  ~FineTimerResolution() { set(false); }
  FineTimerResolution(const FineTimerResolution&) = delete;
  FineTimerResolution& operator=(const FineTimerResolution&) = delete;

  void set(bool on);
  bool on() const { return on_; }

 private:
  bool on_ = false;
};

// The last stretch before a deadline, slept on a timer that ends on time.
// A wait with a time-out on a condition variable may end a whole timer tick
// late on Windows, even at the finest system resolution; a waitable timer of
// high resolution (where the system has one) ends within a fraction of a
// millisecond. A thread that must act at a deadline waits as usual until
// margin() before it, so that it still hears what others send, and sleeps the
// rest here. Elsewhere a wait ends on time as it is: margin() is zero and the
// thread never needs to sleep here.
//
// Made and used by one thread only.
class DeadlineSleeper {
 public:
  DeadlineSleeper();
  ~DeadlineSleeper();
  DeadlineSleeper(const DeadlineSleeper&) = delete;
  DeadlineSleeper& operator=(const DeadlineSleeper&) = delete;

  // Zero when a wait with a time-out ends on time already.
  std::chrono::nanoseconds margin() const { return margin_; }
  void sleep_for(std::chrono::nanoseconds duration);

 private:
  void* timer_ = nullptr;
  std::chrono::nanoseconds margin_{0};
};

}  // namespace orvane
