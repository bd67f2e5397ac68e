/*
 * Tests the Cue type on its own. It covers ids built from a clock part and a counter shared across
 * threads, reading cue lists from raw text or from a parsed value, the layers a cue touches, its
 * own end time, equality with float fades, and stable sorting by time. read_list_text runs
 * read_cue_list over raw text, and one test checks that both readers give back the same cue.
 */
#include "show/cue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <thread>

namespace orvane {
namespace {

// Takes what follows the first '-'. For example, "123-45" gives "45".
std::string counter_part(const std::string& id) { return id.substr(id.find('-') + 1); }

// Wraps read_cue_list so tests can pass text and get back either a list or a json::Error.
Result<std::vector<Cue>, json::Error> read_list_text(std::string_view text) {
  return json::read_from_text<std::vector<Cue>>(text, [](json::Reader& r) { return read_cue_list(r); });
}

TEST(Cue, IdsAreClockAndCounterAndUniqueAcrossThreads) {
  const Cue a = new_cue();
  const Cue b = new_cue();
  // Consecutive new_cue calls give counter parts that differ by one.
  EXPECT_EQ(std::stoull(counter_part(b.id)), std::stoull(counter_part(a.id)) + 1);
  EXPECT_GT(std::stoull(a.id.substr(0, a.id.find('-'))), 1600000000000000000ull);

  // Four threads draw 1000 ids each; 4000 distinct counters show that no value is handed out
  // twice.
  std::vector<std::string> ids[4];
  std::vector<std::thread> threads;
  for (auto& list : ids) threads.emplace_back([&list] {
    for (int i = 0; i < 1000; ++i) list.push_back(new_cue_id());
  });
  for (auto& t : threads) t.join();
  std::set<std::string> counters;
  for (auto& list : ids)
    for (auto& id : list) counters.insert(counter_part(id));
  EXPECT_EQ(counters.size(), 4000u);
}

TEST(Cue, EveryCueReadTakesOneCounterValue) {
  // Each of the five cues read takes one counter value, with or without an id. The second cue,
  // lacking an id, gets before + 2, and the next new id after the read is before + 6.
  const std::uint64_t before = std::stoull(counter_part(new_cue_id()));
  auto cues = read_list_text(R"([{"id":"a"},{},{"id":"c"},{},{"id":"e"}])");
  ASSERT_TRUE(cues.ok());
  EXPECT_EQ(cues->at(0).id, "a");
  EXPECT_EQ(counter_part(cues->at(1).id), std::to_string(before + 2));
  EXPECT_EQ(std::stoull(counter_part(new_cue_id())), before + 6);
}

TEST(Cue, ReadingKeepsTextsAndDefaults) {
  // Keys are case-sensitive, so "Time" is ignored as unknown, and deeply nested unknown values are
  // skipped.
  auto cues = read_list_text(R"([{"id":"x","time":"1:2:3:4","Time":"00:00:01:00","action":{"clearlayer":null},
      "unknown":{"deep":[1,2,{"a":null}]},"fadeIn":2,"ends":[{"layer":3}]}])");
  ASSERT_TRUE(cues.ok()) << cues.error().text();
  const Cue& c = cues->at(0);
  EXPECT_EQ(c.time, "1:2:3:4");
  // 372304 equals (1·3600 + 2·60 + 3)·100 + 4 for the unpadded text 1:2:3:4.
  EXPECT_EQ(cue_time_value(c), 372304u);
  EXPECT_EQ(c.action, Action::ClearLayer);
  EXPECT_EQ(c.fadeIn, 2.0f);
  // Absent fields keep their defaults: deck 1, ltc 1, and an empty time for an end given only a
  // layer.
  EXPECT_EQ(c.deck, 1u);
  EXPECT_EQ(c.ltc, 1);
  ASSERT_EQ(c.ends.size(), 1u);
  EXPECT_EQ(c.ends[0].layer, 3u);
  EXPECT_EQ(c.ends[0].time, "");

  // Written back, the time text stays as the operator typed it.
  json::Writer w(false);
  write_json(w, c);
  EXPECT_NE(w.str().find(R"("time":"1:2:3:4")"), std::string::npos);
}

