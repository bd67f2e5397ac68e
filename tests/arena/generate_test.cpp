// Cue proposals from SMPTE clips and the ms → timecode text conversion.

#include "arena/generate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "i18n/language_guard.h"

namespace orvane::arena {
namespace {

using test::LanguageGuard;

// Each case gives the expected text for ms_to_timecode at one frame rate. Fps 0 is read as 1. At
// 25 fps a frame is 40 ms: 37 ms is 0.925 of a frame and rounds up to frame 1, while 35 ms is
// 0.875 and stays at 0, so a fraction of at least nine tenths reaches the next frame. For 59,995
// ms: 1499.875 frames give 1499, which is 59 s 24 frames. Negative, NaN and -infinity give zero.
// Hours never wrap at 24.
TEST(MsToTimecode, FramesRoundAFrameTenthUp) {
  struct Case {
    double ms;
    std::uint32_t fps;
    std::string text;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Case> cases = {
      {1500, 0, "00:00:01:00"},          {1899, 0, "00:00:01:00"},       {0, 25, "00:00:00:00"},
      {-500, 25, "00:00:00:00"},         {3'600'000, 25, "01:00:00:00"}, {1000, 30, "00:00:01:00"},
      {35, 25, "00:00:00:00"},           {37, 25, "00:00:00:01"},        {1000.0 / 30 * 29, 30, "00:00:00:29"},
      {59'995, 25, "00:00:59:24"},       {3'599'995, 24, "00:59:59:23"}, {86'400'000, 25, "24:00:00:00"},
      {360'000'000'000, 30, "100000:00:00:00"},                          {90'061'040, 25, "25:01:01:01"},
      {nan, 25, "00:00:00:00"},          {-inf, 25, "00:00:00:00"},
      {1e300, 30, "170803185867681:02:00:15"},  // the frame count saturates at 2^64 - 1
  };
  for (const Case& c : cases) EXPECT_EQ(ms_to_timecode(c.ms, c.fps), c.text) << c.ms << " ms at " << c.fps;
}

// Builds a clip that lasts 30,000 ms from its start, on LTC input 1 unless ltc says otherwise.
ClipTiming clip(std::string name, double start, std::uint32_t layer, std::uint32_t column, std::uint8_t ltc = 1) {
  return ClipTiming{std::move(name), start, start + 30000, 1, layer, column, ltc};
}

// Expected whole-column cue: it always has layer 0 and kPlayWholeColumn, and the label is passed
// in because it depends on the UI language.
GeneratedCue whole(std::string label, double time, std::uint32_t column, std::uint8_t ltc = 1) {
  return GeneratedCue{std::move(label), time, 0, column, GeneratedCue::kPlayWholeColumn, ltc};
}

// Expected single-clip cue for a clip, taking its name, start, layer, column and input unchanged.
GeneratedCue one(const ClipTiming& c) {
  return GeneratedCue{c.name, c.start, c.layer, c.column, GeneratedCue::kPlayOneClip, c.ltc};
}

TEST(GenerateCues, WholeColumnForTheFirstTickedColumnWhenItsLayersStartTogether) {
  LanguageGuard language(Language::TraditionalChinese);
  const ClipTiming a1 = clip("Verse L1", 10'000, 1, 3);
  const ClipTiming a2 = clip("Verse L2", 10'000, 2, 3);
  const ClipTiming b1 = clip("Chorus", 40'000, 1, 4);
  const ClipTiming other = clip("Unticked", 5'000, 1, 7);
  // Fps 25, so one frame is 40 ms, with whole-column cues allowed; the "not allowed" case turns
  // the second field off.
  const CueGenOptions both{25, true};

  struct Case {
    const char* what;
    std::vector<ClipTiming> clips;
    std::vector<std::uint32_t> ticked;
    CueGenOptions options;
    std::vector<GeneratedCue> expected;
  };
  ClipTiming late = a2;
  late.start = 10'050;  // more than one 40 ms frame after layer 1
  ClipTiming within = a2;
  // 39.9 ms after layer 1, which is just under one 40 ms frame, so the layers still count as
  // starting together.
  within.start = 10'039.9;
  ClipTiming on_two = a2;
  // Same start as a1 but on LTC input 2, so column 3's clips no longer share one input.
  on_two.ltc = 2;
  ClipTiming slow_late = a2;
  slow_late.start = 10'900;  // within one frame at fps 0, which counts as 1

  // Only the lowest-numbered ticked column that has clips can become a whole-column cue. Column 4
  // keeps b1 as a single-clip cue even though its one clip trivially starts together. Clips in
  // unticked columns such as 7 produce nothing, and ticked columns without clips are ignored.
  const std::vector<Case> cases = {
      {"together", {a1, a2, b1, other}, {3, 4}, both, {whole("Column 3 整排", 10'000, 3), one(b1)}},
      {"one frame apart", {a1, late, b1}, {3, 4}, both, {one(a1), one(late), one(b1)}},
      {"less than a frame apart", {within, a1, b1}, {3, 4}, both, {whole("Column 3 整排", 10'000, 3), one(b1)}},
      {"fps 0", {a1, slow_late}, {3}, {0, true}, {whole("Column 3 整排", 10'000, 3)}},
      {"different inputs", {a1, on_two, b1}, {3, 4}, both, {one(a1), one(on_two), one(b1)}},
      {"not allowed", {a1, a2, b1}, {3, 4}, {25, false}, {one(a1), one(a2), one(b1)}},
      {"first column only by number", {b1, a1, a2}, {4, 3}, both, {whole("Column 3 整排", 10'000, 3), one(b1)}},
      {"ticked column without clips", {a1, a2, b1}, {3, 4, 9}, both, {whole("Column 3 整排", 10'000, 3), one(b1)}},
      {"nothing ticked has clips", {a1, a2, b1}, {9}, both, {}},
      {"nothing ticked", {a1, a2, b1}, {}, both, {}},
  };
  // The tick list's order does not matter, and the order of clips in the input does not matter
  // either.
  for (const Case& c : cases) EXPECT_EQ(generate_cues_from_clips(c.clips, c.ticked, c.options), c.expected) << c.what;

  // The whole-column cue follows the input of the column's earliest clip.
  const ClipTiming a1_two = clip("Verse L1", 10'000, 1, 3, 2);
  // 20 ms later is within one frame; the cue takes the earliest start (10,000) and the input of
  // that earliest clip.
  const ClipTiming a2_two = clip("Verse L2", 10'020, 2, 3, 2);
  EXPECT_EQ(generate_cues_from_clips({a2_two, a1_two}, {3}, both), (std::vector{whole("Column 3 整排", 10'000, 3, 2)}));

  // Only the label text follows the language. A column holding a single clip still gets a
  // whole-column cue.
  language.set(Language::English);
  EXPECT_EQ(generate_cues_from_clips({a1}, {3}, both).at(0).label, "Column 3 (whole)");
}

TEST(GenerateCues, OrderByTimeThenKindThenLayer) {
  // Column 5 starts together (whole-column cue); column 6 has a clip at the
  // same time on layer 1 and two clips with equal starts on layers 2 and 1.
  const ClipTiming w1 = clip("W1", 1'000, 1, 5);
  const ClipTiming w2 = clip("W2", 1'000, 2, 5);
  const ClipTiming same_time = clip("Same time", 1'000, 1, 6);
  const ClipTiming up = clip("Up", 2'000, 2, 6);
  const ClipTiming down = clip("Down", 2'000, 1, 6);
  const ClipTiming early = clip("Early", -1'000, 3, 6);
  // Expected order: early at -1,000 first. At 1,000 the whole-column cue comes before the
  // single-clip cue. At 2,000, layer 1 (Down) comes before layer 2 (Up), whatever their input
  // order.
  const auto cues = generate_cues_from_clips({up, same_time, w2, down, early, w1}, {5, 6}, {30, true});
  EXPECT_EQ(cues, (std::vector{one(early), whole("Column 5 整排", 1'000, 5), one(same_time), one(down), one(up)}));

  // Equal keys keep their input order.
  const ClipTiming first = clip("First", 500, 2, 1);
  const ClipTiming second = clip("Second", 500, 2, 2);
  // Same time, same kind and same layer: the sort is stable, so Second stays ahead of First as
  // given.
  EXPECT_EQ(generate_cues_from_clips({second, first}, {1, 2}, {30, false}), (std::vector{one(second), one(first)}));
}

// Each filter compares only its own field: in_layer(c, 7) is false even though 7 is the clip's
// column.
TEST(ClipFilters, ColumnsAndLayers) {
  const ClipTiming c = clip("x", 0, 2, 7);
  EXPECT_TRUE(column_is_ticked(c, {1, 7}));
  EXPECT_FALSE(column_is_ticked(c, {1, 2}));
  EXPECT_TRUE(in_column(c, 7));
  EXPECT_FALSE(in_column(c, 2));
  EXPECT_TRUE(in_layer(c, 2));
  EXPECT_FALSE(in_layer(c, 7));
}

}  // namespace
}  // namespace orvane::arena
