#pragma once

// Local date and time as text, with strftime patterns plus "%.3f" (a point and
// three digits of milliseconds) and "%3f" (the three digits alone).

#include <chrono>
#include <string>
#include <string_view>

namespace orvane {

std::string format_local_time(std::chrono::system_clock::time_point t, std::string_view pattern);

inline std::string local_time_now(std::string_view pattern) {
  return format_local_time(std::chrono::system_clock::now(), pattern);
}

}  // namespace orvane
