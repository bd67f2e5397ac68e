#include <windows.h>
// Windows' own headers after windows.h.
#include <mmsystem.h>

#include <cstdint>

#include "platform/fine_timer.h"

namespace orvane {

namespace {

// CreateWaitableTimerExW's flag for a timer that ends on time rather than on
// the next tick (Windows 10 1803 and later); older systems refuse it.
constexpr DWORD kHighResolutionTimer = 0x00000002;

}  // namespace

struct DeadlineTimer::State {
  HANDLE woken = nullptr;  // auto-reset event
  HANDLE timer = nullptr;  // auto-reset waitable timer; null: plain time-outs
  bool high_resolution = false;
};

DeadlineTimer::DeadlineTimer() : state_(std::make_unique<State>()) {
  state_->woken = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  state_->timer = ::CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS);
  state_->high_resolution = state_->timer != nullptr;
  if (state_->timer == nullptr) state_->timer = ::CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
}

DeadlineTimer::~DeadlineTimer() {
  if (state_->timer != nullptr) ::CloseHandle(state_->timer);
  if (state_->woken != nullptr) ::CloseHandle(state_->woken);
}

void DeadlineTimer::wake() {
  if (state_->woken != nullptr) ::SetEvent(state_->woken);
}

bool DeadlineTimer::high_resolution() const { return state_->high_resolution; }

bool DeadlineTimer::wait_until(std::chrono::steady_clock::time_point deadline) {
  using std::chrono::steady_clock;
  // Without an event nothing can wake the sleeper: sleep to the deadline.
  const HANDLE woken = state_->woken;
  for (;;) {
    const steady_clock::duration left = deadline - steady_clock::now();
    if (left <= steady_clock::duration::zero()) {
      return woken != nullptr && ::WaitForSingleObject(woken, 0) == WAIT_OBJECT_0;
    }
    // The timers count in 100 ns units, relative when negative; rounded up.
    const std::int64_t units = (std::chrono::duration_cast<std::chrono::nanoseconds>(left).count() + 99) / 100;
    LARGE_INTEGER due;
    due.QuadPart = -units;
    if (state_->timer != nullptr && ::SetWaitableTimer(state_->timer, &due, 0, nullptr, nullptr, FALSE)) {
      const HANDLE handles[2] = {state_->timer, woken};
      const DWORD got = ::WaitForMultipleObjects(woken != nullptr ? 2 : 1, handles, FALSE, INFINITE);
      if (got == WAIT_OBJECT_0 + 1) {
        ::CancelWaitableTimer(state_->timer);
        return true;
      }
      if (got == WAIT_OBJECT_0) continue;  // the timer's clock and the steady clock may differ slightly
    }
    // No timer (or it failed): a time-out in whole milliseconds, rounded up.
    const DWORD ms = static_cast<DWORD>((units + 9'999) / 10'000);
    if (woken != nullptr) {
      if (::WaitForSingleObject(woken, ms) == WAIT_OBJECT_0) return true;
    } else {
      ::Sleep(ms);
    }
  }
}

void FineTimerResolution::set(bool on) {
  if (on == on_) return;
  if (on) {
    on_ = ::timeBeginPeriod(1) == TIMERR_NOERROR;
  } else {
    ::timeEndPeriod(1);
    on_ = false;
  }
}

}  // namespace orvane
