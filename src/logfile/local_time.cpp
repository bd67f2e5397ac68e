/*
 * Formats a time point as local time with strftime, after first replacing "%.3f" and "%3f", which
 * strftime does not know, with the milliseconds.
 */
#include "logfile/local_time.h"

#include <cstdio>
#include <ctime>

namespace orvane {

std::string format_local_time(std::chrono::system_clock::time_point t, std::string_view pattern) {
  using namespace std::chrono;
  const auto since_epoch = t.time_since_epoch();
  auto secs = duration_cast<seconds>(since_epoch);
  // duration_cast truncates toward zero: -1.5 s gives -1 s, and stepping back to -2 s keeps the
  // 500 ms remainder non-negative.
  if (secs > since_epoch) secs -= seconds(1);  // floor for times before 1970
  const auto millis = static_cast<int>(duration_cast<milliseconds>(since_epoch - secs).count());
  const std::time_t tt = static_cast<std::time_t>(secs.count());
  std::tm tm{};
  localtime_r(&tt, &tm);

  char ms_text[8];
  std::snprintf(ms_text, sizeof ms_text, "%03d", millis);

  // Replace the millisecond directives first, keeping "%%" intact, then let
  // strftime do the rest.
  std::string fmt;
  fmt.reserve(pattern.size() + 8);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // A '%' at the very end is copied as it stands.
    if (pattern[i] != '%' || i + 1 >= pattern.size()) {
      fmt.push_back(pattern[i]);
      continue;
    }
    const std::string_view rest = pattern.substr(i + 1);
    if (rest.starts_with(".3f")) {
      fmt.push_back('.');
      fmt += ms_text;
      i += 3;
    } else if (rest.starts_with("3f")) {
      fmt += ms_text;
      i += 2;
    } else {
      // Other directives, "%%" included, are copied in pairs, so "%%3f" stays literal for strftime
      // and prints "%3f".
      fmt.push_back('%');
      fmt.push_back(pattern[i + 1]);
      ++i;
    }
  }
  // strftime returns 0 for an empty result, which the loop below would take for a full buffer.
  if (fmt.empty()) return {};
  std::string out(fmt.size() * 4 + 64, '\0');
  for (;;) {
    const std::size_t n = std::strftime(out.data(), out.size(), fmt.c_str(), &tm);
    // strftime gives 0 when the text does not fit; the buffer doubles until it passes 4096 bytes,
    // and after that an empty string is returned.
    if (n > 0 || out.size() > 4096) {
      out.resize(n);
      return out;
    }
    out.resize(out.size() * 2);
  }
}

}  // namespace orvane
