// The live read of clip timing against the fake Arena: REST for the clips,
// "?" queries to its OSC input, answers on the reply port.

#include "arena/clip_read.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "arena/composition.h"
#include "arena/rest.h"
#include "i18n/language_guard.h"
#include "platform/udp.h"
#include "support/fake_arena.h"
#include "support/peers.h"

namespace orvane::arena {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;
using test::FakeArena;
using test::FakeClip;
using test::FakeComposition;
using test::OscAnswer;
using test::OscMessageSpec;
using test::LanguageGuard;

// Builds a per-clip position address, e.g. address(1, 2, "in") gives
// "/composition/layers/1/clips/2/transport/position/in"; the four helpers below name the four
// values the read asks for on each clip.
std::string address(int layer, int clip, const std::string& tail) {
  return "/composition/layers/" + std::to_string(layer) + "/clips/" + std::to_string(clip) +
         "/transport/position/" + tail;
}
std::string offset_of(int l, int c) { return address(l, c, "behaviour/offset"); }
std::string in_of(int l, int c) { return address(l, c, "in"); }
std::string out_of(int l, int c) { return address(l, c, "out"); }
std::string duration_of(int l, int c) { return address(l, c, "behaviour/duration"); }

// A connected clip on SMPTE input 1 with a 10,000 ms REST duration unless told otherwise; passing
// std::nullopt leaves REST without a duration.
FakeClip smpte(std::string name, std::optional<double> duration_ms = 10'000, std::string transport = "SMPTE 1") {
  return FakeClip{std::move(name), "Connected", std::move(transport), duration_ms};
}

// A fake Arena with a composition whose second deck is selected, answering
// on a reply port of its own.
struct Rig {
  // reply_port is declared after arena, so both are initialised before this body runs and the port
  // can be handed to the fake here. With selected false neither deck is selected.
  explicit Rig(std::vector<std::vector<FakeClip>> layers, bool selected = true) {
    FakeComposition c;
    c.decks = {{"Intro", false}, {"Main", selected}};
    c.layers = std::move(layers);
    arena.set_composition(c.to_json());
    arena.set_reply_port(reply_port);
  }
  Result<ClipReadResult> query() {
    // The host carries surrounding spaces, so every read also checks that the host is trimmed.
    return query_clip_timing(" 127.0.0.1 ", arena.rest_port(), arena.osc_port(), reply_port);
  }
  // The addresses of the "?" queries that reached Arena, and their arrivals.
  std::vector<std::pair<std::string, Clock::time_point>> queries() const {
    std::vector<std::pair<std::string, Clock::time_point>> out;
    // Every datagram the fake received must be a query whose only argument is the string "?";
    // anything else fails the calling test.
    for (const auto& d : arena.datagrams()) {
      const auto m = d.decoded();
      EXPECT_TRUE(m && m->args == std::vector<test::OscValue>{std::string("?")}) << d.address();
      out.emplace_back(d.address(), d.arrival);
    }
    return out;
  }