TEST(Cue, RoundTripThroughBothReaders) {
  Cue c = new_cue();
  c.num = "12a";
  c.locked = true;
  c.color = 255;
  c.time = "01:00:00:00";
  c.action = Action::Clip;
  // Edge values must all survive both readers: deck at the u32 maximum, color 255, a tiny fade,
  // and end times padded with spaces.
  c.deck = 4294967295u;
  c.deckName = "Main \"A\"/B";
  c.layer = 0;
  c.hold = true;
  c.column = 7;
  c.label = "line\nbreak é";
  c.ends = {{1, " 00:00:10:00 "}, {0, ""}};
  c.fadeIn = 0.1f;
  c.fadeOut = 1e-7f;
  c.ltc = 2;
  json::Writer w(true);
  write_json(w, std::vector<Cue>{c});
  auto from_text = read_list_text(w.str());
  ASSERT_TRUE(from_text.ok()) << from_text.error().text();
  EXPECT_TRUE(cue_equal(from_text->at(0), c));
  // The second path parses text into a value first, then reads the list from that value.
  auto value = json::parse(w.str());
  ASSERT_TRUE(value.ok());
  auto from_value = json::read_from_value<std::vector<Cue>>(*value, [](json::Reader& r) { return read_cue_list(r); });
  ASSERT_TRUE(from_value.ok());
  EXPECT_TRUE(cue_equal(from_value->at(0), c));
}

TEST(Cue, LayersAndOwnEndTime) {
  Cue column = new_cue();
  // An end layer of 0 counts as layer 1 and duplicates are kept, giving 3, 1, 3.
  column.ends = {{3, ""}, {0, ""}, {3, ""}};
  EXPECT_EQ(cue_layers(column), (std::vector<std::uint32_t>{3, 1, 3}));
  Cue clear = column;
  clear.action = Action::Clear;
  // A Clear cue touches no layers, whatever its ends hold.
  EXPECT_TRUE(cue_layers(clear).empty());
  Cue clip = new_cue();
  clip.action = Action::Clip;
  clip.layer = 0;
  EXPECT_EQ(cue_layers(clip), (std::vector<std::uint32_t>{1}));

  // Only the first end on the cue's own layer counts. A layer 0 end does not match, a blank time
  // there gives none even if a later end has one, and the time is returned untrimmed.
  Cue c = new_cue();
  c.layer = 0;
  c.ends = {{1, "00:00:10:00"}};
  EXPECT_EQ(layer_end_time(c), "00:00:10:00");
  c.ends = {{0, "00:00:10:00"}};
  EXPECT_FALSE(layer_end_time(c).has_value());
  c.ends = {{1, "  "}, {1, "00:00:10:00"}};
  EXPECT_FALSE(layer_end_time(c).has_value());
  c.ends = {{1, " 00:00:10:00 "}};
  EXPECT_EQ(layer_end_time(c), " 00:00:10:00 ");
}

TEST(Cue, EqualityComparesFadesAsFloats) {
  Cue a = new_cue();
  Cue b = a;
  // -0.0 compares equal to 0.0 as a float, but NaN fades never compare equal, even in copies.
  b.fadeIn = -0.0f;
  EXPECT_TRUE(cues_equal({a}, {b}, 1));
  a.fadeOut = b.fadeOut = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(cues_equal({a}, {b}, 1));
  Cue c = new_cue();
  Cue d = c;
  // The cues differ only in their ends, which must still make them unequal.
  d.ends = {{1, "x"}};
  EXPECT_FALSE(cues_equal({c}, {d}, 1));
}

TEST(Cue, SortIsStableWithUnparsableTimesLast) {
  std::vector<Cue> cues;
  for (const char* t : {"", "00:00:02:00", "25:00:00:00", "00:00:01:00", "0:0:2:0", "bad"}) {
    Cue c = new_cue();
    c.time = t;
    c.label = t;
    cues.push_back(c);
  }
  sort_cues(cues);
  std::vector<std::string> order;
  for (const Cue& c : cues) order.push_back(c.label);
  // 0:0:2:0 follows 00:00:02:00 at the same value by stability. The empty, 25-hour and bad times
  // go last, in input order.
  EXPECT_EQ(order, (std::vector<std::string>{"00:00:01:00", "00:00:02:00", "0:0:2:0", "", "25:00:00:00", "bad"}));
  // Unparsable times map to UINT64_MAX, which is why they sort last.
  EXPECT_EQ(cue_time_value(cues.back()), UINT64_MAX);
}

}  // namespace
}  // namespace orvane
