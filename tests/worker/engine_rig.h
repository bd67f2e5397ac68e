#pragma once

// A cue engine driven the way the worker drives it, with every queued OSC
// message written as one line: "<delay ms> <address> <args>", where an Int
// shows as its digits, a Float as "f" and its shortest text, a Str in double
// quotes. Shared by the engine's tests.

#include <charconv>
#include <chrono>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "show/cue.h"
#include "worker/engine.h"

namespace orvane::test {

using Msgs = std::vector<std::string>;

inline std::string render_arg(const OscArg& arg) {
  if (arg.is_int()) return std::to_string(arg.as_int());
  if (arg.is_float()) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, arg.as_float());
    return "f" + std::string(buf, res.ptr);
  }
  return "\"" + arg.as_str() + "\"";
}

struct EngineRig {
  CueEngine engine = new_cue_engine(default_options());
  std::string prefix;
  std::vector<DelayedOsc> delayed;
  std::vector<std::string> lines;
  EngineClock::time_point pass_time = EngineClock::time_point{} + std::chrono::hours(1);

  PassContext context() { return PassContext{prefix, delayed, lines, pass_time}; }

  // The worker's clock runs with the timecode: a frame at time value
  // `value` comes as long after the last one as the timecode says, or a
  // frame later after a jump back. Call it with the queue taken.
  void clock_to(std::uint64_t value, std::uint32_t fps) {
    const std::uint32_t rate = fps == 0 ? 1 : fps;
    const auto ms = [rate](std::uint64_t v) { return (v / 100) * 1000 + (v % 100) * 1000 / rate; };
    std::uint64_t step = 1000 / rate;
    if (last_value && value > *last_value) step = ms(value) - ms(*last_value);
    if (last_value) {
      pass_time += std::chrono::milliseconds(static_cast<std::int64_t>(step));
    }
    last_value = value;
  }
  std::optional<std::uint64_t> last_value;

  // The queued messages and lines since the last call, then forgets them.
  Msgs take_osc() {
    Msgs out;
    for (const DelayedOsc& d : delayed) {
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d.deadline - pass_time).count();
      std::string line = std::to_string(ms) + " " + d.message.address;
      for (const OscArg& arg : d.message.args) line += " " + render_arg(arg);
      out.push_back(line);
    }
    delayed.clear();
    return out;
  }
  std::vector<std::string> take_lines() { return std::exchange(lines, {}); }
};

// Cue builders: C::column("id", "00:01:00:00", 2).deck(2).label("Intro").
struct C {
  Cue cue;

  static C make(std::string id, std::string time, Action action) {
    C c;
    c.cue.id = std::move(id);
    c.cue.time = std::move(time);
    c.cue.action = action;
    return c;
  }
  static C column(std::string id, std::string time, std::uint32_t column) {
    C c = make(std::move(id), std::move(time), Action::Column);
    c.cue.column = column;
    return c;
  }
  static C clip(std::string id, std::string time, std::uint32_t layer, std::uint32_t slot) {
    C c = make(std::move(id), std::move(time), Action::Clip);
    c.cue.layer = layer;
    c.cue.column = slot;
    return c;
  }
  static C clear_layer(std::string id, std::string time, std::uint32_t layer) {
    C c = make(std::move(id), std::move(time), Action::ClearLayer);
    c.cue.layer = layer;
    return c;
  }
  static C clear_all(std::string id, std::string time) { return make(std::move(id), std::move(time), Action::Clear); }

  C& label(std::string v) { cue.label = std::move(v); return *this; }
  C& deck(std::uint32_t v) { cue.deck = v; return *this; }
  C& deck_name(std::string v) { cue.deckName = std::move(v); return *this; }
  C& hold() { cue.hold = true; return *this; }
  C& skip() { cue.skip = true; return *this; }
  C& fade_in(float v) { cue.fadeIn = v; return *this; }
  C& fade_out(float v) { cue.fadeOut = v; return *this; }
  C& end(std::uint32_t layer, std::string time) { cue.ends.push_back(LayerEnd{layer, std::move(time)}); return *this; }
  operator Cue() const { return cue; }  // NOLINT: implicit on purpose
};

// Expected messages.
inline Msgs seq(std::initializer_list<Msgs> parts) {
  Msgs out;
  for (const Msgs& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
inline std::string at(std::uint32_t delay, const std::string& rest) { return std::to_string(delay) + " " + rest; }
inline Msgs sel(std::uint32_t delay, std::uint32_t deck) {
  return {at(delay, "/composition/decks/" + std::to_string(deck) + "/select 1")};
}
inline Msgs col(std::uint32_t delay, std::uint32_t column) {
  return {at(delay, "/composition/columns/" + std::to_string(column) + "/connect 1")};
}
inline Msgs clip(std::uint32_t delay, std::uint32_t layer, std::uint32_t slot) {
  return {at(delay, "/composition/layers/" + std::to_string(layer) + "/clips/" + std::to_string(slot) + "/connect 1")};
}
inline Msgs dur(std::uint32_t delay, std::uint32_t layer, const std::string& value) {
  return {at(delay, "/composition/layers/" + std::to_string(layer) + "/transition/duration f" + value)};
}
inline Msgs pulse(std::uint32_t delay, const std::string& address) {
  return {at(delay, address + " 0"), at(delay, address + " 1"), at(delay + 30, address + " 0")};
}
inline Msgs layer_clear(std::uint32_t delay, std::uint32_t layer) {
  return pulse(delay, "/composition/layers/" + std::to_string(layer) + "/clear");
}
inline Msgs clear_all_pulse(std::uint32_t delay) { return pulse(delay, "/composition/disconnectall"); }
// A clip that left its layer taken off it (a cut, then the clear).
inline Msgs clip_gone(std::uint32_t delay, std::uint32_t layer) {
  return seq({dur(delay, layer, "0"), layer_clear(delay, layer)});
}
inline std::string clip_gone_line(const std::string& label, std::uint32_t layer) {
  return "[LTC] " + label + " no longer playing → clear layer " + std::to_string(layer);
}

}  // namespace orvane::test
