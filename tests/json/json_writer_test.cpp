// The writer's text is what lands in every show file and in the show hash, so
// layout, escapes and float digits are pinned exactly.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "json/reader.h"
#include "json/writer.h"
#include "show/cue.h"

namespace orvane {
namespace {

// Floats print with the fewest digits that read back as the same float, in fixed notation from
// 1e-6 up to 1e12 and with an exponent outside it. For example, 123456789 is stored as 123456792,
// and eight digits, 123456790, are the fewest that still pick that float. NaN and both infinities
// become null.
TEST(JsonWriter, FloatDigits) {
  const std::pair<float, const char*> cases[] = {
      {0.0f, "0.0"},
      {-0.0f, "-0.0"},
      {1.0f, "1.0"},
      {2.0f, "2.0"},
      {0.1f, "0.1"},
      {0.5f, "0.5"},
      {2.25f, "2.25"},
      {1234.0f, "1234.0"},
      {-3.5f, "-3.5"},
      {0.000001f, "0.000001"},
      {0.0000001f, "1e-7"},
      {0.000000125f, "1.25e-7"},
      {15000000000000.0f, "1.5e+13"},
      {1000000000000.0f, "1000000000000.0"},
      {123456789.0f, "123456790.0"},
      {3.4028235e38f, "3.4028235e+38"},
      {1e-45f, "1e-45"},
      {std::numeric_limits<float>::quiet_NaN(), "null"},
      {std::numeric_limits<float>::infinity(), "null"},
      {-std::numeric_limits<float>::infinity(), "null"},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(json::format_f32(v), text) << v;
}

TEST(JsonWriter, FloatDigitsReadBackExactly) {
  // Every float the writer prints must read back as the same float.
  std::uint32_t bits = 0x00000001;
  for (int i = 0; i < 200000; ++i) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    // A 32-bit multiply-add that wraps around walks the bit patterns across all exponents,
    // subnormals included; NaN and infinity patterns are skipped below.
    bits = bits * 2654435761u + 12345u;
    if (!std::isfinite(f)) continue;
    const std::string text = json::format_f32(f);
    auto back = json::read_from_text<float>(text, [](json::Reader& r) { return r.read_f32(); });
    ASSERT_TRUE(back.ok()) << text;
    // The check compares bits rather than using ==, so a -0.0 read back as 0.0 fails.
    ASSERT_EQ(std::memcmp(&*back, &f, sizeof f), 0) << text;
  }
}

TEST(JsonWriter, StringEscapes) {
  json::Writer w(false);
  w.string("a\"b\\c\n\t\r\b\f\x01\x1f\x7f/é→");
  EXPECT_EQ(w.str(), "\"a\\\"b\\\\c\\n\\t\\r\\b\\f\\u0001\\u001f\x7f/é→\"");
}

// The pretty form indents two spaces per level and writes `"key": value`. The non-ASCII id shows
// that UTF-8 stays raw inside the file layout.
TEST(JsonWriter, PrettyNewCueMatchesFileLayout) {
  Cue c = new_cue();
  c.id = "…";
  json::Writer w(true);
  w.begin_array();
  write_json(w, c);
  w.end_array();
  EXPECT_EQ(w.str(),
            "[\n"
            "  {\n"
            "    \"id\": \"…\",\n"
            "    \"num\": \"\",\n"
            "    \"locked\": false,\n"
            "    \"skip\": false,\n"
            "    \"color\": 0,\n"
            "    \"time\": \"00:00:00:00\",\n"
            "    \"action\": \"column\",\n"
            "    \"deck\": 1,\n"
            "    \"deckName\": \"\",\n"
            "    \"layer\": 1,\n"
            "    \"hold\": false,\n"
            "    \"column\": 1,\n"
            "    \"label\": \"\",\n"
            "    \"ends\": [],\n"
            "    \"fadeIn\": 0.0,\n"
            "    \"fadeOut\": 0.0,\n"
            "    \"ltc\": 1\n"
            "  }\n"
            "]");
}

TEST(JsonWriter, NestedLayoutAndCompactForm) {
  Cue c = new_cue();
  c.id = "x";
  c.ends.push_back({2, "00:00:00:00"});
  json::Writer pretty(true);
  write_json(pretty, c);
  EXPECT_NE(pretty.str().find("  \"ends\": [\n    {\n      \"layer\": 2,\n      \"time\": \"00:00:00:00\"\n    }\n  ],\n"),
            std::string::npos)
      << pretty.str();

  json::Writer compact(false);
  write_json(compact, c.ends[0]);
  // The compact form writes no spaces or newlines at all.
  EXPECT_EQ(compact.str(), R"({"layer":2,"time":"00:00:00:00"})");

  // In the pretty form an empty container still closes on its own line as {}, and negative
  // integers print with their sign.
  json::Writer empty(true);
  empty.begin_object();
  empty.key("a");
  empty.begin_object();
  empty.end_object();
  empty.key("b");
  empty.i64(-3);
  empty.end_object();
  EXPECT_EQ(empty.str(), "{\n  \"a\": {},\n  \"b\": -3\n}");
}

}  // namespace
}  // namespace orvane
