/*
 * Checks that Options and its Target entries write to JSON and read back, comparing two readers:
 * json::read_from_text on the raw text, and json::read_from_value on a tree from json::parse. The
 * two readers must agree on results and messages except where a test shows they differ. It also
 * covers the variant forms for loss, recover and FPS modes, the rules that pick the effective loss
 * and recover actions, and the FPS labels, which depend on the language.
 */
#include "show/options.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "i18n/tr.h"
#include "json/reader.h"
#include "json/value.h"
#include "json/writer.h"

namespace orvane {
namespace {

// Serialises through the project's writer; pretty selects the indented form shown in
// DefaultsWrittenPrettyInKeyOrder, otherwise the compact form with no spaces.
std::string to_json(const Options& o, bool pretty) {
  json::Writer w(pretty);
  write_json(w, o);
  return w.take();
}

// Reads options from text (the settings-file path) and from a parsed value
// (the project path); both must agree on success and on the message.
struct ReadBoth {
  Result<Options, json::Error> text;
  Result<Options, json::Error> value;
};

// When json::parse rejects the text, the value side carries that parse error, so both sides fail
// together and the cases below can assert on both.
ReadBoth read_both(std::string_view text) {
  auto from_text = json::read_from_text<Options>(text, read_options);
  auto parsed = json::parse(text);
  if (!parsed.ok()) return {std::move(from_text), fail(parsed.error())};
  return {std::move(from_text), json::read_from_value<Options>(*parsed, read_options)};
}

// Keys come out in a fixed order, unset actions as null and an empty target list as []; the
// expected text pins that layout, so reordering the writes breaks it.
TEST(Options, DefaultsWrittenPrettyInKeyOrder) {
  json::Writer w(true);
  w.begin_object();
  w.key("opts");
  write_json(w, default_options());
  w.end_object();
  EXPECT_EQ(w.str(),
            "{\n"
            "  \"opts\": {\n"
            "    \"armed\": true,\n"
            "    \"deckDelayMs\": 60,\n"
            "    \"clearBeforeSwitch\": false,\n"
            "    \"clearAddress\": \"/composition/disconnectall\",\n"
            "    \"lossTimeoutMs\": 500,\n"
            "    \"onLossOsc\": \"\",\n"
            "    \"onRecoverOsc\": \"\",\n"
            "    \"lossAction\": null,\n"
            "    \"backupLayer\": 1,\n"
            "    \"backupColumn\": 1,\n"
            "    \"recoverAction\": null,\n"
            "    \"restPort\": 8080,\n"
            "    \"oscReplyPort\": 7001,\n"
            "    \"keepArenaTransition\": false,\n"
            "    \"lookaheadFrames\": 0,\n"
            "    \"extraTargets\": []\n"
            "  }\n"
            "}");
}

TEST(Options, EmptyObjectReadsAsDefaultsAndTargetDefaults) {
  auto r = read_both("{}");
  ASSERT_TRUE(r.text.ok());
  ASSERT_TRUE(r.value.ok());
  EXPECT_EQ(*r.text, default_options());
  EXPECT_EQ(*r.value, default_options());

  // Targets read from an empty object take defaults too: enabled, port 7000, empty host and name.
  auto t = json::read_from_text<Target>("{}", read_target);
  ASSERT_TRUE(t.ok());
  json::Writer w(false);
  write_json(w, *t);
  EXPECT_EQ(w.str(), R"({"enabled":true,"host":"","port":7000,"name":""})");
}

// Values sit at the type edges: 4294967295 is the largest u32, 65535 the largest u16, and -2
// exercises the signed lookahead, so a narrowing write or read would show up.
TEST(Options, RoundTripKeepsEveryFieldAndUnsetActions) {
  Options o;
  o.armed = false;
  o.deckDelayMs = 4294967295u;
  o.clearBeforeSwitch = true;
  o.clearAddress = "/x \"q\"";
  o.lossTimeoutMs = 0;
  o.onLossOsc = "/a i 1";
  o.onRecoverOsc = "/b";
  o.lossAction = LossAction::FreePlay;
  o.backupLayer = 3;
  o.backupColumn = 4;
  // An unset recover action must survive as null, not come back as Nothing.
  o.recoverAction = std::nullopt;
  o.restPort = 0;  // any port reads back; its users apply their own limits
  o.oscReplyPort = 65535;
  o.keepArenaTransition = true;
  o.lookaheadFrames = -2;
  o.extraTargets = {Target{false, "10.0.0.2", 7001, "left"}, Target{}, Target{true, "10.0.0.3", 0, ""}};
  for (bool pretty : {true, false}) {
    const std::string text = to_json(o, pretty);
    // Pretty output puts one space after each colon and compact output none, hence the optional
    // space in the searched text.
    EXPECT_NE(text.find("\"lookaheadFrames\":" + std::string(pretty ? " " : "") + "-2"), std::string::npos);
    EXPECT_NE(text.find("\"recoverAction\":" + std::string(pretty ? " " : "") + "null"), std::string::npos);
    auto r = read_both(text);
    ASSERT_TRUE(r.text.ok()) << r.text.error().text();
    ASSERT_TRUE(r.value.ok()) << r.value.error().text();
    EXPECT_EQ(*r.text, o);
    EXPECT_EQ(*r.value, o);
    // An independent parser sees the same document.
    EXPECT_EQ(nlohmann::json::parse(text)["extraTargets"][0]["host"], "10.0.0.2");
  }
}

// A variant reads either as a plain string or as a one-key map whose value is null, and a JSON
// null leaves the action unset.
TEST(Options, EnumerationForms) {
  struct Case {
    const char* text;
    std::optional<LossAction> loss;
    std::optional<RecoverAction> recover;
  };
  const Case cases[] = {
      {R"({"lossAction": null})", std::nullopt, std::nullopt},
      {R"({"lossAction": "clearAll"})", LossAction::ClearAll, std::nullopt},
      {R"({"lossAction": {"clearAll": null}})", LossAction::ClearAll, std::nullopt},
      {R"({"lossAction": "backup", "recoverAction": "refire"})", LossAction::Backup, RecoverAction::Refire},
      {R"({"recoverAction": {"custom": null}})", std::nullopt, RecoverAction::Custom},
  };
  for (const Case& c : cases) {
    auto r = read_both(c.text);
    ASSERT_TRUE(r.text.ok()) << c.text << ": " << r.text.error().text();
    ASSERT_TRUE(r.value.ok()) << c.text << ": " << r.value.error().text();
    EXPECT_EQ(r.text->lossAction, c.loss) << c.text;
    EXPECT_EQ(r.text->recoverAction, c.recover) << c.text;
    EXPECT_EQ(*r.text, *r.value) << c.text;
  }
}

// Variant names are case-sensitive, so ClearAll fails where clearAll works; 70000 exceeds 65535,
// 2147483648 is one past the largest i32, and 1.0 is refused for u32 even though it is whole.
TEST(Options, BadValuesFailWithTheirMessages) {
  struct Case {
    const char* text;
    const char* message;  // the same on both paths (the text path adds a place)
  };
  const Case cases[] = {
      {R"({"lossAction": "ClearAll"})",
       "unknown variant `ClearAll`, expected one of `nothing`, `clearAll`, `backup`, `custom`, `freePlay`"},
      {R"({"recoverAction": "again"})", "unknown variant `again`, expected one of `nothing`, `refire`, `custom`"},
      {R"({"extraTargets": [{"port": 70000}]})", "invalid value: integer `70000`, expected u16"},
      {R"({"extraTargets": {}})", "invalid type: map, expected a sequence"},
      {R"({"armed": null})", "invalid type: null, expected a boolean"},
      {R"({"deckDelayMs": -1})", "invalid value: integer `-1`, expected u32"},
      {R"({"deckDelayMs": 1.0})", "invalid type: floating point `1.0`, expected u32"},
      {R"({"lookaheadFrames": 2147483648})", "invalid value: integer `2147483648`, expected i32"},
      {R"({"clearAddress": 5})", "invalid type: integer `5`, expected a string"},
      {R"({"restPort": "8080"})", "invalid type: string \"8080\", expected u16"},
      {R"([])", "invalid type: sequence, expected struct Options"},
  };
  for (const Case& c : cases) {
    auto r = read_both(c.text);
    ASSERT_FALSE(r.text.ok()) << c.text;
    ASSERT_FALSE(r.value.ok()) << c.text;
    EXPECT_EQ(r.text.error().message, c.message) << c.text;
    // The text path adds a position, so its line is never left at zero here.
    EXPECT_NE(r.text.error().line, 0u) << c.text;
    EXPECT_EQ(r.value.error().message, c.message) << c.text;
  }
}

// A number where a variant belongs is where the two paths part: the text reader fails with a bare
// "expected value", while the value reader names the type it got.
TEST(Options, WrongKindOfActionDiffersByPath) {
  auto r = read_both(R"({"lossAction": 1})");
  ASSERT_FALSE(r.text.ok());
  ASSERT_FALSE(r.value.ok());
  EXPECT_EQ(r.text.error().message, "expected value");
  EXPECT_EQ(r.value.error().message, "invalid type: integer `1`, expected string or map");
  // Duplicate keys are checked only through the text path here.
  auto dup = json::read_from_text<Options>(R"({"armed": true, "armed": false})", read_options);
  ASSERT_FALSE(dup.ok());
  EXPECT_EQ(dup.error().message, "duplicate field `armed`");
}

// FPS modes follow the same variant forms: the string "25" reads as Fps25, a bare 25 fails on both
// paths, and an unknown string lists the accepted names.
TEST(Options, FpsModeForms) {
  auto read = [](std::string_view text) { return json::read_from_text<FpsMode>(text, read_fps_mode); };
  ASSERT_TRUE(read(R"("25")").ok());
  EXPECT_EQ(*read(R"("25")"), FpsMode::Fps25);
  EXPECT_EQ(*read(R"({"auto": null})"), FpsMode::Auto);
  EXPECT_FALSE(read("25").ok());
  auto bad = read(R"("29.97")");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().message, "unknown variant `29.97`, expected one of `auto`, `24`, `25`, `30`");
  auto parsed = json::parse("25");
  auto from_value = json::read_from_value<FpsMode>(*parsed, read_fps_mode);
  ASSERT_FALSE(from_value.ok());
  EXPECT_EQ(from_value.error().message, "invalid type: integer `25`, expected string or map");
}

// Blank OSC text, here a space, a tab and U+3000, counts as empty and gives Nothing; non-blank
// text gives Custom; an explicit action overrides both.
TEST(Options, EffectiveActions) {
  Options o;
  o.onLossOsc = " \t\u3000";
  EXPECT_EQ(effective_loss_action(o), LossAction::Nothing);
  o.onLossOsc = "/composition/disconnectall";
  EXPECT_EQ(effective_loss_action(o), LossAction::Custom);
  o.lossAction = LossAction::Backup;
  EXPECT_EQ(effective_loss_action(o), LossAction::Backup);

  Options p;
  EXPECT_EQ(effective_recover_action(p), RecoverAction::Nothing);
  p.onRecoverOsc = "/x";
  EXPECT_EQ(effective_recover_action(p), RecoverAction::Custom);
  // An explicit Nothing wins even though onRecoverOsc is set.
  p.recoverAction = RecoverAction::Nothing;
  EXPECT_EQ(effective_recover_action(p), RecoverAction::Nothing);
}

// Labels follow the global language, which is saved and restored so later tests see the one they
// started with; numeric modes keep their digits in each language shown.
TEST(Options, FpsModeLabels) {
  const Language saved = current_language();
  set_language(Language::English);
  EXPECT_EQ(fps_mode_label(FpsMode::Auto), "Auto detect");
  EXPECT_EQ(fps_mode_label(FpsMode::Fps30), "30");
  set_language(Language::TraditionalChinese);
  EXPECT_EQ(fps_mode_label(FpsMode::Auto), "自動偵測");
  EXPECT_EQ(fps_mode_label(FpsMode::Fps24), "24");
  set_language(Language::Japanese);
  EXPECT_EQ(fps_mode_label(FpsMode::Auto), "自動検出");
  EXPECT_EQ(fps_mode_label(FpsMode::Fps25), "25");
  set_language(saved);
}

}  // namespace
}  // namespace orvane
