// List operations shared by the panels.

#include <gtest/gtest.h>

#include <set>

#include "app/shared_lists.h"
#include "i18n/language_guard.h"

namespace orvane {
namespace {

using test::LanguageGuard;

// Builds a generated cue that always carries the label "Intro" and column 4, so the cases below
// vary only the time, layer, LTC input and kind.
arena::GeneratedCue entry(double ms, std::uint32_t layer = 1, std::uint8_t ltc = 1,
                          std::uint8_t kind = arena::GeneratedCue::kPlayOneClip) {
  arena::GeneratedCue e;
  e.label = "Intro";
  e.time_ms = ms;
  e.layer = layer;
  e.column = 4;
  e.kind = kind;
  e.ltc = ltc;
  return e;
}

// Each case checks the timecode text, layer, LTC input and action. For example, 1500 ms at 25 fps
// gives 37 whole frames, which is 1 second and 12 frames. Negative times read as zero, and an fps
// of 0 leaves the frames field at 00. A layer of 0 becomes 1, an LTC input of 0 becomes 1, and an
// LTC input of 3 comes back as 2.
TEST(CueFromGenerated, FieldsFollowTheEntry) {
  struct Case {
    arena::GeneratedCue entry;
    std::uint32_t fps;
    std::string time;
    std::uint32_t layer;
    std::uint8_t ltc;
    Action action;
  };
  const Case cases[] = {
      {entry(1500.0), 25, "00:00:01:12", 1, 1, Action::Clip},  // floor(37.6) = 37 frames
      {entry(100.0 * 3600 * 1000), 25, "100:00:00:00", 1, 1, Action::Clip},  // hours not wrapped
      {entry(-500.0), 25, "00:00:00:00", 1, 1, Action::Clip},
      {entry(1500.0), 0, "00:00:01:00", 1, 1, Action::Clip},
      {entry(0, 0, 0, arena::GeneratedCue::kPlayWholeColumn), 30, "00:00:00:00", 1, 1, Action::Column},
      {entry(0, 3, 3), 30, "00:00:00:00", 3, 2, Action::Clip},
      {entry(0, 2, 2), 30, "00:00:00:00", 2, 2, Action::Clip},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    // The counter is passed by reference: each call writes its current value as the cue's number
    // and then increments it.
    std::uint64_t number = 7;
    const Cue cue = cue_from_generated(c.entry, number, c.fps, 3, "Main", 5);
    EXPECT_EQ(cue.time, c.time);
    EXPECT_EQ(cue.layer, c.layer);
    EXPECT_EQ(cue.ltc, c.ltc);
    EXPECT_EQ(cue.action, c.action);
    EXPECT_EQ(cue.num, "7");
    EXPECT_EQ(number, 8u);
    EXPECT_EQ(cue.deck, 3u);
    EXPECT_EQ(cue.deckName, "Main");
    EXPECT_EQ(cue.color, 5);
    EXPECT_EQ(cue.column, 4u);
    EXPECT_EQ(cue.label, "Intro");
    // A generated cue starts with no layer ends, no fades, and locked, skip and hold all off.
    EXPECT_TRUE(cue.ends.empty());
    EXPECT_EQ(cue.fadeIn, 0.0f);
    EXPECT_EQ(cue.fadeOut, 0.0f);
    EXPECT_FALSE(cue.locked || cue.skip || cue.hold);
  }
}

TEST(CueFromGenerated, MatchingClipsOnTwoDecksGetTheirOwnIdsAndNumbers) {
  // A delete, an end-time fill or an edit buffer keyed by id must find one cue only.
  std::uint64_t number = 4294967295;  // numbering continues past 32 bits
  const arena::GeneratedCue e = entry(1500.0);
  const Cue a = cue_from_generated(e, number, 25, 1, "A", 0);
  const Cue b = cue_from_generated(e, number, 25, 2, "B", 0);
  EXPECT_NE(a.id, b.id);
  EXPECT_FALSE(a.id.empty());
  EXPECT_EQ(a.num, "4294967295");
  EXPECT_EQ(b.num, "4294967296");
  EXPECT_EQ(number, 4294967297u);
}

// Texts compare byte by byte, as unsigned values, with the second argument taking part in the
// comparison. An empty list returns that second argument, and a byte above 0x7F sorts after 'z'.
TEST(SharedLists, MaxTextIsTheLatestTimecode) {
  EXPECT_EQ(max_text({"00:00:09:00", "00:00:10:00"}, ""), "00:00:10:00");
  EXPECT_EQ(max_text({"00:00:10:00", "00:00:09:00"}, ""), "00:00:10:00");
  EXPECT_EQ(max_text({"00:00:09:00"}, "00:01:00:00"), "00:01:00:00");
  EXPECT_EQ(max_text({}, "x"), "x");
  EXPECT_EQ(max_text({"ab", "abc", "a"}, ""), "abc");  // a prefix is smaller
  EXPECT_EQ(max_text({"\xC3\xA9", "z"}, ""), "\xC3\xA9");  // bytes compare unsigned
}

// A parsed end counts as seconds times 100 plus frames, so 00:01:00:00 is 6000 and beats
// 00:00:59:24, which is 5924. Texts that do not parse are skipped, and 99:00:00:00 counts as one
// of them. The second argument is the starting value, so a larger start wins.
TEST(SharedLists, LatestEndValueSkipsUnparsableEnds) {
  const std::vector<LayerEnd> ends = {{1, "00:01:00:00"}, {2, "later"}, {3, "00:00:59:24"}, {4, ""}};
  EXPECT_EQ(latest_end_value(ends, 0), 6000);
  EXPECT_EQ(latest_end_value(ends, 9000), 9000);
  EXPECT_EQ(latest_end_value({{1, "01:02:03:04"}}, -1), (3600 + 120 + 3) * 100 + 4);
  EXPECT_EQ(latest_end_value({{1, "soon"}, {2, "99:00:00:00"}}, -1), -1);
  EXPECT_EQ(latest_end_value({}, 42), 42);
}

// Pairs compare by the first value, then the second, and the start pair competes too: {3, 1} beats
// {3, 9}, and {1, 7} beats {5, 2}.
TEST(SharedLists, EarliestEntryOrdersByBothValues) {
  EXPECT_EQ(earliest_entry({{5, 2}, {3, 9}, {3, 1}, {4, 0}}, {10, 0}), std::make_pair(std::int64_t{3}, 1));
  EXPECT_EQ(earliest_entry({{5, 2}}, {1, 7}), std::make_pair(std::int64_t{1}, 7));
  EXPECT_EQ(earliest_entry({}, {-2, -3}), std::make_pair(std::int64_t{-2}, -3));
}

TEST(SharedLists, ShortTexts) {
  // The flag in each pair does not change the text, and an empty name keeps its trailing space.
  EXPECT_EQ(deck_pair_texts({{"Intro", 1, false}, {"", 2, true}}), (std::vector<std::string>{"1 Intro", "2 "}));
  arena::ClipTiming clip;
  clip.name = "Sunrise";
  clip.layer = 12;
  EXPECT_EQ(clip_tag_texts({clip}), std::vector<std::string>{"L12 Sunrise"});

  const std::vector<LayerEnd> ends = {{2, "00:01:00:00"}, {1, "00:00:30:00"}};
  {
    LanguageGuard language(Language::English);
    EXPECT_EQ(layer_end_lines(ends),
              (std::vector<std::string>{"Layer 2 ends 00:01:00:00", "Layer 1 ends 00:00:30:00"}));
  }
  // Only the verb is translated; "Layer" and the order of the ends stay as given.
  LanguageGuard language(Language::TraditionalChinese);
  EXPECT_EQ(layer_end_lines(ends), (std::vector<std::string>{"Layer 2 播完 00:01:00:00", "Layer 1 播完 00:00:30:00"}));
}

// There is one display per input, up to the number of inputs the status holds, so asking for 5
// still gives 2. A drop-frame timecode puts ';' before the frames. An input that is waiting, or a
// false third argument, shows idle dashes, while a lost input keeps its last timecode with the
// Lost tone.
TEST(SharedLists, TimecodeDisplays) {
  WorkerStatus status;
  status.inputs[0].timecode = Timecode{1, 0, 0, 2};
  status.inputs[0].drop_frame = true;
  status.inputs[0].state = LtcState::Receiving;
  status.inputs[1].state = LtcState::Waiting;  // no timecode yet

  const TimecodeDisplay idle{"--:--:--:--", TimecodeTone::Idle};
  EXPECT_EQ(timecode_displays(status, 2, true),
            (std::vector<TimecodeDisplay>{{"01:00:00;02", TimecodeTone::Live}, idle}));
  EXPECT_EQ(timecode_displays(status, 2, false), (std::vector<TimecodeDisplay>{idle, idle}));
  EXPECT_EQ(timecode_displays(status, 5, true).size(), 2u);
  EXPECT_TRUE(timecode_displays(status, 0, true).empty());

  status.inputs[1].timecode = Timecode{0, 12, 34, 5};
  status.inputs[1].state = LtcState::Lost;
  EXPECT_EQ(timecode_displays(status, 2, true)[1], (TimecodeDisplay{"00:12:34:05", TimecodeTone::Lost}));
  EXPECT_EQ(timecode_displays(status, 1, true).size(), 1u);
}

}  // namespace
}  // namespace orvane
