/*
 * Tests moving cues as a plain JSON array. export_cues_json writes a two-space indented array that
 * keeps ids and uses a fixed key order. import_cue_array reads such an array back: it gives every
 * cue a fresh id, raises zero deck, layer and column to 1, and sorts by time. Import failures have
 * three kinds of message: bad JSON syntax, a top level that is not an array, and a single cue that
 * cannot be read.
 */
#include "show/cue_list_file.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

namespace orvane {
namespace {

// Appends each time followed by ';', for order checks.
std::string times(const std::vector<Cue>& cues) {
  std::string out;
  for (const Cue& c : cues) out += c.time + ";";
  return out;
}

TEST(CueListFile, ExportIsAPrettyArrayKeepingIds) {
  // An empty list exports as [] with no line breaks.
  EXPECT_EQ(export_cues_json({}), "[]");
  Cue c;
  c.id = "7-1";
  c.ends = {LayerEnd{2, "00:00:03:00"}};
  const std::string text = export_cues_json({c, c});
  // The first 21 characters are the bracket, the first object and its id key at four spaces of
  // indent.
  EXPECT_EQ(text.substr(0, 21), "[\n  {\n    \"id\": \"7-1\"");
  EXPECT_NE(text.find("\n    \"ends\": [\n      {\n        \"layer\": 2,"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 6), "\n  }\n]");
  // ordered_json keeps key order, so it reports the exported keys as written.
  const auto oracle = nlohmann::ordered_json::parse(text);
  ASSERT_EQ(oracle.size(), 2u);
  std::vector<std::string> keys;
  for (const auto& [k, v] : oracle[0].items()) keys.push_back(k);
  // Every cue field appears, id first and ltc last, in exactly this order.
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "num", "locked", "skip", "color", "time", "action", "deck",
                                            "deckName", "layer", "hold", "column", "label", "ends", "fadeIn",
                                            "fadeOut", "ltc"}));
}

TEST(CueListFile, ImportGivesFreshIdsRaisesZerosAndSorts) {
  Cue a;
  a.id = "keep-me";
  a.time = "00:01:00:00";
  a.deck = 0;
  a.layer = 0;
  a.column = 0;
  a.ends = {LayerEnd{0, "00:02:00:00"}};
  Cue b;
  b.time = "00:00:30:00";
  b.deck = 3;
  Cue c;
  c.time = "abc";
  const std::string text = export_cues_json({a, b, c});

  // Importing the same text twice shows that ids are fresh on each import, not taken from the
  // text.
  auto first = import_cue_array(text);
  auto second = import_cue_array(text);
  ASSERT_TRUE(first.ok()) << first.error();
  ASSERT_TRUE(second.ok());
  // b at thirty seconds sorts before a at one minute, and c, whose time does not parse, goes last.
  EXPECT_EQ(times(*first), "00:00:30:00;00:01:00:00;abc;");
  const Cue& imported_a = (*first)[1];
  // a had deck, layer and column 0, and each is raised to 1, but the layer inside its ends keeps
  // 0.
  EXPECT_EQ(imported_a.deck, 1u);
  EXPECT_EQ(imported_a.layer, 1u);
  EXPECT_EQ(imported_a.column, 1u);
  EXPECT_EQ(imported_a.ends[0].layer, 0u);
  EXPECT_EQ((*first)[0].deck, 3u);
  std::set<std::string> ids;
  for (const auto* list : {&*first, &*second}) {
    for (const Cue& cue : *list) ids.insert(cue.id);
  }
  // Three cues per import over two imports give six distinct ids, and none of them is keep-me.
  EXPECT_EQ(ids.size(), 6u);
  EXPECT_EQ(ids.count("keep-me"), 0u);

  // An empty object takes defaults such as time 00:00:00:00, and an action of clip mapped to null
  // reads as Clip.
  auto empty_object = import_cue_array("[{}, {\"action\": {\"clip\": null}}]");
  ASSERT_TRUE(empty_object.ok());
  EXPECT_EQ((*empty_object)[0].time, "00:00:00:00");
  EXPECT_EQ((*empty_object)[1].action, Action::Clip);
  EXPECT_TRUE(import_cue_array("[]")->empty());
  // A later duplicate key wins.
  EXPECT_EQ((*import_cue_array(R"([{"label": "a", "label": "b"}])"))[0].label, "b");
}

TEST(CueListFile, ImportFailures) {
  // Besides syntax and shape errors, single cues fail on wrong types, out-of-range integers, an
  // empty action map, a fade not finite as f32, and an integer too large that is read as a float.
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"[] x", "不是 JSON：trailing characters at line 1 column 4"},
      {"", "不是 JSON：EOF while parsing a value at line 1 column 0"},
      {"\xEF\xBB\xBF[]", "不是 JSON：expected value at line 1 column 1"},
      {R"({"format": "tessmar-project", "version": 1})", "格式不對：最外層要是陣列"},
      {"\"x\"", "格式不對：最外層要是陣列"},
      {"null", "格式不對：最外層要是陣列"},
      {"[{}, {}, {\"time\": 12}]", "有一個讀不懂：invalid type: integer `12`, expected a string"},
      {"[5]", "有一個讀不懂：invalid type: integer `5`, expected struct Cue"},
      {"[{\"deck\": -1}]", "有一個讀不懂：invalid value: integer `-1`, expected u32"},
      {"[{\"action\": {\"clip\": 1}}]", "有一個讀不懂：invalid type: integer `1`, expected unit"},
      {"[{\"action\": {}}]", "有一個讀不懂：invalid value: map, expected map with a single key"},
      {"[{\"color\": 256}]", "有一個讀不懂：invalid value: integer `256`, expected u8"},
      {"[{\"fadeIn\": 1e300}]", "有一個讀不懂：invalid value: floating point `1e300`, expected a finite f32"},
      {"[{\"deck\": 99999999999999999999999}]",
       "有一個讀不懂：invalid type: floating point `1e23`, expected u32"},
  };
  // Each case must fail with exactly its message.
  for (const auto& c : cases) {
    auto r = import_cue_array(c.text);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error(), c.message) << c.text;
  }
}

}  // namespace
}  // namespace orvane
