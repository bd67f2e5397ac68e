#pragma once

// Timed waits of a thread that must wake on time, such as the worker that
// sends queued messages at their deadlines.
//
// On Windows a wait with a time-out ends on the system's timer tick, 15.6 ms
// apart unless some program asks for a finer one: a deadline may pass by up
// to that much before the waiting thread runs. There a DeadlineTimer waits
// on a high-resolution waitable timer where the system has one (Windows 10
// 1803 and later), otherwise on an ordinary one, and a FineTimerResolution
// raises the system's timer resolution to 1 ms while it is on. Elsewhere the
// waits are condition-variable waits on the steady clock, and the resolution
// is left as it is.

#include <chrono>
#include <memory>

namespace orvane {

// A sleep until a deadline or until another thread wakes the sleeper. One
// thread sleeps at a time; any thread may wake it.
class DeadlineTimer {
 public:
  DeadlineTimer();
  ~DeadlineTimer();
  DeadlineTimer(const DeadlineTimer&) = delete;
  DeadlineTimer& operator=(const DeadlineTimer&) = delete;

  // Wakes the sleeper, or the next sleep when none is under way (that sleep
  // then returns at once). Wakes before a sleep starts count once.
  void wake();

  // Sleeps until `deadline` on the steady clock (never returning before it
  // unless woken) or until woken; true when woken.
  bool wait_until(std::chrono::steady_clock::time_point deadline);

  // Whether the waits end on a high-resolution timer (for reports).
  bool high_resolution() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The system's timer resolution raised to 1 ms while on (Windows); does
// nothing elsewhere. Off when made; turned off when destroyed.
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

}  // namespace orvane
