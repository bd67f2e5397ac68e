// Reading Arena's composition document: decks, names and the three clip
// walkers, alone and through the fake Arena.

#include "arena/composition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arena/arena.h"
#include "support/fake_arena.h"
#include "support/peers.h"

namespace orvane::arena {
namespace {

using test::FakeArena;
using test::FakeClip;
using test::FakeComposition;
using test::RestReply;

// Expected error when the body is JSON but holds no usable "decks" array.
const std::string kNoDecks = "Arena 的回應裡沒有 deck 清單（decks）";

// On a parse failure this returns a null value, so the test records the failure and carries on.
json::Value parse(std::string_view text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v.ok()) << text;
  return v.ok() ? *v : json::Value();
}

// Only one level of {"value": …} is removed, and an object without "value" comes back whole.
TEST(ParamValue, UnwrapsOneParameterObject) {
  const json::Value doc = parse(R"({
    "plain": 5, "wrapped": {"value": 6}, "object": {"other": 1}, "null": {"value": null},
    "nested": {"value": {"value": 3}}, "array": [1]})");
  EXPECT_EQ(*param_value(doc, "plain"), json::Value(5));
  EXPECT_EQ(*param_value(doc, "wrapped"), json::Value(6));
  EXPECT_EQ(*param_value(doc, "object"), parse(R"({"other": 1})"));
  // A wrapped null is returned as a null value, not as nullptr.
  EXPECT_EQ(*param_value(doc, "null"), json::Value());
  EXPECT_EQ(*param_value(doc, "nested"), parse(R"({"value": 3})"));
  EXPECT_EQ(*param_value(doc, "array"), parse("[1]"));
  // nullptr means the key is absent or the document is not an object.
  EXPECT_EQ(param_value(doc, "missing"), nullptr);
  EXPECT_EQ(param_value(json::Value(5), "plain"), nullptr);
}

// Deck numbers are 1-based positions, and an entry that is not an object still uses up a number.
TEST(ParseDecks, ReadsNamesNumbersAndSelection) {
  auto decks = parse_decks(R"({"decks": [
      {"name": {"value": "  Intro  "}, "selected": {"value": false}},
      {"name": "\u3000Main\n", "selected": true},
      {"name": {"value": 7}, "selected": {"value": "true"}},
      "not a deck",
      {"selected": {"value": true}},
      {"name": {"value": "End"}, "selected": 1}
    ]})");
  ASSERT_TRUE(decks.ok()) << decks.error();
  // Names are trimmed, including the ideographic space and the newline. A non-string name becomes
  // empty. Only a boolean true, plain or wrapped, marks a deck selected; "true" and 1 do not.
  EXPECT_EQ(*decks, (std::vector<ArenaDeck>{{"Intro", 1, false},
                                            {"Main", 2, true},
                                            {"", 3, false},
                                            {"", 4, false},
                                            {"", 5, true},
                                            {"End", 6, false}}));
  auto empty = parse_decks(R"({"decks": []})");
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());
}

// Unparsable bodies, including empty, truncated and invalid UTF-8, get the "not JSON" prefix plus
// the parser's own error text.
TEST(ParseDecks, FailsOnNonJsonAndMissingDecks) {
  for (const char* body : {"<html><body>Not found</body></html>", "", "{\"decks\": [", "\xff"}) {
    auto r = parse_decks(body);
    ASSERT_FALSE(r.ok()) << body;
    EXPECT_EQ(r.error(), "Arena 回的不是 JSON：" + json::parse(body).error().text());
  }
  // A wrapped, null, string or wrongly cased "decks" counts as missing.
  for (const char* body : {"{}", "[]", "null", R"({"decks": {"value": []}})", R"({"decks": null})",
                           R"({"Decks": []})", R"({"decks": "A"})"}) {
    auto r = parse_decks(body);
    ASSERT_FALSE(r.ok()) << body;
    EXPECT_EQ(r.error(), kNoDecks) << body;
  }
}

