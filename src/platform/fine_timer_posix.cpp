#include <condition_variable>
#include <mutex>

#include "platform/fine_timer.h"

namespace orvane {

// Condition-variable waits on the steady clock end within the kernel's
// timer slack of their deadline: fine enough as they are.
struct DeadlineTimer::State {
  std::mutex mutex;
  std::condition_variable woken_cv;
  bool woken = false;
};

DeadlineTimer::DeadlineTimer() : state_(std::make_unique<State>()) {}
DeadlineTimer::~DeadlineTimer() = default;

void DeadlineTimer::wake() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->woken = true;
  }
  state_->woken_cv.notify_one();
}

bool DeadlineTimer::wait_until(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->woken_cv.wait_until(lock, deadline, [this] { return state_->woken; });
  const bool woken = state_->woken;
  state_->woken = false;
  return woken;
}

bool DeadlineTimer::high_resolution() const { return true; }

void FineTimerResolution::set(bool on) { on_ = on; }

}  // namespace orvane
