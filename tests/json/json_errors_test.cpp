// Error texts and places of the JSON reader: what an operator reads when a
// file is broken, so the wording and the line/column must be exact.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "json/value.h"
#include "show/cue.h"

namespace orvane {
namespace {

// Holds one malformed text and the exact message expected from json::parse for it.
struct ParseCase {
  const char* text;
  const char* error;
};

TEST(JsonParse, MalformedTextGivesDescriptionAndPlace) {
  const ParseCase cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"[] x", "trailing characters at line 1 column 4"},
      {"{}\n\n  ]", "trailing characters at line 3 column 3"},
      {"{", "EOF while parsing an object at line 1 column 1"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"nulx", "expected ident at line 1 column 4"},
      {"01", "invalid number at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-x", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.x", "invalid number at line 1 column 3"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1e+x", "invalid number at line 1 column 4"},
      {"1e400", "number out of range at line 1 column 5"},
      {"\"a", "EOF while parsing a string at line 1 column 2"},
      {"\"\\x\"", "invalid escape at line 1 column 3"},
      {"\"\\u12G4\"", "invalid escape at line 1 column 6"},
      {"\"\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 2"},
      {"\"\\udc00\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"\\ud800x\"", "unexpected end of hex escape at line 1 column 8"},
      {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"\xC3\x28\"", "invalid unicode code point at line 1 column 4"},
      {"[\n1,\n2", "EOF while parsing a list at line 3 column 1"},
      {"x", "expected value at line 1 column 1"},
  };
  for (const ParseCase& c : cases) {
    auto r = json::parse(c.text);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error().text(), c.error) << "input: " << c.text;
  }
}

TEST(JsonParse, NestingLimit) {
  // The limit sits between 127 and 128 levels. The 128th '[' is at column 128, which is where the
  // refusal is reported.
  const std::string ok = std::string(127, '[') + std::string(127, ']');
  EXPECT_TRUE(json::parse(ok).ok());
  const std::string deep = std::string(128, '[') + std::string(128, ']');
  auto r = json::parse(deep);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "recursion limit exceeded at line 1 column 128");
}

TEST(JsonParse, ValuesAndNumberKinds) {
  // Non-negative integers that fit in 64 bits become PosInt, and negative ones become NegInt.
  // 18446744073709551616, one past the largest unsigned value, becomes a Float. 1e-400 underflows
  // to 0.0 without an error, unlike 1e400.
  auto r = json::parse(R"({"b":[true,false,null],"a":"x\u00e9\ud83d\ude00","n":[0,-0,-5,18446744073709551615,18446744073709551616,1.5,1e-400]})");
  ASSERT_TRUE(r.ok()) << r.error().text();
  const json::Value& v = *r;
  ASSERT_TRUE(v.is_object());
  // Keys come out sorted whatever the text's order.
  EXPECT_EQ(v.as_object().begin()->first, "a");
  // The escaped surrogate pair is joined into one four-byte UTF-8 character, not kept as two
  // separate halves.
  EXPECT_EQ(v.find("a")->as_string(), "x\xC3\xA9\xF0\x9F\x98\x80");
  const auto& n = v.find("n")->as_array();
  EXPECT_EQ(n[0].type(), json::Value::Type::PosInt);
  EXPECT_EQ(n[1].type(), json::Value::Type::Float);  // "-0" is a float, as negative zero
  EXPECT_TRUE(std::signbit(n[1].as_float()));
  EXPECT_EQ(n[2].as_neg_int(), -5);
  EXPECT_EQ(n[3].as_pos_int(), UINT64_MAX);
  EXPECT_EQ(n[4].type(), json::Value::Type::Float);
  EXPECT_EQ(n[5].as_float(), 1.5);
  EXPECT_EQ(n[6].as_float(), 0.0);
}

TEST(JsonParse, LaterDuplicateKeyWins) {
  // The object keeps one member per key, so the size is 2, and the second "a" replaces the first.
  auto r = json::parse(R"({"a":1,"b":2,"a":3})");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->as_object().size(), 2u);
  EXPECT_EQ(r->find("a")->as_pos_int(), 3u);
}

// Reading a cue from text (the settings-file path) and from a parsed value
// (the project and import path): the same rules, positions only on text.
struct RecordCase {
  const char* text;
  const char* from_text;   // error text on the text path
  const char* from_value;  // error text on the value path (nullptr: same as from_text without a place)
};

