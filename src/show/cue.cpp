/*
 * Makes cue ids, answers questions about a single cue (the layers it touches, which fades and hold
 * its action uses, its time value) and converts cues to and from JSON. Ids join the wall clock to
 * a process-wide atomic counter; both make_cue_ids_unique and read_cue draw on that generator.
 * sort_cues orders a list by each cue's parsed time. write_json emits every field under the key
 * name read_cue looks for, and read_cue skips keys it does not know and uses SeenFields to notice
 * a missing id.
 */
#include "show/cue.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <string_view>
#include <unordered_set>

#include "show/timecode.h"
#include "util/utf8.h"

namespace orvane {

namespace {

// Shared by every thread that makes ids; fetch_add gives each caller its own value, so two ids
// made in the same clock tick still differ in their suffix.
std::atomic<std::uint64_t> g_cue_counter{0};

// Each name sits at the position of its enumerator (column 0, clip 1, clearlayer 2, clear 3),
// because read_action casts the matched index straight to an Action.
constexpr std::array<std::string_view, 4> kActionNames = {"column", "clip", "clearlayer", "clear"};

}  // namespace

const char* action_text(Action a) {
  switch (a) {
    case Action::Column: return "column";
    case Action::Clip: return "clip";
    case Action::ClearLayer: return "clearlayer";
    case Action::Clear: return "clear";
  }
  // Reached only for a value outside the four enumerators, such as one produced by a cast; it
  // falls back to the default action's text.
  return "column";
}

std::string new_cue_id() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
  // A clock set before 1970 gives a negative count, which is clamped to 0 rather than converted to
  // a huge unsigned value; the counter suffix still keeps the id distinct.
  const std::uint64_t clock = ns > 0 ? static_cast<std::uint64_t>(ns) : 0;
  const std::uint64_t k = g_cue_counter.fetch_add(1);
  // For example, a count of 5 ns and counter value 3 give "5-3".
  return std::to_string(clock) + "-" + std::to_string(k);
}

Cue new_cue() {
  Cue c;
  c.id = new_cue_id();
  return c;
}

std::size_t make_cue_ids_unique(std::vector<Cue>& cues) {
  // Every id the list holds, so that a fresh id never takes one a later cue
  // already has (which would then lose it as a duplicate).
  std::unordered_set<std::string> taken;
  for (const Cue& c : cues) taken.insert(c.id);
  std::unordered_set<std::string> seen;
  std::size_t renamed = 0;
  // Only the first cue with a given id keeps it. With ids a, b, a, a, the third and fourth cues
  // get fresh ids and the function returns 2.
  for (Cue& c : cues) {
    if (seen.insert(c.id).second) continue;
    std::string fresh = new_cue_id();
    while (taken.contains(fresh)) fresh = new_cue_id();
    // Recording the fresh id in taken stops a later retry from producing it again.
    taken.insert(fresh);
    seen.insert(fresh);
    c.id = std::move(fresh);
    ++renamed;
  }
  return renamed;
}

// Every Cue field is compared, and ends element by element through LayerEnd's defaulted ==. A
// field added to Cue must be added here too, or two cues differing only in that field compare
// equal.
bool cue_equal(const Cue& a, const Cue& b) {
  return a.id == b.id && a.num == b.num && a.locked == b.locked && a.skip == b.skip && a.color == b.color &&
         a.time == b.time && a.action == b.action && a.deck == b.deck && a.deckName == b.deckName &&
         a.layer == b.layer && a.hold == b.hold && a.column == b.column && a.label == b.label && a.ends == b.ends &&
         a.fadeIn == b.fadeIn && a.fadeOut == b.fadeOut && a.ltc == b.ltc;
}

// Reads a[i] and b[i] for every i below count, so both lists must hold at least count cues. A
// count of 0 returns true.
bool cues_equal(const std::vector<Cue>& a, const std::vector<Cue>& b, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (!cue_equal(a[i], b[i])) return false;
  }
  return true;
}

std::size_t cue_input(const Cue& cue) { return cue.ltc == 2 ? 1 : 0; }

