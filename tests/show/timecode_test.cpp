/*
 * Tests parsing, formatting and frame arithmetic of Timecode. parse_timecode takes four fields
 * separated by ':', '.' or ';', allows surrounding Unicode spaces, and rejects wrong field counts,
 * empty or signed fields and out-of-range values. Single steps forward and back are checked by
 * hand with and without drop frame. tc_add_frames is then checked against repeated single steps
 * over random rates, fields and counts, including fields far out of range and at the 32-bit limit.
 */
#include "show/timecode.h"

#include <gtest/gtest.h>

#include <random>

namespace orvane {
namespace {

Timecode tc(std::uint32_t h, std::uint32_t m, std::uint32_t s, std::uint32_t f) { return {h, m, s, f}; }

TEST(Timecode, ParseAcceptsTheGrammar) {
  const std::pair<const char*, Timecode> good[] = {
      {"01:02:03:04", tc(1, 2, 3, 4)},
      {" 1:2:3:4\n", tc(1, 2, 3, 4)},
      {"\xE3\x80\x80" "1:2:3:4\xC2\xA0", tc(1, 2, 3, 4)},  // U+3000 and U+00A0 around it
      {"10:20:30.15", tc(10, 20, 30, 15)},
      {"10.20.30.15", tc(10, 20, 30, 15)},
      {"01:02:03;04", tc(1, 2, 3, 4)},
      {"23:59:59:29", tc(23, 59, 59, 29)},
      {"00:00:00:27", tc(0, 0, 0, 27)},
  };
  for (const auto& [text, want] : good) {
    auto got = parse_timecode(text);
    ASSERT_TRUE(got.has_value()) << text;
    EXPECT_EQ(*got, want) << text;
  }
  // Among these: too few or too many fields, an empty field, three digits, a sign, a space inside,
  // hours 24, minutes or seconds 60, and frame 30.
  const char* bad[] = {"1:2:3",        "1:2:3:4:5",    "01::02:03",   "01:02:03:",   "",
                       "   ",          "001:00:00:00", "+1:00:00:00", "1 :2:3:4",    "24:00:00:00",
                       "00:60:00:00",  "00:00:60:00",  "00:00:00:30", "\xD9\xA1:2:3:4", ":01:02:03"};
  for (const char* text : bad) EXPECT_FALSE(parse_timecode(text).has_value()) << text;
}

TEST(Timecode, FormatAndTimeValue) {
  EXPECT_EQ(format_timecode(tc(1, 2, 3, 4), false), "01:02:03:04");
  EXPECT_EQ(format_timecode(tc(1, 2, 3, 4), true), "01:02:03;04");
  // tc_value gives 100 units per second: one hour is 3600 × 100 = 360000, and 0:0:1:5 is 100 + 5 =
  // 105.
  EXPECT_EQ(tc_value(tc(1, 0, 0, 0)), 360000u);
  EXPECT_EQ(tc_value(tc(0, 0, 1, 5)), 105u);
  // 105 at 25 fps is 1000 + 5 × 40 = 1200 ms; at 30 fps it is 1000 + 166 = 1166 ms, rounded down.
  EXPECT_EQ(tc_value_to_ms(105, 25), 1200u);
  EXPECT_EQ(tc_value_to_ms(105, 30), 1166u);
  // Rate 0 acts as one frame per second here: 1000 + 5 × 1000 = 6000 ms.
  EXPECT_EQ(tc_value_to_ms(105, 0), 6000u);
  EXPECT_EQ(tc_value_text(360000), "01:00:00:00");
  // The text does not wrap at a day: 8640000 prints as 24:00:00:00.
  EXPECT_EQ(tc_value_text(8640000), "24:00:00:00");
}

struct StepCase {
  Timecode from;
  std::uint32_t rate;
  bool df;
  Timecode next;
};

TEST(Timecode, SingleSteps) {
  // At 30 fps drop frame skips frames 0 and 1 at each new minute except every tenth minute, so
  // 0:00:59:29 goes to 0:01:00:02 but 0:09:59:29 goes to 0:10:00:00. At 24 fps the flag changes
  // nothing. A frame already past the rate (27 at 25 fps) carries into the next second, and rate 0
  // steps whole seconds.
  const StepCase forward[] = {
      {tc(0, 0, 59, 29), 30, true, tc(0, 1, 0, 2)},
      {tc(0, 0, 59, 29), 30, false, tc(0, 1, 0, 0)},
      {tc(0, 9, 59, 29), 30, true, tc(0, 10, 0, 0)},
      {tc(0, 0, 59, 23), 24, true, tc(0, 1, 0, 0)},
      {tc(23, 59, 59, 24), 25, false, tc(0, 0, 0, 0)},
      {tc(0, 0, 0, 27), 25, false, tc(0, 0, 1, 0)},
      {tc(0, 0, 5, 0), 0, false, tc(0, 0, 6, 0)},
  };
  for (const auto& c : forward) EXPECT_EQ(tc_next_frame(c.from, c.rate, c.df), c.next) << format_timecode(c.from, c.df);
  // Stepping back reverses the forward cases, across the skipped frames and from zero to the last
  // frame of the day.
  const StepCase back[] = {
      {tc(0, 1, 0, 2), 30, true, tc(0, 0, 59, 29)},
      {tc(0, 10, 0, 0), 30, true, tc(0, 9, 59, 29)},
      {tc(0, 10, 0, 1), 30, true, tc(0, 10, 0, 0)},
      {tc(0, 0, 0, 0), 25, false, tc(23, 59, 59, 24)},
  };
  for (const auto& c : back) EXPECT_EQ(tc_prev_frame(c.from, c.rate, c.df), c.next) << format_timecode(c.from, c.df);
}

TEST(Timecode, AddFramesExamples) {
  // Adding zero returns the input untouched even with every field out of range.
  EXPECT_EQ(tc_add_frames(tc(99, 99, 99, 99), 0, 25, false), tc(99, 99, 99, 99));
  // From 0:00:59:28 at 30 fps with drop frame: 59:29, then 1:00:02 (00 and 01 are skipped), then
  // 1:00:03.
  EXPECT_EQ(tc_add_frames(tc(0, 0, 59, 28), 3, 30, true), tc(0, 1, 0, 3));
  EXPECT_EQ(tc_add_frames(tc(0, 1, 0, 2), -2, 30, true), tc(0, 0, 59, 28));
  // A whole day at 25 fps comes back to the start; one frame short of it is the frame before.
  EXPECT_EQ(tc_add_frames(tc(10, 0, 0, 0), 25 * 86400, 25, false), tc(10, 0, 0, 0));
  // 25 × 86400 frames is one day at 25 fps; going back one frame less than a day lands one frame
  // after the start.
  EXPECT_EQ(tc_add_frames(tc(10, 0, 0, 0), -(25 * 86400 - 1), 25, false), tc(10, 0, 0, 1));
}

// The closed form must give exactly what single steps give, also for fields
// out of range and across every roll-over and drop-frame skip.
Timecode stepwise(Timecode t, std::int32_t n, std::uint32_t rate, bool df) {
  // Only one of the two loops runs: forward n times for positive n, back -n times for negative n.
  for (std::int32_t i = 0; i < n; ++i) t = tc_next_frame(t, rate, df);
  for (std::int32_t i = 0; i > n; --i) t = tc_prev_frame(t, rate, df);
  return t;
}

TEST(Timecode, AddFramesMatchesSingleSteps) {
  std::mt19937 rng(1234);
  // 30 appears twice, so it is drawn in two of eight cases.
  const std::uint32_t rates[] = {0, 1, 2, 7, 24, 25, 30, 30};
  auto field = [&](std::uint32_t typical, std::uint32_t wild) {
    // One draw in eight gives a field from typical up to typical + wild - 1, which is past its
    // usual limit; the rest stay below typical.
    return rng() % 8 == 0 ? typical + rng() % wild : rng() % typical;
  };
  for (int i = 0; i < 3000; ++i) {
    const std::uint32_t rate = rates[rng() % 8];
    const bool df = rng() % 2 == 0;
    // When the rate is 0, frames take 1 as their limit so that the modulo never divides by zero.
    const Timecode start = tc(field(24, 40), field(60, 80), field(60, 80), field(rate ? rate : 1, 70));
    std::int32_t n = static_cast<std::int32_t>(rng() % 9000) - 4500;
    // Every tenth case uses counts up to ±200000, which cross many minutes and hours.
    if (i % 10 == 0) n = static_cast<std::int32_t>(rng() % 400000) - 200000;
    const Timecode want = stepwise(start, n, rate, df);
    const Timecode got = tc_add_frames(start, n, rate, df);
    ASSERT_EQ(got, want) << "start " << start.hours << ":" << start.minutes << ":" << start.seconds << ":"
                         << start.frames << " n=" << n << " rate=" << rate << " df=" << df;
  }
}

TEST(Timecode, AddFramesHandlesWrappingFields) {
  // Fields at the top of their 32-bit range wrap when a step adds one to them.
  const Timecode edge[] = {tc(UINT32_MAX, 59, 59, 24), tc(0, UINT32_MAX, 59, 24), tc(0, 0, UINT32_MAX, 24),
                           tc(0, 0, 0, UINT32_MAX), tc(UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX)};
  for (const Timecode& t : edge) {
    for (std::int32_t n : {1, 2, 3, 26, 1500, 90000, -1, -2, -30, -1500, -90000}) {
      for (std::uint32_t rate : {25u, 30u}) {
        ASSERT_EQ(tc_add_frames(t, n, rate, rate == 30), stepwise(t, n, rate, rate == 30)) << n;
      }
    }
  }
}

TEST(Timecode, AddFramesIsConstantTimeForHugeCounts) {
  // Far beyond what stepping could do in a test: must simply return.
  const Timecode t = tc_add_frames(tc(1, 2, 3, 4), INT32_MAX, 30, true);
  // Only the range is checked, because the exact value would take INT32_MAX single steps to
  // confirm.
  EXPECT_LE(t.hours, 23u);
  // INT32_MIN has no positive int32 counterpart, so the backward count cannot simply be negated.
  const Timecode u = tc_add_frames(tc(0, 0, UINT32_MAX, 0), INT32_MIN, 25, false);
  EXPECT_LE(u.frames, 24u);
}

}  // namespace
}  // namespace orvane
