/*
 * Checks the JSON form of the settings record against stored fixture files and against
 * nlohmann-json as a second reader. Writing goes through settings_to_json and reading through
 * settings_from_json. Both return a result whose ok() is checked before its value or error is
 * used. The tests cover exact output in key order, a write-read-write round trip that must give
 * the same text, paths with no UTF-8 form, defaults for missing keys, the full port range, and a
 * table of bad inputs, each with its exact message and position.
 */
#include "show/settings.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/utf8_path.h"
#include "support/temp_dir.h"
#include "support/this_system.h"

namespace orvane {
namespace {

// The fixture is found through ORVANE_SOURCE_DIR, so the test does not depend on the directory it
// runs in.
std::string fixture(const char* name) {
  return test::read_file(std::filesystem::path(ORVANE_SOURCE_DIR) / "tests/show/fixtures" / name);
}

// Only id and time are set and every other field keeps Cue's default, so these two are the only
// cue values the fixture text depends on.
Cue fixed_cue(const char* id, const char* time) {
  Cue c;
  c.id = id;
  c.time = time;
  return c;
}

TEST(Settings, DefaultsWrittenInKeyOrder) {
  auto text = settings_to_json(default_settings());
  ASSERT_TRUE(text.ok());
  // The comparison is byte for byte, so any change in key order, spacing or number form in the
  // writer fails here.
  EXPECT_EQ(*text, fixture("default_settings.json"));
}

TEST(Settings, FullRecordWrittenInKeyOrderAndReadBack) {
  Settings s;
  s.device = "Scarlett 2i2";
  s.channel = 3;
  s.fps = FpsMode::Fps25;
  s.host = "10.0.0.5";
  s.port = 7010;
  s.opts.lossAction = LossAction::Backup;
  s.opts.extraTargets = {Target{true, "10.0.0.6", 7000, "B"}};
  // The second cue's time is earlier than the first's, so the id check after the read-back shows
  // that reading keeps file order instead of sorting by time.
  s.cues = {fixed_cue("1-0", "00:00:10:00"), fixed_cue("1-1", "00:00:05:00")};
  s.cues[0].ends = {LayerEnd{2, "00:00:20:00"}};
  s.ltc2 = true;
  s.device2 = "USB";
  // The u64 maximum, paired with savedHash below, checks that the largest 64-bit values are
  // written and read back without rounding.
  s.channel2 = 18446744073709551615ULL;
  // Quotes, a backslash and non-ASCII characters exercise escaping in the written path.
  s.project = path_from_utf8("/shows/Tour \"A\"\\B 台北.orvs");
  s.savedHash = 18446744073709551615ULL;
  // An empty entry in recent is kept in the list and written like any other.
  s.recent = {"/shows/a.orvs", ""};
  s.locked = true;
  s.onTop = true;
  s.lang = "fr";
  s.showInput = false;
  s.showCueTools = false;
  s.showLog = false;
  s.autoUpdate = false;

  auto text = settings_to_json(s);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(*text, fixture("full_settings.json"));

  // nlohmann-json reads the same document.
  const auto oracle = nlohmann::json::parse(*text);
  // The path must come back unescaped, exactly as it was given.
  EXPECT_EQ(oracle["project"], "/shows/Tour \"A\"\\B 台北.orvs");
  EXPECT_EQ(oracle["savedHash"].get<std::uint64_t>(), 18446744073709551615ULL);

  auto back = settings_from_json(*text);
  ASSERT_TRUE(back.ok()) << back.error().text();
  auto again = settings_to_json(*back);
  ASSERT_TRUE(again.ok());
  // Writing what was read must give the same text, so reading drops nothing that writing puts out.
  EXPECT_EQ(*again, *text);
  EXPECT_EQ(back->cues[0].id, "1-0");  // file order kept, ids kept
  EXPECT_EQ(back->lang, "fr");
}

// A path that no text names (bytes that are not UTF-8 on Linux, a lone
// UTF-16 surrogate on Windows) fails the whole write: a text with U+FFFD in
// its place would name another file.
TEST(Settings, PathWithoutTextFormFailsTheWrite) {
  for (const std::filesystem::path& name : test::names_without_text()) {
    SCOPED_TRACE(utf8_of(name));
    Settings s;
    std::filesystem::path bad = path_from_utf8("/bad");
    bad += name;
    bad += ".orvs";
    // The bad path comes second, after a good one, so one bad entry must fail the whole write
    // rather than be skipped.
    s.recent = {"/ok", bad};
    auto text = settings_to_json(s);
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(text.error(), "path contains invalid UTF-8 characters");
    s.recent.clear();
    // recent is cleared first, so this failure can only come from project.
    s.project = name;
    EXPECT_FALSE(settings_to_json(s).ok());
  }
  Settings s;
  // A path a text names is written as that text.
  s.project = path_from_utf8("/shows/🎭 台北.orvs");
  auto text = settings_to_json(s);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(nlohmann::json::parse(*text)["project"], "/shows/🎭 台北.orvs");
}

TEST(Settings, MissingKeysTakeDefaults) {
  auto r = settings_from_json("{}");
  ASSERT_TRUE(r.ok());
  // Both records are compared through their written text, so every field is compared.
  EXPECT_EQ(*settings_to_json(*r), *settings_to_json(default_settings()));
  // A partial nested object keeps its other fields at their defaults (deckDelayMs stays 60).
  // Unknown keys of any shape are skipped, and a null project reads as no project.
  auto partial = settings_from_json(R"({"opts": {"armed": false}, "unknown": [1, {"x": null}], "project": null})");
  ASSERT_TRUE(partial.ok()) << partial.error().text();
  EXPECT_FALSE(partial->opts.armed);
  EXPECT_EQ(partial->opts.deckDelayMs, 60u);
  EXPECT_FALSE(partial->project.has_value());
}

// Every port from 0 to 65535 reads, the main one and those of the options:
// the users of each apply their own limits (sending to port 0 fails then).
TEST(Settings, PortZeroReadsWherever) {
  auto r = settings_from_json(R"({"port": 0, "opts": {"restPort": 0, "oscReplyPort": 0,
    "extraTargets": [{"host": "10.0.0.2", "port": 0}]}})");
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(r->port, 0);
  EXPECT_EQ(r->opts.restPort, 0);
  EXPECT_EQ(r->opts.oscReplyPort, 0);
  ASSERT_EQ(r->opts.extraTargets.size(), 1u);
  EXPECT_EQ(r->opts.extraTargets[0].port, 0);
  // The top of the u16 range reads; 70000 fails in the bad-input table below.
  EXPECT_TRUE(settings_from_json(R"({"port": 65535})").ok());
}