TEST(JsonRecords, CueFieldErrors) {
  // Positions on the text path point to the end of the offending value. In {"deck":"60"} column 12
  // is the closing quote of "60", while a sequence or map is reported at its opening bracket:
  // column 8 in {"deck":[1]}. For "action", a number, an empty map or a map with two keys gets
  // only the parser's "expected value" on text. The value path gives a typed message for those
  // instead.
  const RecordCase cases[] = {
      {R"({"deck":"60"})", "invalid type: string \"60\", expected u32 at line 1 column 12", nullptr},
      {R"({"deck":1.0})", "invalid type: floating point `1.0`, expected u32 at line 1 column 11", nullptr},
      {R"({"deck":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 10", nullptr},
      {R"({"deck":4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 18", nullptr},
      {R"({"deck":null})", "invalid type: null, expected u32 at line 1 column 12", nullptr},
      {R"({"deck":[1]})", "invalid type: sequence, expected u32 at line 1 column 8", nullptr},
      {R"({"color":256})", "invalid value: integer `256`, expected u8 at line 1 column 12", nullptr},
      {R"({"locked":1})", "invalid type: integer `1`, expected a boolean at line 1 column 11", nullptr},
      {R"({"locked":"true"})", "invalid type: string \"true\", expected a boolean at line 1 column 16", nullptr},
      {R"({"label":{}})", "invalid type: map, expected a string at line 1 column 9", nullptr},
      {R"({"ends":{}})", "invalid type: map, expected a sequence at line 1 column 8", nullptr},
      {R"({"ends":[{"layer":"x"}]})", "invalid type: string \"x\", expected u32 at line 1 column 21", nullptr},
      {R"({"ends":[3]})", "invalid type: integer `3`, expected struct LayerEnd at line 1 column 10", nullptr},
      {R"({"fadeIn":"1"})", "invalid type: string \"1\", expected f32 at line 1 column 13", nullptr},
      {R"({"fadeIn":1e300})",
       "invalid value: floating point `1e300`, expected a finite f32 at line 1 column 15", nullptr},
      {R"({"action":"play"})",
       "unknown variant `play`, expected one of `column`, `clip`, `clearlayer`, `clear` at line 1 column 16", nullptr},
      {R"({"action":"Clip"})",
       "unknown variant `Clip`, expected one of `column`, `clip`, `clearlayer`, `clear` at line 1 column 16", nullptr},
      {R"({"action":5})", "expected value at line 1 column 11", "invalid type: integer `5`, expected string or map"},
      {R"({"action":{}})", "expected value at line 1 column 12", "invalid value: map, expected map with a single key"},
      {R"({"action":{"clip":1}})", "invalid type: integer `1`, expected unit at line 1 column 19", nullptr},
      {R"({"action":{"clip":null,"x":null}})", "expected value at line 1 column 22",
       "invalid value: map, expected map with a single key"},
      {R"(5)", "invalid type: integer `5`, expected struct Cue at line 1 column 1", nullptr},
  };
  for (const RecordCase& c : cases) {
    auto t = json::read_from_text<Cue>(c.text, [](json::Reader& r) { return read_cue(r); });
    ASSERT_FALSE(t.ok()) << c.text;
    EXPECT_EQ(t.error().text(), c.from_text) << "input: " << c.text;

    auto parsed = json::parse(c.text);
    ASSERT_TRUE(parsed.ok()) << c.text;
    auto v = json::read_from_value<Cue>(*parsed, [](json::Reader& r) { return read_cue(r); });
    ASSERT_FALSE(v.ok()) << c.text;
    // The value path carries no position, so when no separate text is given, the expectation is
    // the text path's message cut at its last " at line ".
    std::string expected = c.from_value ? c.from_value : c.from_text;
    if (!c.from_value) expected = expected.substr(0, expected.rfind(" at line "));
    EXPECT_EQ(v.error().text(), expected) << "input: " << c.text;
  }
}

TEST(JsonRecords, DuplicateFieldFailsOnlyOnTextPath) {
  // The second "deck" key ends at column 16, where the text reader notices the repeat. json::parse
  // has already kept only the later value, so the value path sees one deck, equal to 2.
  const char* text = R"({"deck":1,"deck":2})";
  auto t = json::read_from_text<Cue>(text, [](json::Reader& r) { return read_cue(r); });
  ASSERT_FALSE(t.ok());
  EXPECT_EQ(t.error().text(), "duplicate field `deck` at line 1 column 16");
  // Unknown keys may repeat: they are skipped.
  EXPECT_TRUE((json::read_from_text<Cue>(R"({"x":1,"x":2})", [](json::Reader& r) { return read_cue(r); })).ok());

  auto v = json::read_from_value<Cue>(*json::parse(text), [](json::Reader& r) { return read_cue(r); });
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(v->deck, 2u);
}

TEST(JsonRecords, FirstFaultInFileOrderOnTextPathInKeyOrderOnValuePath) {
  // The text path stops at "layer", the first bad field in the file. The value path walks the
  // parsed object in sorted key order, where "deck" comes before "layer", so it reports "b".
  const char* text = R"({"layer":"a","deck":"b"})";
  auto t = json::read_from_text<Cue>(text, [](json::Reader& r) { return read_cue(r); });
  ASSERT_FALSE(t.ok());
  EXPECT_EQ(t.error().message, "invalid type: string \"a\", expected u32");
  auto v = json::read_from_value<Cue>(*json::parse(text), [](json::Reader& r) { return read_cue(r); });
  ASSERT_FALSE(v.ok());
  EXPECT_EQ(v.error().message, "invalid type: string \"b\", expected u32");
}

TEST(JsonRecords, TrailingTextAfterRecord) {
  auto t = json::read_from_text<Cue>("{} x", [](json::Reader& r) { return read_cue(r); });
  ASSERT_FALSE(t.ok());
  EXPECT_EQ(t.error().text(), "trailing characters at line 1 column 4");
}

TEST(JsonRecords, MalformedInsideRecordKeepsParserMessage) {
  auto t = json::read_from_text<Cue>("{\n  \"deck\": 1\n", [](json::Reader& r) { return read_cue(r); });
  ASSERT_FALSE(t.ok());
  EXPECT_EQ(t.error().text(), "EOF while parsing an object at line 3 column 0");
  t = json::read_from_text<Cue>("{\n  \"deck\": 1,\n", [](json::Reader& r) { return read_cue(r); });
  ASSERT_FALSE(t.ok());
  EXPECT_EQ(t.error().text(), "EOF while parsing a value at line 3 column 0");
}

}  // namespace
}  // namespace orvane
