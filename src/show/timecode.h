#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// A position in the show as SMPTE timecode gives it. Valid ranges: hours 0-23,
// minutes and seconds 0-59, frames below the frame rate. A timecode carries
// neither rate nor drop-frame flag; operations that need them take them.
struct Timecode {
  std::uint32_t hours = 0;
  std::uint32_t minutes = 0;
  std::uint32_t seconds = 0;
  std::uint32_t frames = 0;

  bool operator==(const Timecode&) const = default;
};

// Four fields of one or two ASCII digits separated by ':', ';' or '.', white
// space around the text ignored; hours <= 23, minutes and seconds <= 59,
// frames <= 29. None otherwise.
std::optional<Timecode> parse_timecode(std::string_view text);

// "HH:MM:SS:FF", with ';' before the frames when drop_frame is set.
std::string format_timecode(const Timecode& tc, bool drop_frame);

// Frame arithmetic at a rate (0 acts as 1). The drop-frame flag acts only at
// rate 30: frames 0 and 1 are skipped at the start of every minute that is not
// a multiple of ten. Out-of-range fields roll over on the next step; hours wrap
// at 24.
Timecode tc_next_frame(Timecode tc, std::uint32_t rate, bool drop_frame);
Timecode tc_prev_frame(Timecode tc, std::uint32_t rate, bool drop_frame);
// n frames later (n > 0) or earlier (n < 0); the same result as n single steps,
// computed in constant time.
Timecode tc_add_frames(Timecode tc, std::int32_t n, std::uint32_t rate, bool drop_frame);

// Sort and comparison key: (hours*3600 + minutes*60 + seconds)*100 + frames.
inline std::uint64_t tc_value(const Timecode& tc) {
  return (std::uint64_t{tc.hours} * 3600 + std::uint64_t{tc.minutes} * 60 + tc.seconds) * 100 + tc.frames;
}

// Milliseconds of a time value at a rate (0 acts as 1); the frame part is truncated.
std::uint64_t tc_value_to_ms(std::uint64_t value, std::uint32_t rate);

// Timecode text of a time value, always with colons, hours not wrapped.
std::string tc_value_text(std::uint64_t value);

}  // namespace orvane
