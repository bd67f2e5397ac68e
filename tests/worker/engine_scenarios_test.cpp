// Scenario tables for the cue engine: a show (rate, options, cues) and a run
// of events (frames, ticks, losses, resets, manual fires, list and option
// changes), each with the exact messages it must queue and the engine lines
// it must write. Every expectation was worked out by hand from the engine's
// rules. Unless a scenario says otherwise: 25 fps, default options (armed,
// deck wait 60 ms, Arena transitions not kept), English texts.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "i18n/language_guard.h"
#include "i18n/tr.h"
#include "worker/engine.h"
#include "worker/engine_rig.h"
#include "worker/loss_actions.h"

namespace orvane::test {
namespace {

using Lines = std::vector<std::string>;

struct Scenario;

struct Ev {
  std::string what;
  std::function<void(EngineRig&, const Scenario&)> act;
  Msgs osc;
  Lines lines;
  std::optional<std::vector<std::string>> ids;  // playing_cue_ids afterwards, when given

  Ev&& playing(std::vector<std::string> v) && {
    ids = std::move(v);
    return std::move(*this);
  }
};

struct Scenario {
  Scenario(std::string name, std::function<void(Options&)> options, std::vector<Cue> cues, std::vector<Ev> events,
           std::uint32_t fps = 25, std::string prefix = "", Language language = Language::English)
      : name(std::move(name)),
        options(std::move(options)),
        cues(std::move(cues)),
        events(std::move(events)),
        fps(fps),
        prefix(std::move(prefix)),
        language(language) {}

