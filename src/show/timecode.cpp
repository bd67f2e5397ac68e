/*
 * Parses, formats and steps SMPTE timecodes. Single steps in tc_next_frame and tc_prev_frame
 * define the arithmetic, including drop-frame skips and the roll-over of out-of-range fields.
 * tc_add_frames reproduces n such steps: it takes one at a time the steps that could wrap an
 * out-of-range field, then turns the now valid position into a frame index within the hour, adds
 * or subtracts there, and converts back while counting whole hours separately. The index
 * arithmetic uses 128 bits.
 */
#include "show/timecode.h"

#include <cstdio>

#include "util/utf8.h"

namespace orvane {

std::optional<Timecode> parse_timecode(std::string_view text) {
  const std::string_view t = trim_unicode(text);
  std::uint32_t fields[4];
  std::size_t count = 0;
  std::size_t start = 0;
  // The loop runs one past the end so the last field is closed like the others. A fifth field
  // fails, so "01:02:03:04:" is rejected for the empty field after its last colon.
  for (std::size_t i = 0; i <= t.size(); ++i) {
    if (i < t.size() && t[i] != ':' && t[i] != ';' && t[i] != '.') continue;
    if (count == 4) return std::nullopt;
    const std::string_view field = t.substr(start, i - start);
    if (field.empty() || field.size() > 2) return std::nullopt;
    std::uint32_t v = 0;
    for (char c : field) {
      if (c < '0' || c > '9') return std::nullopt;
      v = v * 10 + static_cast<std::uint32_t>(c - '0');
    }
    fields[count++] = v;
    start = i + 1;
  }
  if (count != 4) return std::nullopt;
  // Frames are checked against 29 whatever the show's rate, since no rate is known here.
  if (fields[0] > 23 || fields[1] > 59 || fields[2] > 59 || fields[3] > 29) return std::nullopt;
  return Timecode{fields[0], fields[1], fields[2], fields[3]};
}

std::string format_timecode(const Timecode& tc, bool drop_frame) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02u:%02u:%02u%c%02u", tc.hours, tc.minutes, tc.seconds, drop_frame ? ';' : ':',
                tc.frames);
  return buf;
}

namespace {

using u128 = unsigned __int128;

std::uint32_t effective_rate(std::uint32_t rate) { return rate == 0 ? 1 : rate; }

bool drop_frame_active(std::uint32_t rate, bool drop_frame) { return drop_frame && rate == 30; }

// A position that drop-frame counting skips: frames 0 and 1 at second 0 of a
// minute that is not a multiple of ten.
bool is_dropped(const Timecode& tc, bool df) {
  return df && tc.seconds == 0 && tc.frames < 2 && tc.minutes % 10 != 0;
}

// First position of minute m counted from minute 0 of the hour (also beyond 59).
u128 minute_start(u128 m, std::uint32_t r, bool df) {
  // With drop frame (rate 30 only), each minute has 1800 frames less 2 for every earlier minute
  // that is not a multiple of ten, and there are m - ceil(m/10) of those. So minute 2 starts at
  // 3600 - 2 = 3598 and minute 10 at 18000 - 18 = 17982.
  if (!df) return m * 60 * r;
  return m * 1800 - 2 * (m - (m + 9) / 10);
}

// Index of a valid position (seconds <= 59, frames < r, not dropped) counted
// from minute 0 of the hour.
u128 position_index(const Timecode& tc, std::uint32_t r, bool df) {
  u128 offset = u128{tc.seconds} * r + tc.frames;
  // In a dropped minute, the first kept position, frame 2 of second 0, gets offset 0.
  if (df && tc.minutes % 10 != 0) offset -= 2;
  return minute_start(tc.minutes, r, df) + offset;
}

// Inverse of position_index; the hours are left as they are.
void set_position(Timecode& tc, u128 index, std::uint32_t r, bool df) {
  u128 m;
  u128 offset;
  if (!df) {
    m = index / (u128{60} * r);
    offset = index % (u128{60} * r);
  } else {
    // Each ten-minute block starts with one full minute of 1800 frames, followed by nine minutes
    // of 1798 whose offsets start at 2. Index 3598 leaves rem 1798 after the first minute, which
    // gives minute 2, offset 2, that is 02:00;02.
    const u128 block = index / 17982;  // frames in ten drop-frame minutes
    u128 rem = index % 17982;
    if (rem < 1800) {
      m = block * 10;
      offset = rem;
    } else {
      rem -= 1800;
      m = block * 10 + 1 + rem / 1798;
      offset = rem % 1798 + 2;
    }
  }
  tc.minutes = static_cast<std::uint32_t>(m);
  tc.seconds = static_cast<std::uint32_t>(offset / r);
  tc.frames = static_cast<std::uint32_t>(offset % r);
}

u128 frames_per_hour(std::uint32_t r, bool df) { return df ? 107892 : u128{3600} * r; }

}  // namespace

