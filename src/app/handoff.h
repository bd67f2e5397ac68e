#pragma once

// One value handed from a job thread to the GUI thread, with a way for the
// GUI to stop waiting for it. The audio service's calls have no time limit
// of their own (a sound server that stops answering holds them until it
// answers again), so the window runs them on a job thread and waits only so
// long; a value that comes after the GUI gave up stays with the job thread,
// which drops it there: dropping an audio input may block as well.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

namespace orvane {

template <class T>
class Handoff {
 public:
  // Job side: hands the value over. False when the GUI has given up; the
  // value is then dropped by the caller, on the job thread.
  bool give(T& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (abandoned_) return false;
    value_.emplace(std::move(value));
    ready_.notify_all();
    return true;
  }

  // Job side: waits `pause` or until the GUI gives up; true when it has.
  template <class Rep, class Period>
  bool abandoned_within(std::chrono::duration<Rep, Period> pause) {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait_for(lock, pause, [&] { return abandoned_; });
    return abandoned_;
  }

  // GUI side: the value, waiting for it at most `wait`.
  template <class Rep, class Period>
  std::optional<T> take_within(std::chrono::duration<Rep, Period> wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait_for(lock, wait, [&] { return value_.has_value(); });
    return take_locked();
  }

  // GUI side: the value if it has come, without waiting.
  std::optional<T> try_take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return take_locked();
  }

  // GUI side: stops waiting. A value that came already is returned, for the
  // caller to dispose of; a later one is dropped by the job.
  std::optional<T> abandon() {
    std::lock_guard<std::mutex> lock(mutex_);
    abandoned_ = true;
    ready_.notify_all();
    return take_locked();
  }

 private:
  std::optional<T> take_locked() {
    std::optional<T> out = std::move(value_);
    value_.reset();
    return out;
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::optional<T> value_;
  bool abandoned_ = false;
};

}  // namespace orvane
