/*
 * Elsewhere than Windows: the resolution switch only records its state, and sleep_for just sleeps.
 */
#include "platform/fine_timer.h"

#include <thread>

namespace orvane {

void FineTimerResolution::set(bool on) { on_ = on; }

DeadlineSleeper::DeadlineSleeper() = default;
DeadlineSleeper::~DeadlineSleeper() = default;

void DeadlineSleeper::sleep_for(std::chrono::nanoseconds duration) { std::this_thread::sleep_for(duration); }

}  // namespace orvane