TEST(DuplicateNames, FirstNumberWinsAndEachDuplicateIsListedOnce) {
  const auto decks_named = [](std::vector<std::string> names) {
    json::Value::Array a;
    // Builds decks that carry only a name, so their numbers are their 1-based positions.
    for (auto& n : names) a.push_back(json::Value(json::Value::Object{{"name", json::Value(n)}}));
    return collect_decks(a);
  };
  struct Case {
    std::vector<std::string> names;
    DeckNameMap map;
    std::vector<std::string> duplicates;
  };
  // Names are compared after trimming but case-sensitively. Empty names are never mapped or
  // reported, and duplicates appear in the order they first repeat: B at position 4 before A at
  // position 6.
  const std::vector<Case> cases = {
      {{"A", "B", "A"}, {{"A", 1}, {"B", 2}}, {"A"}},
      {{"A", "A", "A", "B"}, {{"A", 1}, {"B", 4}}, {"A"}},
      {{" A", "A ", "a"}, {{"A", 1}, {"a", 3}}, {"A"}},
      {{"", "B", "", "B", "A", "A"}, {{"B", 2}, {"A", 5}}, {"B", "A"}},
      {{}, {}, {}},
  };
  for (const Case& c : cases) {
    const auto [map, duplicates] = duplicate_names(decks_named(c.names));
    EXPECT_EQ(map, c.map);
    EXPECT_EQ(duplicates, c.duplicates);
  }
  // A deck whose name is not a string has no name but keeps its number.
  auto decks = parse_decks(R"({"decks": [{"name": 1}, {"name": "B"}]})");
  ASSERT_TRUE(decks.ok());
  // The deck named 1 takes number 1 but no name, so "B" keeps 2.
  EXPECT_EQ(duplicate_names(*decks).first, (DeckNameMap{{"B", 2}}));
}

// One document with every clip shape the walkers tell apart.
const char* kClipsDoc = R"({
  "name": {"value": "Walk"},
  "layers": [
    {"clips": [
      {"name": {"value": "Intro"}, "connected": {"value": "Connected"}, "transporttype": {"value": "SMPTE 1"},
       "video": {"fileinfo": {"duration_ms": 10000}}},
      {"name": {"value": "Held"}, "connected": {"value": "Disconnected"}, "transporttype": {"value": "SMPTE 2"},
       "video": {"fileinfo": {"duration_ms": 0}}},
      {"name": {"value": "Nothing"}, "connected": {"value": "Empty"}, "transporttype": {"value": "SMPTE 1"}},
      {"name": {"value": "Space"}, "connected": {"value": "Connected & previewing"},
       "transporttype": {"value": "SMPTE 1 "}},
      {"name": {"value": "No state"}, "transporttype": {"value": "SMPTE 1"}},
      7,
      {"name": 42, "connected": "Connected", "transporttype": "SMPTE 2",
       "video": {"fileinfo": {"duration_ms": "100"}}},
      {"name": {"value": "Timeline"}, "connected": {"value": "Connected"}, "transporttype": {"value": "Timeline"}},
      {"name": {"value": "lower"}, "connected": {"value": "connected"}, "transporttype": {"value": "SMPTE 1"},
       "video": {"fileinfo": {"duration_ms": 2.5}}},
      {"name": {"value": "Bare"}, "connected": {"value": "Connected"}, "transporttype": {"value": "SMPTE"}},
      {"name": {"value": "Number state"}, "connected": {"value": 1}, "transporttype": {"value": "SMPTE 1"}},
      {"name": {"value": " Short "}, "connected": {"value": "Connecte"}, "transporttype": {"value": "SMPTE 1"},
       "video": {"fileinfo": {"duration_ms": -5}}},
      {"name": {"value": "Live 2"}, "connected": {"value": "Connected & previewing"},
       "transporttype": {"value": "SMPTE 2"}, "video": {"fileinfo": {"duration_ms": {"value": 5}}}}
    ]},
    "not a layer",
    {"clips": {"value": [{"connected": "Connected", "transporttype": "SMPTE 1"}]}},
    {"name": "no clips"},
    {"clips": [null, {"name": {"value": "Top"}, "connected": {"value": "Connected"},
                      "transporttype": {"value": "SMPTE 2"}, "video": {"fileinfo": {"duration_ms": 1e3}}}]}
  ]
})";