  FakeArena arena;
  std::uint16_t reply_port = test::free_udp_port();
};

// Three SMPTE clips get queried; the Timeline clip and the empty slot on layer 2 send no queries
// at all.
TEST(QueryClipTiming, ReadsEveryClipAndStopsAtTheLastAnswer) {
  ORVANE_SKIP_WITHOUT_PEERS();
  LanguageGuard language(Language::TraditionalChinese);
  Rig rig({{smpte("Slot one"), smpte("   ", 10'000, "SMPTE 2"), FakeClip{"Timeline", "Connected", "Timeline", 5.0}},
           {FakeClip::empty()},
           {smpte("Back", 20'000)}});
  // Layer 1 slot 1: no usable duration answer, so the in and out points
  // share the REST duration: (0.6 - 0.1) × 10,000 ms.
  rig.arena.set_osc_answer(offset_of(1, 1), OscAnswer(std::int32_t{10'000}));
  // Start comes from the offset (10,000), and the end is 10,000 + (0.6 − 0.1) × 10,000 = 15,000.
  rig.arena.set_osc_answer(in_of(1, 1), OscAnswer(0.1));
  rig.arena.set_osc_answer(out_of(1, 1), OscAnswer(0.6));
  rig.arena.set_osc_answer(duration_of(1, 1), OscAnswer(0.0));
  // Layer 1 slot 2: the duration as a fraction of seven days, plus 1 ms;
  // answers in bundles and at the repeated-segment addresses.
  rig.arena.set_osc_answer(offset_of(1, 2), OscAnswer(std::int64_t{3'600'000}).bundled());
  rig.arena.set_osc_answer(in_of(1, 2), OscAnswer(0.0f).at(in_of(1, 2) + "/in"));
  rig.arena.set_osc_answer(out_of(1, 2), OscAnswer(1.0f).at(out_of(1, 2) + "/out").bundled());
  // The duration answer is delayed, so the read must keep listening after the first three answers
  // arrive.
  rig.arena.set_osc_answer(duration_of(1, 2), OscAnswer(0.0001).after(milliseconds(100)));
  // Layer 3 slot 1: points outside 0..1 clamp to the whole REST duration.
  rig.arena.set_osc_answer(offset_of(3, 1), OscAnswer(500.5f));
  rig.arena.set_osc_answer(in_of(3, 1), OscAnswer(-0.5));
  rig.arena.set_osc_answer(out_of(3, 1), OscAnswer(1.2).at(out_of(3, 1) + "/out"));
  rig.arena.set_osc_answer(duration_of(3, 1), OscAnswer(std::int32_t{0}));

  const Clock::time_point before = Clock::now();
  const auto result = rig.query();
  const Clock::duration took = Clock::now() - before;
  ASSERT_TRUE(result.ok()) << result.error();
  // The deck is the selected one's 1-based number, "Main" at position 2.
  EXPECT_EQ(result->deck, 2u);
  EXPECT_TRUE(result->skipped.empty());
  ASSERT_EQ(result->clips.size(), 3u);
  // Ordered by column, then layer.
  const ClipTiming& slot_one = result->clips[0];
  // Order is column first, so (column 1, layer 1), (column 1, layer 3) and (column 2, layer 1)
  // come in that sequence.
  EXPECT_EQ(slot_one.name, "Slot one");
  EXPECT_EQ(slot_one.start, 10'000);
  EXPECT_NEAR(slot_one.end, 15'000, 1e-6);
  EXPECT_EQ((std::tuple{slot_one.deck, slot_one.layer, slot_one.column, slot_one.ltc}), (std::tuple{2u, 1u, 1u, 1}));
  // The fields are name, start, end, deck, layer, column and ltc, where ltc is the SMPTE input
  // number.
  EXPECT_EQ(result->clips[1], (ClipTiming{"Back", 500.5, 20'500.5, 2, 3, 1, 1}));
  const ClipTiming& unnamed = result->clips[2];
  // A name of only spaces is shown as the current language's placeholder for an unnamed clip.
  EXPECT_EQ(unnamed.name, "（無名稱）");
  EXPECT_EQ(unnamed.start, 3'600'000);
  EXPECT_NEAR(unnamed.end, 3'600'000 + 60'481, 1e-6);
  EXPECT_EQ((std::tuple{unnamed.layer, unnamed.column, unnamed.ltc}), (std::tuple{1u, 2u, 2}));

  // Every query once, and no resend: the read ended with the last answer.
  std::multiset<std::string> sent;
  // A multiset, so a resent query would show up as a second copy and break the equality.
  for (const auto& [addr, when] : rig.queries()) sent.insert(addr);
  std::multiset<std::string> expected;
  for (const auto& [l, c] : {std::pair{1, 1}, {1, 2}, {3, 1}}) {
    expected.insert({offset_of(l, c), in_of(l, c), out_of(l, c), duration_of(l, c)});
  }
  EXPECT_EQ(sent, expected);
  // Returning before the query limit shows the read ended on the last answer instead of waiting
  // out its timeout.
  EXPECT_LT(took, kQueryLimit);
}

// Nothing is answered, so the read sends its queries twice and then returns the localised error
// that names the reply port.
TEST(QueryClipTiming, ResendsOnceThenGivesUpWithoutAnswers) {
  ORVANE_SKIP_WITHOUT_PEERS();
  LanguageGuard language(Language::TraditionalChinese);
  Rig rig({{smpte("Only")}});
  const auto result = rig.query();
  const Clock::time_point returned = Clock::now();
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Arena 沒有回覆 OSC 查詢。請到 Arena 的 Preferences → OSC 打開 Output，送到這台電腦的 " +
                                std::to_string(rig.reply_port) + " 埠");

  const auto queries = rig.queries();
  // Eight queries: one round of four plus one resend round, with no third round.
  ASSERT_EQ(queries.size(), 8u);
  const Clock::time_point first = queries[0].second;
  // Four queries at once, the same four again after 0.8 s; the end at 2.5 s.
  // Loose bounds: the sanitizer builds run slowly.
  EXPECT_LT(queries[3].second - first, milliseconds(300));
  // The resend comes about 0.8 s after the first round; the lower bound is kept just under that
  // figure.
  EXPECT_GT(queries[4].second - first, milliseconds(780));
  EXPECT_LT(queries[4].second - first, milliseconds(1500));
  // The read gives up about 2.5 s after the first query, measured from the first arrival and not
  // from the call.
  EXPECT_GE(returned - first, milliseconds(2490));
  EXPECT_LT(returned - first, milliseconds(4000));
  std::multiset<std::string> first_round, second_round;
  for (std::size_t i = 0; i < 4; ++i) first_round.insert(queries[i].first);
  for (std::size_t i = 4; i < 8; ++i) second_round.insert(queries[i].first);
  EXPECT_EQ(first_round, second_round);
  EXPECT_EQ(first_round.size(), 4u);
}

TEST(QueryClipTiming, ResendAsksOnlyForWhatIsMissing) {
  ORVANE_SKIP_WITHOUT_PEERS();
  Rig rig({{smpte("Late out")}});
  rig.arena.set_osc_answer(offset_of(1, 1), OscAnswer(2'000.0));
  rig.arena.set_osc_answer(in_of(1, 1), OscAnswer(0.0));
  rig.arena.set_osc_answer(duration_of(1, 1), OscAnswer(0.00001));
  // The out point stays silent on the first query only, so just that one address is asked again.
  rig.arena.set_osc_answer(out_of(1, 1), OscAnswer(1.0).ignoring_first(1));
  const auto result = rig.query();
  ASSERT_TRUE(result.ok()) << result.error();
  ASSERT_EQ(result->clips.size(), 1u);
  // 0.00001 × 604,800,000 ms is 6,048 ms, plus 1 gives 6,049; with in 0 and out 1 the end is 2,000
  // + 6,049.
  EXPECT_NEAR(result->clips[0].end, 2'000 + 6'049, 1e-6);

  const auto queries = rig.queries();
  ASSERT_EQ(queries.size(), 5u);
  // The fifth query is the resend and asks only for the out point, after the resend delay.
  EXPECT_EQ(queries[4].first, out_of(1, 1));
  EXPECT_GT(queries[4].second - queries[0].second, milliseconds(780));
}

TEST(QueryClipTiming, LeadingStringsBundlesAndStrayDatagrams) {
  ORVANE_SKIP_WITHOUT_PEERS();
  Rig rig({{smpte("Mixed")}});
  std::optional<Result<ClipReadResult>> result;
  // The read runs on its own thread so this test can feed hand-made datagrams to the reply port
  // while the read waits.
  std::thread reader([&] { result.emplace(rig.query()); });
  // Waiting for all four queries to arrive means the read is already listening before anything is
  // sent.
  ASSERT_TRUE(rig.arena.wait_for_datagrams(4, milliseconds(5000)));

  rig.arena.send_to_reply_port("not OSC at all");
  // A later answer for the same address overrides an earlier one: this 999 is replaced by the
  // 1,000 in the bundle.
  rig.arena.send_to_reply_port(test::osc_message_bytes({offset_of(1, 1), {999.0}}));
  rig.arena.send_to_reply_port(test::osc_message_bytes({in_of(1, 1) + "/in", {std::int32_t{0}}}));
  // Leading string arguments are skipped and the first number is used; the answer on the parent
  // position address is ignored.
  rig.arena.send_to_reply_port(test::osc_bundle_bytes({
      {"/composition/layers/1/clips/1/transport/position", {0.5f}},
      {offset_of(1, 1), {std::string("ms"), std::int64_t{1'000}}},  // replaces 999
      {out_of(1, 1) + "/out", {std::string("a"), std::string("b"), 0.75f}},
      {in_of(1, 1) + "/x", {0.9f}},  // not the in point
      {in_of(1, 1), {std::string("no number")}},
  }));
  // The duration comes last: the read ends once every query is answered.
  rig.arena.send_to_reply_port(test::osc_message_bytes({duration_of(1, 1), {std::string("fraction"), 0.0}}));
  // join returns only once the read has finished, which the duration answer below is meant to
  // trigger.
  reader.join();

  ASSERT_TRUE(result && result->ok()) << (result ? result->error() : "no result");
  // The duration answer is 0, so the length is (0.75 - 0) × 10,000 ms.
  EXPECT_EQ((*result)->clips, (std::vector{ClipTiming{"Mixed", 1'000, 8'500, 2, 1, 1, 1}}));
}

// A clip missing any needed value is listed by its raw name in skipped, and the read still
// succeeds.
TEST(QueryClipTiming, PartialAnswersAreSkipsNotErrors) {
  ORVANE_SKIP_WITHOUT_PEERS();
  // Clips (1,1) and (2,1) get only an out answer; clip (1,2) has no REST duration to fall back on.
  Rig rig({{smpte("   "), smpte("No length", std::nullopt)}, {smpte("Second")}});
  for (const auto& [l, c] : {std::pair{1, 1}, {2, 1}}) rig.arena.set_osc_answer(out_of(l, c), OscAnswer(1.0));
  // Offset and out arrive, but the duration is too small and REST gave no
  // duration: the length cannot be worked out.
  rig.arena.set_osc_answer(offset_of(1, 2), OscAnswer(0.0));
  rig.arena.set_osc_answer(out_of(1, 2), OscAnswer(1.0));
  rig.arena.set_osc_answer(duration_of(1, 2), OscAnswer(0.0));
  const auto result = rig.query();
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_TRUE(result->clips.empty());
  // Skipped names stay as given (spaces kept) and here follow layer-then-slot order, unlike the
  // column-first clips.
  EXPECT_EQ(result->skipped, (std::vector<std::string>{"   ", "No length", "Second"}));
}

// These failures return before any OSC query is sent.
TEST(QueryClipTiming, DeckAndRestFailuresComeFirst) {
  ORVANE_SKIP_WITHOUT_PEERS();
  LanguageGuard language(Language::TraditionalChinese);
  {
    Rig rig({{smpte("Clip")}}, false);
    const auto result = rig.query();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "Arena 沒有選取中的 deck");
    // The same error comes back in English after the language switch; English then stays set for
    // the later blocks.
    language.set(Language::English);
    EXPECT_EQ(rig.query().error(), "No deck is selected in Arena");
    EXPECT_FALSE(rig.arena.wait_for_datagrams(1, milliseconds(100)));
  }
  {
    // With no composition set, the fake's 404 yields the same error text as a plain REST read.
    FakeArena arena;  // answers 404
    const auto result = query_clip_timing("127.0.0.1", arena.rest_port(), arena.osc_port(), test::free_udp_port());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), http_get_arena("127.0.0.1", arena.rest_port()).error());
  }
  {
    FakeArena arena;
    // A body that is not JSON gives parse_decks' error, here in English because of the switch made
    // above.
    arena.set_composition("<");
    const auto result = query_clip_timing("127.0.0.1", arena.rest_port(), arena.osc_port(), test::free_udp_port());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), parse_decks("<").error());
    EXPECT_TRUE(result.error().starts_with("Arena did not return JSON: ")) << result.error();
    EXPECT_FALSE(arena.wait_for_datagrams(1, milliseconds(100)));
  }
}

// Binding is checked by holding the reply port with another socket beforehand.
TEST(QueryClipTiming, ReplyPortIsBoundOnlyWhenThereIsSomethingToAsk) {
  ORVANE_SKIP_WITHOUT_PEERS();
  LanguageGuard language(Language::TraditionalChinese);
  {
    // No SMPTE clip on the selected deck: an empty result while another
    // socket holds the reply port, and no OSC traffic.
    Rig rig({{FakeClip{"Timeline", "Connected", "Timeline", 1.0}, FakeClip{"Off", "Empty", "SMPTE 1", 1.0}}});
    // The Timeline clip and the Empty clip need no query, so the read returns the deck with empty
    // lists and never touches the held port.
    auto held = UdpSocket::bind(SocketAddr::any_v4(rig.reply_port));
    ASSERT_TRUE(held.ok()) << held.error();
    const auto result = rig.query();
    ASSERT_TRUE(result.ok()) << result.error();
    // The fields are deck number, clips and skipped names.
    EXPECT_EQ(*result, (ClipReadResult{2, {}, {}}));
    EXPECT_FALSE(rig.arena.wait_for_datagrams(1, milliseconds(100)));
  }
  {
    Rig rig({{smpte("Clip")}});
    // With a SMPTE clip to ask about, the failed bind is reported before anything is sent.
    auto held = UdpSocket::bind(SocketAddr::any_v4(rig.reply_port));
    ASSERT_TRUE(held.ok()) << held.error();
    const auto result = rig.query();
    ASSERT_FALSE(result.ok());
    // The error names the port and includes the system's bind error text.
    EXPECT_EQ(result.error(), "收不到 Arena 的回覆：埠 " + std::to_string(rig.reply_port) +
                                  " 被別的程式占用（Address already in use）。關掉那個程式，或在進階設定改成 Arena OSC 輸出的埠");
    EXPECT_FALSE(rig.arena.wait_for_datagrams(1, milliseconds(100)));
  }
}

}  // namespace
}  // namespace orvane::arena