std::vector<std::uint32_t> cue_layers(const Cue& cue) {
  std::vector<std::uint32_t> out;
  switch (cue.action) {
    case Action::Column:
      out.reserve(cue.ends.size());
      // A column cue yields one entry per end time, duplicates included; a column with no ends
      // yields an empty list.
      for (const LayerEnd& e : cue.ends) out.push_back(e.layer == 0 ? 1 : e.layer);
      break;
    case Action::Clip:
    case Action::ClearLayer:
      out.push_back(cue.layer == 0 ? 1 : cue.layer);
      break;
    // Clearing everything names no single layer, so the list stays empty.
    case Action::Clear:
      break;
  }
  return out;
}

bool cue_uses_fade_in(const Cue& cue) {
  return cue.action == Action::Clip || (cue.action == Action::Column && !cue.ends.empty());
}

bool cue_uses_fade_out(const Cue& cue) {
  switch (cue.action) {
    case Action::ClearLayer:
      return true;
    case Action::Column:
      return !cue.ends.empty();
    case Action::Clip: {
      // Only the cue's own layer is read as 1 here. A clip on layer 0 matches an end stored with
      // layer 1, but not one stored with layer 0.
      const std::uint32_t layer = cue.layer == 0 ? 1 : cue.layer;
      for (const LayerEnd& e : cue.ends) {
        if (e.layer == layer) return true;
      }
      return false;
    }
    case Action::Clear:
      return false;
  }
  // Reached only for a value outside the four enumerators.
  return false;
}

bool cue_holds(const Cue& cue) { return cue.hold && cue.action == Action::Clip; }

std::optional<std::string> layer_end_time(const Cue& cue) {
  const std::uint32_t layer = cue.layer == 0 ? 1 : cue.layer;
  // The first end on the cue's layer decides. If it is blank after trimming, the result is none,
  // even when a later end on the same layer has a time.
  for (const LayerEnd& e : cue.ends) {
    if (e.layer != layer) continue;
    if (trim_unicode(e.time).empty()) return std::nullopt;
    return e.time;
  }
  return std::nullopt;
}

std::uint64_t cue_time_value(const Cue& cue) {
  const auto tc = parse_timecode(cue.time);
  // UINT64_MAX sorts an unparsable time after every parsable one.
  return tc ? tc_value(*tc) : UINT64_MAX;
}

void sort_cues(std::vector<Cue>& cues) {
  std::vector<std::pair<std::uint64_t, std::size_t>> keys;
  keys.reserve(cues.size());
  // Each cue's key is computed once and paired with its index, not recomputed on every comparison.
  // stable_sort keeps equal keys in list order, so the times 2 s, unparsable, 1 s come out as the
  // third, first and second cues.
  for (std::size_t i = 0; i < cues.size(); ++i) keys.emplace_back(cue_time_value(cues[i]), i);
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Cue> sorted;
  sorted.reserve(cues.size());
  // Moves each cue from its old slot into sorted order. The moved-from originals are dropped when
  // cues is replaced.
  for (const auto& k : keys) sorted.push_back(std::move(cues[k.second]));
  cues = std::move(sorted);
}

void write_action(json::Writer& w, Action a) { w.string(action_text(a)); }

void write_json(json::Writer& w, const LayerEnd& end) {
  w.begin_object();
  w.key("layer");
  w.u64(end.layer);
  w.key("time");
  w.string(end.time);
  w.end_object();
}

// Keys go out in Cue's field order, with the same names read_cue matches.
void write_json(json::Writer& w, const Cue& c) {
  w.begin_object();
  w.key("id");
  w.string(c.id);
  w.key("num");
  w.string(c.num);
  w.key("locked");
  w.boolean(c.locked);
  w.key("skip");
  w.boolean(c.skip);
  w.key("color");
  w.u64(c.color);
  w.key("time");
  w.string(c.time);
  w.key("action");
  write_action(w, c.action);
  w.key("deck");
  w.u64(c.deck);
  w.key("deckName");
  w.string(c.deckName);
  w.key("layer");
  w.u64(c.layer);
  w.key("hold");
  w.boolean(c.hold);
  w.key("column");
  w.u64(c.column);
  w.key("label");
  w.string(c.label);
  w.key("ends");
  w.begin_array();
  for (const LayerEnd& e : c.ends) write_json(w, e);
  w.end_array();
  w.key("fadeIn");
  w.f32(c.fadeIn);
  w.key("fadeOut");
  w.f32(c.fadeOut);
  w.key("ltc");
  w.u64(c.ltc);
  w.end_object();
}