// Non-object layers and clips still use up their numbers. "not a layer" is layer 2, wrapped clips
// on layer 3 are not read, and the null clip pushes "Top" to slot 2 of layer 5.
TEST(ClipWalkers, EachAppliesItsOwnTests) {
  // Only "SMPTE 1" or "SMPTE 2" exactly counts. Lowercase, truncated and "Disconnected" states are
  // accepted, while a missing or numeric state or "Empty" is not. The duration must be a positive
  // unwrapped number, so 0, −5, "100" and {"value": 5} give none.
  EXPECT_EQ(collect_smpte_clips(kClipsDoc), (std::vector<SmpteClipInfo>{
                                                {"Intro", 1, 1, 1, 10000.0},
                                                {"Held", 1, 2, 2, std::nullopt},
                                                {"", 1, 7, 2, std::nullopt},
                                                {"lower", 1, 9, 1, 2.5},
                                                {" Short ", 1, 12, 1, std::nullopt},
                                                {"Live 2", 1, 13, 2, std::nullopt},
                                                {"Top", 5, 2, 2, 1000.0},
                                            }));
  // This walker also accepts the "SMPTE 1 " with a trailing space and a bare "SMPTE" transport,
  // but applies the same state cases; names are kept untrimmed.
  EXPECT_EQ(collect_smpte_clip_names(kClipsDoc), (std::vector<ArenaSmpteClip>{
                                                     {"Intro", 1, 1},
                                                     {"Held", 1, 2},
                                                     {"Space", 1, 4},
                                                     {"", 1, 7},
                                                     {"lower", 1, 9},
                                                     {"Bare", 1, 10},
                                                     {" Short ", 1, 12},
                                                     {"Live 2", 1, 13},
                                                     {"Top", 5, 2},
                                                 }));
  // Here "Disconnected", "connected" and "Connecte" are left out, while "Connected" and "Connected
  // & previewing" stay in.
  EXPECT_EQ(collect_connected_smpte_clips(kClipsDoc), (std::vector<SmpteClipRef>{
                                                          {1, 1, 1},
                                                          {1, 7, 2},
                                                          {1, 13, 2},
                                                          {5, 2, 2},
                                                      }));
}

// Bodies that are not a composition, including an unterminated document, give empty lists rather
// than errors.
TEST(ClipWalkers, AnythingButACompositionGivesNothing) {
  for (const char* body : {"", "<html></html>", "[]", "null", "{}", R"({"layers": {"value": []}})",
                           R"({"layers": null})", R"({"layers": [[{"connected": "Connected"}]]})",
                           R"({"layers": [{"clips": [{"connected": "Connected", "transporttype": "SMPTE 1"}]})"}) {
    EXPECT_TRUE(collect_smpte_clips(body).empty()) << body;
    EXPECT_TRUE(collect_smpte_clip_names(body).empty()) << body;
    EXPECT_TRUE(collect_connected_smpte_clips(body).empty()) << body;
  }
}

TEST(ArenaInterfaces, TransportTypeAddress) {
  EXPECT_EQ(transporttype_address(2, 13), "/composition/layers/2/clips/13/transporttype");
  EXPECT_EQ(smpte_input_of("SMPTE 1"), 1);
  EXPECT_EQ(smpte_input_of("SMPTE 2"), 2);
  // Any input other than 1 or 2 maps to 0.
  EXPECT_EQ(smpte_input_of("SMPTE 3"), 0);
}

// ---------------------------------------------------------------- through REST

FakeComposition show() {
  // The selected deck's name is padded and two decks share "Opening", so fetching shows trimming
  // and keeps the repeated deck name.
  FakeComposition c;
  c.name = "Festival";
  c.decks = {{"Opening", false}, {" Main ", true}, {"Opening", false}};
  c.layers = {
      {FakeClip{"Intro", "Connected", "SMPTE 1", 12000.0}, FakeClip::empty(),
       FakeClip{"Loop", "Connected", "Timeline", std::nullopt}},
      {FakeClip{"Waiting", "Disconnected", "SMPTE 2", 5000.0},
       FakeClip{"Playing", "Connected & previewing", "SMPTE 2", std::nullopt}},
  };
  return c;
}

