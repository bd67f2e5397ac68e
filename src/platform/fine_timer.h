#pragma once

// The system's timer resolution for a thread that must wake on time, such as
// the worker that sends queued messages at their deadlines.
//
// On Windows a wait with a time-out ends on the system's timer tick, 15.6 ms
// apart unless some program asks for a finer one: a deadline may pass by up
// to that much before the waiting thread runs. A FineTimerResolution raises
// the resolution to 1 ms while it is on. Elsewhere waits end close to their
// deadline as they are, and it does nothing.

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

}  // namespace orvane
