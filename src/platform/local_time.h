#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace orvane {

// Formats a moment in local time with strftime notation plus two additions:
// "%.3f" is a point and the three digits of the milliseconds, "%3f" the three
// digits alone ("%H:%M:%S%.3f" → "19:05:42.250").
std::string format_local_time(std::string_view pattern, std::chrono::system_clock::time_point t);

// The same for the current time.
std::string format_local_now(std::string_view pattern);

}  // namespace orvane