TEST(FetchDecks, ReadsNameDecksAndClipsInOneRead) {
  ORVANE_SKIP_WITHOUT_PEERS();
  FakeArena arena;
  // The body arrives chunked, so fetching must reassemble it.
  arena.set_reply(RestReply::chunked(show().to_json(), {100}, "x"));
  auto list = fetch_decks(" 127.0.0.1 ", arena.rest_port());
  ASSERT_TRUE(list.ok()) << list.error();
  // The clip names come from the SMPTE name walker: the Timeline clip "Loop" and the empty slot
  // are left out, and the Disconnected "Waiting" stays in.
  EXPECT_EQ(*list, (DeckList{"Festival",
                             {{"Opening", 1, false}, {"Main", 2, true}, {"Opening", 3, false}},
                             {{"Intro", 1, 1}, {"Waiting", 2, 1}, {"Playing", 2, 2}}}));
  // Name, decks and clips all come from a single HTTP request.
  EXPECT_EQ(arena.requests().size(), 1u);

  // A non-string composition name and an empty deck list give an empty DeckList, not an error.
  arena.set_composition(R"({"name": 5, "decks": []})");
  list = fetch_decks("127.0.0.1", arena.rest_port());
  ASSERT_TRUE(list.ok());
  EXPECT_EQ(*list, DeckList{});
}

TEST(FetchDecks, PassesOnEveryError) {
  ORVANE_SKIP_WITHOUT_PEERS();
  FakeArena arena;
  arena.set_reply(RestReply::json("<!DOCTYPE html><p>Webserver</p>"));
  auto r = fetch_decks("127.0.0.1", arena.rest_port());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Arena 回的不是 JSON：" + json::parse("<!DOCTYPE html><p>Webserver</p>").error().text());

  // Layers without decks still fail with the missing-decks error.
  arena.set_composition(R"({"name": {"value": "x"}, "layers": []})");
  r = fetch_decks("127.0.0.1", arena.rest_port());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), kNoDecks);

  // A non-200 status is reported with its status line, even when the body is valid JSON.
  arena.set_reply(RestReply::json("{}", "HTTP/1.1 401 Unauthorized"));
  r = fetch_decks("127.0.0.1", arena.rest_port());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Arena 回應 HTTP/1.1 401 Unauthorized");
}

TEST(FetchConnectedSmpteClips, ListsWhatArenaPlaysNow) {
  ORVANE_SKIP_WITHOUT_PEERS();
  FakeArena arena;
  arena.set_composition(show().to_json());
  auto clips = fetch_connected_smpte_clips("127.0.0.1", arena.rest_port());
  ASSERT_TRUE(clips.ok()) << clips.error();
  // Only the connected SMPTE clips (1,1) and (2,2) are listed; the Disconnected "Waiting" is not.
  EXPECT_EQ(*clips, (std::vector<SmpteClipRef>{{1, 1, 1}, {2, 2, 2}}));

  // A body that is no composition is an empty list, not an error.
  for (const char* body : {"<html>Arena</html>", R"({"decks": []})"}) {
    // Unlike fetch_decks, these bodies are not errors here.
    arena.set_reply(RestReply::json(body));
    clips = fetch_connected_smpte_clips("127.0.0.1", arena.rest_port());
    ASSERT_TRUE(clips.ok()) << body;
    EXPECT_TRUE(clips->empty());
  }

  // A failed read is the error.
  arena.set_reply(RestReply::raw("HTTP/1.1 200 OK\r\n"));
  clips = fetch_connected_smpte_clips("127.0.0.1", arena.rest_port());
  ASSERT_FALSE(clips.ok());
  EXPECT_EQ(clips.error(), "Arena 的回應不完整");
}

}  // namespace
}  // namespace orvane::arena
