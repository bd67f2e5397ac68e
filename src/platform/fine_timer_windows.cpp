#include <windows.h>
// Windows' own headers after windows.h.
#include <mmsystem.h>

#include "platform/fine_timer.h"

#include <thread>

// MinGW's headers lack the flag.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace orvane {

void FineTimerResolution::set(bool on) {
  if (on == on_) return;
  if (on) {
    on_ = ::timeBeginPeriod(1) == TIMERR_NOERROR;
  } else {
    ::timeEndPeriod(1);
    on_ = false;
  }
}

// A waitable timer of high resolution exists from Windows 10 1803 on; where
// the system refuses it, the waits with a time-out are all there is and the
// margin stays zero.
DeadlineSleeper::DeadlineSleeper() {
  HANDLE timer = ::CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
  if (timer == nullptr) return;
  timer_ = timer;
  // A wait with a time-out ends on the 1 ms tick of the raised resolution,
  // or a little after it: two of them before the deadline.
  margin_ = std::chrono::milliseconds(2);
}

DeadlineSleeper::~DeadlineSleeper() {
  if (timer_ != nullptr) ::CloseHandle(static_cast<HANDLE>(timer_));
}

void DeadlineSleeper::sleep_for(std::chrono::nanoseconds duration) {
  if (duration <= std::chrono::nanoseconds{0}) return;
  // Relative due times are negative, in units of 100 ns.
  LARGE_INTEGER due;
  due.QuadPart = -static_cast<LONGLONG>((duration.count() + 99) / 100);
  if (timer_ != nullptr && ::SetWaitableTimerEx(static_cast<HANDLE>(timer_), &due, 0, nullptr, nullptr, nullptr, 0) &&
      ::WaitForSingleObject(static_cast<HANDLE>(timer_), INFINITE) == WAIT_OBJECT_0) {
    return;
  }
  std::this_thread::sleep_for(duration);
}

}  // namespace orvane
