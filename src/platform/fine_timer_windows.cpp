#include <windows.h>
// Windows' own headers after windows.h.
#include <mmsystem.h>

#include "platform/fine_timer.h"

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

}  // namespace orvane
