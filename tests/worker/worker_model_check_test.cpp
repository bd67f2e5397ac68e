// A model check of what Arena shows while a show runs and is changed as it
// runs, through the worker as the program drives it.
//
// The worker is stepped pass by pass on a clock the check moves, as its loop
// runs it: at its next deadline, at least every 10 ms, at each command's
// arrival, and now and then late. Timecode comes from one or two sources at
// 24, 25, 30 or 29.97 drop-frame frames a second, frames arriving as far apart
// as they are in time (not whole milliseconds); the sources roll on, repeat
// frames, jump forwards and backwards, change rate and stop for longer than
// the loss time-out. Meanwhile the show is edited in every field the engine
// reads, undone and redone, imported under new ids, replaced by another show,
// an earlier one or a new empty one; Auto trigger goes off and on; the
// settings change, also during a loss; listening stops and starts; the frame
// rate is fixed or set back to automatic; cues that play are fired by hand.
//
// Every datagram the worker sends goes to a UDP socket on 127.0.0.1, is
// decoded here (not with the program's own OSC code) and taken, in the order
// sent, by a model of Arena: the deck selected and, per layer, what shows and
// from which deck. A column fills the layers of a composition made at random
// for each run (each deck's column its own uneven set of layers), and after a
// deck switch it stops the layers it has no clip on.
//
// After each frame of an input that follows the list (Auto trigger on, the
// input receiving, no loss that cleared Arena still waiting for what sends it
// again), Arena, once the messages still queued are out, must show what the
// list says at that input's time, and the window must list those cues. What
// the list says is worked out here from the list alone, with timecode
// arithmetic of this file's own.
//
// ORVANE_MODEL_SEEDS sets the number of runs (ORVANE_MODEL_FIRST_SEED the
// first); ORVANE_MODEL_SEED runs one seed, ORVANE_MODEL_MINIMISE=1 then cuts
// its events down to a few that still fail and prints them all;
// ORVANE_MODEL_KEEP_GOING=1 goes on past failing seeds and lists them.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "support/loopback.h"
#include "support/sanitizer_build.h"
#include "support/scoped_env.h"
#include "worker/worker.h"

namespace orvane::test::worker_model {
namespace {

using Clock = EngineClock;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

std::uint32_t one(std::uint32_t v) { return v == 0 ? 1 : v; }

// ---------------------------------------------------------------- timecode

// A timecode as the list and the sources write it.
struct Tc {
  std::uint32_t h = 0;
  std::uint32_t m = 0;
  std::uint32_t s = 0;
  std::uint32_t f = 0;

  bool operator==(const Tc&) const = default;
};

std::uint64_t value_of(const Tc& t) {
  return (std::uint64_t{t.h} * 3600 + std::uint64_t{t.m} * 60 + t.s) * 100 + t.f;
}

Tc tc_of_value(std::uint64_t v) {
  return Tc{static_cast<std::uint32_t>(v / 360000), static_cast<std::uint32_t>(v / 6000 % 60),
            static_cast<std::uint32_t>(v / 100 % 60), static_cast<std::uint32_t>(v % 100)};
}

std::string two_digits(std::uint32_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string text_of(const Tc& t, bool drop = false) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02u:%02u:%02u%c%02u", t.h, t.m, t.s, drop ? ';' : ':', t.f);
  return buf;
}

std::string value_text(std::uint64_t v) { return text_of(tc_of_value(v)); }

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Four fields of one or two digits split by ':', ';' or '.'; hours up to 23,
// minutes and seconds up to 59, frames up to 29.
std::optional<Tc> parse_tc(std::string_view text) {
  text = trimmed(text);
  std::vector<std::uint32_t> fields;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != ':' && text[i] != ';' && text[i] != '.') continue;
    const std::string_view field = text.substr(start, i - start);
    if (field.empty() || field.size() > 2) return std::nullopt;
    std::uint32_t n = 0;
    for (char c : field) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + static_cast<std::uint32_t>(c - '0');
    }
    fields.push_back(n);
    start = i + 1;
  }
  if (fields.size() != 4 || fields[0] > 23 || fields[1] > 59 || fields[2] > 59 || fields[3] > 29) return std::nullopt;
  return Tc{fields[0], fields[1], fields[2], fields[3]};
}

// At 29.97 drop-frame (rate 30 with the flag) frames 0 and 1 are skipped at
// the start of every minute but every tenth.
bool dropped(const Tc& t, std::uint32_t rate, bool drop) {
  return rate == 30 && drop && t.s == 0 && t.f < 2 && t.m % 10 != 0;
}

Tc next_frame(Tc t, std::uint32_t rate, bool drop) {
  if (++t.f >= one(rate)) {
    t.f = 0;
    if (++t.s > 59) {
      t.s = 0;
      if (++t.m > 59) {
        t.m = 0;
        t.h = (t.h + 1) % 24;
      }
    }
  }
  if (dropped(t, rate, drop)) t.f = 2;
  return t;
}

void back_a_minute(Tc& t) {
  if (t.m > 0) {
    --t.m;
  } else {
    t.m = 59;
    t.h = (t.h + 23) % 24;
  }
}

Tc prev_frame(Tc t, std::uint32_t rate, bool drop) {
  if (t.f > 0) {
    --t.f;
  } else {
    t.f = one(rate) - 1;
    if (t.s > 0) {
      --t.s;
    } else {
      t.s = 59;
      back_a_minute(t);
    }
  }
  if (dropped(t, rate, drop)) {
    t.f = one(rate) - 1;
    t.s = 59;
    back_a_minute(t);
  }
  return t;
}

Tc add_frames(Tc t, std::int32_t n, std::uint32_t rate, bool drop) {
  for (; n > 0; --n) t = next_frame(t, rate, drop);
  for (; n < 0; ++n) t = prev_frame(t, rate, drop);
  return t;
}

// Where a layer's fade-out starts: its end less the fade in whole frames
// (rounded half away from zero), counted at the rate, not before 0.
std::uint64_t fade_out_start(std::uint64_t end, float fade, std::uint32_t rate) {
  if (!(fade > 0)) return end;
  const std::uint64_t r = one(rate);
  const std::uint64_t frames = end / 100 * r + end % 100;
  const double product = std::round(static_cast<double>(fade) * static_cast<double>(r));
  const std::uint64_t fade_frames = product > 0 ? static_cast<std::uint64_t>(product) : 0;
  const std::uint64_t count = frames > fade_frames ? frames - fade_frames : 0;
  return count / r * 100 + count % r;
}

// ---------------------------------------------------------------- OSC as it arrives

struct Arg {
  char tag = 'i';
  std::int32_t i = 0;
  float f = 0;
  std::string s;
};

struct Datagram {
  std::string address;
  std::vector<Arg> args;
};

// One OSC string at `at`: its bytes up to a NUL, then NULs up to the next
// multiple of 4.
bool read_padded(const std::string& bytes, std::size_t& at, std::string& out) {
  const std::size_t end = bytes.find('\0', at);
  if (end == std::string::npos) return false;
  out.assign(bytes, at, end - at);
  const std::size_t next = (end / 4 + 1) * 4;
  if (next > bytes.size()) return false;
  for (std::size_t k = end; k < next; ++k) {
    if (bytes[k] != '\0') return false;
  }
  at = next;
  return true;
}

std::optional<Datagram> decode(const std::string& bytes) {
  if (bytes.empty() || bytes.size() % 4 != 0) return std::nullopt;
  Datagram d;
  std::size_t at = 0;
  std::string tags;
  if (!read_padded(bytes, at, d.address) || d.address.empty() || d.address[0] != '/') return std::nullopt;
  if (!read_padded(bytes, at, tags) || tags.empty() || tags[0] != ',') return std::nullopt;
  for (std::size_t k = 1; k < tags.size(); ++k) {
    Arg arg;
    arg.tag = tags[k];
    if (arg.tag == 'i' || arg.tag == 'f') {
      if (at + 4 > bytes.size()) return std::nullopt;
      std::uint32_t bits = 0;
      for (int b = 0; b < 4; ++b) bits = bits << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(b)]);
      at += 4;
      if (arg.tag == 'i') {
        arg.i = static_cast<std::int32_t>(bits);
      } else {
        std::memcpy(&arg.f, &bits, sizeof bits);
      }
    } else if (arg.tag == 's') {
      if (!read_padded(bytes, at, arg.s)) return std::nullopt;
    } else {
      return std::nullopt;
    }
    d.args.push_back(std::move(arg));
  }
  if (at != bytes.size()) return std::nullopt;
  return d;
}

// A message still in the worker's queue, in the same form.
Datagram queued_form(const OscMessage& m) {
  Datagram d;
  d.address = m.address;
  for (const OscArg& a : m.args) {
    Arg arg;
    if (a.is_int()) {
      arg.tag = 'i';
      arg.i = a.as_int();
    } else if (a.is_float()) {
      arg.tag = 'f';
      arg.f = a.as_float();
    } else {
      arg.tag = 's';
      arg.s = a.as_str();
    }
    d.args.push_back(std::move(arg));
  }
  return d;
}

std::string text_of(const Datagram& d) {
  std::string out = d.address;
  for (const Arg& a : d.args) {
    if (a.tag == 'i') {
      out += " " + std::to_string(a.i);
    } else if (a.tag == 'f') {
      char buf[32];
      std::snprintf(buf, sizeof buf, " f%g", static_cast<double>(a.f));
      out += buf;
    } else {
      out += " \"" + a.s + "\"";
    }
  }
  return out;
}

// ---------------------------------------------------------------- Arena

constexpr std::uint32_t kDecks = 3;
constexpr std::uint32_t kColumns = 8;
constexpr std::uint32_t kHeldTop = 6;      // held clips of LTC 1 stay on layers above the column layers, up to 6
constexpr std::uint32_t kLtc2Low = 7;      // with two inputs LTC 2's cues have layers 7 and 8 of their own
constexpr std::uint32_t kCheckedTop = 9;   // layers 1 to 9 are compared (9 holds no cue: a backup layer only)

// Which layers each column of each deck has clips on.
struct Composition {
  std::uint32_t column_layers = 3;  // columns have clips on layers 1..column_layers only
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::set<std::uint32_t>> cells;

  bool fills(std::uint32_t deck, std::uint32_t column, std::uint32_t layer) const {
    const auto it = cells.find({deck, column});
    return it != cells.end() && it->second.contains(layer);
  }

  static Composition random(std::mt19937& rng) {
    Composition c;
    c.column_layers = std::uniform_int_distribution<std::uint32_t>(3, 4)(rng);
    std::uniform_int_distribution<std::uint32_t> mask(1, (1u << c.column_layers) - 1);
    for (std::uint32_t deck = 1; deck <= kDecks; ++deck) {
      for (std::uint32_t column = 1; column <= kColumns; ++column) {
        const std::uint32_t bits = mask(rng);
        for (std::uint32_t layer = 1; layer <= c.column_layers; ++layer) {
          if (bits >> (layer - 1) & 1) c.cells[{deck, column}].insert(layer);
        }
      }
    }
    return c;
  }

  std::string text() const {
    std::string out;
    for (const auto& [at, layers] : cells) {
      out += "  deck " + std::to_string(at.first) + " column " + std::to_string(at.second) + ": layers";
      for (std::uint32_t l : layers) out += " " + std::to_string(l);
      out += "\n";
    }
    return out;
  }
};

// What one layer shows and the deck it came from.
struct Shown {
  enum Kind : std::uint8_t { Column, Clip } kind = Column;
  std::uint32_t deck = 1;
  std::uint32_t number = 1;  // the column, or the clip's slot

  bool operator==(const Shown&) const = default;
};

std::string text_of(const std::optional<Shown>& s) {
  if (!s) return "nothing";
  return std::string(s->kind == Shown::Column ? "column " : "clip ") + std::to_string(s->number) + " of deck " +
         std::to_string(s->deck);
}

std::optional<std::uint32_t> number_in(std::string_view text) {
  if (text.empty() || text.size() > 6) return std::nullopt;
  std::uint32_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return n;
}