Timecode tc_next_frame(Timecode tc, std::uint32_t rate, bool drop_frame) {
  const std::uint32_t r = effective_rate(rate);
  tc.frames += 1;
  if (tc.frames >= r) {
    tc.frames = 0;
    tc.seconds += 1;
    if (tc.seconds > 59) {
      tc.seconds = 0;
      tc.minutes += 1;
      if (tc.minutes > 59) {
        tc.minutes = 0;
        tc.hours = (tc.hours + 1) % 24;
      }
    }
  }
  // Landing on a dropped position moves on to frame 2 of the same second, so 00:00:59;29 steps to
  // 00:01:00;02.
  if (is_dropped(tc, drop_frame_active(rate, drop_frame))) tc.frames = 2;
  return tc;
}

Timecode tc_prev_frame(Timecode tc, std::uint32_t rate, bool drop_frame) {
  const std::uint32_t r = effective_rate(rate);
  const auto back_one_minute = [](Timecode& t) {
    if (t.minutes > 0) {
      t.minutes -= 1;
    } else {
      t.minutes = 59;
      t.hours = (t.hours + 23) % 24;
    }
  };
  if (tc.frames > 0) {
    tc.frames -= 1;
  } else {
    tc.frames = r - 1;
    if (tc.seconds > 0) {
      tc.seconds -= 1;
    } else {
      tc.seconds = 59;
      back_one_minute(tc);
    }
  }
  // Landing on a dropped frame jumps to the last frame of the minute before, so 00:01:00;02 steps
  // back to 00:00:59;29.
  if (is_dropped(tc, drop_frame_active(rate, drop_frame))) {
    tc.frames = r - 1;
    tc.seconds = 59;
    back_one_minute(tc);
  }
  return tc;
}