  std::string name;
  std::function<void(Options&)> options;  // may be empty
  std::vector<Cue> cues;
  std::vector<Ev> events;
  std::uint32_t fps;
  std::string prefix;
  Language language;
};

Timecode tc_of(const std::string& text) {
  auto tc = parse_timecode(text);
  EXPECT_TRUE(tc.has_value()) << text;
  return tc.value_or(Timecode{});
}

// A frame whose step time (lookahead already added) is `time`.
Ev tc(std::string time, Msgs osc = {}, Lines lines = {}) {
  return Ev{"frame " + time,
            [time](EngineRig& rig, const Scenario& s) {
              rig.engine.fps = s.fps;
              rig.clock_to(tc_value(tc_of(time)), s.fps);
              PassContext ctx = rig.context();
              engine_on_timecode(rig.engine, tc_of(time), ctx);
            },
            std::move(osc), std::move(lines), std::nullopt};
}

// A frame as received from the decoder: the worker steps the engine with the
// frame after it plus the lookahead.
Ev rx(std::string time, Msgs osc = {}, Lines lines = {}) {
  return Ev{"received " + time,
            [time](EngineRig& rig, const Scenario& s) {
              rig.engine.fps = s.fps;
              const Timecode step = engine_step_time(tc_of(time), rig.engine.options.lookaheadFrames, s.fps, false);
              rig.clock_to(tc_value(tc_of(time)), s.fps);
              PassContext ctx = rig.context();
              engine_on_timecode(rig.engine, step, ctx);
            },
            std::move(osc), std::move(lines), std::nullopt};
}

Ev tick(std::uint64_t ms, Msgs osc = {}) {
  return Ev{"tick " + std::to_string(ms),
            [ms](EngineRig& rig, const Scenario&) {
              PassContext ctx = rig.context();
              engine_tick(rig.engine, ms, ctx);
            },
            std::move(osc), {}, std::nullopt};
}

// The loss as the worker declares it: a loss action that cleared Arena is
// noted as such.
Ev loss(Msgs osc = {}, Lines lines = {}) {
  return Ev{"loss",
            [](EngineRig& rig, const Scenario&) {
              // Declared once no frame has come for the loss time-out.
              rig.pass_time += std::chrono::milliseconds(rig.engine.options.lossTimeoutMs);
              PassContext ctx = rig.context();
              if (apply_loss_action(rig.engine, ctx)) note_arena_cleared(rig.engine);
            },
            std::move(osc), std::move(lines), std::nullopt};
}

// Arena cleared by a loss of the other input, as the worker notes it.
Ev cleared() {
  return Ev{"Arena cleared", [](EngineRig& rig, const Scenario&) { note_arena_cleared(rig.engine); }, {}, {},
            std::nullopt};
}

// Auto trigger turned on again, as the worker does it.
Ev rearm() {
  return Ev{"Auto trigger on",
            [](EngineRig& rig, const Scenario&) {
              rig.engine.options.armed = true;
              note_rearmed(rig.engine);
            },
            {}, {}, std::nullopt};
}

Ev reset() {
  return Ev{"playback reset", [](EngineRig& rig, const Scenario&) { reset_playback(rig.engine); }, {}, {}, std::nullopt};
}

// Listening stopped and started again, as the worker does it.
Ev restart() {
  return Ev{"listening again",
            [](EngineRig& rig, const Scenario&) {
              reset_playback(rig.engine);
              note_listening_restarted(rig.engine);
            },
            {}, {}, std::nullopt};
}

// LTC 1 came back and re-fired after its loss cleared Arena, as the worker
// tells the LTC 2 engine.
Ev other_refired() {
  return Ev{"LTC 1 re-fired", [](EngineRig& rig, const Scenario&) { note_other_input_refired(rig.engine); }, {}, {},
            std::nullopt};
}

// The next event comes this much later than the timecode says.
Ev late(std::chrono::microseconds by) {
  return Ev{"late", [by](EngineRig& rig, const Scenario&) { rig.pass_time += by; }, {}, {}, std::nullopt};
}

Ev manual(Cue cue, Msgs osc, Lines lines) {
  return Ev{"manual " + cue.id,
            [cue](EngineRig& rig, const Scenario&) {
              rig.pass_time += std::chrono::seconds(1);  // a click, a moment after the frame
              PassContext ctx = rig.context();
              fire_manual_cue(rig.engine, cue, "Manual", ctx);
            },
            std::move(osc), std::move(lines), std::nullopt};
}

Ev cues(std::vector<Cue> list) {
  return Ev{"cue list", [list](EngineRig& rig, const Scenario&) { set_engine_cues(rig.engine, list); }, {}, {},
            std::nullopt};
}

// The list of another show (a project opened), or of a new, empty one, as
// the worker tells them apart.
Ev other_show(std::vector<Cue> list) {
  return Ev{"another show",
            [list](EngineRig& rig, const Scenario&) {
              set_engine_cues(rig.engine, list, list.empty() ? ListChange::NewShow : ListChange::OtherShow);
            },
            {}, {}, std::nullopt};
}

Ev opts(std::function<void(Options&)> change) {
  return Ev{"options", [change](EngineRig& rig, const Scenario&) { change(rig.engine.options); }, {}, {},
            std::nullopt};
}

Ev decks(std::unordered_map<std::string, std::uint32_t> names) {
  return Ev{"deck names", [names](EngineRig& rig, const Scenario&) { rig.engine.deck_names = names; }, {}, {},
            std::nullopt};
}

std::vector<Scenario> playback_scenarios() {
  std::vector<Scenario> s;

  s.push_back(Scenario{
      "PlainRunThroughEveryAction",
      nullptr,
      {C::column("a", "00:00:10:00", 1).label("Intro"), C::clip("b", "00:00:20:00", 2, 3).label("Logo"),
       C::clear_layer("c", "00:00:30:00", 2).label("Logo off"), C::column("d", "00:00:40:00", 2).label("Song"),
       C::clear_all("e", "00:00:50:00").label("Black")},
      {
          tc("00:00:05:00").playing({}),
          // 80 ms before the first column, within one frame plus the deck wait.
          tc("00:00:09:23", sel(0, 1), {"[LTC] deck 1 selected 80ms early (next: Intro)"}),
          tc("00:00:10:00", seq({sel(0, 1), col(0, 1)}), {"[LTC] 00:00:10:00 Intro → deck 1 / column 1"})
              .playing({"a"}),
          tc("00:00:10:00").playing({"a"}),
          tc("00:00:20:00", seq({sel(0, 1), dur(0, 2, "0"), clip(0, 2, 3)}),
             {"[LTC] 00:00:20:00 Logo → deck 1 / layer 2 clip 3"})
              .playing({"a", "b"}),
          tc("00:00:30:00", seq({dur(0, 2, "0"), layer_clear(0, 2)}), {"[LTC] 00:00:30:00 Logo off → clear layer 2"})
              .playing({"a", "c"}),
          tc("00:00:39:22"),
          tc("00:00:39:23"),  // next cue on the deck already selected: no early select
          tc("00:00:40:00", seq({sel(0, 1), col(0, 2)}), {"[LTC] 00:00:40:00 Song → deck 1 / column 2"})
              .playing({"d"}),
          tc("00:00:50:00", seq({dur(0, 2, "0"), clear_all_pulse(0)}), {"[LTC] 00:00:50:00 Black → clear"})
              .playing({"e"}),
      }});

  s.push_back(Scenario{
      "StartInTheMiddleThenJumps",
      nullptr,
      {C::column("c1", "00:01:00:00", 1).label("One"), C::clip("k1", "00:01:30:00", 3, 1).label("Hold clip").hold(),
       C::column("c2", "00:02:00:00", 2).label("Two"), C::clip("p2", "00:02:10:00", 2, 5).label("Two clip"),
       C::column("c3", "00:03:00:00", 3).label("Three")},
      {
          tc("00:02:20:00",
             seq({sel(0, 1), col(60, 2), sel(60, 1), dur(60, 2, "0"), clip(60, 2, 5), sel(60, 1), dur(60, 3, "0"),
                  clip(60, 3, 1)}),
             {"[LTC] 00:02:00:00 Two → deck 1 / column 2", "[LTC] 00:02:10:00 Two clip → deck 1 / layer 2 clip 5",
              "[LTC] 00:01:30:00 Hold clip → deck 1 / layer 3 clip 1"})
              .playing({"c2", "p2", "k1"}),
          tc("00:02:20:00"),
          tc("00:02:20:01"),
          // Forwards: the new column takes layer 2; the held clip keeps layer 3.
          tc("00:03:10:00", seq({sel(0, 1), col(0, 3)}), {"[LTC] 00:03:00:00 Three → deck 1 / column 3"})
              .playing({"c3", "k1"}),
          // Backwards: the earlier column again, and its clip on top.
          tc("00:02:30:00", seq({sel(0, 1), col(0, 2), sel(0, 1), dur(0, 2, "0"), clip(0, 2, 5)}),
             {"[LTC] 00:02:00:00 Two → deck 1 / column 2", "[LTC] 00:02:10:00 Two clip → deck 1 / layer 2 clip 5"})
              .playing({"c2", "p2", "k1"}),
          // Back before every cue: the clips are taken off their layers; the
          // column stays.
          tc("00:00:30:00", seq({clip_gone(0, 2), clip_gone(0, 3)}),
             {clip_gone_line("Two clip", 2), clip_gone_line("Hold clip", 3)})
              .playing({}),
          tc("00:01:00:00", seq({sel(0, 1), col(0, 1)}), {"[LTC] 00:01:00:00 One → deck 1 / column 1"})
              .playing({"c1"}),
      }});

  s.push_back(Scenario{
      "CuesSharingOneTimeFireByPriority",
      nullptr,
      {C::clip("p", "00:01:00:00", 2, 1).label("P"), C::clear_all("x", "00:01:00:00").label("X"),
       C::column("a", "00:01:00:00", 4).label("A"), C::column("b", "00:01:00:00", 5).label("B")},
      {
          tc("00:01:00:00",
             seq({dur(0, 2, "0"), clear_all_pulse(0), sel(0, 1), col(60, 4), sel(60, 1), col(60, 5), sel(60, 1),
                  dur(60, 2, "0"), clip(60, 2, 1)}),
             {"[LTC] 00:01:00:00 X → clear", "[LTC] 00:01:00:00 A → deck 1 / column 4",
              "[LTC] 00:01:00:00 B → deck 1 / column 5", "[LTC] 00:01:00:00 P → deck 1 / layer 2 clip 1"})
              .playing({"x", "a", "b", "p"}),
      }});

  s.push_back(Scenario{
      "DecksByNameAndNumber",
      nullptr,
      {C::column("a", "00:00:10:00", 1).deck(9).deck_name(" Intro ").label("A"),
       C::column("b", "00:00:20:00", 2).deck(0).label("B"),
       C::clip("c", "00:00:30:00", 0, 2).deck(3).deck_name("intro").label("C"),
       C::column("d", "00:00:40:00", 0).deck(5).deck_name("Main").label("D")},
      {
          decks({{"Intro", 4}, {"Main", 2}}),
          tc("00:00:10:00", seq({sel(0, 4), col(60, 1)}), {"[LTC] 00:00:10:00 A → deck 4「Intro」 / column 1"}),
          tc("00:00:20:00", seq({sel(0, 1), col(60, 2)}), {"[LTC] 00:00:20:00 B → deck 1 / column 2"}),
          tc("00:00:30:00", seq({sel(0, 3), dur(60, 1, "0"), clip(60, 1, 2)}),
             {"No deck named \"intro\" in Arena; using deck 3", "[LTC] 00:00:30:00 C → deck 3「intro」? / layer 1 clip 2"}),
          tc("00:00:40:00", seq({sel(0, 2), col(60, 1)}), {"[LTC] 00:00:40:00 D → deck 2「Main」 / column 1"}),
          decks({}),
          manual(C::column("a", "00:00:10:00", 1).deck(9).deck_name(" Intro ").label("A"), seq({sel(0, 9), col(60, 1)}),
                 {"Arena deck list not loaded yet; using deck 9 for \"Intro\"",
                  "[Manual] 00:00:10:00 A → deck 9「Intro」? / column 1"}),
          tc("00:00:40:00"),
      }});

  s.push_back(Scenario{
      "DeckWaitAndEarlySelect",
      nullptr,
      {C::column("a", "00:00:10:00", 1).label("A"), C::column("b", "00:00:20:00", 2).deck(2).label("B"),
       C::clip("c", "00:00:30:00", 1, 1).deck(3).label("C"), C::column("d", "00:00:40:00", 3).deck(3).label("D")},
      {
          tc("00:00:10:00", seq({sel(0, 1), col(60, 1)}), {"[LTC] 00:00:10:00 A → deck 1 / column 1"}),
          tc("00:00:19:24", sel(0, 2), {"[LTC] deck 2 selected 40ms early (next: B)"}),
          // Selected 40 ms ahead: only the remaining 20 ms of the wait.
          tc("00:00:20:00", seq({sel(0, 2), col(20, 2)}), {"[LTC] 00:00:20:00 B → deck 2 / column 2"}),
          tc("00:00:29:22"),
          tc("00:00:29:23", sel(0, 3), {"[LTC] deck 3 selected 80ms early (next: C)"}),
          tc("00:00:29:24"),
          // Selected 80 ms ahead, more than the wait: none left.
          tc("00:00:30:00", seq({sel(0, 3), dur(0, 1, "0"), clip(0, 1, 1)}),
             {"[LTC] 00:00:30:00 C → deck 3 / layer 1 clip 1"}),
          // Same deck, no early select: no wait.
          tc("00:00:40:00", seq({sel(0, 3), col(0, 3)}), {"[LTC] 00:00:40:00 D → deck 3 / column 3"}),
      }});

  // The next cue's deck is selected once the cues fired before are out, or
  // their connects would go to its deck; still going out when the next cue
  // is due, they leave its deck to it, and it waits for them.
  s.push_back(Scenario{
      "EarlySelectWaitsForTheCuesOfItsStep",
      nullptr,
      {C::column("a", "00:00:10:00", 1).label("A"), C::column("n", "00:00:10:02", 3).deck(2).label("N")},
      {
          tc("00:00:10:00", seq({sel(0, 1), col(60, 1), sel(60, 2)}),
             {"[LTC] 00:00:10:00 A → deck 1 / column 1", "[LTC] deck 2 selected 20ms early (next: N)"}),
          tc("00:00:10:01"),
          tc("00:00:10:02", seq({sel(0, 2), col(40, 3)}), {"[LTC] 00:00:10:02 N → deck 2 / column 3"}),
      }});
  s.push_back(Scenario{
      "EarlySelectLeftToTheNextCueWhileTheStepsCuesGoOut",
      nullptr,
      {C::column("a", "00:00:10:00", 1).label("A"), C::clip("p", "00:00:10:00", 2, 4).deck(2).label("P"),
       C::column("n", "00:00:10:02", 3).label("N")},
      {
          tc("00:00:10:00", seq({sel(0, 1), col(60, 1), sel(60, 2), dur(120, 2, "0"), clip(120, 2, 4)}),
             {"[LTC] 00:00:10:00 A → deck 1 / column 1", "[LTC] 00:00:10:00 P → deck 2 / layer 2 clip 4"}),
          tc("00:00:10:01"),
          // 80 ms on, P's connect is still 40 ms away: N comes after it.
          tc("00:00:10:02", seq({sel(40, 1), col(100, 3)}), {"[LTC] 00:00:10:02 N → deck 1 / column 3"}),
      }});

  s.push_back(Scenario{
      "NoDeckWaitNoEarlySelect",
      [](Options& o) { o.deckDelayMs = 0; },
      {C::column("a", "00:00:10:00", 1).label("A"), C::column("b", "00:00:20:00", 2).deck(2).label("B")},
      {
          tc("00:00:10:00", seq({sel(0, 1), col(0, 1)}), {"[LTC] 00:00:10:00 A → deck 1 / column 1"}),
          tc("00:00:19:24"),
          tc("00:00:20:00", seq({sel(0, 2), col(0, 2)}), {"[LTC] 00:00:20:00 B → deck 2 / column 2"}),
      }});

  s.push_back(Scenario{
      "EarlySelectUsesFirstColumnOrClipAndWarnsEachStep",
      [](Options& o) { o.deckDelayMs = 60; },
      {C::column("a", "00:00:10:00", 1).deck(2).label("A"), C::clear_layer("x", "00:00:20:00", 1).label("X"),
       C::column("b", "00:00:20:00", 2).deck(3).label("B"),
       C::column("c", "00:00:30:00", 3).deck(3).deck_name("Nope").label("C")},
      {
          decks({{"Main", 1}}),
          tc("00:00:10:00", seq({sel(0, 2), col(60, 1)}), {"[LTC] 00:00:10:00 A → deck 2 / column 1"}),
          tc("00:00:19:23", sel(0, 3), {"[LTC] deck 3 selected 80ms early (next: B)"}),
          tc("00:00:20:00", seq({sel(0, 3), col(0, 2), dur(0, 1, "0"), layer_clear(0, 1)}),
             {"[LTC] 00:00:20:00 B → deck 3 / column 2", "[LTC] 00:00:20:00 X → clear layer 1"}),
          tc("00:00:29:22"),
          tc("00:00:29:23", {}, {"No deck named \"Nope\" in Arena; using deck 3"}),
          tc("00:00:29:24", {}, {"No deck named \"Nope\" in Arena; using deck 3"}),
          tc("00:00:30:00", seq({sel(0, 3), col(0, 3)}),
             {"No deck named \"Nope\" in Arena; using deck 3", "[LTC] 00:00:30:00 C → deck 3「Nope」? / column 3"}),
      }});

  // A deck wait from the end of its range: the batch delay stops at the
  // largest delay instead of wrapping round to an earlier one.
  s.push_back(Scenario{
      "DeckWaitStopsAtTheEndOfItsRange",
      [](Options& o) { o.deckDelayMs = 4294967295u; },
      {C::column("a", "00:00:10:00", 1).deck(2).label("A"), C::clip("b", "00:00:10:00", 1, 1).deck(3).label("B"),
       C::clear_layer("x", "00:00:10:00", 2).label("X")},
      {
          tc("00:00:10:00",
             seq({sel(0, 2), col(4294967295u, 1), sel(4294967295u, 3), dur(4294967295u, 1, "0"),
                  clip(4294967295u, 1, 1), dur(4294967295u, 2, "0"),
                  {"4294967295 /composition/layers/2/clear 0", "4294967295 /composition/layers/2/clear 1",
                   "4294967295 /composition/layers/2/clear 0"}}),
             {"[LTC] 00:00:10:00 A → deck 2 / column 1", "[LTC] 00:00:10:00 B → deck 3 / layer 1 clip 1",
              "[LTC] 00:00:10:00 X → clear layer 2"}),
      }});

  s.push_back(Scenario{
      "FadesAndTheirReset",
      [](Options& o) { o.deckDelayMs = 0; },
      {C::clip("a", "00:00:10:00", 2, 1).fade_in(2).label("Fade"),
       C::clip("b", "00:00:10:00", 3, 1).fade_in(12).label("Long"),
       C::clear_layer("c", "00:00:20:00", 2).fade_out(0.7f).label("Out")},
      {
          tick(1000),
          tc("00:00:10:00",
             seq({sel(0, 1), dur(0, 2, "0.2"), clip(0, 2, 1), sel(0, 1), dur(0, 3, "1"), clip(0, 3, 1)}),
             {"[LTC] 00:00:10:00 Fade (fade in 2s) → deck 1 / layer 2 clip 1",
              "[LTC] 00:00:10:00 Long (fade in 12s) → deck 1 / layer 3 clip 1"}),
          tick(3999),
          tick(4000, dur(0, 2, "0")),  // 1000 + 2000 + 1000
          tick(4001),
          tc("00:00:20:00", seq({dur(0, 2, "0.07"), layer_clear(0, 2)}), {"[LTC] 00:00:20:00 Out → clear layer 2"}),
          tick(5700),                                         // reset due at 4001 + 700 + 1000
          tick(12000, seq({dur(0, 2, "0"), dur(0, 3, "0")})),  // and 1000 + 10000 + 1000
          tick(20000),
      }});

  s.push_back(Scenario{
      "ArenaTransitionsKept",
      [](Options& o) {
        o.deckDelayMs = 0;
        o.keepArenaTransition = true;
      },
      {C::clip("a", "00:00:10:00", 2, 1).fade_in(1.5f).label("F"), C::clip("n", "00:00:10:00", 4, 2).label("N"),
       C::clear_layer("x", "00:00:20:00", 4).label("X"), C::clear_all("y", "00:00:30:00").label("Y")},
      {
          tc("00:00:10:00", seq({sel(0, 1), dur(0, 2, "0.15"), clip(0, 2, 1), sel(0, 1), clip(0, 4, 2)}),
             {"[LTC] 00:00:10:00 F (fade in 1.5s) → deck 1 / layer 2 clip 1",
              "[LTC] 00:00:10:00 N → deck 1 / layer 4 clip 2"}),
          tc("00:00:20:00", layer_clear(0, 4), {"[LTC] 00:00:20:00 X → clear layer 4"}),
          tc("00:00:30:00", seq({dur(0, 2, "0"), clear_all_pulse(0)}), {"[LTC] 00:00:30:00 Y → clear"}),
          tick(2500),  // the clear all dropped the pending reset of layer 2
      }});

  s.push_back(Scenario{
      "EndTimesWithAndWithoutFadeOut",
      [](Options& o) { o.deckDelayMs = 0; },
      {C::column("c", "00:01:00:00", 1).label("Col").fade_out(1).end(2, "00:05:00:00").end(3, "bad"),
       C::clip("k", "00:01:10:00", 4, 1).label("Clip").end(4, "00:02:00:00").end(5, "00:01:20:00")},
      {
          tc("00:01:00:00", seq({sel(0, 1), dur(0, 2, "0"), dur(0, 3, "0"), col(0, 1)}),
             {"[LTC] 00:01:00:00 Col → deck 1 / column 1"})
              .playing({"c"}),
          tc("00:01:10:00", seq({sel(0, 1), dur(0, 4, "0"), clip(0, 4, 1)}),
             {"[LTC] 00:01:10:00 Clip → deck 1 / layer 4 clip 1"})
              .playing({"c", "k"}),
          tc("00:01:20:00"),  // a clip's end on another layer does not count
          tc("00:02:00:00", seq({dur(0, 4, "0"), layer_clear(0, 4)}),
             {"[LTC] 00:02:00:00 Clip ended → clear layer 4"})
              .playing({"c"}),
          tc("00:02:00:01"),
          tc("00:04:58:24"),
          // One second of fade-out before 00:05:00:00 at 25 fps.
          tc("00:04:59:00", seq({dur(0, 2, "0.1"), layer_clear(0, 2)}),
             {"[LTC] 00:05:00:00 Col fade out 1s → clear layer 2"})
              .playing({"c"}),
          tc("00:05:00:00").playing({}),
          // Back before the fade-out: layer 2 reopens, the column fires again
          // and with it the end of layer 4.
          tc("00:04:00:00", seq({sel(0, 1), dur(0, 2, "0"), dur(0, 3, "0"), col(0, 1), dur(0, 4, "0"), layer_clear(0, 4)}),
             {"[LTC] 00:01:00:00 Col → deck 1 / column 1", "[LTC] 00:02:00:00 Clip ended → clear layer 4"})
              .playing({"c"}),
          reset(),
          // Into the scene after the fade-out start of layer 2.
          tc("00:04:59:10",
             seq({sel(0, 1), dur(0, 2, "0"), dur(0, 3, "0"), col(0, 1), dur(0, 2, "0.1"), layer_clear(0, 2),
                  dur(0, 4, "0"), layer_clear(0, 4)}),
             {"[LTC] 00:01:00:00 Col → deck 1 / column 1", "[LTC] 00:05:00:00 Col fade out 1s → clear layer 2",
              "[LTC] 00:02:00:00 Clip ended → clear layer 4"}),
      }});

  s.push_back(Scenario{
      "HoldAndClearAll",
      [](Options& o) { o.deckDelayMs = 0; },
      {C::clip("h", "00:01:30:00", 3, 1).hold().label("H"), C::clip("n", "00:01:30:00", 2, 1).label("N"),
       C::column("c", "00:02:00:00", 2).label("C"), C::clear_all("x", "00:03:00:00").label("X"),
       C::clip("s", "00:03:00:00", 4, 2).label("S")},
      {
          tc("00:01:30:00", seq({sel(0, 1), dur(0, 2, "0"), clip(0, 2, 1), sel(0, 1), dur(0, 3, "0"), clip(0, 3, 1)}),
             {"[LTC] 00:01:30:00 N → deck 1 / layer 2 clip 1", "[LTC] 00:01:30:00 H → deck 1 / layer 3 clip 1"})
              .playing({"n", "h"}),
          tc("00:02:10:00", seq({sel(0, 1), col(0, 2)}), {"[LTC] 00:02:00:00 C → deck 1 / column 2"})
              .playing({"c", "h"}),
          tc("00:03:00:00",
             seq({dur(0, 2, "0"), dur(0, 3, "0"), dur(0, 4, "0"), clear_all_pulse(0), sel(0, 1), dur(0, 4, "0"),
                  clip(0, 4, 2)}),
             {"[LTC] 00:03:00:00 X → clear", "[LTC] 00:03:00:00 S → deck 1 / layer 4 clip 2"})
              .playing({"x", "s"}),
          // Back before the clear: the clip after it is taken off its layer,
          // the column and the held clip go out again.
          tc("00:02:10:00", seq({clip_gone(0, 4), sel(0, 1), col(0, 2), sel(0, 1), dur(0, 3, "0"), clip(0, 3, 1)}),
             {clip_gone_line("S", 4), "[LTC] 00:02:00:00 C → deck 1 / column 2",
              "[LTC] 00:01:30:00 H → deck 1 / layer 3 clip 1"})
              .playing({"c", "h"}),
      }});

  s.push_back(Scenario{
      "ClearBeforeColumnSwitchBringsHeldClipsBack",
      [](Options& o) { o.clearBeforeSwitch = true; },
      {C::clip("h", "00:01:00:00", 3, 1).hold().label("H"),
       C::column("c", "00:02:00:00", 2).label("C").end(1, "00:09:00:00")},
      {
          tc("00:01:00:00", seq({sel(0, 1), dur(60, 3, "0"), clip(60, 3, 1)}),
             {"[LTC] 00:01:00:00 H → deck 1 / layer 3 clip 1"}),
          tc("00:02:00:00",
             seq({dur(0, 1, "0"), dur(0, 3, "0"), clear_all_pulse(0), sel(0, 1), dur(0, 1, "0"), col(0, 2), sel(0, 1),
                  dur(0, 3, "0"), clip(0, 3, 1)}),
             {"Clear before column switch", "[LTC] 00:02:00:00 C → deck 1 / column 2",
              "[LTC] 00:01:00:00 H → deck 1 / layer 3 clip 1"})
              .playing({"c", "h"}),
      }});

  s.push_back(Scenario{
      "SkippedAndUnparsableCues",
      nullptr,
      {C::column("s", "00:00:10:00", 1).skip().label("Skipped"), C::column("u", "00:00:61:00", 2).label("Bad"),
       C::clip("v", "0:0:20:0", 2, 1).label("V"), C::column("e", "", 3).label("Empty")},
      {
          tc("00:00:10:00"),
          tc("00:00:30:00", seq({sel(0, 1), dur(60, 2, "0"), clip(60, 2, 1)}),
             {"[LTC] 0:0:20:0 V → deck 1 / layer 2 clip 1"})
              .playing({"v"}),
          // By hand they fire all the same, and change nothing the engine shows.
          manual(C::column("s", "00:00:10:00", 1).skip().label("Skipped"), seq({sel(0, 1), col(0, 1)}),
                 {"[Manual] 00:00:10:00 Skipped → deck 1 / column 1"}),
          manual(C::column("u", "00:00:61:00", 2).label("Bad"), seq({sel(0, 1), col(0, 2)}),
                 {"[Manual] 00:00:61:00 Bad → deck 1 / column 2"})
              .playing({"v"}),
          tc("00:00:30:01"),
      }});

  s.push_back(Scenario{
      "LookaheadForwards",
      [](Options& o) {
        o.deckDelayMs = 0;
        o.lookaheadFrames = 2;
      },
      {C::column("a", "00:00:10:00", 1).label("A")},
      {
          rx("00:00:09:21"),
          rx("00:00:09:22", seq({sel(0, 1), col(0, 1)}), {"[LTC] 00:00:10:00 A → deck 1 / column 1"}),
      }});

  s.push_back(Scenario{
      "LookaheadBackwards",
      [](Options& o) {
        o.deckDelayMs = 0;
        o.lookaheadFrames = -2;
      },
      {C::column("a", "00:00:10:00", 1).label("A")},
      {
          rx("00:00:09:24"),
          rx("00:00:10:00"),
          rx("00:00:10:01", seq({sel(0, 1), col(0, 1)}), {"[LTC] 00:00:10:00 A → deck 1 / column 1"}),
      }});

  // A lookahead from the far ends of its range costs one step like any other:
  // 2147483648 frames after midnight at 25 fps is 04:55:45:23 (the day has
  // 2160000 frames); 2147483647 frames before 00:00:00:01 is 19:04:14:03.
  s.push_back(Scenario{
      "LookaheadAtTheEndsOfItsRange",
      [](Options& o) { o.deckDelayMs = 0; },
      {C::clip("f", "04:55:45:23", 1, 1).label("F"), C::clip("b", "19:04:14:03", 2, 1).label("B")},
      {
          opts([](Options& o) { o.lookaheadFrames = INT32_MAX; }),
          rx("00:00:00:00", seq({sel(0, 1), dur(0, 1, "0"), clip(0, 1, 1)}),
             {"[LTC] 04:55:45:23 F → deck 1 / layer 1 clip 1"}),
          opts([](Options& o) { o.lookaheadFrames = INT32_MIN; }),
          rx("00:00:00:00", seq({sel(0, 1), dur(0, 2, "0"), clip(0, 2, 1)}),
             {"[LTC] 19:04:14:03 B → deck 1 / layer 2 clip 1"}),
      }});

  s.push_back(Scenario{
      "ChineseTexts",
      [](Options& o) {
        o.deckDelayMs = 0;
        o.lossAction = LossAction::ClearAll;
      },
      {C::clip("k", "00:01:10:00", 4, 1).label("Clip").end(4, "00:02:00:00"),
       C::clear_all("x", "00:03:00:00").label("X"),
       C::column("f", "00:04:00:00", 1).fade_in(2.5f).fade_out(0.5f).label("F").end(2, "00:04:30:00")},
      {
          // Starting after the clip's end: only its end fires.
          tc("00:02:00:00", seq({dur(0, 4, "0"), layer_clear(0, 4)}), {"[LTC] 00:02:00:00 Clip 播完 → 清除 layer 4"}),
          tc("00:03:00:00", seq({dur(0, 2, "0"), dur(0, 4, "0"), clear_all_pulse(0)}), {"[LTC] 00:03:00:00 X → 清除"}),
          tc("00:04:00:00", seq({sel(0, 1), dur(0, 2, "0.25"), col(0, 1)}),
             {"[LTC] 00:04:00:00 F（淡入 2.5s） → deck 1 / column 1"}),
          // 0.5 s at 25 fps is 12.5 frames, rounded away from zero to 13.
          tc("00:04:29:11"),
          tc("00:04:29:12", seq({dur(0, 2, "0.05"), layer_clear(0, 2)}),
             {"[LTC] 00:04:30:00 F 淡出 0.5s → 清除 layer 2"}),
          loss(clear_all_pulse(0), {"LTC 中斷 → 清除全部"}),
          tc("00:04:29:13", {}, {"LTC 恢復"}),
      },
      25,
      "",
      Language::TraditionalChinese});


  // A batch waits for the connects of the one before it to go out, to the
  // part of a millisecond: a step 40.4 ms after a column whose connect waits
  // 60 ms for its deck sends its own deck's select 19.6 ms on, rounded up,
  // never before that connect.
  s.push_back(Scenario{
      "ABatchNeverGoesOutBeforeTheLastMessageOfTheOneBefore",
      nullptr,
      {C::column("a", "00:00:10:00", 1).deck(2).label("A"), C::column("b", "00:00:10:01", 2).label("B")},
      {
          tc("00:00:10:00", seq({sel(0, 2), col(60, 1)}), {"[LTC] 00:00:10:00 A → deck 2 / column 1"}),
          late(std::chrono::microseconds(400)),
          tc("00:00:10:01", seq({sel(20, 1), col(80, 2)}), {"[LTC] 00:00:10:01 B → deck 1 / column 2"}),
      }});

  // The early select of the next cue is waited for too: a cue the list
  // gained in between, on a third deck, selects its deck after it, so that
  // its connect goes to its own deck.
  s.push_back(Scenario{
      "ABatchNeverGoesOutBeforeAnEarlySelect",
      [](Options& o) { o.deckDelayMs = 100; },
      {C::column("a", "00:00:10:00", 1).label("A"), C::column("b", "00:00:10:04", 2).deck(2).label("B")},
      {
          tc("00:00:10:00", seq({sel(0, 1), col(100, 1)}), {"[LTC] 00:00:10:00 A → deck 1 / column 1"}),
          late(std::chrono::microseconds(400)),
          tc("00:00:10:01", sel(60, 2), {"[LTC] deck 2 selected 60ms early (next: B)"}),
          cues({C::column("a", "00:00:10:00", 1).label("A"), C::column("y", "00:00:10:02", 3).deck(3).label("Y"),
                C::column("b", "00:00:10:04", 2).deck(2).label("B")}),
          late(std::chrono::microseconds(-400)),
          tc("00:00:10:02", seq({sel(21, 3), col(121, 3)}), {"[LTC] 00:00:10:02 Y → deck 3 / column 3"}),
      }});

  // Back before a clip whose end cleared its layer: the column takes the
  // layer back.
  s.push_back(Scenario{
      "BackBeforeAClipWhoseEndClearedItsLayer",
      [](Options& o) { o.deckDelayMs = 0; },
      {C::column("a", "00:00:10:00", 2).label("A"), C::clip("k", "00:00:11:00", 2, 4).label("K").end(2, "00:00:12:00")},
      {
          tc("00:00:11:05", seq({sel(0, 1), col(0, 2), sel(0, 1), dur(0, 2, "0"), clip(0, 2, 4)}),
             {"[LTC] 00:00:10:00 A → deck 1 / column 2", "[LTC] 00:00:11:00 K → deck 1 / layer 2 clip 4"})
              .playing({"a", "k"}),
          tc("00:00:12:00", seq({dur(0, 2, "0"), layer_clear(0, 2)}), {"[LTC] 00:00:12:00 K ended → clear layer 2"})
              .playing({"a"}),
          tc("00:00:10:12", seq({sel(0, 1), col(0, 2)}), {"[LTC] 00:00:10:00 A → deck 1 / column 2"}).playing({"a"}),
          tc("00:00:10:13"),
      }});
  return s;
}

// The cue list changes while a scene plays (an edit, undo, redo, an import):
// the scene fired stays current while the cues fired for it are still the
// scene that is due, wherever their time now stands. Each case fires column
// A at 00:00:10:00 over column Z at 00:00:05:00, changes the list at
// 00:00:12:00 and checks exactly what the next frames send.
std::vector<Scenario> edit_scenarios() {
  std::vector<Scenario> s;
  const auto z = [] { return C::column("z", "00:00:05:00", 1).label("Z"); };
  const auto a = [](std::string time = "00:00:10:00") { return C::column("a", std::move(time), 2).label("A"); };
  const auto later = [] { return C::column("c", "00:00:25:00", 3).label("C"); };
  const Msgs fire_z = seq({sel(0, 1), col(0, 1)});
  const Msgs fire_a = seq({sel(0, 1), col(0, 2)});
  const std::string line_z = "[LTC] 00:00:05:00 Z → deck 1 / column 1";
  auto edit_case = [&](std::string name, std::vector<Cue> show, std::vector<Ev> after) {
    std::vector<Ev> events;
    events.push_back(tc("00:00:10:00", fire_a, {"[LTC] 00:00:10:00 A → deck 1 / column 2"}).playing({"a"}));
    events.push_back(tc("00:00:12:00"));
    for (Ev& e : after) events.push_back(std::move(e));
    s.push_back(Scenario{std::move(name), [](Options& o) { o.deckDelayMs = 0; }, std::move(show), std::move(events)});
  };

  edit_case("MovedLaterWithinTheDueRange", {z(), a(), later()},
            {cues({z(), a("00:00:11:00"), later()}).playing({"a"}), tc("00:00:12:01").playing({"a"}),
             tc("00:00:12:02")});
  edit_case("MovedEarlierWithinTheDueRange", {z(), a(), later()},
            {cues({z(), a("00:00:07:00"), later()}).playing({"a"}), tc("00:00:12:01").playing({"a"}),
             tc("00:00:12:02")});
  // The scene due now is another one: it fires at once, and the moved cue
  // when the timecode reaches it.
  edit_case("MovedPastTheTimecode", {z(), a(), later()},
            {cues({z(), a("00:00:13:00"), later()}).playing({}), tc("00:00:12:01", fire_z, {line_z}).playing({"z"}),
             tc("00:00:12:02"),
             tc("00:00:13:00", fire_a, {"[LTC] 00:00:13:00 A → deck 1 / column 2"}).playing({"a"})});
  edit_case("MovedBeforeAnEarlierScene", {z(), a(), later()},
            {cues({a("00:00:04:00"), z(), later()}), tc("00:00:12:01", fire_z, {line_z}).playing({"z"}),
             tc("00:00:12:02")});
  edit_case("Deleted", {z(), a(), later()},
            {cues({z(), later()}).playing({}), tc("00:00:12:01", fire_z, {line_z}).playing({"z"}), tc("00:00:12:02")});
  edit_case("Skipped", {z(), a(), later()},
            {cues({z(), C(a()).skip(), later()}), tc("00:00:12:01", fire_z, {line_z}).playing({"z"}),
             tc("00:00:12:02")});
  edit_case("MovedThenUndoneAndRedone", {z(), a(), later()},
            {cues({z(), a("00:00:11:00"), later()}), tc("00:00:12:01"), cues({z(), a(), later()}).playing({"a"}),
             tc("00:00:12:02"), cues({z(), a("00:00:11:00"), later()}), tc("00:00:12:03").playing({"a"}),
             // Several lists between two frames (typing, then undo).
             cues({z(), a(), later()}), cues({z(), a("00:00:11:12"), later()}), tc("00:00:12:04").playing({"a"})});
  // A changed deck or column of the playing cue is sent at once.
  edit_case("ColumnChanged", {z(), a(), later()},
            {cues({z(), C(a()).deck(2), later()}),
             tc("00:00:12:01", seq({sel(0, 2), col(0, 2)}), {"[LTC] 00:00:10:00 A → deck 2 / column 2"}).playing({"a"}),
             // Until it is sent, the row is not what Arena shows.
             cues({z(), C::column("a", "00:00:10:00", 5).label("A"), later()}).playing({}),
             tc("00:00:12:02", seq({sel(0, 1), col(0, 5)}), {"[LTC] 00:00:10:00 A → deck 1 / column 5"})
                 .playing({"a"}),
             tc("00:00:12:03"),
             tc("00:00:25:00", seq({sel(0, 1), col(0, 3)}), {"[LTC] 00:00:25:00 C → deck 1 / column 3"}),
             tc("00:00:12:04", seq({sel(0, 1), col(0, 5)}), {"[LTC] 00:00:10:00 A → deck 1 / column 5"})});
  // A playing clip is kept by its id: moved within the due range nothing
  // fires; moved past the timecode it is taken off its layer, which goes
  // back to the column.
  s.push_back(Scenario{
      "PlayingClipMoved",
      [](Options& o) { o.deckDelayMs = 0; },
      {a(), C::clip("p", "00:00:11:00", 2, 4).label("P")},
      {
          tc("00:00:12:00", seq({fire_a, sel(0, 1), dur(0, 2, "0"), clip(0, 2, 4)}),
             {"[LTC] 00:00:10:00 A → deck 1 / column 2", "[LTC] 00:00:11:00 P → deck 1 / layer 2 clip 4"})
              .playing({"a", "p"}),
          cues({a(), C::clip("p", "00:00:11:12", 2, 4).label("P")}).playing({"a", "p"}),
          tc("00:00:12:01").playing({"a", "p"}),
          cues({a(), C::clip("p", "00:00:13:00", 2, 4).label("P")}),
          tc("00:00:12:02", seq({clip_gone(0, 2), fire_a}),
             {clip_gone_line("P", 2), "[LTC] 00:00:10:00 A → deck 1 / column 2"})
              .playing({"a"}),
          tc("00:00:13:00", seq({sel(0, 1), dur(0, 2, "0"), clip(0, 2, 4)}),
             {"[LTC] 00:00:13:00 P → deck 1 / layer 2 clip 4"})
              .playing({"a", "p"}),
      }});
  // Two scene cues at one time, one of them moved out of the scene and back:
  // a cue Arena was told that leaves the scene sends the scene again; cues
  // the scene gains go out with every scene cue after them in the list.
  const auto b = [](std::string time = "00:00:10:00") { return C::column("b", std::move(time), 4).label("B"); };
  const Msgs fire_ab = seq({sel(0, 1), col(0, 2), sel(0, 1), col(0, 4)});
  const Lines line_ab = {"[LTC] 00:00:10:00 A → deck 1 / column 2", "[LTC] 00:00:10:00 B → deck 1 / column 4"};
  s.push_back(Scenario{
      "TwoSceneCuesAtOneTimeOneMoved",
      [](Options& o) { o.deckDelayMs = 0; },
      {z(), a(), b(), later()},
      {
          tc("00:00:10:00", fire_ab, line_ab).playing({"a", "b"}),
          // Until the next frame the scene stands where it was due at the last one.
          cues({z(), a(), b("00:00:11:00"), later()}).playing({"a"}),
          // The scene is B alone now, A having left it: B again, so that Arena ends on it.
          tc("00:00:12:00", seq({sel(0, 1), col(0, 4)}), {"[LTC] 00:00:11:00 B → deck 1 / column 4"}).playing({"b"}),
          cues({z(), a(), b(), later()}).playing({"b"}),
          // A joins ahead of B: both, in the list's order.
          tc("00:00:12:01", fire_ab, line_ab).playing({"a", "b"}),
          cues({z(), a(), b("00:00:13:00"), later()}).playing({"a"}),
          tc("00:00:12:02", fire_a, {"[LTC] 00:00:10:00 A → deck 1 / column 2"}).playing({"a"}),
          tc("00:00:12:03"),
          // The timecode reaches the moved cue: it fires as a new scene.
          tc("00:00:13:00", seq({sel(0, 1), col(0, 4)}), {"[LTC] 00:00:13:00 B → deck 1 / column 4"}).playing({"b"}),
          // A jump is judged by time as always: back into A's scene.
          tc("00:00:12:00", fire_a, {"[LTC] 00:00:10:00 A → deck 1 / column 2"}).playing({"a"}),
          cues({z(), a(), b(), later()}),
          // B joins the scene behind A: only B fires.
          tc("00:00:12:01", seq({sel(0, 1), col(0, 4)}), {"[LTC] 00:00:10:00 B → deck 1 / column 4"})
              .playing({"a", "b"}),
          tc("00:00:12:02"),
      }});
  // A clear all moved into the playing scene takes everything away: the
  // whole scene fires again after it.
  s.push_back(Scenario{
      "ClearAllMovedIntoThePlayingScene",
      [](Options& o) { o.deckDelayMs = 0; },
      {C::clear_all("x", "00:00:03:00").label("X"), a()},
      {
          tc("00:00:12:00", fire_a, {"[LTC] 00:00:10:00 A → deck 1 / column 2"}).playing({"a"}),
          cues({C::clear_all("x", "00:00:10:00").label("X"), a()}).playing({"a"}),
          tc("00:00:12:01", seq({clear_all_pulse(0), fire_a}),
             {"[LTC] 00:00:10:00 X → clear", "[LTC] 00:00:10:00 A → deck 1 / column 2"})
              .playing({"x", "a"}),
          tc("00:00:12:02"),
      }});
  // A cue moved onto the playing scene's time ahead of its cue in the list:
  // the scene goes out from that cue on, so that Arena ends on the list's
  // last column, as a re-fire would.
  edit_case("MovedOntoThePlayingSceneAheadOfItsCue", {z(), a(), later()},
            {cues({C::column("z", "00:00:10:00", 1).label("Z"), a(), later()}),
             tc("00:00:12:01", seq({sel(0, 1), col(0, 1), sel(0, 1), col(0, 2)}),
                {"[LTC] 00:00:10:00 Z → deck 1 / column 1", "[LTC] 00:00:10:00 A → deck 1 / column 2"})
                 .playing({"z", "a"}),
             tc("00:00:12:02")});
  // With Auto trigger off nothing decides anew what Arena shows: the scene
  // fired stays listed as playing wherever its cue moves, until Auto trigger
  // is on again.
  edit_case("MovedPastTheTimecodeWithAutoTriggerOff", {z(), a(), later()},
            {opts([](Options& o) { o.armed = false; }), cues({z(), a("00:00:13:00"), later()}).playing({"a"}),
             tc("00:00:12:01").playing({"a"}), rearm(), tc("00:00:12:02", fire_z, {line_z}).playing({"z"})});

  // The same show read from a file: every cue under a new id. It, its undo
  // and its redo send nothing, a clear before the column switch included.
  const auto same_show = [](const std::string& suffix) {
    return std::vector<Cue>{C::column("z" + suffix, "00:00:05:00", 1).label("Z"),
                            C::column("a" + suffix, "00:00:10:00", 2).label("A"),
                            C::clip("p" + suffix, "00:00:11:00", 3, 6).label("P"),
                            C::column("c" + suffix, "00:00:30:00", 3).label("C")};
  };
  s.push_back(Scenario{
      "ImportedUnderNewIdsThenUndoneAndRedone",
      [](Options& o) {
        o.deckDelayMs = 0;
        o.clearBeforeSwitch = true;
      },
      same_show(""),
      {
          tc("00:00:13:00",
             seq({dur(0, 3, "0"), clear_all_pulse(0), sel(0, 1), col(0, 2), sel(0, 1), dur(0, 3, "0"),
                  clip(0, 3, 6)}),
             {"Clear before column switch", "[LTC] 00:00:10:00 A → deck 1 / column 2",
              "[LTC] 00:00:11:00 P → deck 1 / layer 3 clip 6"})
              .playing({"a", "p"}),
          cues(same_show("-imported")).playing({"a-imported", "p-imported"}),
          tc("00:00:13:01").playing({"a-imported", "p-imported"}),
          cues(same_show("")).playing({"a", "p"}),
          tc("00:00:13:02").playing({"a", "p"}),
          cues(same_show("-imported")),
          tc("00:00:13:03").playing({"a-imported", "p-imported"}),
          // Nor does a file that differs besides in a cue not yet due.
          cues({C::column("z2", "00:00:05:00", 1).label("Z"), C::column("a2", "00:00:10:00", 2).label("A"),
                C::clip("p2", "00:00:11:00", 3, 6).label("P"), C::column("c2", "00:00:31:00", 3).label("C")}),
          tc("00:00:13:04").playing({"a2", "p2"}),
      }});

  // Another show opened: its scene is left alone only when it is the same
  // set of cues as the one Arena was told; otherwise it goes out whole.
  const auto shown = [](const std::string& suffix, bool with_b) {
    std::vector<Cue> list{C::column("z" + suffix, "00:00:05:00", 1).label("Z"),
                          C::column("a" + suffix, "00:00:10:00", 2).label("A")};
    if (with_b) list.push_back(C::column("b" + suffix, "00:00:10:00", 4).label("B"));
    list.push_back(C::column("c" + suffix, "00:00:30:00", 3).label("C"));
    return list;
  };
  s.push_back(Scenario{
      "AnotherShowOpened",
      [](Options& o) { o.deckDelayMs = 0; },
      shown("", true),
      {
          tc("00:00:12:00", fire_ab, line_ab).playing({"a", "b"}),
          other_show(shown("-2", true)).playing({"a-2", "b-2"}),
          tc("00:00:12:01").playing({"a-2", "b-2"}),
          // A scene that lacks B: A again, so that it is on top.
          other_show(shown("-3", false)),
          tc("00:00:12:02", fire_a, {"[LTC] 00:00:10:00 A → deck 1 / column 2"}).playing({"a-3"}),
          // A scene that gained B: the whole of it, in its order.
          other_show(shown("-4", true)),
          tc("00:00:12:03", fire_ab, line_ab).playing({"a-4", "b-4"}),
          tc("00:00:12:04"),
      }});

  // A cue set to the playing scene's time while a clear comes before every
  // column switch: the clear, then the whole scene in list order. Its undo
  // takes the cue out of the scene Arena shows, and so sends the scene again
  // (the clear first); its redo brings the cue back in.
  const auto column_cue = [](int n, std::string time) {
    return C::column("c" + std::to_string(n), std::move(time), static_cast<std::uint32_t>(n)).label(std::to_string(n));
  };
  const std::vector<Cue> four = {column_cue(1, "00:00:05:00"), column_cue(2, "00:00:10:00"),
                                 column_cue(3, "00:00:25:00"), column_cue(4, "00:00:35:00")};
  const std::vector<Cue> joined = {column_cue(1, "00:00:05:00"), column_cue(2, "00:00:10:00"),
                                   column_cue(3, "00:00:10:00"), column_cue(4, "00:00:35:00")};
  s.push_back(Scenario{
      "ACueJoinsThePlayingSceneBehindAClearBeforeSwitch",
      [](Options& o) {
        o.deckDelayMs = 0;
        o.clearBeforeSwitch = true;
      },
      four,
      {
          tc("00:00:11:00", seq({clear_all_pulse(0), sel(0, 1), col(0, 2)}),
             {"Clear before column switch", "[LTC] 00:00:10:00 2 → deck 1 / column 2"})
              .playing({"c2"}),
          cues(joined),
          tc("00:00:11:01", seq({clear_all_pulse(0), sel(0, 1), col(0, 2), sel(0, 1), col(0, 3)}),
             {"Clear before column switch", "[LTC] 00:00:10:00 2 → deck 1 / column 2",
              "[LTC] 00:00:10:00 3 → deck 1 / column 3"})
              .playing({"c2", "c3"}),
          tc("00:00:11:02"),
          cues(four),
          tc("00:00:11:03", seq({clear_all_pulse(0), sel(0, 1), col(0, 2)}),
             {"Clear before column switch", "[LTC] 00:00:10:00 2 → deck 1 / column 2"})
              .playing({"c2"}),
          cues(joined),
          tc("00:00:11:04", seq({clear_all_pulse(0), sel(0, 1), col(0, 2), sel(0, 1), col(0, 3)}),
             {"Clear before column switch", "[LTC] 00:00:10:00 2 → deck 1 / column 2",
              "[LTC] 00:00:10:00 3 → deck 1 / column 3"})
              .playing({"c2", "c3"}),
          tc("00:00:11:05"),
      }});

  // Arena follows every change of what is playing. What it was told is
  // remembered by what it acts on, so a cue that leaves the scene, a clip
  // that leaves its layer and a changed target are all seen, however the
  // list changed.
  const auto c_at = [](std::string time) { return C::column("c", std::move(time), 3).label("C"); };
  const Msgs fire_c = seq({sel(0, 1), col(0, 3)});
  const std::string line_a = "[LTC] 00:00:10:00 A → deck 1 / column 2";
  // A column cue that joined the playing scene and leaves it again (moved
  // back, deleted, skipped): the scene is sent again.
  edit_case("AColumnCueLeavesThePlayingScene", {z(), a(), later()},
            {cues({z(), a(), c_at("00:00:10:00")}),
             tc("00:00:12:01", fire_c, {"[LTC] 00:00:10:00 C → deck 1 / column 3"}).playing({"a", "c"}),
             cues({z(), a(), later()}).playing({"a"}), tc("00:00:12:02", fire_a, {line_a}).playing({"a"}),
             tc("00:00:12:03"), cues({z(), a(), c_at("00:00:10:00")}), tc("00:00:12:04", fire_c, {"[LTC] 00:00:10:00 C → deck 1 / column 3"}),
             cues({z(), a()}), tc("00:00:12:05", fire_a, {line_a}),
             cues({z(), a(), c_at("00:00:10:00")}), tc("00:00:12:06", fire_c, {"[LTC] 00:00:10:00 C → deck 1 / column 3"}),
             cues({z(), a(), C(c_at("00:00:10:00")).skip()}), tc("00:00:12:07", fire_a, {line_a}).playing({"a"})});
  // The same through an import that brought the cue in under a new id, and
  // its undo; and while Auto trigger is off, once it is on again.
  edit_case("AJoinedCueLeavesByAnUndoOfAnImportOrWhileAutoTriggerIsOff", {z(), a(), later()},
            {cues({C::column("z2", "00:00:05:00", 1).label("Z"), C::column("a2", "00:00:10:00", 2).label("A"),
                   C::column("c2", "00:00:10:00", 3).label("C")}),
             tc("00:00:12:01", fire_c, {"[LTC] 00:00:10:00 C → deck 1 / column 3"}).playing({"a2", "c2"}),
             cues({z(), a(), later()}).playing({"a"}), tc("00:00:12:02", fire_a, {line_a}).playing({"a"}),
             cues({z(), a(), c_at("00:00:10:00")}), tc("00:00:12:03", fire_c, {"[LTC] 00:00:10:00 C → deck 1 / column 3"}),
             opts([](Options& o) { o.armed = false; }), cues({z(), a(), later()}), tc("00:00:12:04"), rearm(),
             tc("00:00:12:05", fire_a, {line_a}).playing({"a"}), tc("00:00:12:06")});

  // A playing clip deleted, skipped, left out of an imported file or moved
  // to another layer is taken off its layer, whatever Arena's column has on
  // it; then the scene goes out again, for its column to take the layer back
  // if it has a clip there.
  const auto k = [](std::uint32_t layer = 3, std::uint32_t slot = 6, std::string time = "00:00:11:00") {
    return C::clip("k", std::move(time), layer, slot).label("K");
  };
  const auto fire_k = [](std::uint32_t layer, std::uint32_t slot, std::uint32_t deck = 1) {
    return seq({sel(0, deck), dur(0, layer, "0"), clip(0, layer, slot)});
  };
  const auto line_k = [](std::uint32_t layer, std::uint32_t slot, std::uint32_t deck = 1) {
    return "[LTC] 00:00:11:00 K → deck " + std::to_string(deck) + " / layer " + std::to_string(layer) + " clip " +
           std::to_string(slot);
  };
  const auto clip_case = [&](std::string name, std::vector<Ev> after) {
    std::vector<Ev> events;
    events.push_back(tc("00:00:12:00", seq({fire_a, fire_k(3, 6)}), {line_a, line_k(3, 6)}).playing({"a", "k"}));
    for (Ev& e : after) events.push_back(std::move(e));
    s.push_back(
        Scenario{std::move(name), [](Options& o) { o.deckDelayMs = 0; }, {z(), a(), k(), later()}, std::move(events)});
  };
  const Msgs k_gone = seq({clip_gone(0, 3), fire_a});
  const Lines k_gone_lines = {clip_gone_line("K", 3), line_a};
  clip_case("APlayingClipLeavesTheList",
            {cues({z(), a(), later()}).playing({"a"}), tc("00:00:12:01", k_gone, k_gone_lines).playing({"a"}),
             tc("00:00:12:02"), cues({z(), a(), k(), later()}), tc("00:00:12:03", fire_k(3, 6), {line_k(3, 6)}),
             cues({z(), a(), C(k()).skip(), later()}), tc("00:00:12:04", k_gone, k_gone_lines),
             cues({z(), a(), k(), later()}), tc("00:00:12:05", fire_k(3, 6), {line_k(3, 6)}),
             // An imported file without the clip.
             cues({C::column("z2", "00:00:05:00", 1).label("Z"), C::column("a2", "00:00:10:00", 2).label("A"),
                   C::column("c2", "00:00:25:00", 3).label("C")}),
             tc("00:00:12:06", k_gone, k_gone_lines).playing({"a2"}), tc("00:00:12:07"),
             // Made a Clear layer cue: what it clears is the clip's layer.
             cues({z(), a(), k(), later()}), tc("00:00:12:08", fire_k(3, 6), {line_k(3, 6)}),
             cues({z(), a(), C::clear_layer("k", "00:00:11:00", 3).label("K"), later()}),
             tc("00:00:12:09", clip_gone(0, 3), {"[LTC] 00:00:11:00 K → clear layer 3"}).playing({"a", "k"}),
             tc("00:00:12:10")});
  clip_case("APlayingClipMovedToAnotherLayerAndBack",
            {cues({z(), a(), k(5), later()}).playing({"a"}),
             tc("00:00:12:01", seq({clip_gone(0, 3), fire_a, fire_k(5, 6)}),
                {clip_gone_line("K", 3), line_a, line_k(5, 6)})
                 .playing({"a", "k"}),
             tc("00:00:12:02"), cues({z(), a(), k(3), later()}),
             tc("00:00:12:03", seq({clip_gone(0, 5), fire_a, fire_k(3, 6)}),
                {clip_gone_line("K", 5), line_a, line_k(3, 6)})
                 .playing({"a", "k"}),
             tc("00:00:12:04")});
  // A changed slot or deck of the playing clip is sent at once; a nudge of
  // its time sends nothing.
  clip_case("APlayingClipsTargetChanged",
            {cues({z(), a(), k(3, 8), later()}).playing({"a"}),
             tc("00:00:12:01", fire_k(3, 8), {line_k(3, 8)}).playing({"a", "k"}), tc("00:00:12:02"),
             cues({z(), a(), C(k(3, 8)).deck(2), later()}),
             tc("00:00:12:03", fire_k(3, 8, 2), {line_k(3, 8, 2)}).playing({"a", "k"}),
             cues({z(), a(), C(k(3, 8, "00:00:11:05")).deck(2), later()}).playing({"a", "k"}),
             tc("00:00:12:04").playing({"a", "k"})});
  // A held clip that leaves is taken off its layer the same way.
  const auto h = [](std::uint32_t layer = 4) { return C::clip("h", "00:00:11:00", layer, 2).label("H").hold(); };
  s.push_back(Scenario{
      "AHeldClipLeavesItsLayer",
      [](Options& o) { o.deckDelayMs = 0; },
      {z(), a(), h(), later()},
      {
          tc("00:00:12:00", seq({fire_a, sel(0, 1), dur(0, 4, "0"), clip(0, 4, 2)}),
             {line_a, "[LTC] 00:00:11:00 H → deck 1 / layer 4 clip 2"})
              .playing({"a", "h"}),
          cues({z(), a(), later()}),
          tc("00:00:12:01", seq({clip_gone(0, 4), fire_a}), {clip_gone_line("H", 4), line_a}).playing({"a"}),
          tc("00:00:12:02"),
          cues({z(), a(), h(), later()}),
          tc("00:00:12:03", seq({sel(0, 1), dur(0, 4, "0"), clip(0, 4, 2)}),
             {"[LTC] 00:00:11:00 H → deck 1 / layer 4 clip 2"}),
          cues({z(), a(), h(5), later()}),
          tc("00:00:12:04", seq({clip_gone(0, 4), fire_a, sel(0, 1), dur(0, 5, "0"), clip(0, 5, 2)}),
             {clip_gone_line("H", 4), line_a, "[LTC] 00:00:11:00 H → deck 1 / layer 5 clip 2"})
              .playing({"a", "h"}),
          // Moved past the timecode: the same.
          cues({z(), a(), C::clip("h", "00:00:20:00", 5, 2).label("H").hold(), later()}),
          tc("00:00:12:05", seq({clip_gone(0, 5), fire_a}), {clip_gone_line("H", 5), line_a}).playing({"a"}),
          tc("00:00:12:06"),
      }});

  // Hold turned on for a playing clip, or off: nothing is sent; when the
  // clips then leave, each is taken off its layer all the same.
  s.push_back(Scenario{
      "HoldTurnedOnOrOffForPlayingClips",
      [](Options& o) { o.deckDelayMs = 0; },
      {z(), a(), k(), h(), later()},
      {
          tc("00:00:12:00", seq({fire_a, fire_k(3, 6), sel(0, 1), dur(0, 4, "0"), clip(0, 4, 2)}),
             {line_a, line_k(3, 6), "[LTC] 00:00:11:00 H → deck 1 / layer 4 clip 2"})
              .playing({"a", "k", "h"}),
          cues({z(), a(), C(k()).hold(), C::clip("h", "00:00:11:00", 4, 2).label("H"), later()}),
          tc("00:00:12:01").playing({"a", "k", "h"}),
          cues({z(), a(), later()}),
          tc("00:00:12:02", seq({clip_gone(0, 3), clip_gone(0, 4), fire_a}),
             {clip_gone_line("K", 3), clip_gone_line("H", 4), line_a})
              .playing({"a"}),
          tc("00:00:12:03"),
      }});

  // File → New project, then the show Arena still shows opened again: an
  // empty show sends nothing and leaves what Arena was told on record, so
  // the same show sends nothing either, with a clear before the column
  // switch or without. Another show then goes out, the clip it lacks taken
  // off first.
  const std::vector<Cue> shown_show = {z(), a(), k(), later()};
  for (const bool clear_first : {false, true}) {
    s.push_back(Scenario{
        clear_first ? "NewProjectThenTheSameShowWithAClearBeforeSwitch" : "NewProjectThenTheSameShow",
        [clear_first](Options& o) {
          o.deckDelayMs = 0;
          o.clearBeforeSwitch = clear_first;
        },
        shown_show,
        {
            tc("00:00:12:00",
               clear_first ? seq({dur(0, 3, "0"), clear_all_pulse(0), fire_a, fire_k(3, 6)}) : seq({fire_a, fire_k(3, 6)}),
               clear_first ? Lines{"Clear before column switch", line_a, line_k(3, 6)} : Lines{line_a, line_k(3, 6)})
                .playing({"a", "k"}),
            other_show({}).playing({}),
            tc("00:00:12:01"),
            tc("00:00:20:00"),
            other_show(shown_show).playing({"a", "k"}),
            tc("00:00:20:01").playing({"a", "k"}),
            other_show({C::column("o", "00:00:01:00", 7).label("O")}),
            tc("00:00:20:02",
               clear_first ? seq({clear_all_pulse(0), sel(0, 1), col(0, 7)})
                           : seq({clip_gone(0, 3), sel(0, 1), col(0, 7)}),
               clear_first ? Lines{"Clear before column switch", "[LTC] 00:00:01:00 O → deck 1 / column 7"}
                           : Lines{clip_gone_line("K", 3), "[LTC] 00:00:01:00 O → deck 1 / column 7"})
                .playing({"o"}),
        }});
  }

  // A scene with a clear all goes out again: the layer cues of its time go
  // back on top, held or not, as when it first fired.
  s.push_back(Scenario{
      "ASceneWithAClearAllSentAgainPutsItsLayerCuesBack",
      [](Options& o) { o.deckDelayMs = 0; },
      {C::clear_all("x", "00:00:10:00").label("X"), a(), C::column("b", "00:00:10:00", 4).label("B"),
       C::clip("h", "00:00:10:00", 4, 2).label("H").hold()},
      {
          tc("00:00:12:00",
             seq({dur(0, 4, "0"), clear_all_pulse(0), fire_a, sel(0, 1), col(0, 4), sel(0, 1), dur(0, 4, "0"),
                  clip(0, 4, 2)}),
             {"[LTC] 00:00:10:00 X → clear", line_a, "[LTC] 00:00:10:00 B → deck 1 / column 4",
              "[LTC] 00:00:10:00 H → deck 1 / layer 4 clip 2"})
              .playing({"x", "a", "b", "h"}),
          cues({C::clear_all("x", "00:00:10:00").label("X"), a(), C::column("b", "00:00:30:00", 4).label("B"),
                C::clip("h", "00:00:10:00", 4, 2).label("H").hold()}),
          tc("00:00:12:01", seq({dur(0, 4, "0"), clear_all_pulse(0), fire_a, sel(0, 1), dur(0, 4, "0"), clip(0, 4, 2)}),
             {"[LTC] 00:00:10:00 X → clear", line_a, "[LTC] 00:00:10:00 H → deck 1 / layer 4 clip 2"})
              .playing({"x", "a", "h"}),
          tc("00:00:12:02"),
      }});

  // A playing clip that leaves while nothing else is due (moved later,
  // deleted, skipped, its edit undone) is taken off its layer all the same,
  // on either input.
  for (const std::string prefix : {"", "LTC 2 · "}) {
    const auto lone = [](std::string time) { return C::clip("k", std::move(time), 3, 4).label("K"); };
    const Cue column_c = C::column("c", "00:00:30:00", 3).label("C");
    const Msgs fire = seq({sel(0, 1), dur(0, 3, "0"), clip(0, 3, 4)});
    const Lines fired = {prefix + "[LTC] 00:00:05:00 K → deck 1 / layer 3 clip 4"};
    const Lines gone = {prefix + clip_gone_line("K", 3)};
    s.push_back(Scenario{
        prefix.empty() ? "APlayingClipLeavesWhileNothingIsDue" : "APlayingClipOfLtc2LeavesWhileNothingIsDue",
        [](Options& o) { o.deckDelayMs = 0; },
        {lone("00:00:05:00"), column_c},
        {
            tc("00:00:10:00", fire, fired).playing({"k"}),
            cues({lone("00:00:20:00"), column_c}).playing({}),
            tc("00:00:10:01", clip_gone(0, 3), gone).playing({}),
            tc("00:00:10:02"),
            cues({lone("00:00:05:00"), column_c}),
            tc("00:00:10:03", fire, fired).playing({"k"}),
            cues({column_c}),
            tc("00:00:10:04", clip_gone(0, 3), gone),
            cues({lone("00:00:05:00"), column_c}),
            tc("00:00:10:05", fire, fired),
            cues({C(lone("00:00:05:00")).skip(), column_c}),
            tc("00:00:10:06", clip_gone(0, 3), gone),
            tc("00:00:10:07"),
        },
        25,
        prefix});
  }
  // The only column due, moved later: nothing is due, and Arena stays on
  // that column; the edit undone sends nothing either.
  s.push_back(Scenario{
      "TheOnlyColumnDueMovedLaterStaysOnArena",
      [](Options& o) { o.deckDelayMs = 0; },
      {a()},
      {
          tc("00:00:12:00", fire_a, {"[LTC] 00:00:10:00 A → deck 1 / column 2"}).playing({"a"}),
          cues({a("00:00:20:00")}).playing({}),
          tc("00:00:12:01").playing({}),
          cues({a()}).playing({"a"}),
          tc("00:00:12:02").playing({"a"}),
      }});
  // A held clip made a Clear layer cue of the same id and time, the next
  // column on its way: the clip is taken off its layer. Likewise when the
  // cue is deleted too before the next frame.
  for (const bool deleted : {false, true}) {
    const Cue column_94 = C::column("c94", "00:00:15:00", 8).deck(2).label("C94");
    s.push_back(Scenario{
        deleted ? "AHeldClipMadeAClearLayerCueThenDeleted" : "AHeldClipMadeAClearLayerCue",
        [](Options& o) { o.deckDelayMs = 0; },
        {column_94, C::clip("c95", "00:00:12:00", 5, 7).deck(3).hold().label("C95")},
        {
            tc("00:00:14:22", seq({sel(0, 3), dur(0, 5, "0"), clip(0, 5, 7)}),
               {"[LTC] 00:00:12:00 C95 → deck 3 / layer 5 clip 7"})
                .playing({"c95"}),
            cues({column_94, C::clear_layer("c95", "00:00:12:00", 5).hold().label("C95")}),
            deleted ? cues({column_94}) : cues({column_94, C::clear_layer("c95", "00:00:12:00", 5).hold().label("C95")}),
            tc("00:00:15:01", seq({clip_gone(0, 5), sel(0, 2), col(0, 8)}),
               {clip_gone_line("C95", 5), "[LTC] 00:00:15:00 C94 → deck 2 / column 8"})
                .playing({"c94"}),
            tc("00:00:15:02"),
        }});
  }

  // A clip the scene replaced may still show where its column has no clip:
  // moved to another layer, or rewound past, it is taken off its layer.
  const auto early = [](std::uint32_t layer) { return C::clip("k", "00:00:08:00", layer, 4).label("K"); };
  s.push_back(Scenario{
      "AClipTheSceneReplacedIsTakenOffWhenItLeaves",
      [](Options& o) { o.deckDelayMs = 0; },
      {early(3), a()},
      {
          tc("00:00:09:00", seq({sel(0, 1), dur(0, 3, "0"), clip(0, 3, 4)}),
             {"[LTC] 00:00:08:00 K → deck 1 / layer 3 clip 4"})
              .playing({"k"}),
          tc("00:00:10:00", fire_a, {"[LTC] 00:00:10:00 A → deck 1 / column 2"}).playing({"a"}),
          tc("00:00:10:01"),
          // Back before it: the column stays, the clip goes.
          tc("00:00:07:00", clip_gone(0, 3), {clip_gone_line("K", 3)}).playing({}),
          tc("00:00:09:00", seq({sel(0, 1), dur(0, 3, "0"), clip(0, 3, 4)}),
             {"[LTC] 00:00:08:00 K → deck 1 / layer 3 clip 4"}),
          tc("00:00:10:00", fire_a, {"[LTC] 00:00:10:00 A → deck 1 / column 2"}),
          // Given another deck: what may still show is no longer the list's.
          cues({C(early(3)).deck(2), a()}),
          tc("00:00:10:01", seq({clip_gone(0, 3), fire_a}), {clip_gone_line("K", 3), "[LTC] 00:00:10:00 A → deck 1 / column 2"})
              .playing({"a"}),
          tc("00:00:10:02"),
          cues({early(3), a()}),
          tc("00:00:09:00", seq({sel(0, 1), dur(0, 3, "0"), clip(0, 3, 4)}),
             {"[LTC] 00:00:08:00 K → deck 1 / layer 3 clip 4"}),
          tc("00:00:10:00", fire_a, {"[LTC] 00:00:10:00 A → deck 1 / column 2"}),
          cues({early(4), a()}),
          tc("00:00:10:01", seq({clip_gone(0, 3), fire_a}), {clip_gone_line("K", 3), "[LTC] 00:00:10:00 A → deck 1 / column 2"})
              .playing({"a"}),
          tc("00:00:10:02"),
      }});

  // Taken off while another show plays no column: the scene it was under,
  // due again, goes out again, for its column to fill that layer.
  s.push_back(Scenario{
      "AClipTheSceneReplacedTakenOffWithNoSceneDue",
      [](Options& o) { o.deckDelayMs = 0; },
      {early(3), a(), C::clip("h", "00:00:09:12", 6, 2).hold().label("H")},
      {
          tc("00:00:09:00", seq({sel(0, 1), dur(0, 3, "0"), clip(0, 3, 4)}),
             {"[LTC] 00:00:08:00 K → deck 1 / layer 3 clip 4"}),
          tc("00:00:10:00", seq({fire_a, sel(0, 1), dur(0, 6, "0"), clip(0, 6, 2)}),
             {"[LTC] 00:00:10:00 A → deck 1 / column 2", "[LTC] 00:00:09:12 H → deck 1 / layer 6 clip 2"}),
          other_show({C::clip("m", "00:00:01:00", 6, 1).label("M")}),
          tc("00:00:10:01", seq({clip_gone(0, 3), sel(0, 1), dur(0, 6, "0"), clip(0, 6, 1)}),
             {clip_gone_line("K", 3), "[LTC] 00:00:01:00 M → deck 1 / layer 6 clip 1"}),
          other_show({early(3), a(), C::clip("h", "00:00:09:12", 6, 2).hold().label("H")}),
          tc("00:00:10:02", seq({fire_a, sel(0, 1), dur(0, 6, "0"), clip(0, 6, 2)}),
             {"[LTC] 00:00:10:00 A → deck 1 / column 2", "[LTC] 00:00:09:12 H → deck 1 / layer 6 clip 2"})
              .playing({"a", "h"}),
      }});

  // A new project keeps what Arena shows. A layer the new show cleared, and
  // then lost while a clip of it played on another layer, leaves that column
  // without the layer: the column's show opened again sends it again.
  s.push_back(Scenario{
      "ALayerClearedUnderAKeptColumnThenGoneSendsThatColumnAgain",
      [](Options& o) { o.deckDelayMs = 0; },
      {a()},
      {
          tc("00:00:10:00", fire_a, {"[LTC] 00:00:10:00 A → deck 1 / column 2"}),
          other_show({}),
          cues({C::clear_layer("x", "00:00:10:00", 4).label("X")}),
          tc("00:00:10:01", seq({dur(0, 4, "0"), layer_clear(0, 4)}), {"[LTC] 00:00:10:00 X → clear layer 4"}),
          cues({C::clip("k", "00:00:10:00", 5, 1).label("K")}),
          tc("00:00:10:02", seq({sel(0, 1), dur(0, 5, "0"), clip(0, 5, 1)}),
             {"[LTC] 00:00:10:00 K → deck 1 / layer 5 clip 1"}),
          other_show({a(), C::clip("k", "00:00:10:00", 5, 1).label("K")}),
          tc("00:00:10:03", seq({fire_a, sel(0, 1), dur(0, 5, "0"), clip(0, 5, 1)}),
             {"[LTC] 00:00:10:00 A → deck 1 / column 2", "[LTC] 00:00:10:00 K → deck 1 / layer 5 clip 1"})
              .playing({"a", "k"}),
      }});

  // A column whose end cleared a layer leaves while a clip plays: the column
  // Arena was told lacks that layer. Its show opened again, without the
  // end, sends it again.
  s.push_back(Scenario{
      "AnEndThatNoLongerAppliesWithNoSceneDueSendsThatColumnAgain",
      [](Options& o) { o.deckDelayMs = 0; },
      {a().end(4, "00:00:11:00"), C::clip("k", "00:00:10:00", 5, 1).label("K")},
      {
          tc("00:00:10:00", seq({sel(0, 1), dur(0, 4, "0"), col(0, 2), sel(0, 1), dur(0, 5, "0"), clip(0, 5, 1)}),
             {"[LTC] 00:00:10:00 A → deck 1 / column 2", "[LTC] 00:00:10:00 K → deck 1 / layer 5 clip 1"}),
          tc("00:00:11:00", seq({dur(0, 4, "0"), layer_clear(0, 4)}), {"[LTC] 00:00:11:00 A ended → clear layer 4"}),
          cues({C::clip("k", "00:00:10:00", 5, 1).label("K")}),
          tc("00:00:11:01"),
          other_show({a(), C::clip("k", "00:00:10:00", 5, 1).label("K")}),
          tc("00:00:11:02", seq({fire_a, sel(0, 1), dur(0, 5, "0"), clip(0, 5, 1)}),
             {"[LTC] 00:00:10:00 A → deck 1 / column 2", "[LTC] 00:00:10:00 K → deck 1 / layer 5 clip 1"})
              .playing({"a", "k"}),
      }});

  // Another show with nothing due yet takes off the playing clips it lacks;
  // its columns wait for their time.
  s.push_back(Scenario{
      "AnotherShowWithNothingDueYetTakesOffTheClipsItLacks",
      [](Options& o) { o.deckDelayMs = 0; },
      {a(), C::clip("k", "00:00:11:00", 3, 6).label("K")},
      {
          tc("00:00:12:00", seq({fire_a, sel(0, 1), dur(0, 3, "0"), clip(0, 3, 6)}),
             {"[LTC] 00:00:10:00 A → deck 1 / column 2", "[LTC] 00:00:11:00 K → deck 1 / layer 3 clip 6"}),
          other_show({C::column("o", "00:01:00:00", 7).label("O")}),
          tc("00:00:12:01", clip_gone(0, 3), {clip_gone_line("K", 3)}).playing({}),
          tc("00:00:12:02"),
      }});
  return s;
}

std::vector<Scenario> loss_scenarios() {
  std::vector<Scenario> s;
  // Each loss action, then the same loss declared again: nothing more.
  auto loss_case = [&](std::string name, std::function<void(Options&)> options, Msgs osc, Lines lines) {
    s.push_back(Scenario{std::move(name), std::move(options), {}, {loss(std::move(osc), std::move(lines)), loss()}});
  };
  loss_case("LossUnsetWithoutText", nullptr, {}, {"LTC lost"});
  loss_case("LossUnsetWithBlankText", [](Options& o) { o.onLossOsc = " \t "; }, {}, {"LTC lost"});
  loss_case(
      "LossUnsetWithText", [](Options& o) { o.onLossOsc = "/composition/disconnectall"; },
      {"0 /composition/disconnectall"}, {"LTC lost → /composition/disconnectall"});
  loss_case(
      "LossNothingIgnoresText",
      [](Options& o) {
        o.lossAction = LossAction::Nothing;
        o.onLossOsc = "/composition/disconnectall";
      },
      {}, {"LTC lost"});
  loss_case(
      "LossClearAll", [](Options& o) { o.lossAction = LossAction::ClearAll; }, clear_all_pulse(0),
      {"LTC lost → clear all"});
  loss_case(
      "LossClearAllOwnAddress",
      [](Options& o) {
        o.lossAction = LossAction::ClearAll;
        o.clearAddress = "/custom/clear";
      },
      pulse(0, "/custom/clear"), {"LTC lost → clear all"});
  loss_case(
      "LossBackup",
      [](Options& o) {
        o.lossAction = LossAction::Backup;
        o.backupLayer = 0;
        o.backupColumn = 3;
      },
      seq({clear_all_pulse(0), {"40 /composition/layers/1/clips/3/connect 1"}}),
      {"LTC lost → clear all, backup clip layer 1 slot 3"});
  loss_case(
      "LossCustom",
      [](Options& o) {
        o.lossAction = LossAction::Custom;
        o.onLossOsc = "  /a/b 1 2.5 \"x y\" x";
      },
      {"0 /a/b 1 f2.5 \"x y\" \"x\""}, {"LTC lost → /a/b 1 2.5 \"x y\" \"x\""});
  loss_case(
      "LossCustomBlank",
      [](Options& o) {
        o.lossAction = LossAction::Custom;
        o.onLossOsc = "  ";
      },
      {}, {"LTC lost"});
  loss_case(
      "LossCustomNotACommand",
      [](Options& o) {
        o.lossAction = LossAction::Custom;
        o.onLossOsc = "composition/disconnectall";
      },
      {}, {"LTC lost"});
  loss_case(
      "LossKeepPlaying", [](Options& o) { o.lossAction = LossAction::FreePlay; }, {}, {"LTC lost → keep playing"});

  // Recovery: column A fired at 00:00:10:00, then a loss, then the next frame.
  const std::vector<Cue> show = {C::column("a", "00:00:10:00", 1).label("A")};
  const Msgs fire_a = seq({sel(0, 1), col(60, 1)});
  const Lines line_a = {"[LTC] 00:00:10:00 A → deck 1 / column 1"};
  const Lines refire_a = {"LTC restored → re-fire the current cue", line_a[0]};
  auto recover_case = [&](std::string name, std::function<void(Options&)> options, std::vector<Ev> after) {
    std::vector<Ev> events;
    events.push_back(tc("00:00:10:00", fire_a, line_a));
    for (Ev& e : after) events.push_back(std::move(e));
    s.push_back(Scenario{std::move(name), std::move(options), show, std::move(events)});
  };
  std::vector<Ev> ev;

  ev.clear();
  ev.push_back(loss({}, {"LTC lost"}));
  ev.push_back(tc("00:00:20:00", {}, {"LTC restored"}));
  ev.push_back(tc("00:00:20:01"));
  recover_case("RecoverUnsetWithoutText", nullptr, std::move(ev));

  ev.clear();
  ev.push_back(loss({}, {"LTC lost"}));
  ev.push_back(tc("00:00:20:00", {}, {"LTC restored"}));
  recover_case(
      "RecoverNothingIgnoresText",
      [](Options& o) {
        o.recoverAction = RecoverAction::Nothing;
        o.onRecoverOsc = "/go";
      },
      std::move(ev));

  ev.clear();
  ev.push_back(loss({}, {"LTC lost"}));
  ev.push_back(tc("00:00:20:00", {"0 /go"}, {"LTC restored → /go"}));
  recover_case("RecoverUnsetWithText", [](Options& o) { o.onRecoverOsc = "/go"; }, std::move(ev));

  ev.clear();
  ev.push_back(loss({}, {"LTC lost"}));
  ev.push_back(tc("00:00:20:00", {"0 /x \"open\""}, {"LTC restored → /x \"open\""}));
  recover_case(
      "RecoverCustom",
      [](Options& o) {
        o.recoverAction = RecoverAction::Custom;
        o.onRecoverOsc = "/x \"open";
      },
      std::move(ev));

  // Re-firing forgets what was shown: the scene fires again, with the deck wait.
  ev.clear();
  ev.push_back(loss({}, {"LTC lost"}));
  ev.push_back(tc("00:00:20:00", fire_a, refire_a));
  ev.push_back(tc("00:00:20:01"));
  recover_case("RecoverRefire", [](Options& o) { o.recoverAction = RecoverAction::Refire; }, std::move(ev));

  ev.clear();
  ev.push_back(loss(seq({clear_all_pulse(0), {"40 /composition/layers/1/clips/3/connect 1"}}),
                    {"LTC lost → clear all, backup clip layer 1 slot 3"}));
  ev.push_back(loss());
  ev.push_back(tc("00:00:20:00", seq({layer_clear(0, 1), fire_a}), refire_a));
  recover_case(
      "RecoverRefireAfterBackup",
      [](Options& o) {
        o.lossAction = LossAction::Backup;
        o.backupLayer = 0;
        o.backupColumn = 3;
        o.recoverAction = RecoverAction::Refire;
      },
      std::move(ev));

  // The recovery action in force at the return decides what it does; the
  // backup clip is taken away where the loss put it, whatever On loss says
  // by then.
  ev.clear();
  ev.push_back(loss(seq({clear_all_pulse(0), {"40 /composition/layers/2/clips/1/connect 1"}}),
                    {"LTC lost → clear all, backup clip layer 2 slot 1"}));
  ev.push_back(opts([](Options& o) {
    o.lossAction = LossAction::ClearAll;
    o.recoverAction = RecoverAction::Refire;
  }));
  ev.push_back(tc("00:00:20:00", seq({layer_clear(0, 2), fire_a}), refire_a));
  recover_case(
      "RecoverActionReadAtReturn",
      [](Options& o) {
        o.lossAction = LossAction::Backup;
        o.backupLayer = 2;
      },
      std::move(ev));

  // Auto trigger off: nothing is re-fired, nor forgotten; armed again, the
  // engine fires what differs from what it fired, here nothing.
  ev.clear();
  ev.push_back(opts([](Options& o) { o.armed = false; }));
  ev.push_back(loss({}, {"LTC lost"}));
  ev.push_back(tc("00:00:20:00", {}, {"LTC restored (Auto trigger is off: recovery action not sent)"}).playing({"a"}));
  ev.push_back(tc("00:00:20:01"));
  ev.push_back(opts([](Options& o) { o.armed = true; }));
  ev.push_back(tc("00:00:20:02").playing({"a"}));
  recover_case("RecoverRefireWhileDisarmed", [](Options& o) { o.recoverAction = RecoverAction::Refire; },
               std::move(ev));

  // Auto trigger turned off during a loss that cleared Arena, the return
  // while off, then Auto trigger on: the next frame sends again what the
  // clear took away (the backup clip taken away first), once; what cues sent
  // since the clear is not sent again.
  const std::vector<Cue> with_clip = {C::column("a", "00:00:10:00", 1).label("A"),
                                      C::clip("p", "00:00:10:05", 2, 1).label("P"),
                                      C::column("b", "00:00:30:00", 2).label("B")};
  const Msgs fire_a_p = seq({sel(0, 1), col(0, 1), sel(0, 1), dur(0, 2, "0"), clip(0, 2, 1)});
  const Lines lines_a_p = {"[LTC] 00:00:10:00 A → deck 1 / column 1", "[LTC] 00:00:10:05 P → deck 1 / layer 2 clip 1"};
  const std::string rearmed = "Auto trigger on → re-fire what the LTC loss cleared";
  const std::string back_while_off = "LTC restored (Auto trigger is off: recovery action not sent)";
  s.push_back(Scenario{
      "AutoTriggerOnAgainAfterAClearingLossAndAReturnWhileOff",
      [](Options& o) {
        o.deckDelayMs = 0;
        o.lossAction = LossAction::ClearAll;
        o.recoverAction = RecoverAction::Refire;
      },
      with_clip,
      {
          tc("00:00:10:10", fire_a_p, lines_a_p).playing({"a", "p"}),
          loss(clear_all_pulse(0), {"LTC lost → clear all"}).playing({}),
          opts([](Options& o) { o.armed = false; }),
          tc("00:00:17:00", {}, {back_while_off}).playing({}),
          tc("00:00:17:01"),
          rearm(),
          tc("00:00:19:00", fire_a_p, {rearmed, lines_a_p[0], lines_a_p[1]}).playing({"a", "p"}),
          tc("00:00:19:01"),
          tc("00:00:30:00", seq({sel(0, 1), col(0, 2)}), {"[LTC] 00:00:30:00 B → deck 1 / column 2"}).playing({"b"}),
          opts([](Options& o) { o.armed = false; }),
          rearm(),
          tc("00:00:30:01").playing({"b"}),
      }});
  s.push_back(Scenario{
      "AutoTriggerOnAgainAfterABackupClipAndANewSceneWhileOff",
      [](Options& o) {
        o.deckDelayMs = 0;
        o.lossAction = LossAction::Backup;
        o.backupLayer = 3;
        o.backupColumn = 2;
        o.recoverAction = RecoverAction::Refire;
      },
      with_clip,
      {
          tc("00:00:10:10", fire_a_p, lines_a_p).playing({"a", "p"}),
          loss(seq({clear_all_pulse(0), {"40 /composition/layers/3/clips/2/connect 1"}}),
               {"LTC lost → clear all, backup clip layer 3 slot 2"}),
          opts([](Options& o) { o.armed = false; }),
          tc("00:00:17:00", {}, {back_while_off}),
          tc("00:00:30:05"),
          rearm(),
          tc("00:00:30:06", seq({layer_clear(0, 3), sel(0, 1), col(0, 2)}),
             {rearmed, "[LTC] 00:00:30:00 B → deck 1 / column 2"})
              .playing({"b"}),
          tc("00:00:30:07"),
      }});
  // Turned on again while the timecode is still lost: the return, armed,
  // runs the recovery action in force, and nothing more.
  ev.clear();
  ev.push_back(loss(clear_all_pulse(0), {"LTC lost → clear all"}));
  ev.push_back(opts([](Options& o) { o.armed = false; }));
  ev.push_back(rearm());
  ev.push_back(tc("00:00:20:00", fire_a, refire_a).playing({"a"}));
  ev.push_back(tc("00:00:20:01"));
  recover_case(
      "AutoTriggerOnAgainBeforeTheReturn",
      [](Options& o) {
        o.lossAction = LossAction::ClearAll;
        o.recoverAction = RecoverAction::Refire;
      },
      std::move(ev));

  // The backup layer changed during the loss: the return takes the backup
  // clip away where the loss put it, re-firing or, once Auto trigger is on
  // again, after a return while it was off.
  const auto backup_at_5 = [](Options& o) {
    o.lossAction = LossAction::Backup;
    o.backupLayer = 5;
    o.backupColumn = 6;
    o.recoverAction = RecoverAction::Refire;
  };
  const Msgs backup_5 = seq({clear_all_pulse(0), {"40 /composition/layers/5/clips/6/connect 1"}});
  const Lines backup_5_line = {"LTC lost → clear all, backup clip layer 5 slot 6"};
  ev.clear();
  ev.push_back(loss(backup_5, backup_5_line));
  ev.push_back(opts([](Options& o) { o.backupLayer = 9; }));
  ev.push_back(tc("00:00:20:00", seq({layer_clear(0, 5), fire_a}), refire_a).playing({"a"}));
  ev.push_back(tc("00:00:20:01"));
  recover_case("BackupLayerChangedDuringTheLoss", backup_at_5, std::move(ev));
  ev.clear();
  ev.push_back(loss(backup_5, backup_5_line));
  ev.push_back(opts([](Options& o) {
    o.backupLayer = 9;
    o.backupColumn = 1;
    o.armed = false;
  }));
  ev.push_back(tc("00:00:20:00", {}, {"LTC restored (Auto trigger is off: recovery action not sent)"}));
  ev.push_back(rearm());
  // Nothing was re-fired or forgotten: the deck stays selected, without a wait.
  ev.push_back(tc("00:00:20:01", seq({layer_clear(0, 5), sel(0, 1), col(0, 1)}),
                  {"Auto trigger on → re-fire what the LTC loss cleared", line_a[0]})
                   .playing({"a"}));
  ev.push_back(tc("00:00:20:02"));
  recover_case("BackupLayerChangedDuringTheLossWhileAutoTriggerIsOff", backup_at_5, std::move(ev));

  // Arena cleared by the other input's loss: turning Auto trigger on again
  // re-fires, with its line, only what this input had sent; with nothing
  // sent, no line.
  s.push_back(Scenario{"AutoTriggerOnAgainAfterTheOtherInputsLossClearedArena",
                       nullptr,
                       show,
                       {tc("00:00:10:00", fire_a, line_a), cleared().playing({}), opts([](Options& o) { o.armed = false; }),
                        rearm(),
                        tc("00:00:10:05", seq({sel(0, 1), col(0, 1)}),
                           {"Auto trigger on → re-fire what the LTC loss cleared", line_a[0]})
                            .playing({"a"})}});
  s.push_back(Scenario{"AutoTriggerOnAgainWithNothingThatTheLossCleared",
                       nullptr,
                       show,
                       {tc("00:00:05:00"), cleared(), opts([](Options& o) { o.armed = false; }), rearm(),
                        tc("00:00:05:01"), tc("00:00:10:00", fire_a, line_a)}});

  ev.clear();
  ev.push_back(loss({}, {"LTC lost"}));
  ev.push_back(reset());
  ev.push_back(tc("00:00:20:00", fire_a, line_a));
  recover_case("ResetWhileLostSkipsRecovery", [](Options& o) { o.onRecoverOsc = "/go"; }, std::move(ev));

  // The second input's engine: its options copy has both actions set to nothing.
  s.push_back(Scenario{
      "SecondInputPrefix",
      [](Options& o) {
        o.lossAction = LossAction::Nothing;
        o.recoverAction = RecoverAction::Nothing;
      },
      show,
      {
          tc("00:00:10:00", fire_a, {"LTC 2 · [LTC] 00:00:10:00 A → deck 1 / column 1"}),
          loss({}, {"LTC 2 · LTC lost"}),
          tc("00:00:20:00", {}, {"LTC 2 · LTC restored"}),
      },
      25,
      "LTC 2 · "});

  // Listening stopped and started again during the loss: the backup clip is
  // taken off at the first frame after it, once, with everything that
  // applies; Auto trigger off and on again later sends nothing more.
  ev.clear();
  ev.push_back(loss(backup_5, backup_5_line));
  ev.push_back(restart());
  ev.push_back(tc("00:00:20:00", seq({layer_clear(0, 5), fire_a}),
                  {"Listening again → backup clip taken off layer 5", line_a[0]})
                   .playing({"a"}));
  ev.push_back(tc("00:00:20:01"));
  ev.push_back(opts([](Options& o) { o.armed = false; }));
  ev.push_back(rearm());
  ev.push_back(tc("00:00:20:02").playing({"a"}));
  recover_case("TheBackupClipIsTakenOffOnceListeningStartsAgain", backup_at_5, std::move(ev));

  // LTC 1's loss cleared Arena, LTC 2's clips with it; LTC 1's return
  // re-fires: LTC 2's next frame sends again what the clear took of its own.
  s.push_back(Scenario{
      "Ltc1sReturnReFiresWhatItsLossClearedOfLtc2",
      [](Options& o) { o.deckDelayMs = 0; },
      {C::clip("m1", "00:00:01:00", 7, 2).label("M1")},
      {
          tc("00:00:10:00", seq({sel(0, 1), dur(0, 7, "0"), clip(0, 7, 2)}),
             {"LTC 2 · [LTC] 00:00:01:00 M1 → deck 1 / layer 7 clip 2"})
              .playing({"m1"}),
          cleared().playing({}),
          tc("00:00:11:00").playing({}),
          other_refired(),
          tc("00:00:11:01", seq({sel(0, 1), dur(0, 7, "0"), clip(0, 7, 2)}),
             {"LTC 2 · LTC 1 restored → re-fire what its loss cleared",
              "LTC 2 · [LTC] 00:00:01:00 M1 → deck 1 / layer 7 clip 2"})
              .playing({"m1"}),
          tc("00:00:11:02"),
          // Nothing of its own cleared: nothing, and no line.
          other_refired(),
          tc("00:00:11:03"),
      },
      25,
      "LTC 2 · "});

  // A return right after a backup-clip loss, before the clip's connect went
  // out: the clip is taken away after it, never before.
  s.push_back(Scenario{
      "AReturnBeforeTheBackupClipWentOutTakesItAwayAfterIt",
      [](Options& o) {
        o.deckDelayMs = 0;
        o.lossTimeoutMs = 0;
        o.lossAction = LossAction::Backup;
        o.backupLayer = 5;
        o.backupColumn = 6;
        o.recoverAction = RecoverAction::Refire;
      },
      show,
      {
          tc("00:00:10:00", seq({sel(0, 1), col(0, 1)}), line_a),
          loss(seq({clear_all_pulse(0), {"40 /composition/layers/5/clips/6/connect 1"}}),
               {"LTC lost → clear all, backup clip layer 5 slot 6"}),
          late(std::chrono::milliseconds(-15)),
          tc("00:00:10:01", seq({layer_clear(15, 5), sel(15, 1), col(15, 1)}), refire_a).playing({"a"}),
      }});
  return s;
}

void PrintTo(const Scenario& scenario, std::ostream* os) { *os << scenario.name; }

class EngineScenario : public ::testing::TestWithParam<Scenario> {};

TEST_P(EngineScenario, QueuesAndLogsExactly) {
  const Scenario& scenario = GetParam();
  LanguageGuard language(scenario.language);
  EngineRig rig;
  rig.prefix = scenario.prefix;
  if (scenario.options) scenario.options(rig.engine.options);
  set_engine_cues(rig.engine, scenario.cues);
  for (std::size_t i = 0; i < scenario.events.size(); ++i) {
    const Ev& ev = scenario.events[i];
    SCOPED_TRACE("event " + std::to_string(i) + ": " + ev.what);
    ev.act(rig, scenario);
    EXPECT_EQ(rig.take_osc(), ev.osc);
    EXPECT_EQ(rig.take_lines(), ev.lines);
    if (ev.ids) {
      EXPECT_EQ(playing_cue_ids(rig.engine), *ev.ids);
    }
  }
}

// The worker may step an engine before its first cue list arrives.
TEST(EngineStep, BeforeAnyCueList) {
  EngineRig rig;
  PassContext ctx = rig.context();
  engine_on_timecode(rig.engine, Timecode{1, 2, 3, 4}, ctx);
  engine_tick(rig.engine, 5000, ctx);
  EXPECT_TRUE(rig.take_osc().empty());
  EXPECT_TRUE(rig.take_lines().empty());
  EXPECT_TRUE(playing_cue_ids(rig.engine).empty());
}

std::string scenario_name(const ::testing::TestParamInfo<Scenario>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Playback, EngineScenario, ::testing::ValuesIn(playback_scenarios()), scenario_name);
INSTANTIATE_TEST_SUITE_P(CueListEdits, EngineScenario, ::testing::ValuesIn(edit_scenarios()), scenario_name);
INSTANTIATE_TEST_SUITE_P(LossAndRecovery, EngineScenario, ::testing::ValuesIn(loss_scenarios()), scenario_name);

}  // namespace
}  // namespace orvane::test
