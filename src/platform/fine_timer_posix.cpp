#include "platform/fine_timer.h"

namespace orvane {

void FineTimerResolution::set(bool on) { on_ = on; }

}  // namespace orvane