void write_json(json::Writer& w, const std::vector<Cue>& cues) {
  w.begin_array();
  for (const Cue& c : cues) write_json(w, c);
  w.end_array();
}

Action read_action(json::Reader& r) { return static_cast<Action>(r.read_enum(kActionNames)); }

LayerEnd read_layer_end(json::Reader& r) {
  LayerEnd e;
  json::SeenFields seen;
  // An absent key leaves the default, layer 0 and a blank time. Unknown keys are skipped.
  r.read_object("struct LayerEnd", [&](std::string_view key) {
    if (key == "layer") {
      seen.mark(r, 0, key);
      e.layer = r.read_u32();
    } else if (key == "time") {
      seen.mark(r, 1, key);
      e.time = r.read_string();
    } else {
      r.skip();
    }
  });
  return e;
}

Cue read_cue(json::Reader& r) {
  Cue c;
  json::SeenFields seen;
  // One index per Cue field, in declaration order, passed to SeenFields.
  enum : unsigned { kId, kNum, kLocked, kSkip, kColor, kTime, kAction, kDeck, kDeckName, kLayer, kHold, kColumn,
                    kLabel, kEnds, kFadeIn, kFadeOut, kLtc };
  r.read_object("struct Cue", [&](std::string_view key) {
    if (key == "id") {
      seen.mark(r, kId, key);
      c.id = r.read_string();
    } else if (key == "num") {
      seen.mark(r, kNum, key);
      c.num = r.read_string();
    } else if (key == "locked") {
      seen.mark(r, kLocked, key);
      c.locked = r.read_bool();
    } else if (key == "skip") {
      seen.mark(r, kSkip, key);
      c.skip = r.read_bool();
    } else if (key == "color") {
      seen.mark(r, kColor, key);
      c.color = r.read_u8();
    } else if (key == "time") {
      seen.mark(r, kTime, key);
      c.time = r.read_string();
    } else if (key == "action") {
      seen.mark(r, kAction, key);
      c.action = read_action(r);
    } else if (key == "deck") {
      seen.mark(r, kDeck, key);
      c.deck = r.read_u32();
    } else if (key == "deckName") {
      seen.mark(r, kDeckName, key);
      c.deckName = r.read_string();
    } else if (key == "layer") {
      seen.mark(r, kLayer, key);
      c.layer = r.read_u32();
    } else if (key == "hold") {
      seen.mark(r, kHold, key);
      c.hold = r.read_bool();
    } else if (key == "column") {
      seen.mark(r, kColumn, key);
      c.column = r.read_u32();
    } else if (key == "label") {
      seen.mark(r, kLabel, key);
      c.label = r.read_string();
    } else if (key == "ends") {
      seen.mark(r, kEnds, key);
      // Cleared first so that the array read here alone becomes the cue's ends.
      c.ends.clear();
      r.read_array("a sequence", [&] { c.ends.push_back(read_layer_end(r)); });
    } else if (key == "fadeIn") {
      seen.mark(r, kFadeIn, key);
      c.fadeIn = r.read_f32();
    } else if (key == "fadeOut") {
      seen.mark(r, kFadeOut, key);
      c.fadeOut = r.read_f32();
    } else if (key == "ltc") {
      seen.mark(r, kLtc, key);
      c.ltc = r.read_u8();
    } else {
      // Unknown keys are skipped, so extra fields do not make the read fail.
      r.skip();
    }
  });
  // Defaults for missing keys come from a cue made after the keys were read,
  // so every cue read takes one id from the counter.
  std::string fresh = new_cue_id();
  if (!seen.has(kId)) c.id = std::move(fresh);
  return c;
}

std::vector<Cue> read_cue_list(json::Reader& r) {
  std::vector<Cue> cues;
  // Ids are kept as read, so a list with duplicate ids comes back unchanged; make_cue_ids_unique
  // is what renames them.
  r.read_array("a sequence", [&] { cues.push_back(read_cue(r)); });
  return cues;
}

}  // namespace orvane