// Stretches that single steps would walk without any roll-over are jumped in
// one go; every roll-over that can wrap a field is taken as a real single step,
// so the result matches stepping frame by frame exactly, also for fields out of
// range.
Timecode tc_add_frames(Timecode tc, std::int32_t n, std::uint32_t rate, bool drop_frame) {
  if (n == 0) return tc;
  const std::uint32_t r = effective_rate(rate);
  const bool df = drop_frame_active(rate, drop_frame);
  const u128 per_hour = frames_per_hour(r, df);

  if (n > 0) {
    // Each block below takes the steps that would wrap an out-of-range field. After the last one
    // every field is valid, so the index arithmetic holds.
    u128 k = static_cast<std::uint32_t>(n);
    if (tc.frames >= r) {
      tc = tc_next_frame(tc, rate, drop_frame);
      if (--k == 0) return tc;
    }
    if (tc.seconds > 59) {
      const u128 plain = r - 1 - tc.frames;
      if (k <= plain) {
        tc.frames += static_cast<std::uint32_t>(k);
        return tc;
      }
      tc.frames = r - 1;
      k -= plain;
      tc = tc_next_frame(tc, rate, drop_frame);
      if (--k == 0) return tc;
    }
    if (is_dropped(tc, df)) {
      tc = tc_next_frame(tc, rate, drop_frame);
      if (--k == 0) return tc;
    }
    if (tc.minutes > 59) {
      const u128 pos = u128{tc.seconds} * r + tc.frames;
      const u128 plain = u128{60} * r - 1 - pos;
      if (k <= plain) {
        const u128 next = pos + k;
        tc.seconds = static_cast<std::uint32_t>(next / r);
        tc.frames = static_cast<std::uint32_t>(next % r);
        return tc;
      }
      tc.seconds = 59;
      tc.frames = r - 1;
      k -= plain;
      tc = tc_next_frame(tc, rate, drop_frame);
      if (--k == 0) return tc;
    }
    const u128 total = position_index(tc, r, df) + k;
    const u128 carries = total / per_hour;
    set_position(tc, total % per_hour, r, df);
    if (carries > 0) {
      tc.hours = (tc.hours + 1) % 24;
      // The first carry wraps hours as a real step would, even an hour of 24 or more; the
      // remaining carries are added within range. Hours 30 with 2 carries gives 7, then 8.
      tc.hours = static_cast<std::uint32_t>((tc.hours + (carries - 1) % 24) % 24);
    }
    return tc;
  }

  // The negation is done in 64 bits, so n = INT32_MIN gives 2147483648 without overflow.
  u128 k = static_cast<std::uint32_t>(-static_cast<std::int64_t>(n));
  if (tc.frames >= r) {
    // Frames above r - 1 count down without touching seconds, so those steps are taken in one
    // subtraction.
    const u128 plain = tc.frames - (r - 1);
    if (k <= plain) {
      tc.frames -= static_cast<std::uint32_t>(k);
      return tc;
    }
    tc.frames = r - 1;
    k -= plain;
  }
  if (is_dropped(tc, df)) {
    tc = tc_prev_frame(tc, rate, drop_frame);
    if (--k == 0) return tc;
  }
  if (tc.seconds > 59) {
    const u128 pos = u128{tc.seconds} * r + tc.frames;
    const u128 plain = pos - (u128{60} * r - 1);
    if (k <= plain) {
      const u128 next = pos - k;
      tc.seconds = static_cast<std::uint32_t>(next / r);
      tc.frames = static_cast<std::uint32_t>(next % r);
      return tc;
    }
    tc.seconds = 59;
    tc.frames = r - 1;
    k -= plain;
  }
  if (tc.minutes > 59) {
    const u128 index = position_index(tc, r, df);
    // Steps back through minutes 60 and above stay in the same hour, down to the last frame of
    // minute 59.
    const u128 last_of_59 = minute_start(60, r, df) - 1;
    const u128 plain = index - last_of_59;
    if (k <= plain) {
      set_position(tc, index - k, r, df);
      return tc;
    }
    set_position(tc, last_of_59, r, df);
    k -= plain;
  }
  const u128 index = position_index(tc, r, df);
  if (k <= index) {
    set_position(tc, index - k, r, df);
    return tc;
  }
  // The number of hours wrapped backwards, rounded up. At rate 25 from 00:00:00:00 with k = 1 it
  // is 1, giving index 89999, which is 23:59:59:24.
  const u128 borrows = (k - index + per_hour - 1) / per_hour;
  set_position(tc, index + borrows * per_hour - k, r, df);
  tc.hours = (tc.hours + 23) % 24;
  tc.hours = static_cast<std::uint32_t>((tc.hours + 24 - (borrows - 1) % 24) % 24);
  return tc;
}

std::uint64_t tc_value_to_ms(std::uint64_t value, std::uint32_t rate) {
  const std::uint64_t r = effective_rate(rate);
  // Whole seconds convert exactly and the frame part is truncated. Value 1012 at rate 25 is 10 s
  // plus 12 * 1000 / 25 = 480 ms, so 10480.
  return (value / 100) * 1000 + ((value % 100) * 1000) / r;
}

std::string tc_value_text(std::uint64_t value) {
  char buf[96];
  // Hours are value / 360000 without wrapping, so a value of 24 hours or more shows 24 or above.
  std::snprintf(buf, sizeof buf, "%02llu:%02llu:%02llu:%02llu", static_cast<unsigned long long>(value / 360000),
                static_cast<unsigned long long>((value / 6000) % 60),
                static_cast<unsigned long long>((value / 100) % 60), static_cast<unsigned long long>(value % 100));
  return buf;
}

}  // namespace orvane
