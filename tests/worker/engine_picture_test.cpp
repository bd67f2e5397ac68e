// The engine finds what applies at a time through lookup tables. These tests
// hold it against a plain walk over the due cues, written straight from the
// rules, on random shows stepped with random jumps: after every step the
// engine's scene, layer owners, fading and ended layers must be what the walk
// finds. Also the fade-out start arithmetic.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "worker/engine.h"
#include "worker/engine_rig.h"

namespace orvane::test {
namespace {

struct Picture {
  std::optional<std::uint64_t> scene;
  std::map<std::uint32_t, PlayingEntry> layers;
  std::set<std::uint32_t> fading;
  std::set<std::uint32_t> ended;

  bool operator==(const Picture&) const = default;
};

std::uint32_t or_one(std::uint32_t v) { return v == 0 ? 1 : v; }

// The rules, walked cue by cue.
Picture walk(const CueEngine& e, std::uint64_t t) {
  std::vector<const EngineCue*> due;
  for (const EngineCue& c : e.cues) {
    if (c.time_value <= t) due.push_back(&c);
  }
  Picture p;
  std::optional<std::uint64_t> clear;
  for (const EngineCue* c : due) {
    if (c->cue.action == Action::Column || c->cue.action == Action::Clear) p.scene = c->time_value;
    if (c->cue.action == Action::Clear) clear = c->time_value;
  }
  for (const EngineCue* c : due) {
    if (c->cue.action != Action::Clip && c->cue.action != Action::ClearLayer) continue;
    // Only a clip holds its layer; a layer clear's hold is a value it keeps unused.
    const bool hold = c->cue.hold && c->cue.action == Action::Clip;
    if (clear && c->time_value < *clear) continue;
    if (p.scene && !hold && c->time_value < *p.scene) continue;
    p.layers[or_one(c->cue.layer)] = PlayingEntry{c->cue.id, hold};
  }
  auto first_due_with_id = [&](const std::string& id) -> const EngineCue* {
    for (const EngineCue* c : due) {
      if (c->cue.id == id) return c;
    }
    return nullptr;
  };
  auto check_end = [&](const EngineCue& c, std::uint32_t layer) {
    for (const EngineEnd& end : c.ends) {
      if (end.layer != layer) continue;
      if (t >= fade_out_start(end.time_value, c.cue.fadeOut, e.fps)) p.fading.insert(layer);
      if (t >= end.time_value) p.ended.insert(layer);
      return;
    }
  };
  if (p.scene) {
    for (const EngineCue* c : due) {
      if (c->time_value != *p.scene || c->cue.action != Action::Column) continue;
      for (const EngineEnd& end : c->ends) {
        if (p.layers.contains(end.layer)) continue;
        if (t >= fade_out_start(end.time_value, c->cue.fadeOut, e.fps)) p.fading.insert(end.layer);
        if (t >= end.time_value) p.ended.insert(end.layer);
      }
    }
  }
  for (const auto& [layer, entry] : p.layers) {
    if (const EngineCue* c = first_due_with_id(entry.id)) check_end(*c, layer);
  }
  return p;
}

std::string tc_text(std::uint64_t value) { return tc_value_text(value); }

TEST(EnginePicture, MatchesAPlainWalkOverTheDueCues) {
  std::mt19937 rng(20240611);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const std::uint32_t rates[] = {24, 25, 30};

  for (int show = 0; show < 300; ++show) {
    SCOPED_TRACE("show " + std::to_string(show));
    std::vector<Cue> list;
    const int count = pick(0, 40);
    for (int i = 0; i < count; ++i) {
      // Times on a coarse grid so that many cues share one time.
      const std::uint64_t value = static_cast<std::uint64_t>(pick(0, 30)) * 100 + static_cast<std::uint64_t>(pick(0, 1)) * 12;
      const Action action = static_cast<Action>(pick(0, 3));
      C c = C::make("c" + std::to_string(pick(0, count)), tc_text(value), action);  // ids repeat now and then
      c.cue.layer = static_cast<std::uint32_t>(pick(0, 4));
      c.cue.hold = pick(0, 3) == 0;
      c.cue.skip = pick(0, 15) == 0;
      if (pick(0, 2) == 0) c.cue.fadeOut = static_cast<float>(pick(0, 8)) / 4.0f;
      const int ends = pick(0, 3);
      for (int k = 0; k < ends; ++k) {
        const std::uint64_t end = value + static_cast<std::uint64_t>(pick(0, 800));
        c.end(static_cast<std::uint32_t>(pick(0, 4)), pick(0, 10) == 0 ? "x" : tc_text(end));
      }
      list.push_back(c);
    }

    EngineRig rig;
    rig.engine.options.deckDelayMs = static_cast<std::uint32_t>(pick(0, 1) * 60);
    rig.engine.fps = rates[pick(0, 2)];
    set_engine_cues(rig.engine, list);
    std::uint64_t t = 0;
    for (int step = 0; step < 60; ++step) {
      // Mostly frame by frame, sometimes a jump either way.
      if (pick(0, 5) == 0) {
        t = static_cast<std::uint64_t>(pick(0, 40)) * 100 + static_cast<std::uint64_t>(pick(0, 23));
      } else {
        t = tc_value(tc_next_frame(*parse_timecode(tc_text(t)), rig.engine.fps, false));
      }
      SCOPED_TRACE("at " + tc_text(t));
      PassContext ctx = rig.context();
      engine_on_timecode(rig.engine, *parse_timecode(tc_text(t)), ctx);
      rig.delayed.clear();
      rig.lines.clear();
      const Picture expected = walk(rig.engine, t);
      const Picture actual{rig.engine.current_scene, rig.engine.playing, rig.engine.fade_started_layers,
                           rig.engine.ended_layers};
      ASSERT_EQ(actual, expected);
    }
  }
}

TEST(EnginePicture, FadeOutStart) {
  struct Case {
    std::uint64_t end;
    float fade;
    std::uint32_t fps;
    std::uint64_t start;
  };
  const Case cases[] = {
      {12000, 2.0f, 25, 11800},     // 00:02:00:00, 2 s at 25 fps: frame 2950, 00:01:58:00
      {12000, 0.0f, 25, 12000},     // no fade: the end itself
      {12000, NAN, 25, 12000},      // not a number: no fade
      {12000, -1.0f, 25, 12000},    // negative: no fade
      {27000, 0.5f, 25, 26912},     // 12.5 frames round away from zero to 13
      {27000, 0.02f, 25, 26924},    // 0.5 frames round to 1: frame 6749, 00:04:29:24
      {105, 1.0f, 30, 5},           // 00:00:01:05 at 30 fps: frame 35 - 30 = 5
      {150, 5.0f, 25, 0},           // before the start of the day: stops at 0
      {150, INFINITY, 25, 0},       // endless fade
      {12000, 2.0f, 0, 11800},      // rate 0 counts as 1: second 120 - 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.end) + " " + std::to_string(c.fade) + " " + std::to_string(c.fps));
    EXPECT_EQ(fade_out_start(c.end, c.fade, c.fps), c.start);
  }
}

}  // namespace
}  // namespace orvane::test