// Bad input: each case fails with its message and position, never crashes.
TEST(Settings, BadInputFailsWithPlace) {
  struct Case {
    std::string text;
    std::string message;
  };
  // Ten thousand nested arrays. Under cues the first element already has the wrong type; under an
  // unknown key the reader must descend, and it stops at its depth limit.
  const std::string deep = std::string(10000, '[') + std::string(10000, ']');
  // Among these: a leading byte-order mark is not skipped, a number one past the u64 maximum is
  // read as floating point and rejected, fps must be one of the listed strings, and a duplicate
  // key fails at any depth.
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"{\"device\": \"x\"", "EOF while parsing an object at line 1 column 14"},
      {"{} x", "trailing characters at line 1 column 4"},
      {"[]", "invalid type: sequence, expected struct Settings at line 1 column 0"},
      {"{\"savedHash\": -1}", "invalid value: integer `-1`, expected u64 at line 1 column 16"},
      {"{\"savedHash\": 1.5}", "invalid type: floating point `1.5`, expected u64 at line 1 column 17"},
      {"{\"savedHash\": 18446744073709551616}",
       "invalid type: floating point `1.8446744073709552e19`, expected u64 at line 1 column 34"},
      {"{\"channel\": -1}", "invalid value: integer `-1`, expected u64 at line 1 column 14"},
      {"{\"channel\": 1.0}", "invalid type: floating point `1.0`, expected u64 at line 1 column 15"},
      {"{\"port\": 70000}", "invalid value: integer `70000`, expected u16 at line 1 column 14"},
      {"{\"fps\": 25}", "expected value at line 1 column 9"},
      {"{\"fps\": \"29.97\"}",
       "unknown variant `29.97`, expected one of `auto`, `24`, `25`, `30` at line 1 column 15"},
      {"{\"cues\": [{\"color\": 256}]}", "invalid value: integer `256`, expected u8 at line 1 column 23"},
      {"{\"cues\": [{\"action\": {}}]}", "expected value at line 1 column 23"},
      {"{\"device\": null}", "invalid type: null, expected a string at line 1 column 15"},
      {"{\"recent\": [null]}", "invalid type: null, expected path string at line 1 column 16"},
      {"{\"project\": 5}", "invalid type: integer `5`, expected path string at line 1 column 13"},
      {"{\"lang\": \"en\", \"lang\": \"ja\"}", "duplicate field `lang` at line 1 column 21"},
      {"{\"opts\": {\"extraTargets\": [{\"port\": 1, \"port\": 2}]}}",
       "duplicate field `port` at line 1 column 45"},
      {"{\"cues\": " + deep + "}", "invalid type: sequence, expected struct Cue at line 1 column 10"},
      {"{\"unknown\": " + deep + "}", "recursion limit exceeded at line 1 column 139"},
  };
  // Only the first 60 characters of each input are printed on failure, because the deep inputs are
  // 20000 characters long.
  for (const Case& c : cases) {
    auto r = settings_from_json(c.text);
    ASSERT_FALSE(r.ok()) << c.text.substr(0, 60);
    EXPECT_EQ(r.error().text(), c.message) << c.text.substr(0, 60);
  }
}

}  // namespace
}  // namespace orvane