std::vector<std::string_view> segments_of(std::string_view address) {
  std::vector<std::string_view> out;
  std::size_t start = 1;
  for (std::size_t i = 1; i <= address.size(); ++i) {
    if (i == address.size() || address[i] == '/') {
      out.push_back(address.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

class ArenaModel {
 public:
  ArenaModel(const Composition* composition, std::string clear_address)
      : composition_(composition), clear_address_(std::move(clear_address)) {}

  // Takes one message; what Arena would not understand in it, if anything.
  std::string take(const Datagram& d) {
    const bool one_int = d.args.size() == 1 && d.args[0].tag == 'i';
    const bool press = one_int && d.args[0].i == 1;
    const bool button = one_int && (d.args[0].i == 0 || d.args[0].i == 1);
    if (d.address == clear_address_) {
      if (!button) return "a clear-all press takes one integer, 0 or 1";
      if (press) {
        layers_.clear();
        stopped_.clear();
      }
      return {};
    }
    const std::vector<std::string_view> seg = segments_of(d.address);
    if (!seg.empty() && seg[0] == "show") return {};  // the operator's own commands for the loss and its return
    if (seg.size() < 4 || seg[0] != "composition") return "an address Arena does not have";
    const std::optional<std::uint32_t> n = number_in(seg[2]);
    if (!n || *n == 0) return "a number Arena does not count (from 1)";
    if (seg[1] == "decks" && seg.size() == 4 && seg[3] == "select") {
      if (!press) return "a deck select takes the integer 1";
      deck_ = *n;
      held_since_select_.clear();
      note_holds();
      return {};
    }
    if (seg[1] == "columns" && seg.size() == 4 && seg[3] == "connect") {
      if (!press) return "a column connect takes the integer 1";
      connect_column(*n);
      return {};
    }
    if (seg[1] != "layers") return "an address Arena does not have";
    const std::uint32_t layer = *n;
    if (seg.size() == 4 && seg[3] == "clear") {
      if (!button) return "a layer clear takes one integer, 0 or 1";
      if (press) {
        layers_.erase(layer);
        stopped_.erase(layer);
      }
      return {};
    }
    if (seg.size() == 5 && seg[3] == "transition" && seg[4] == "duration") {
      if (d.args.size() != 1 || d.args[0].tag != 'f' || !(d.args[0].f >= 0.0f && d.args[0].f <= 1.0f)) {
        return "a transition duration takes one float from 0 to 1";
      }
      return {};
    }
    if (seg.size() == 6 && seg[3] == "clips") {
      const std::optional<std::uint32_t> slot = number_in(seg[4]);
      if (!slot || *slot == 0) return "a slot Arena does not count (from 1)";
      if (seg[5] == "connect") {
        if (!press) return "a clip connect takes the integer 1";
        put(layer, Shown{Shown::Clip, deck_, *slot});
        return {};
      }
      if (seg[5] == "transporttype") return one_int ? std::string() : "a transport type takes one integer";
    }
    return "an address Arena does not have";
  }

  std::optional<Shown> on(std::uint32_t layer) const {
    const auto it = layers_.find(layer);
    return it == layers_.end() ? std::nullopt : std::optional<Shown>(it->second);
  }
  std::uint32_t deck() const { return deck_; }
  // What a switch to another deck's column stopped on a layer, while the
  // layer has shown nothing since, and whether a held clip of the list
  // showed it then.
  struct Stop {
    Shown shown;
    bool held = false;
  };
  std::optional<Stop> stopped(std::uint32_t layer) const {
    const auto it = stopped_.find(layer);
    return it == stopped_.end() ? std::nullopt : std::optional<Stop>(it->second);
  }

  // Whether a held clip of the list shows this on that layer.
  std::function<bool(std::uint32_t layer, const Shown& shown)> held_clip;
  // Notes which layers show a clip the list holds, at every change of the
  // list: the program decides not to send a held clip again after a column
  // at the step that queues the column, which may come before the list
  // changes and the connect goes out.
  void note_holds() {
    if (!held_clip) return;
    for (const auto& [layer, s] : layers_) {
      if (held_clip(layer, s) && !held_since_select(layer, s)) held_since_select_.emplace_back(layer, s);
    }
  }
  const std::map<std::uint32_t, Shown>& layers() const { return layers_; }

  std::string text() const {
    std::string out = "deck " + std::to_string(deck_) + " selected;";
    if (layers_.empty()) out += " every layer empty";
    for (const auto& [layer, s] : layers_) out += " layer " + std::to_string(layer) + ": " + text_of(s) + ";";
    return out;
  }

 private:
  // The column's clips go on the layers it has clips on; after a deck switch
  // the layers still showing another deck's content stop.
  void connect_column(std::uint32_t column) {
    for (auto it = layers_.begin(); it != layers_.end();) {
      if (it->second.deck != deck_ && !composition_->fills(deck_, column, it->first)) {
        const bool held = (held_clip && held_clip(it->first, it->second)) || held_since_select(it->first, it->second);
        stopped_[it->first] = Stop{it->second, held};
        it = layers_.erase(it);
      } else {
        ++it;
      }
    }
    for (std::uint32_t layer = 1; layer <= composition_->column_layers; ++layer) {
      if (composition_->fills(deck_, column, layer)) put(layer, Shown{Shown::Column, deck_, column});
    }
  }

  void put(std::uint32_t layer, const Shown& s) {
    layers_[layer] = s;
    stopped_.erase(layer);
    if (held_clip && held_clip(layer, s) && !held_since_select(layer, s)) held_since_select_.emplace_back(layer, s);
  }

  bool held_since_select(std::uint32_t layer, const Shown& s) const {
    return std::find(held_since_select_.begin(), held_since_select_.end(), std::pair{layer, s}) !=
           held_since_select_.end();
  }

  const Composition* composition_;
  std::string clear_address_;
  std::uint32_t deck_ = 1;
  std::map<std::uint32_t, Shown> layers_;
  std::map<std::uint32_t, Stop> stopped_;
  // What a held clip of the list showed at some time since the last deck select.
  std::vector<std::pair<std::uint32_t, Shown>> held_since_select_;
};

// ---------------------------------------------------------------- what the list says

using DeckNames = std::unordered_map<std::string, std::uint32_t>;

bool is_scene(Action a) { return a == Action::Column || a == Action::Clear; }
bool is_layer_cue(Action a) { return a == Action::Clip || a == Action::ClearLayer; }
bool holds(const Cue& c) { return c.hold && c.action == Action::Clip; }

std::uint32_t deck_of(const Cue& c, const DeckNames& names) {
  const std::string name(trimmed(c.deckName));
  if (!name.empty()) {
    if (const auto it = names.find(name); it != names.end()) return it->second;
  }
  return one(c.deck);
}

const char* action_name(Action a) {
  switch (a) {
    case Action::Column:
      return "column";
    case Action::Clip:
      return "clip";
    case Action::ClearLayer:
      return "clear layer";
    case Action::Clear:
      return "clear all";
  }
  return "?";
}

std::string text_of(const Cue& c) {
  std::string out = c.id + " \"" + c.time + "\" " + action_name(c.action);
  if (c.action == Action::Column || c.action == Action::Clip) {
    out += " deck " + std::to_string(c.deck);
    if (!c.deckName.empty()) out += " \"" + c.deckName + "\"";
  }
  if (is_layer_cue(c.action)) out += " layer " + std::to_string(c.layer);
  if (c.action == Action::Column) out += " column " + std::to_string(c.column);
  if (c.action == Action::Clip) out += " slot " + std::to_string(c.column);
  if (c.hold) out += " hold";
  if (c.skip) out += " skip";
  if (c.ltc != 1) out += " ltc " + std::to_string(c.ltc);
  for (const LayerEnd& e : c.ends) out += " end " + std::to_string(e.layer) + "@\"" + e.time + "\"";
  if (c.fadeIn > 0) out += " in " + std::to_string(c.fadeIn).substr(0, 4);
  if (c.fadeOut > 0) out += " out " + std::to_string(c.fadeOut).substr(0, 4);
  return out;
}

// One thing a layer may show: nothing, a column or a clip; a deck or number of
// 0 stands for any.
struct Pattern {
  enum Kind : std::uint8_t { Nothing, Column, Clip } kind = Nothing;
  std::uint32_t deck = 0;
  std::uint32_t number = 0;

  bool operator==(const Pattern&) const = default;

  bool admits(const std::optional<Shown>& s) const {
    if (kind == Nothing) return !s;
    if (!s || (kind == Column) != (s->kind == Shown::Column)) return false;
    return (deck == 0 || deck == s->deck) && (number == 0 || number == s->number);
  }

  std::string text() const {
    if (kind == Nothing) return "nothing";
    std::string out = kind == Column ? "column " : "clip ";
    out += number == 0 ? "any" : std::to_string(number);
    out += deck == 0 ? " of any deck" : " of deck " + std::to_string(deck);
    return out;
  }
};

struct LayerSaid {
  std::vector<Pattern> any_of;
  std::string why;

  bool admits(const std::optional<Shown>& s) const {
    return std::any_of(any_of.begin(), any_of.end(), [&s](const Pattern& p) { return p.admits(s); });
  }
  std::string text() const {
    std::string out;
    for (const Pattern& p : any_of) out += (out.empty() ? "" : " or ") + p.text();
    return out + " (" + why + ")";
  }
};

// A cue of the list as the engine counts it: its time and the ends its
// action keeps (a column all, a clip those on its own layer).
struct ListedCue {
  const Cue* cue = nullptr;
  std::uint64_t time = 0;
  std::vector<std::pair<std::uint32_t, std::uint64_t>> ends;  // layer, time
};

// What the list of one input says at step time T.
struct Said {
  std::optional<std::uint64_t> scene_time;  // S
  std::optional<std::uint64_t> clear_time;  // K
  std::vector<const ListedCue*> due;               // the list's cues up to T, in time order
  std::vector<const ListedCue*> scene;              // in list order
  std::map<std::uint32_t, const ListedCue*> held;   // M: the layer cue that holds each layer
  std::set<std::uint32_t> fading;
  std::set<std::uint32_t> ended;
  std::vector<std::string> ids;                     // the window
};

// The input's cues (in list order) that count: not skipped, with a time.
std::vector<ListedCue> listed(const std::vector<const Cue*>& cues) {
  std::vector<ListedCue> out;
  for (const Cue* c : cues) {
    if (c->skip) continue;
    const std::optional<Tc> t = parse_tc(c->time);
    if (!t) continue;
    ListedCue lc{c, value_of(*t), {}};
    for (const LayerEnd& e : c->ends) {
      if (c->action != Action::Column && !(c->action == Action::Clip && e.layer == one(c->layer))) continue;
      if (const std::optional<Tc> et = parse_tc(e.time)) lc.ends.emplace_back(one(e.layer), value_of(*et));
    }
    out.push_back(std::move(lc));
  }
  std::stable_sort(out.begin(), out.end(), [](const ListedCue& a, const ListedCue& b) { return a.time < b.time; });
  return out;
}

// `cues`: the input's cues as `listed` gives them.
Said said_at(const std::vector<ListedCue>& cues, std::uint64_t t, std::uint32_t rate) {
  Said said;
  for (const ListedCue& c : cues) {
    if (c.time <= t) said.due.push_back(&c);
  }
  for (const ListedCue* c : said.due) {
    if (is_scene(c->cue->action)) said.scene_time = c->time;
    if (c->cue->action == Action::Clear) said.clear_time = c->time;
  }
  for (const ListedCue* c : said.due) {
    if (is_scene(c->cue->action) && c->time == said.scene_time) said.scene.push_back(c);
  }
  for (const ListedCue* c : said.due) {
    if (!is_layer_cue(c->cue->action)) continue;
    if (said.clear_time && c->time < *said.clear_time) continue;
    if (said.scene_time && !holds(*c->cue) && c->time < *said.scene_time) continue;
    said.held[one(c->cue->layer)] = c;
  }
  const auto end_at = [&](std::uint32_t layer, std::uint64_t end, float fade) {
    if (t >= fade_out_start(end, fade, rate)) said.fading.insert(layer);
    if (t >= end) said.ended.insert(layer);
  };
  for (const ListedCue* c : said.scene) {
    if (c->cue->action != Action::Column) continue;
    for (const auto& [layer, end] : c->ends) {
      if (!said.held.contains(layer)) end_at(layer, end, c->cue->fadeOut);
    }
  }
  for (const auto& [layer, c] : said.held) {
    if (c->cue->action == Action::Clip && !c->ends.empty()) end_at(layer, c->ends.front().second, c->cue->fadeOut);
  }
  for (const ListedCue* c : said.scene) {
    bool shows = c->ends.empty();
    for (const auto& [layer, end] : c->ends) {
      if (!said.ended.contains(layer) && !said.held.contains(layer)) shows = true;
    }
    if (shows) said.ids.push_back(c->cue->id);
  }
  for (const auto& [layer, c] : said.held) {
    if (!said.ended.contains(layer)) said.ids.push_back(c->cue->id);
  }
  return said;
}

// What the list says one layer shows once every message queued is out; why,
// when `explain`.
LayerSaid layer_said(const Said& said, std::uint32_t layer, const DeckNames& names, const Composition& composition,
                     const ArenaModel& arena, bool explain = false) {
  LayerSaid out;
  if (said.fading.contains(layer)) {
    out.any_of = {Pattern{}};
    out.why = "its end has come";
    return out;
  }
  if (const auto it = said.held.find(layer); it != said.held.end()) {
    const ListedCue& c = *it->second;
    if (c.cue->action == Action::ClearLayer) {
      out.any_of = {Pattern{}};
      if (explain) out.why = "cleared by " + c.cue->id;
      return out;
    }
    const std::uint32_t deck = deck_of(*c.cue, names);
    out.any_of = {Pattern{Pattern::Clip, deck, one(c.cue->column)}};
    if (explain) out.why = "clip " + c.cue->id + (holds(*c.cue) ? ", held" : "");
    // Arena stops a clip at a switch to another deck's column; a held clip
    // is not sent again after it (nor once it holds no more).
    const std::optional<ArenaModel::Stop> stop = arena.stopped(layer);
    bool stopped = stop && stop->shown == Shown{Shown::Clip, deck, one(c.cue->column)} && (stop->held || holds(*c.cue));
    for (const ListedCue* other : said.scene) {
      if (holds(*c.cue) && other->cue->action == Action::Column && deck_of(*other->cue, names) != deck) stopped = true;
    }
    if (stopped) {
      out.any_of.push_back(Pattern{});
      if (explain) out.why += ", which a switch to another deck's column stops";
    }
    return out;
  }
  // What was there before the scene: nothing, any column, or a clip the scene
  // replaced whose column has no clip on its layer.
  std::vector<Pattern> before = {Pattern{}, Pattern{Pattern::Column, 0, 0}};
  std::string replaced;
  if (said.scene_time) {
    for (const ListedCue* c : said.due) {
      if (c->cue->action != Action::Clip || holds(*c->cue) || one(c->cue->layer) != layer) continue;
      if (c->time >= *said.scene_time || (said.clear_time && c->time < *said.clear_time)) continue;
      const Pattern p{Pattern::Clip, deck_of(*c->cue, names), one(c->cue->column)};
      if (std::find(before.begin(), before.end(), p) == before.end()) before.push_back(p);
      if (explain) replaced += " " + c->cue->id;
    }
  }
  std::vector<const ListedCue*> firing;
  for (const ListedCue* c : said.scene) {
    if (c->cue->action == Action::Clear) firing.push_back(c);
  }
  for (const ListedCue* c : said.scene) {
    if (c->cue->action == Action::Column) firing.push_back(c);
  }
  std::vector<Pattern> now = before;
  for (const ListedCue* c : firing) {
    std::vector<Pattern> next;
    const auto add = [&next](const Pattern& p) {
      if (std::find(next.begin(), next.end(), p) == next.end()) next.push_back(p);
    };
    if (c->cue->action == Action::Clear) {
      add(Pattern{});
    } else {
      const std::uint32_t deck = deck_of(*c->cue, names);
      const std::uint32_t column = one(c->cue->column);
      if (composition.fills(deck, column, layer)) {
        add(Pattern{Pattern::Column, deck, column});
      } else {
        for (const Pattern& p : now) {
          if (p.kind == Pattern::Nothing || p.deck == deck) {
            add(p);
          } else if (p.deck == 0) {
            add(Pattern{});
            add(Pattern{p.kind, deck, p.number});
          } else {
            add(Pattern{});
          }
        }
      }
    }
    now = std::move(next);
  }
  out.any_of = std::move(now);
  if (!explain) return out;
  out.why = said.scene_time ? "no cue holds it; the scene at " + value_text(*said.scene_time) + " over what was there"
                            : "no cue holds it and no scene is due";
  if (!replaced.empty()) out.why += ", which may be the clip of" + replaced;
  return out;
}


// ---------------------------------------------------------------- events

enum class Ev : std::uint8_t {
  Advance,      // time passes: frames arrive, passes run
  Jump,         // a source jumps forwards or backwards
  Repeat,       // a source sends its last frame again
  TapeRate,     // a source changes its frame rate
  StopTape,     // a source stops (a loss once the time-out has passed)
  StartTape,    // it starts again
  Edit,         // one change of the cue list
  Undo,
  Redo,
  Import,       // the list again under new ids
  OtherShow,    // another show, an earlier one again, or a new empty one
  AutoTrigger,  // off, or on again
  Settings,     // one option changed
  ListenOff,
  ListenOn,
  FrameRate,    // the frame-rate setting, then listening off and on
  DeckNames,    // Arena's deck list read again
  Fire,         // a cue that plays fired by hand
};

const char* event_name(Ev e) {
  static constexpr std::array<const char*, 18> names = {
      "advance", "jump", "repeat", "source rate", "source stops", "source starts", "edit", "undo", "redo",
      "import", "another show", "Auto trigger", "settings", "stop listening", "start listening", "frame rate",
      "deck names", "fire by hand"};
  return names[static_cast<std::size_t>(e)];
}

// One event: what happens, to which source, and the seed of its details.
// Details are worked out when the event runs, from the state the run is in,
// so that any subset of a run's events is a run too.
struct Event {
  Ev kind = Ev::Advance;
  std::uint8_t tape = 0;
  std::uint32_t seed = 0;
};

int pick(std::mt19937& r, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(r); }
bool chance(std::mt19937& r, int percent) { return pick(r, 1, 100) <= percent; }
template <class T>
const T& one_of(std::mt19937& r, const std::vector<T>& v) {
  return v[static_cast<std::size_t>(pick(r, 0, static_cast<int>(v.size()) - 1))];
}

std::vector<Event> make_events(std::uint32_t seed, int count, bool two_inputs) {
  std::mt19937 r(seed * 2654435761u + 17);
  std::array<bool, 2> stopped{};
  bool listening = true;
  std::vector<Event> out;
  const auto push = [&](Ev kind, int tape = 0) {
    out.push_back(Event{kind, static_cast<std::uint8_t>(tape), static_cast<std::uint32_t>(r())});
  };
  while (static_cast<int>(out.size()) < count) {
    const int tape = two_inputs ? pick(r, 0, 1) : 0;
    const int roll = pick(r, 1, 100);
    if (!listening) {
      if (roll <= 50) {
        push(Ev::ListenOn);
        listening = true;
      } else if (roll <= 75) {
        push(Ev::Advance);
      } else if (roll <= 88) {
        push(Ev::Edit);
      } else {
        push(Ev::Settings);
      }
    } else if (stopped[0] || stopped[1]) {
      // During a loss: settings, edits, Auto trigger, listening and the frame
      // rate change, then the source comes back.
      const int lost = stopped[0] && (!stopped[1] || chance(r, 50)) ? 0 : 1;
      if (roll <= 35) {
        push(Ev::Advance);
      } else if (roll <= 47) {
        push(Ev::Settings);
      } else if (roll <= 59) {
        push(Ev::Edit);
      } else if (roll <= 65) {
        push(Ev::AutoTrigger);
      } else if (roll <= 70) {
        push(Ev::ListenOff);
        listening = false;
      } else if (roll <= 75) {
        push(Ev::FrameRate);
      } else if (roll <= 78) {
        push(Ev::Undo);
      } else if (roll <= 80) {
        push(Ev::OtherShow);
      } else {
        push(Ev::StartTape, lost);
        stopped[static_cast<std::size_t>(lost)] = false;
      }
    } else if (roll <= 40) {
      push(Ev::Advance);
    } else if (roll <= 62) {
      push(Ev::Edit);
    } else if (roll <= 65) {
      push(Ev::Undo);
    } else if (roll <= 67) {
      push(Ev::Redo);
    } else if (roll <= 69) {
      push(Ev::Import);
    } else if (roll <= 71) {
      push(Ev::OtherShow);
    } else if (roll <= 74) {
      push(Ev::AutoTrigger);
    } else if (roll <= 79) {
      push(Ev::Settings);
    } else if (roll <= 84) {
      push(Ev::StopTape, tape);
      stopped[static_cast<std::size_t>(tape)] = true;
    } else if (roll <= 88) {
      push(Ev::Jump, tape);
    } else if (roll <= 90) {
      push(Ev::Repeat, tape);
    } else if (roll <= 91) {
      push(Ev::TapeRate, tape);
    } else if (roll <= 93) {
      push(Ev::ListenOff);
      listening = false;
    } else if (roll <= 95) {
      push(Ev::FrameRate);
    } else if (roll <= 96) {
      push(Ev::DeckNames);
    } else {
      push(Ev::Fire, tape);
    }
  }
  return out;
}

// ---------------------------------------------------------------- a run

// A timecode source: LTC at one rate, sending a frame every frame period.
struct Rate {
  std::uint32_t fps = 25;
  bool drop = false;  // 29.97 drop-frame (with fps 30)

  double period_ns() const { return drop ? 1e9 * 1001.0 / 30000.0 : 1e9 / fps; }
  std::string text() const { return drop ? "29.97 drop-frame" : std::to_string(fps); }
};

struct Tape {
  bool running = false;
  Rate rate;
  Tc pos;                  // the frame it sends next
  std::optional<Tc> last;  // the frame it sent last
  double next_at = 0;      // when that frame arrives, ns from the start of the run
  double stopped_at = 0;
};

// What the check knows of one input as the worker has taken it.
struct InputModel {
  LtcState state = LtcState::Off;
  std::optional<nanoseconds> last_receive;
  std::optional<Tc> previous;
  std::optional<std::uint32_t> detected;
  std::optional<std::uint64_t> t;  // the step time of its last frame
  std::uint32_t rate = 30;         // the rate it was stepped at
  bool drop = false;               // the drop-frame flag of its last frame
  bool cleared = false;            // a loss cleared Arena; what sends it again has not come
  // A new project left it no cue: Arena stays as it is until a step of a
  // later list has cues due.
  bool parked = false;
  bool stale = false;              // a command other than its frames came since its last frame
};

const char* state_text(LtcState s) {
  switch (s) {
    case LtcState::Off:
      return "off";
    case LtcState::Waiting:
      return "waiting";
    case LtcState::Receiving:
      return "receiving";
    case LtcState::Lost:
      return "lost";
  }
  return "?";
}

LossAction loss_in_force(const Options& o) {
  if (o.lossAction) return *o.lossAction;
  return trimmed(o.onLossOsc).empty() ? LossAction::Nothing : LossAction::Custom;
}
RecoverAction recovery_in_force(const Options& o) {
  if (o.recoverAction) return *o.recoverAction;
  return trimmed(o.onRecoverOsc).empty() ? RecoverAction::Nothing : RecoverAction::Custom;
}

const std::vector<float> kFades = {0.25f, 0.5f, 1.0f, 1.5f, 2.0f, 3.0f};

class ShowRun {
 public:
  ShowRun(std::uint32_t seed, std::vector<Event> events) : seed_(seed), events_(std::move(events)) {}

  // The report of the first mismatch, none when the run held throughout.
  // `trace_lines` of the trace go into it (0: all).
  std::optional<std::string> execute(std::size_t trace_lines) {
    trace_lines_ = trace_lines;
    start();
    for (std::size_t i = 0; i < events_.size() && !failure_; ++i) {
      late_.seed(events_[i].seed);
      event_ = i;
      apply(events_[i]);
    }
    return failure_;
  }

  // Whether a run has two inputs: the first draw of its generator.
  static bool two_inputs_of(std::mt19937& r) { return chance(r, 30); }
  static bool two_inputs_for(std::uint32_t seed) {
    std::mt19937 r(seed);
    return two_inputs_of(r);
  }

 private:
  // A command on its way to the worker, in the order sent.
  struct Sent {
    nanoseconds at;
    WorkerCommand command;
  };

  // ------------------------------------------------------------ set-up

  void start() {
    std::mt19937 r(seed_);
    two_inputs_ = two_inputs_of(r);
    composition_ = Composition::random(r);
    arena_clear_ = chance(r, 85) ? "/composition/disconnectall" : "/composition/clearall";
    arena_ = ArenaModel(&composition_, arena_clear_);
    arena_.held_clip = [this](std::uint32_t layer, const Shown& shown) {
      return std::any_of(view_list_.begin(), view_list_.end(), [&](const Cue& c) {
        return holds(c) && one(c.layer) == layer && Shown{Shown::Clip, deck_of(c, view_names_), one(c.column)} == shown;
      });
    };
    const std::vector<Rate> rates = {{24, false}, {25, false}, {30, false}, {30, true}};
    tapes_[0].rate = one_of(r, rates);
    tapes_[1].rate = chance(r, 50) ? tapes_[0].rate : one_of(r, rates);
    // Shows that cross the start of a minute, where 29.97 drop-frame skips two frame numbers.
    base_ = one_of(r, std::vector<std::uint64_t>{0, 4500, 58500, 719000});
    if (two_inputs_) {
      names_ = chance(r, 60) ? DeckNames{{"Main", 1}, {"Second", 2}} : DeckNames{};
    } else {
      names_ = one_of(r, std::vector<DeckNames>{DeckNames{}, DeckNames{{"Main", 1}, {"Second", 2}, {"Third", 3}},
                                                DeckNames{{"Main", 3}, {"Second", 1}, {"Third", 2}}});
    }
    options_ = default_options();
    options_.deckDelayMs = static_cast<std::uint32_t>(one_of(r, std::vector<int>{0, 35, 60, 90, 130, 170}));
    // With two inputs a clear of everything by LTC 1's cues would take LTC 2's
    // clips too, which LTC 2 cannot know: LTC 1 clears only its own layers.
    options_.clearBeforeSwitch = !two_inputs_ && chance(r, 20);
    options_.keepArenaTransition = chance(r, 20);
    options_.clearAddress = clear_address();
    options_.lossTimeoutMs = static_cast<std::uint32_t>(one_of(r, std::vector<int>{100, 150, 250, 400}));
    options_.lookaheadFrames = chance(r, 70) ? 0 : one_of(r, std::vector<int>{1, 2, 3, -1, -2});
    // Keep playing asks Arena's web server for its clips: nothing listens there.
    options_.restPort = free_tcp_port();
    for (int k : {0, 1, 2, 8}) change_option(r, k);
    fixed_fps_ = chance(r, 60) ? std::nullopt : std::optional<std::uint32_t>(one_of(r, std::vector<std::uint32_t>{24, 25, 30}));
    list_ = make_show(r);
    history_ = {list_};

    WorkerEnv env;
    env.clock = [this] { return t0_ + now_; };
    worker_ = std::make_unique<Worker>(status_, options_, std::move(env));
    note("seed " + std::to_string(seed_) + ": " + (two_inputs_ ? "two inputs" : "one input") + ", LTC 1 at " +
         tapes_[0].rate.text() + (two_inputs_ ? ", LTC 2 at " + tapes_[1].rate.text() : "") + ", frame rate " +
         (fixed_fps_ ? std::to_string(*fixed_fps_) : "auto") + ", clear all \"" + clear_address() + "\"");
    note(settings_text());
    send(WorkerCommand::ArenaTarget{"127.0.0.1", udp_.port()});
    send(WorkerCommand::Options{options_});
    send(WorkerCommand::CueList{list_, true});
    send(WorkerCommand::FrameRate{fixed_fps_});
    if (!names_.empty()) send(WorkerCommand::DeckNames{names_});
    send(WorkerCommand::SetListening{true});
    listening_ = true;
    run_until(clock_);
    for (int i = 0; i < (two_inputs_ ? 2 : 1); ++i) {
      Tape& tape = tapes_[static_cast<std::size_t>(i)];
      tape.running = true;
      // Two sources mostly run close together, one a little behind the other.
      const std::uint64_t start = i == 1 && chance(r, 60) ? value_of(tapes_[0].pos) : base_;
      tape.pos = on_time(tc_of_value(plus_frames(start, pick(r, 0, i == 1 ? 3 : 60), tape.rate.fps)), tape.rate);
      tape.next_at = static_cast<double>(clock_.count()) + 2e6 + std::uniform_real_distribution<double>(0, tape.rate.period_ns())(r);
    }
  }

  std::string clear_address() const { return arena_clear_; }

  // ------------------------------------------------------------ shows

  std::uint32_t column_layers() const { return composition_.column_layers; }

  static Tc on_time(Tc t, const Rate& rate) {
    if (t.f >= rate.fps) t.f = rate.fps - 1;
    if (dropped(t, rate.fps, rate.drop)) t.f = 2;
    return t;
  }

  // A time value moved by `frames` at `rate`, never before the start of the show.
  std::uint64_t plus_frames(std::uint64_t value, std::int64_t frames, std::uint32_t rate) const {
    const std::int64_t r = one(rate);
    const std::int64_t f = std::min<std::int64_t>(static_cast<std::int64_t>(value % 100), r - 1);
    const std::int64_t count = std::max<std::int64_t>(static_cast<std::int64_t>(value / 100) * r + f + frames,
                                                      static_cast<std::int64_t>(base_ / 100) * r);
    return static_cast<std::uint64_t>(count / r * 100 + count % r);
  }

  std::uint32_t show_rate() const { return tapes_[0].rate.fps; }

  std::uint64_t random_time(std::mt19937& r) const {
    return plus_frames(base_, pick(r, 0, 45 * static_cast<int>(show_rate())), show_rate());
  }

  // Mostly as the table writes it; now and then as typed, or not a time.
  static std::string time_text(std::mt19937& r, std::uint64_t value) {
    const Tc t = tc_of_value(value);
    const int roll = pick(r, 1, 100);
    if (roll <= 86) return text_of(t);
    if (roll <= 91) return text_of(t, true);
    if (roll <= 94) return "  " + text_of(t) + " ";
    if (roll <= 96) return two_digits(t.h) + "." + two_digits(t.m) + "." + two_digits(t.s) + "." + two_digits(t.f);
    if (roll <= 98) return std::to_string(t.h) + ":" + std::to_string(t.m) + ":" + std::to_string(t.s) + ":" +
                           std::to_string(t.f);
    return one_of(r, std::vector<std::string>{"", "00:00:61:00", "1:2:3", "xx"});
  }

  std::string fresh_id() { return "q" + std::to_string(++ids_); }

  std::uint32_t held_layer(std::mt19937& r) const {
    return static_cast<std::uint32_t>(pick(r, static_cast<int>(column_layers()) + 1, static_cast<int>(kHeldTop)));
  }

  std::vector<std::string> name_choices() const {
    if (two_inputs_) return {"Main", " Main ", "Nope"};
    return {"Main", " Main ", "Second", "Third", "Nope"};
  }

  Cue make_cue(std::mt19937& r, std::uint64_t time, int input) {
    Cue c;
    c.id = fresh_id();
    c.label = c.id;
    c.time = time_text(r, time);
    c.deck = static_cast<std::uint32_t>(two_inputs_ ? pick(r, 0, 1) : pick(r, 0, 3));
    if (chance(r, 20)) c.deckName = one_of(r, name_choices());
    c.column = static_cast<std::uint32_t>(pick(r, 0, static_cast<int>(kColumns)));
    const auto end_after = [&](int lo_s, int hi_s) {
      return time_text(r, plus_frames(time, pick(r, lo_s, hi_s) * static_cast<int>(show_rate()) + pick(r, 0, 5),
                                      show_rate()));
    };
    if (input == 1) {
      c.ltc = 2;
      c.action = chance(r, 70) ? Action::Clip : Action::ClearLayer;
      c.layer = static_cast<std::uint32_t>(pick(r, kLtc2Low, kLtc2Low + 1));
      c.hold = chance(r, 40);
      if (c.action == Action::Clip && chance(r, 15)) c.ends.push_back(LayerEnd{c.layer, end_after(1, 6)});
      return c;
    }
    c.ltc = chance(r, 10) ? 0 : 1;
    const int kind = pick(r, 1, 100);
    if (kind <= 38) {
      c.action = Action::Column;
      if (chance(r, 30)) {
        for (int n = pick(r, 1, 2); n > 0; --n) {
          c.ends.push_back(LayerEnd{static_cast<std::uint32_t>(pick(r, 0, static_cast<int>(column_layers()) + 1)),
                                    end_after(1, 8)});
        }
        if (chance(r, 50)) c.fadeOut = one_of(r, kFades);
      }
      if (chance(r, 15)) c.fadeIn = one_of(r, kFades);
    } else if (kind <= 72) {
      c.action = Action::Clip;
      c.hold = chance(r, 35);
      c.layer = c.hold ? held_layer(r) : static_cast<std::uint32_t>(pick(r, 0, static_cast<int>(kHeldTop)));
      if (chance(r, 20)) {
        c.ends.push_back(LayerEnd{one(c.layer), end_after(1, 6)});
        if (chance(r, 50)) c.fadeOut = one_of(r, kFades);
      }
      if (chance(r, 20)) c.fadeIn = one_of(r, kFades);
    } else if (kind <= 92) {
      c.action = Action::ClearLayer;
      c.layer = static_cast<std::uint32_t>(pick(r, 0, static_cast<int>(kHeldTop)));
      if (chance(r, 30)) c.fadeOut = one_of(r, kFades);
    } else {
      c.action = two_inputs_ ? Action::ClearLayer : Action::Clear;
    }
    return c;
  }

  std::vector<Cue> make_show(std::mt19937& r) {
    std::vector<Cue> list;
    for (int n = pick(r, 5, 16); n > 0; --n) list.push_back(make_cue(r, random_time(r), 0));
    if (two_inputs_) {
      for (int n = pick(r, 2, 5); n > 0; --n) {
        list.insert(list.begin() + pick(r, 0, static_cast<int>(list.size())), make_cue(r, random_time(r), 1));
      }
    }
    return list;
  }

  // Keeps a cue within the plan of layers: a held clip of LTC 1 on a layer no
  // column has clips on (columns do replace the layers they fill), LTC 2's
  // cues clips and layer clears, and with two inputs every cue on deck 1.
  void fit(Cue& c, std::mt19937& r) const {
    if (two_inputs_) {
      if (c.ltc == 2 && !is_layer_cue(c.action)) c.action = Action::Clip;
      if (c.action == Action::Clear) c.action = Action::ClearLayer;
      c.deck = std::min<std::uint32_t>(c.deck, 1);
    }
    if (c.ltc != 2 && holds(c) && c.layer <= column_layers()) {
      const std::uint32_t old = one(c.layer);
      c.layer = held_layer(r);
      for (LayerEnd& e : c.ends) {
        if (e.layer == old) e.layer = c.layer;
      }
    }
  }

  // ------------------------------------------------------------ the worker's side

  void send(WorkerCommand command) { channel_.push_back(Sent{clock_, std::move(command)}); }

  // The passes the worker runs up to `until`: at each command's arrival, at
  // its next deadline (at most 10 ms after the last pass), now and then late.
  void run_until(nanoseconds until) {
    while (!failure_) {
      nanoseconds first = nanoseconds::max();
      if (!channel_.empty()) first = channel_.front().at;
      for (const Tape& tape : tapes_) {
        if (tape.running) first = std::min(first, nanoseconds(std::llround(tape.next_at)));
      }
      const bool waiting = first > now_;
      nanoseconds wake = std::min(next_wake_, std::max(first, now_));
      if (wake > until) break;
      if (waiting && chance(late_, 4)) {
        wake += nanoseconds(chance(late_, 90) ? pick(late_, 200'000, 20'000'000) : pick(late_, 20'000'000, 60'000'000));
      }
      arrive_frames(wake);
      std::optional<Sent> command;
      if (!channel_.empty() && channel_.front().at <= wake) {
        command = std::move(channel_.front());
        channel_.pop_front();
      }
      pass(wake, std::move(command));
    }
    clock_ = std::max(clock_, std::max(until, now_));
  }

  // The frames of the running sources that have arrived by `t` join the
  // channel, in the order they arrive.
  void arrive_frames(nanoseconds t) {
    for (;;) {
      Tape* next = nullptr;
      for (Tape& tape : tapes_) {
        if (tape.running && (next == nullptr || tape.next_at < next->next_at)) next = &tape;
      }
      if (next == nullptr || nanoseconds(std::llround(next->next_at)) > t) return;
      const auto input = static_cast<std::uint64_t>(next - tapes_.data());
      const Tc f = next->pos;
      const Sent sent{nanoseconds(std::llround(next->next_at)),
                      WorkerCommand::Timecode{input, f.h, f.m, f.s, f.f, next->rate.drop}};
      auto at = channel_.end();
      while (at != channel_.begin() && std::prev(at)->at > sent.at) --at;
      channel_.insert(at, sent);
      next->last = f;
      next->pos = next_frame(f, next->rate.fps, next->rate.drop);
      next->next_at += next->rate.period_ns();
    }
  }

  void pass(nanoseconds at, std::optional<Sent> command) {
    now_ = at;
    std::optional<WorkerCommand> given;
    if (command) given = command->command;
    worker_->run_pass(std::move(given));
    drain();
    int frame_of = -1;
    if (command && !failure_) frame_of = taken(command->command);
    if (!failure_) check_loss();
    if (!failure_) check_states(frame_of);
    if (frame_of >= 0 && !failure_) compare(frame_of);
    next_wake_ = now_ + worker_->wait_time();
  }

  // Every datagram sent so far, in the order sent, to Arena.
  void drain() {
    std::uint64_t sent = 0;
    {
      std::lock_guard<std::mutex> lock(status_->mutex);
      sent = status_->status.sent_count;
    }
    for (;;) {
      // What the worker counts as sent is waited for; anything more is taken too.
      const std::optional<std::string> bytes = udp_.receive(received_ < sent ? milliseconds(2000) : milliseconds(0));
      if (!bytes) break;
      ++received_;
      const std::optional<Datagram> d = decode(*bytes);
      if (!d) {
        fail("a datagram that is no OSC message: " + std::to_string(bytes->size()) + " bytes");
        return;
      }
      const std::string wrong = arena_.take(*d);
      note("  → " + text_of(*d) + (wrong.empty() ? "" : "  <- " + wrong));
      if (!wrong.empty()) {
        fail("Arena was sent " + text_of(*d) + ": " + wrong);
        return;
      }
    }
    if (received_ < sent) fail("the worker sent " + std::to_string(sent) + " messages; Arena got " + std::to_string(received_));
  }

  // What the worker took from the channel; the input whose frame it was, or -1.
  int taken(const WorkerCommand& command) {
    if (const auto* tc = command.get_if<WorkerCommand::Timecode>()) return take_frame(*tc);
    const bool was_stale[2] = {inputs_[0].stale, inputs_[1].stale};
    for (InputModel& in : inputs_) in.stale = true;
    stale_before_ = {was_stale[0], was_stale[1]};
    if (const auto* list = command.get_if<WorkerCommand::CueList>()) {
      note("worker takes the cue list (" + std::to_string(list->cues.size()) + " cues" +
           (list->another_show ? ", another show)" : ")"));
      const std::vector<Pin> moving = shown_layer_cues();
      view_list_ = list->cues;
      arena_.note_holds();
      for (int i = 0; i < 2; ++i) listed_[static_cast<std::size_t>(i)] = listed(cues_of(i));
      pin_moved(moving);
      // A layer one input's list takes from the other, or that both claim:
      // whichever engine acts on it last wins, which neither can know.
      for (int i = 0; i < 2; ++i) {
        for (std::uint32_t l : claims(i)) {
          if (claimed_[static_cast<std::size_t>(1 - i)].contains(l) || claims(1 - i).contains(l)) tainted_.insert(l);
        }
      }
      for (int i = 0; i < 2; ++i) {
        const bool any = std::any_of(view_list_.begin(), view_list_.end(),
                                     [i](const Cue& c) { return (c.ltc == 2 ? 1 : 0) == i; });
        InputModel& in = inputs_[static_cast<std::size_t>(i)];
        if (list->another_show && !any) in.parked = true;
      }
    } else if (const auto* o = command.get_if<WorkerCommand::Options>()) {
      note("worker takes the options");
      const bool rearmed = !view_options_.armed && o->options.armed;
      view_options_ = o->options;
      if (rearmed) {
        // What a loss cleared goes out again, unless that input is still
        // lost: then its return decides.
        for (InputModel& in : inputs_) {
          if (in.state != LtcState::Lost) in.cleared = false;
        }
      }
    } else if (const auto* names = command.get_if<WorkerCommand::DeckNames>()) {
      note("worker takes the deck names");
      view_names_ = names->names;
    } else if (const auto* rate = command.get_if<WorkerCommand::FrameRate>()) {
      note("worker takes the frame rate " + (rate->fps ? std::to_string(*rate->fps) : std::string("auto")));
      view_fixed_ = rate->fps;
    } else if (const auto* listen = command.get_if<WorkerCommand::SetListening>()) {
      note(std::string("worker takes ") + (listen->on ? "start" : "stop") + " listening");
      view_listening_ = listen->on;
      for (InputModel& in : inputs_) {
        in.state = listen->on ? LtcState::Waiting : LtcState::Off;
        in.last_receive.reset();
        in.previous.reset();
        in.detected.reset();
        in.t.reset();
        in.cleared = false;
      }
      refire_pending_ = false;
    } else if (const auto* fire = command.get_if<WorkerCommand::FireCue>()) {
      note("worker takes the cue fired by hand: " + text_of(fire->cue));
    } else if (command.get_if<WorkerCommand::ArenaTarget>()) {
      note("worker takes Arena's address");
    }
    for (int i = 0; i < 2; ++i) {
      for (std::uint32_t l : claims(i)) claimed_[static_cast<std::size_t>(i)].insert(l);
    }
    return -1;
  }

  int take_frame(const WorkerCommand::Timecode& tc) {
    const Tc f{tc.hours, tc.minutes, tc.seconds, tc.frames};
    const std::string head = "LTC " + std::to_string(tc.input + 1) + " " + text_of(f, tc.drop_frame);
    if (!view_listening_) {
      note(head + " (not listening)");
      return -1;
    }
    const int i = static_cast<int>(tc.input);
    InputModel& in = inputs_[tc.input];
    if (in.previous && f.f == 0 && (in.previous->f == 23 || in.previous->f == 24 || in.previous->f == 29) &&
        (in.previous->s + 1) % 60 == f.s) {
      in.detected = in.previous->f + 1;
    }
    in.previous = f;
    in.drop = tc.drop_frame;
    in.last_receive = now_;
    const bool returned = in.state == LtcState::Lost;
    in.state = LtcState::Receiving;
    in.rate = view_fixed_ ? *view_fixed_ : in.detected ? *in.detected : 30;
    const Tc step = add_frames(next_frame(f, in.rate, tc.drop_frame), view_options_.lookaheadFrames, in.rate, tc.drop_frame);
    in.t = value_of(step);
    if (in.parked && view_options_.armed && !said_for(i).due.empty()) in.parked = false;
    in.stale = false;
    // What a new project's engine keeps on Arena stays its own, and so does
    // what an engine told Arena until it steps with Auto trigger on.
    if (!in.parked && view_options_.armed) claimed_[tc.input] = claims(i);
    std::string line = head + ": steps at " + text_of(step) + " (rate " + std::to_string(in.rate) + ")";
    if (returned) {
      line += ", back after a loss";
      if (i == 0 && view_options_.armed && recovery_in_force(view_options_) == RecoverAction::Refire) {
        line += ": re-fires";
        in.cleared = false;
        // LTC 2 is sent again with its next frame.
        if (inputs_[1].cleared) refire_pending_ = true;
      }
    }
    if (i == 1 && refire_pending_) {
      in.cleared = false;
      refire_pending_ = false;
    }
    note(line);
    return i;
  }

  // The worker counts an input lost once no frame has come for longer than
  // the loss time-out (at least 50 ms) in a pass while listening.
  void check_loss() {
    if (!view_listening_) return;
    const nanoseconds timeout = milliseconds(std::max<std::uint32_t>(view_options_.lossTimeoutMs, 50));
    for (int i = 0; i < 2; ++i) {
      InputModel& in = inputs_[static_cast<std::size_t>(i)];
      if (!in.last_receive || now_ - *in.last_receive <= timeout || in.state != LtcState::Receiving) continue;
      in.state = LtcState::Lost;
      pins_.clear();
      std::string line = "LTC " + std::to_string(i + 1) + " lost";
      // Only LTC 1 has loss actions; clearing everything clears LTC 2's layers too.
      const LossAction action = loss_in_force(view_options_);
      if (i == 0 && view_options_.armed && (action == LossAction::ClearAll || action == LossAction::Backup)) {
        inputs_[0].cleared = true;
        inputs_[1].cleared = true;
        refire_pending_ = false;
        line += action == LossAction::Backup ? ": Arena cleared, the backup clip put on" : ": Arena cleared";
      }
      note(line);
    }
  }

  // The inputs as the window shows them: their state and, after a frame, the
  // frame after it at the rate in use.
  void check_states(int frame_of) {
    std::array<LtcInputStatus, 2> shown{};
    {
      std::lock_guard<std::mutex> lock(status_->mutex);
      shown = status_->status.inputs;
    }
    for (std::size_t i = 0; i < 2; ++i) {
      const InputModel& in = inputs_[i];
      std::string wrong;
      if (shown[i].state != in.state) wrong = std::string(state_text(shown[i].state)) + "; it is " + state_text(in.state);
      if (static_cast<int>(i) == frame_of) {
        const Tc now = next_frame(*in.previous, in.rate, in.drop);
        const std::optional<Timecode>& t = shown[i].timecode;
        if (!t || Tc{t->hours, t->minutes, t->seconds, t->frames} != now) {
          wrong = "at " + (t ? text_of(Tc{t->hours, t->minutes, t->seconds, t->frames}) : std::string("no time")) +
                  "; it is at " + text_of(now);
        }
      }
      if (!wrong.empty()) return fail("the window shows LTC " + std::to_string(i + 1) + " " + wrong);
    }
  }

  // ------------------------------------------------------------ the check

  bool follows(int i) const {
    const InputModel& in = inputs_[static_cast<std::size_t>(i)];
    return view_listening_ && view_options_.armed && in.state == LtcState::Receiving && in.t && !in.cleared &&
           !in.parked && (i == 0 || two_inputs_);
  }

  std::vector<const Cue*> cues_of(int input) const {
    std::vector<const Cue*> out;
    for (const Cue& c : view_list_) {
      if ((c.ltc == 2 ? 1 : 0) == input) out.push_back(&c);
    }
    return out;
  }

  Said said_for(int input) const {
    const InputModel& in = inputs_[static_cast<std::size_t>(input)];
    return said_at(listed_[static_cast<std::size_t>(input)], in.t.value_or(0), in.rate);
  }

  // The layers an input's list has a say on, with two inputs: LTC 2's
  // cues' layers are LTC 2's; the column layers, the backup layer and LTC 1's
  // cues' layers are LTC 1's.
  std::set<std::uint32_t> claims(int input) const {
    std::set<std::uint32_t> out;
    if (!two_inputs_) return out;
    if (input == 0) {
      for (std::uint32_t l = 1; l <= column_layers(); ++l) out.insert(l);
      out.insert(one(view_options_.backupLayer));
    }
    for (const Cue& c : view_list_) {
      if ((c.ltc == 2 ? 1 : 0) != input) continue;
      if (is_layer_cue(c.action)) out.insert(one(c.layer));
      if (c.action == Action::Column) {
        for (const LayerEnd& e : c.ends) out.insert(one(e.layer));
      }
    }
    return out;
  }

  // The layers whose content an input's list decides: with two inputs a
  // layer the other input's list has claimed since that input last stepped,
  // or that has passed from one input's list to the other's, is neither's.
  std::set<std::uint32_t> layers_checked(int input, const ArenaModel& arena) const {
    std::set<std::uint32_t> out;
    if (input == 1) {
      for (std::uint32_t l : claims(1)) {
        if (!claimed_[0].contains(l)) out.insert(l);
      }
    } else {
      for (std::uint32_t l = 1; l <= kCheckedTop; ++l) out.insert(l);
      for (const auto& [l, shown] : arena.layers()) out.insert(l);
      for (std::uint32_t l : claimed_[1]) out.erase(l);
    }
    for (std::uint32_t l : tainted_) out.erase(l);
    return out;
  }

  // A layer cue that plays on one input and is moved to the other, where it
  // is due and holds the same layer with the same target: Arena showed it and
  // goes on showing it (neither input takes the layer from it), until either
  // input's list says something else about that layer.
  struct Pin {
    int from = 0;  // the input it played on
    std::uint32_t layer = 1;
    std::string id;
    Pattern shows;
    std::optional<std::uint64_t> from_scene;  // the scene of `from` once it moved
  };

  // Every layer cue that shows on an input following the list, and on Arena,
  // before a new list.
  std::vector<Pin> shown_layer_cues() const {
    std::vector<Pin> out;
    if (!two_inputs_) return out;
    const ArenaModel after = arena_after_queue();
    for (int a = 0; a < 2; ++a) {
      if (!follows(a) || stale_before_[static_cast<std::size_t>(a)]) continue;
      const Said said = said_for(a);
      for (const auto& [layer, c] : said.held) {
        if (said.fading.contains(layer)) continue;
        const Pattern p = c->cue->action == Action::Clip
                              ? Pattern{Pattern::Clip, deck_of(*c->cue, view_names_), one(c->cue->column)}
                              : Pattern{};
        if (p.admits(after.on(layer))) out.push_back(Pin{a, layer, c->cue->id, p, std::nullopt});
      }
    }
    return out;
  }

  void pin_moved(const std::vector<Pin>& shown) {
    for (Pin pin : shown) {
      const int to = 1 - pin.from;
      const auto it = std::find_if(view_list_.begin(), view_list_.end(), [&pin](const Cue& c) { return c.id == pin.id; });
      if (it == view_list_.end() || (it->ltc == 2 ? 1 : 0) != to || !follows(to) || !pin_holds(pin)) continue;
      // Where the input it left has another cue for the layer, or an end on
      // it, the two inputs' lists disagree on it.
      const Said from = said_for(pin.from);
      if (from.held.contains(pin.layer) || from.fading.contains(pin.layer)) continue;
      pin.from_scene = from.scene_time;
      note("  " + pin.id + " moved to LTC " + std::to_string(to + 1) + ": it stays on layer " + std::to_string(pin.layer));
      pins_.push_back(std::move(pin));
    }
  }

  // Whether the input a pinned cue moved to still has it on its layer as it was.
  bool pin_holds(const Pin& pin) const {
    const int to = 1 - pin.from;
    const Said said = said_for(to);
    const auto it = said.held.find(pin.layer);
    if (it == said.held.end() || it->second->cue->id != pin.id || said.fading.contains(pin.layer)) return false;
    const Cue& c = *it->second->cue;
    const Pattern p = c.action == Action::Clip ? Pattern{Pattern::Clip, deck_of(c, view_names_), one(c.column)} : Pattern{};
    return p == pin.shows;
  }

  std::string pins_wrong(const ArenaModel& after) {
    std::string out;
    for (auto it = pins_.begin(); it != pins_.end();) {
      const Said from = said_for(it->from);
      if (!follows(0) || !follows(1) || !pin_holds(*it) || from.scene_time != it->from_scene ||
          from.held.contains(it->layer) || from.fading.contains(it->layer)) {
        it = pins_.erase(it);
        continue;
      }
      if (!it->shows.admits(after.on(it->layer))) {
        out += "  layer " + std::to_string(it->layer) + ": Arena shows " + text_of(after.on(it->layer)) + ", the list says " +
               it->shows.text() + " (" + it->id + ", moved to LTC " + std::to_string(2 - it->from) +
               " where it still holds the layer)\n";
      }
      ++it;
    }
    return out;
  }

  // Arena once the messages still queued are out, in the order of their
  // deadlines (those due together in the order queued).
  ArenaModel arena_after_queue() const {
    ArenaModel after = arena_;
    std::vector<const DelayedOsc*> queue;
    for (const DelayedOsc& d : worker_->delayed()) queue.push_back(&d);
    std::stable_sort(queue.begin(), queue.end(),
                     [](const DelayedOsc* a, const DelayedOsc* b) { return a->deadline < b->deadline; });
    for (const DelayedOsc* d : queue) after.take(queued_form(d->message));
    return after;
  }

  void compare(int input) {
    if (!follows(input)) return;
    const Said said = said_for(input);
    const ArenaModel after = arena_after_queue();

    std::string wrong;
    for (std::uint32_t layer : layers_checked(input, after)) {
      if (!layer_said(said, layer, view_names_, composition_, after).admits(after.on(layer))) {
        const LayerSaid ls = layer_said(said, layer, view_names_, composition_, after, true);
        wrong += "  layer " + std::to_string(layer) + ": Arena shows " + text_of(after.on(layer)) +
                 ", the list says " + ls.text() + "\n";
      }
    }
    wrong += pins_wrong(after);
    wrong += window_wrong(input, said);
    if (!wrong.empty()) fail_at(input, said, wrong);
  }

  std::string ids_text(const std::vector<std::string>& ids) const {
    std::string out;
    for (const std::string& id : ids) out += " " + id;
    return out.empty() ? " (none)" : out;
  }

  // The window lists LTC 1's playing cues, then LTC 2's.
  std::string window_wrong(int input, const Said& said) const {
    std::vector<std::string> published;
    {
      std::lock_guard<std::mutex> lock(status_->mutex);
      published = status_->status.playing_ids;
    }
    std::array<std::vector<std::string>, 2> parts;
    bool second = false;
    for (const std::string& id : published) {
      const auto it = std::find_if(view_list_.begin(), view_list_.end(), [&id](const Cue& c) { return c.id == id; });
      if (it == view_list_.end()) return "  the window lists" + ids_text(published) + ": " + id + " is no cue of the list\n";
      const int owner = it->ltc == 2 ? 1 : 0;
      if (owner == 0 && second) return "  the window lists" + ids_text(published) + ": LTC 1's cue " + id + " after LTC 2's\n";
      second = second || owner == 1;
      parts[static_cast<std::size_t>(owner)].push_back(id);
    }
    std::string out;
    if (parts[static_cast<std::size_t>(input)] != said.ids) {
      out += "  the window lists" + ids_text(parts[static_cast<std::size_t>(input)]) + " for LTC " +
             std::to_string(input + 1) + ", the list says" + ids_text(said.ids) + "\n";
    }
    const int other = 1 - input;
    if (!two_inputs_ && !parts[1].empty()) out += "  the window lists LTC 2's cues" + ids_text(parts[1]) + ", which has no timecode\n";
    if (two_inputs_ && follows(other) && !inputs_[static_cast<std::size_t>(other)].stale) {
      const Said theirs = said_for(other);
      if (parts[static_cast<std::size_t>(other)] != theirs.ids) {
        out += "  the window lists" + ids_text(parts[static_cast<std::size_t>(other)]) + " for LTC " +
               std::to_string(other + 1) + ", the list says" + ids_text(theirs.ids) + "\n";
      }
    }
    return out;
  }

  // ------------------------------------------------------------ reports

  std::string stamp() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%10.3f", static_cast<double>(now_.count()) / 1e6);
    return buf;
  }

  void note(const std::string& line) {
    trace_.push_back(stamp() + "  " + line);
    if (trace_.size() > 4000) trace_.pop_front();
  }

  std::string settings_text() const {
    const Options& o = options_;
    std::ostringstream s;
    s << "settings: Auto trigger " << (o.armed ? "on" : "off") << ", deck wait " << o.deckDelayMs
      << " ms, clear before switch " << (o.clearBeforeSwitch ? "on" : "off") << ", keep transitions "
      << (o.keepArenaTransition ? "on" : "off") << ", loss after " << o.lossTimeoutMs << " ms, on loss "
      << (o.lossAction ? loss_action_text(*o.lossAction) : "unset") << " \"" << o.onLossOsc << "\", on return "
      << (o.recoverAction ? recover_action_text(*o.recoverAction) : "unset") << " \"" << o.onRecoverOsc
      << "\", backup layer " << o.backupLayer << " slot " << o.backupColumn << ", lookahead " << o.lookaheadFrames;
    return s.str();
  }

  std::string trace_text() const {
    std::string out;
    const std::size_t from = trace_lines_ == 0 || trace_.size() <= trace_lines_ ? 0 : trace_.size() - trace_lines_;
    for (std::size_t i = from; i < trace_.size(); ++i) out += "  " + trace_[i] + "\n";
    return out;
  }

  void fail(const std::string& what) {
    failure_ = "seed " + std::to_string(seed_) + ", event " + std::to_string(event_) + ", at " + stamp() +
               " ms: " + what + "\nthe last events and messages (oldest first):\n" + trace_text();
  }

  void fail_at(int input, const Said& said, const std::string& wrong) {
    const InputModel& in = inputs_[static_cast<std::size_t>(input)];
    std::ostringstream r;
    r << "seed " << seed_ << " (" << (two_inputs_ ? "two inputs" : "one input") << "), event " << event_ << ", at "
      << stamp() << " ms, after LTC " << input + 1 << "'s frame " << (in.previous ? text_of(*in.previous) : "?")
      << ", stepping at " << value_text(*in.t) << " (rate " << in.rate << "):\n"
      << wrong;
    r << "what the list says at " << value_text(*in.t) << ": scene "
      << (said.scene_time ? value_text(*said.scene_time) : "none") << ", last clear all "
      << (said.clear_time ? value_text(*said.clear_time) : "none") << "; layers held:";
    for (const auto& [layer, c] : said.held) r << " " << layer << "=" << c->cue->id;
    r << "; fading:";
    for (std::uint32_t l : said.fading) r << " " << l;
    r << "; ended:";
    for (std::uint32_t l : said.ended) r << " " << l;
    r << "\nthe list as the worker has it:\n";
    for (const Cue& c : view_list_) r << "  " << text_of(c) << "\n";
    r << "Arena: " << arena_.text() << "\nstill queued, in the order queued:";
    const std::vector<DelayedOsc>& queued = worker_->delayed();
    if (queued.empty()) r << " nothing";
    for (std::size_t k = 0; k < queued.size(); ++k) {
      const auto ms = [this](const DelayedOsc& d) {
        return std::chrono::duration_cast<std::chrono::microseconds>(d.deadline - (t0_ + now_)).count() / 1000.0;
      };
      r << "\n  +" << ms(queued[k]) << " ms " << text_of(queued_form(queued[k].message));
      for (std::size_t j = 0; j < k; ++j) {
        if (queued[k].deadline < queued[j].deadline) {
          r << "  <- due before " << text_of(queued_form(queued[j].message)) << " at +" << ms(queued[j]) << " ms";
          break;
        }
      }
    }
    r << "\n" << settings_text() << "\ndeck names:";
    for (const auto& [name, deck] : view_names_) r << " \"" << name << "\"=" << deck;
    r << "\nthe composition:\n" << composition_.text();
    r << "the last events and messages (oldest first):\n" << trace_text();
    failure_ = r.str();
  }

  // ------------------------------------------------------------ the events

  void apply(const Event& e) {
    std::mt19937 r(e.seed);
    if (e.kind != Ev::Advance) pins_.clear();
    Tape& tape = tapes_[e.tape];
    switch (e.kind) {
      case Ev::Advance:
        return advance(r);
      case Ev::Jump:
        return jump(r, e.tape);
      case Ev::Repeat:
        if (!tape.running || !tape.last) return;
        note("event: LTC " + std::to_string(e.tape + 1) + " repeats " + text_of(*tape.last));
        tape.pos = *tape.last;
        return;
      case Ev::TapeRate: {
        if (!tape.running) return;
        const std::vector<Rate> rates = {{24, false}, {25, false}, {30, false}, {30, true}};
        Rate next = one_of(r, rates);
        if (next.fps == tape.rate.fps && next.drop == tape.rate.drop) next = rates[(static_cast<std::size_t>(pick(r, 0, 3)) + 1) % 4];
        tape.rate = next;
        tape.pos = on_time(tape.pos, tape.rate);
        note("event: LTC " + std::to_string(e.tape + 1) + " runs at " + tape.rate.text() + " from " + text_of(tape.pos));
        return;
      }
      case Ev::StopTape:
        if (!tape.running) return;
        tape.running = false;
        tape.stopped_at = static_cast<double>(clock_.count());
        note("event: LTC " + std::to_string(e.tape + 1) + " stops");
        return;
      case Ev::StartTape:
        return start_tape(r, e.tape);
      case Ev::Edit:
        return edit(r);
      case Ev::Undo:
        if (undo_at_ == 0) return;
        --undo_at_;
        return set_list(history_[undo_at_], false, "undo", false);
      case Ev::Redo:
        if (undo_at_ + 1 >= history_.size()) return;
        ++undo_at_;
        return set_list(history_[undo_at_], false, "redo", false);
      case Ev::Import: {
        std::vector<Cue> list = list_;
        for (Cue& c : list) c.id = fresh_id();
        if (!list.empty() && chance(r, 30)) list.erase(list.begin() + pick(r, 0, static_cast<int>(list.size()) - 1));
        return set_list(std::move(list), false, "import");
      }
      case Ev::OtherShow:
        return other_show(r);
      case Ev::AutoTrigger:
        options_.armed = !options_.armed;
        note(std::string("event: Auto trigger ") + (options_.armed ? "on" : "off"));
        return send_now(WorkerCommand::Options{options_});
      case Ev::Settings:
        change_option(r, pick(r, 0, 8));
        note("event: " + settings_text());
        return send_now(WorkerCommand::Options{options_});
      case Ev::ListenOff:
      case Ev::ListenOn:
        if (listening_ == (e.kind == Ev::ListenOn)) return;
        listening_ = !listening_;
        note(std::string("event: ") + (listening_ ? "start" : "stop") + " listening");
        return send_now(WorkerCommand::SetListening{listening_});
      case Ev::FrameRate: {
        std::optional<std::uint32_t> fps;
        do {
          const int k = pick(r, 0, 3);
          fps = k == 0 ? std::nullopt : std::optional<std::uint32_t>(k == 1 ? 24 : k == 2 ? 25 : 30);
        } while (fps == fixed_fps_);
        fixed_fps_ = fps;
        note("event: frame rate " + (fps ? std::to_string(*fps) : std::string("auto")));
        send(WorkerCommand::FrameRate{fps});
        if (listening_) {
          send(WorkerCommand::SetListening{false});
          send(WorkerCommand::SetListening{true});
        }
        return run_until(clock_);
      }
      case Ev::DeckNames: {
        if (names_.empty()) return;
        DeckNames names = names_;
        if (chance(r, 50)) names["Spare"] = 2;
        note("event: Arena's deck list read again");
        return send_now(WorkerCommand::DeckNames{names});
      }
      case Ev::Fire:
        return fire(r, e.tape);
    }
  }

  void send_now(WorkerCommand command) {
    send(std::move(command));
    run_until(clock_);
  }

  double reference_period() const {
    for (const Tape& t : tapes_) {
      if (t.running) return t.rate.period_ns();
    }
    return tapes_[0].rate.period_ns();
  }

  void advance(std::mt19937& r) {
    double ns = 0;
    const bool stopped = (!tapes_[0].running) || (two_inputs_ && !tapes_[1].running);
    if (stopped && chance(r, 60)) {
      // Long enough for the worker to find the source lost.
      ns = (options_.lossTimeoutMs + pick(r, 5, 250)) * 1e6 + pick(r, 0, 999'999);
    } else {
      const int frames = chance(r, 80) ? pick(r, 1, 8) : pick(r, 9, 50);
      ns = reference_period() * (frames + std::uniform_real_distribution<double>(0, 1)(r));
    }
    clock_ += nanoseconds(std::llround(ns));
    run_until(clock_);
  }

  void jump(std::mt19937& r, int i) {
    Tape& tape = tapes_[static_cast<std::size_t>(i)];
    if (!tape.running) return;
    const Tc from = tape.pos;
    const int roll = pick(r, 1, 100);
    if (roll <= 40) {
      tape.pos = add_frames(tape.pos, pick(r, 2, 300), tape.rate.fps, tape.rate.drop);
    } else if (roll <= 80) {
      tape.pos = add_frames(tape.pos, -pick(r, 1, 300), tape.rate.fps, tape.rate.drop);
    } else {
      tape.pos = tc_of_value(random_time(r));
    }
    if (value_of(tape.pos) < base_ || value_of(tape.pos) > base_ + 360000) tape.pos = tc_of_value(base_);
    tape.pos = on_time(tape.pos, tape.rate);
    note("event: LTC " + std::to_string(i + 1) + " jumps from " + text_of(from) + " to " + text_of(tape.pos));
  }

  void start_tape(std::mt19937& r, int i) {
    Tape& tape = tapes_[static_cast<std::size_t>(i)];
    if (tape.running) return;
    const int roll = pick(r, 1, 100);
    if (roll <= 50) {
      // It rolled on while it was not heard.
      const double frames = (static_cast<double>(clock_.count()) - tape.stopped_at) / tape.rate.period_ns();
      tape.pos = add_frames(tape.pos, static_cast<std::int32_t>(std::min(frames, 3000.0)), tape.rate.fps, tape.rate.drop);
    } else if (roll <= 75) {
      tape.pos = on_time(tc_of_value(random_time(r)), tape.rate);
    }
    tape.running = true;
    tape.next_at = static_cast<double>(clock_.count()) + std::uniform_real_distribution<double>(0, tape.rate.period_ns())(r);
    note("event: LTC " + std::to_string(i + 1) + " starts at " + text_of(tape.pos));
  }

  void change_option(std::mt19937& r, int which) {
    Options& o = options_;
    switch (which) {
      case 0: {
        const int k = pick(r, 0, 19);
        o.lossAction = k < 2 ? std::nullopt
                             : std::optional<LossAction>(k < 6 ? LossAction::Nothing
                                                         : k < 10 ? LossAction::ClearAll
                                                         : k < 15 ? LossAction::Backup
                                                         : k < 19 ? LossAction::Custom
                                                                  : LossAction::FreePlay);
        break;
      }
      case 1: {
        const int k = pick(r, 0, 9);
        o.recoverAction = k < 2 ? std::nullopt
                                : std::optional<RecoverAction>(k < 4 ? RecoverAction::Nothing
                                                               : k < 8 ? RecoverAction::Refire
                                                                       : RecoverAction::Custom);
        break;
      }
      case 2:
        o.backupLayer = one_of(r, std::vector<std::uint32_t>{0, 1, 2, column_layers() + 1, kHeldTop, kCheckedTop});
        o.backupColumn = static_cast<std::uint32_t>(pick(r, 0, 5));
        break;
      case 3:
        o.clearBeforeSwitch = !two_inputs_ && !o.clearBeforeSwitch;
        break;
      case 4:
        o.keepArenaTransition = !o.keepArenaTransition;
        break;
      case 5:
        o.deckDelayMs = static_cast<std::uint32_t>(one_of(r, std::vector<int>{0, 35, 60, 90, 130, 170}));
        break;
      case 6:
        o.lookaheadFrames = one_of(r, std::vector<int>{0, 0, 1, 2, 3, -1, -2});
        break;
      case 7:
        o.lossTimeoutMs = static_cast<std::uint32_t>(one_of(r, std::vector<int>{100, 150, 250, 400}));
        break;
      default:
        o.onLossOsc = chance(r, 70) ? "/show/lost 1" : "";
        o.onRecoverOsc = chance(r, 70) ? "/show/back 1" : "";
        break;
    }
  }

  void set_list(std::vector<Cue> list, bool another_show, const std::string& what, bool record = true) {
    note("event: " + what);
    if (another_show) {
      history_ = {list};
      undo_at_ = 0;
    } else if (record) {
      history_.resize(undo_at_ + 1);
      history_.push_back(list);
      undo_at_ = history_.size() - 1;
    }
    list_ = list;
    send_now(WorkerCommand::CueList{std::move(list), another_show});
  }

  void other_show(std::mt19937& r) {
    const int roll = pick(r, 1, 100);
    shows_.push_back(list_);
    if (roll <= 25) return set_list({}, true, "New project");
    if (roll <= 65 && shows_.size() > 1) return set_list(shows_[static_cast<std::size_t>(pick(r, 0, static_cast<int>(shows_.size()) - 2))], true, "an earlier show opened again");
    set_list(make_show(r), true, "another show");
  }

  // An input's time as the check knows it: its last step, else where its source is.
  std::uint64_t time_of(int input) const {
    const InputModel& in = inputs_[static_cast<std::size_t>(input)];
    return in.t ? *in.t : value_of(tapes_[static_cast<std::size_t>(input)].pos);
  }

  void edit(std::mt19937& r) {
    std::vector<Cue> list = list_;
    if (chance(r, 15)) {
      // A layer cue that plays now given the other input, or another action.
      const int from = two_inputs_ ? pick(r, 0, 1) : 0;
      std::vector<std::string> playing;
      for (const auto& [layer, c] : said_for(from).held) playing.push_back(c->cue->id);
      if (!playing.empty() && view_list_.size() == list.size()) {
        const std::string id = one_of(r, playing);
        for (Cue& c : list) {
          if (c.id != id) continue;
          const std::string before = text_of(c);
          if (two_inputs_ && chance(r, 50)) {
            c.ltc = from == 0 ? 2 : static_cast<std::uint8_t>(pick(r, 0, 1));
            return set_list(std::move(list), false, "input: " + before + "  =>  " + text_of(c));
          }
          c.action = c.action == Action::Clip && chance(r, 70) ? Action::ClearLayer
                     : c.action == Action::Clip               ? one_of(r, std::vector<Action>{Action::Column, Action::Clear})
                                                              : Action::Clip;
          fit(c, r);
          return set_list(std::move(list), false, "action: " + before + "  =>  " + text_of(c));
        }
      }
    }
    if (list.empty() || chance(r, 10)) {
      const int input = two_inputs_ && chance(r, 30) ? 1 : 0;
      const std::optional<std::uint64_t> s = said_at(listed_[static_cast<std::size_t>(input)], time_of(input), show_rate()).scene_time;
      Cue c = make_cue(r, s && chance(r, 50) ? *s : chance(r, 50) ? time_of(input) : random_time(r), input);
      fit(c, r);
      list.insert(list.begin() + pick(r, 0, static_cast<int>(list.size())), c);
      return set_list(std::move(list), false, "add " + text_of(c));
    }
    std::vector<std::size_t> due;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::optional<Tc> t = parse_tc(list[i].time);
      if (t && value_of(*t) <= time_of(list[i].ltc == 2 ? 1 : 0)) due.push_back(i);
    }
    const std::size_t i = !due.empty() && chance(r, 80) ? one_of(r, due)
                                                         : static_cast<std::size_t>(pick(r, 0, static_cast<int>(list.size()) - 1));
    Cue& c = list[i];
    const int input = c.ltc == 2 ? 1 : 0;
    const std::uint32_t rate = show_rate();
    const std::string before = text_of(c);
    std::string what;
    switch (pick(r, 0, 13)) {
      case 0: {
        const std::optional<std::uint64_t> s = said_at(listed_[static_cast<std::size_t>(input)], time_of(input), rate).scene_time;
        c.time = time_text(r, s ? *s : time_of(input));
        what = "time into the scene";
        break;
      }
      case 1:
        c.time = time_text(r, plus_frames(time_of(input), pick(r, 1, 10 * static_cast<int>(rate)), rate));
        what = "time past the timecode";
        break;
      case 2: {
        const std::optional<Tc> t = parse_tc(c.time);
        c.time = time_text(r, plus_frames(t ? value_of(*t) : time_of(input), pick(r, -3, 3), rate));
        what = "time nudged";
        break;
      }
      case 3:
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        return set_list(std::move(list), false, "delete " + before);
      case 4:
        c.skip = !c.skip;
        what = "skip";
        break;
      case 5:
        c.deck = static_cast<std::uint32_t>(two_inputs_ ? pick(r, 0, 1) : pick(r, 0, 3));
        c.deckName = chance(r, 40) ? one_of(r, name_choices()) : "";
        what = "deck";
        break;
      case 6:
        c.column = static_cast<std::uint32_t>(pick(r, 0, static_cast<int>(kColumns)));
        what = "column or slot";
        break;
      case 7: {
        const std::uint32_t old = one(c.layer);
        if (two_inputs_ && c.ltc == 2) {
          c.layer = static_cast<std::uint32_t>(pick(r, kLtc2Low, kLtc2Low + 1));
        } else {
          c.layer = holds(c) ? held_layer(r) : static_cast<std::uint32_t>(pick(r, 0, static_cast<int>(kHeldTop)));
        }
        if (c.action == Action::Clip) {
          for (LayerEnd& e : c.ends) {
            if (e.layer == old) e.layer = one(c.layer);
          }
        }
        what = "layer";
        break;
      }
      case 8:
        c.hold = !c.hold;
        what = "hold";
        break;
      case 9: {
        const Action old = c.action;
        while (c.action == old) {
          c.action = two_inputs_ && c.ltc == 2 ? (old == Action::Clip ? Action::ClearLayer : Action::Clip)
                                               : static_cast<Action>(pick(r, 0, 3));
        }
        what = "action";
        break;
      }
      case 10: {
        const std::optional<Tc> t = parse_tc(c.time);
        const std::uint64_t at = t ? value_of(*t) : time_of(input);
        const int roll = pick(r, 1, 100);
        if (roll <= 45 || c.ends.empty()) {
          const std::uint32_t layer = c.action == Action::Column
                                          ? static_cast<std::uint32_t>(pick(r, 0, static_cast<int>(column_layers()) + 1))
                                          : chance(r, 85) ? one(c.layer) : static_cast<std::uint32_t>(pick(r, 0, 6));
          c.ends.push_back(LayerEnd{layer, time_text(r, plus_frames(at, pick(r, 1, 8 * static_cast<int>(rate)), rate))});
        } else if (roll <= 70) {
          c.ends.erase(c.ends.begin() + pick(r, 0, static_cast<int>(c.ends.size()) - 1));
        } else {
          LayerEnd& e = c.ends[static_cast<std::size_t>(pick(r, 0, static_cast<int>(c.ends.size()) - 1))];
          const std::optional<Tc> et = parse_tc(e.time);
          e.time = time_text(r, plus_frames(et ? value_of(*et) : at, pick(r, -3, 3) * static_cast<int>(rate), rate));
        }
        c.fadeOut = chance(r, 50) ? 0.0f : one_of(r, kFades);
        what = "ends";
        break;
      }
      case 11:
        c.fadeIn = chance(r, 50) ? 0.0f : one_of(r, kFades);
        c.fadeOut = chance(r, 50) ? 0.0f : one_of(r, kFades);
        what = "fades";
        break;
      case 12:
        // With two inputs only a cue that plays moves to the other input (above).
        if (two_inputs_) return;
        c.ltc = c.ltc == 2 ? static_cast<std::uint8_t>(pick(r, 0, 1)) : 2;
        what = "input";
        break;
      default:
        c.time = time_text(r, random_time(r));
        what = "time moved";
        break;
    }
    fit(c, r);
    set_list(std::move(list), false, what + ": " + before + "  =>  " + text_of(c));
  }

  // By hand, a cue that plays now and whose firing changes nothing Arena
  // shows: a layer's cue, or the scene's last column when no cue holds a
  // layer it has clips on and every column and clip is on its deck.
  void fire(std::mt19937& r, int input) {
    if (!follows(input) || inputs_[static_cast<std::size_t>(input)].stale || !channel_.empty()) return;
    const Said said = said_for(input);
    std::vector<const Cue*> candidates;
    for (const auto& [layer, c] : said.held) {
      if (!said.fading.contains(layer)) candidates.push_back(c->cue);
    }
    const ListedCue* last = nullptr;
    for (const ListedCue* c : said.scene) {
      if (c->cue->action == Action::Column) last = c;
    }
    if (last != nullptr && !view_options_.clearBeforeSwitch) {
      const std::uint32_t deck = deck_of(*last->cue, view_names_);
      bool quiet = true;
      for (const ListedCue* c : said.scene) {
        if (c->cue->action == Action::Column && deck_of(*c->cue, view_names_) != deck) quiet = false;
      }
      for (const auto& [layer, c] : said.held) {
        if (c->cue->action == Action::Clip && deck_of(*c->cue, view_names_) != deck) quiet = false;
      }
      for (std::uint32_t layer = 1; layer <= column_layers(); ++layer) {
        if (composition_.fills(deck, one(last->cue->column), layer) &&
            (said.held.contains(layer) || said.fading.contains(layer))) {
          quiet = false;
        }
      }
      if (quiet) candidates.push_back(last->cue);
    }
    if (candidates.empty()) return;
    const Cue cue = *one_of(r, candidates);
    note("event: fire by hand " + text_of(cue));
    send_now(WorkerCommand::FireCue{cue});
  }

  // ------------------------------------------------------------ state

  std::uint32_t seed_;
  std::vector<Event> events_;
  std::size_t event_ = 0;
  std::size_t trace_lines_ = 0;
  bool two_inputs_ = false;
  Composition composition_;
  std::string arena_clear_ = "/composition/disconnectall";
  ArenaModel arena_{&composition_, "/composition/disconnectall"};
  std::array<Tape, 2> tapes_{};
  std::uint64_t base_ = 0;

  // The program's side: what it last sent.
  std::vector<Cue> list_;
  std::vector<std::vector<Cue>> history_;
  std::size_t undo_at_ = 0;
  std::vector<std::vector<Cue>> shows_;
  Options options_;
  DeckNames names_;
  std::optional<std::uint32_t> fixed_fps_;
  bool listening_ = false;
  int ids_ = 0;

  // The worker's side: what it has taken.
  std::vector<Cue> view_list_;
  std::array<std::vector<ListedCue>, 2> listed_;  // the inputs' cues of view_list_ that count
  Options view_options_ = default_options();
  DeckNames view_names_;
  std::optional<std::uint32_t> view_fixed_;
  bool view_listening_ = false;
  std::array<InputModel, 2> inputs_{};
  bool refire_pending_ = false;  // LTC 1 re-fired after its clearing loss; LTC 2 is sent with its next frame
  std::array<bool, 2> stale_before_{};  // the inputs' `stale` before the command being taken
  std::vector<Pin> pins_;
  std::array<std::set<std::uint32_t>, 2> claimed_;  // the layers of claims(i) since input i's last frame
  std::set<std::uint32_t> tainted_;  // layers both inputs have acted on

  // The worker and its clock.
  LoopbackUdp udp_;
  std::shared_ptr<SharedWorkerStatus> status_ = std::make_shared<SharedWorkerStatus>();
  Clock::time_point t0_ = Clock::time_point{} + std::chrono::hours(1);
  nanoseconds now_{0};        // the worker's last pass
  nanoseconds clock_{0};      // how far the run has gone
  nanoseconds next_wake_{0};  // the worker's next wake without a command
  std::unique_ptr<Worker> worker_;
  std::deque<Sent> channel_;
  std::uint64_t received_ = 0;
  std::mt19937 late_;

  std::deque<std::string> trace_;
  std::optional<std::string> failure_;
};

// ---------------------------------------------------------------- the test

int env_number(const char* name, int fallback) {
  const std::optional<std::string> v = get_env(name);
  if (!v || v->empty()) return fallback;
  return std::atoi(v->c_str());
}

constexpr int kEvents = 300;

// The kind of mismatch a report starts with: its first line of what is
// wrong, without the numbers.
std::string kind_of(const std::string& report) {
  const std::size_t from = report.find('\n');
  std::string line = from == std::string::npos ? report : report.substr(from + 1, report.find('\n', from + 1) - from - 1);
  std::string out;
  for (char c : line) {
    if (c < '0' || c > '9') out += c;
  }
  return out;
}

// A failing run's events cut down to a few that still fail the same way:
// halves, then quarters and so on, as long as what is left still fails.
std::vector<Event> minimise(std::uint32_t seed, std::vector<Event> events) {
  const std::string kind = kind_of(ShowRun(seed, events).execute(1).value_or(""));
  std::size_t chunks = 2;
  while (events.size() >= 2) {
    const std::size_t size = (events.size() + chunks - 1) / chunks;
    bool cut = false;
    for (std::size_t from = 0; from < events.size(); from += size) {
      std::vector<Event> rest(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(from));
      rest.insert(rest.end(), events.begin() + static_cast<std::ptrdiff_t>(std::min(from + size, events.size())),
                  events.end());
      const std::optional<std::string> failure = ShowRun(seed, rest).execute(1);
      if (failure && kind_of(*failure) == kind) {
        events = std::move(rest);
        chunks = std::max<std::size_t>(chunks - 1, 2);
        cut = true;
        break;
      }
    }
    if (!cut) {
      if (chunks >= events.size()) break;
      chunks = std::min(events.size(), chunks * 2);
    }
  }
  return events;
}

TEST(WorkerModelCheck, ArenaShowsWhatTheListSaysWhateverHappensToTheShow) {
  // About 20 s in the optimised build; under the sanitizers and wine a
  // run costs several times as much.
#if defined(_WIN32)
  constexpr int kDefaultSeeds = 60;
#else
  constexpr int kDefaultSeeds = ORVANE_TEST_TSAN || ORVANE_TEST_ASAN ? 60 : 300;
#endif
  const int events = env_number("ORVANE_MODEL_EVENTS", kEvents);
  if (const int only = env_number("ORVANE_MODEL_SEED", 0); only > 0) {
    const auto seed = static_cast<std::uint32_t>(only);
    std::vector<Event> list = make_events(seed, events, ShowRun::two_inputs_for(seed));
    std::optional<std::string> failure = ShowRun(seed, list).execute(150);
    if (failure && env_number("ORVANE_MODEL_MINIMISE", 0) != 0) {
      list = minimise(seed, list);
      failure = ShowRun(seed, list).execute(0);
      std::string kept;
      for (const Event& e : list) kept += std::string(" ") + event_name(e.kind);
      failure = "cut down to " + std::to_string(list.size()) + " events:" + kept + "\n" + failure.value_or("");
    }
    if (failure) FAIL() << *failure;
    return;
  }
  const int first = env_number("ORVANE_MODEL_FIRST_SEED", 1);
  const int count = env_number("ORVANE_MODEL_SEEDS", kDefaultSeeds);
  const bool keep_going = env_number("ORVANE_MODEL_KEEP_GOING", 0) != 0;
  int failed = 0;
  for (int n = 0; n < count; ++n) {
    const auto seed = static_cast<std::uint32_t>(first + n);
    std::optional<std::string> failure = ShowRun(seed, make_events(seed, events, ShowRun::two_inputs_for(seed))).execute(120);
    if (!failure) continue;
    ++failed;
    if (!keep_going) {
      FAIL() << *failure;
      return;
    }
    if (env_number("ORVANE_MODEL_MINIMISE", 0) != 0) {
      const std::vector<Event> kept = minimise(seed, make_events(seed, events, ShowRun::two_inputs_for(seed)));
      failure = ShowRun(seed, kept).execute(0);
      std::string names;
      for (const Event& e : kept) names += std::string(" ") + event_name(e.kind);
      failure = "cut down to " + std::to_string(kept.size()) + " events:" + names + "\n" + failure.value_or("");
      std::printf("FAILED %s\n", failure->c_str());
      continue;
    }
    std::printf("FAILED %s\n", failure->substr(0, failure->find('\n', failure->find('\n') + 1)).c_str());
  }
  EXPECT_EQ(failed, 0);
}

}  // namespace
}  // namespace orvane::test::worker_model
