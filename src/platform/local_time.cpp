/*
 * Turns a time point into local-time text: the pattern's millisecond additions become digits
 * first, then strftime formats the rest.
 */
#include "platform/local_time.h"

#include <ctime>
#include <vector>

#include "platform/file_io.h"

namespace orvane {

std::string format_local_time(std::string_view pattern, std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  const auto since = t.time_since_epoch();
  auto secs = duration_cast<seconds>(since);
  auto ms = duration_cast<milliseconds>(since - secs).count();
  // Example: 250 ms before 1970 truncates to secs 0 and ms -250, adjusted here to secs -1 and ms
  // 750.
  if (ms < 0) {  // before 1970: floor, so the milliseconds stay 0..999
    secs -= seconds(1);
    ms += 1000;
  }
  char millis[4] = {static_cast<char>('0' + ms / 100), static_cast<char>('0' + ms / 10 % 10),
                    static_cast<char>('0' + ms % 10), 0};

  // Replace the two additions by their digits; everything else goes to strftime.
  std::string fmt = " ";  // a leading blank tells an empty result from a failure
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%' || i + 1 >= pattern.size()) {
      fmt += pattern[i];
      continue;
    }
    const std::string_view rest = pattern.substr(i + 1);
    if (rest.starts_with(".3f")) {
      fmt += '.';
      fmt += millis;
      i += 3;
    } else if (rest.starts_with("3f")) {
      fmt += millis;
      i += 2;
    } else {
      // Any other escape, "%%" included, is copied with its next character, so "%%3f" keeps a
      // literal "3f".
      fmt += '%';
      fmt += rest[0];
      ++i;
    }
  }

  const std::time_t tt = static_cast<std::time_t>(secs.count());
  std::tm tm{};
  (void)local_time(tt, tm);
  std::vector<char> buf(fmt.size() * 4 + 64);
  for (;;) {
    const std::size_t n = std::strftime(buf.data(), buf.size(), fmt.c_str(), &tm);
    // n counts the leading blank, which is dropped from the result.
    if (n > 0) return std::string(buf.data() + 1, n - 1);
    // The buffer doubles until it passes 64 KiB; past that the text is given up as empty.
    if (buf.size() > 65536) return std::string();
    buf.resize(buf.size() * 2);
  }
}

std::string format_local_now(std::string_view pattern) {
  return format_local_time(pattern, std::chrono::system_clock::now());
}

}  // namespace orvane
