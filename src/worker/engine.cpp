#include "worker/engine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "i18n/messages.h"
#include "i18n/tr.h"
#include "util/utf8.h"
#include "worker/cue_actions.h"
#include "worker/loss_actions.h"

namespace orvane {

namespace {

bool is_scene_cue(Action a) { return a == Action::Column || a == Action::Clear; }

// A small set of layer numbers kept as a sorted vector: the step builds a few
// of these every frame and they rarely hold more than a handful of layers.
class LayerSet {
 public:
  void insert(std::uint32_t layer) {
    auto it = std::lower_bound(items_.begin(), items_.end(), layer);
    if (it == items_.end() || *it != layer) items_.insert(it, layer);
  }
  bool contains(std::uint32_t layer) const { return std::binary_search(items_.begin(), items_.end(), layer); }
  bool empty() const { return items_.empty(); }
  const std::vector<std::uint32_t>& items() const { return items_; }

  bool same_as(const std::set<std::uint32_t>& other) const {
    return other.size() == items_.size() && std::equal(items_.begin(), items_.end(), other.begin());
  }
  void store_into(std::set<std::uint32_t>& out) const {
    if (!same_as(out)) out = std::set<std::uint32_t>(items_.begin(), items_.end());
  }

 private:
  std::vector<std::uint32_t> items_;
};

// The layer map of a step: layer -> position of the cue that holds it, ascending layer.
using LayerMap = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

const std::pair<std::uint32_t, std::uint32_t>* find_layer(const LayerMap& map, std::uint32_t layer) {
  auto it = std::lower_bound(map.begin(), map.end(), layer,
                             [](const auto& entry, std::uint32_t l) { return entry.first < l; });
  return it != map.end() && it->first == layer ? &*it : nullptr;
}

const EngineEnd* first_end_on(const EngineCue& cue, std::uint32_t layer) {
  for (const EngineEnd& end : cue.ends) {
    if (end.layer == layer) return &end;
  }
  return nullptr;
}

// Positions [first, last) of the cues whose time value is exactly `value`.
std::pair<std::size_t, std::size_t> cues_at(const EngineCueIndex& index, std::uint64_t value) {
  auto range = std::equal_range(index.time_values.begin(), index.time_values.end(), value);
  return {static_cast<std::size_t>(range.first - index.time_values.begin()),
          static_cast<std::size_t>(range.second - index.time_values.begin())};
}

// Last entry of `positions` below `due`, if any.
std::optional<std::uint32_t> last_below(const std::vector<std::uint32_t>& positions, std::uint32_t due) {
  auto it = std::lower_bound(positions.begin(), positions.end(), due);
  if (it == positions.begin()) return std::nullopt;
  return *(it - 1);
}

void rebuild_index(CueEngine& engine) {
  EngineCueIndex& index = engine.index;
  const auto& cues = engine.cues;
  const std::size_t n = cues.size();
  index = EngineCueIndex{};
  index.time_values.reserve(n);
  index.scene_before.assign(n + 1, 0);
  index.clear_before.assign(n + 1, 0);
  index.first_same_id.resize(n);

  std::unordered_map<std::string_view, std::uint32_t> first_of_id;
  first_of_id.reserve(n);
  std::map<std::uint32_t, EngineCueIndex::LayerCues> layers;
  for (std::size_t i = 0; i < n; ++i) {
    const Cue& cue = cues[i].cue;
    const auto pos = static_cast<std::uint32_t>(i);
    index.time_values.push_back(cues[i].time_value);
    index.scene_before[i + 1] = is_scene_cue(cue.action) ? pos + 1 : index.scene_before[i];
    index.clear_before[i + 1] = cue.action == Action::Clear ? pos + 1 : index.clear_before[i];
    index.first_same_id[i] = first_of_id.try_emplace(cue.id, pos).first->second;
    if (cue.action == Action::Clip || cue.action == Action::ClearLayer) {
      const std::uint32_t layer = or_one(cue.layer);
      EngineCueIndex::LayerCues& entry = layers[layer];
      entry.layer = layer;
      entry.all.push_back(pos);
      if (cue_holds(cue)) entry.held.push_back(pos);
    }
  }
  index.layers.reserve(layers.size());
  for (auto& [layer, entry] : layers) index.layers.push_back(std::move(entry));
}

// The scene due at a step whose due cues are the first `due`: positions
// [first, last) of the scene cues' time, none without a scene cue.
std::optional<std::pair<std::size_t, std::size_t>> scene_of(const CueEngine& engine, std::uint32_t due) {
  if (engine.index.scene_before[due] == 0) return std::nullopt;
  return cues_at(engine.index, engine.cues[engine.index.scene_before[due] - 1].time_value);
}

std::uint32_t due_count(const EngineCueIndex& index, std::uint64_t step_value) {
  return static_cast<std::uint32_t>(std::upper_bound(index.time_values.begin(), index.time_values.end(), step_value) -
                                    index.time_values.begin());
}

bool fired_for_scene(const CueEngine& engine, const std::string& id) {
  return std::any_of(engine.scene_fired.begin(), engine.scene_fired.end(),
                     [&id](const FiredCue& fired) { return fired.id == id; });
}

// A cue shown in Arena goes by another id from now on.
void rename_shown(CueEngine& engine, const std::string& from, const std::string& to) {
  if (engine.shown_since_clear && engine.shown_since_clear->contains(from)) engine.shown_since_clear->insert(to);
}

// The fired scene cues after a new list: each keeps its id while the list
// holds it (its key follows the cue), and otherwise takes the id of a scene
// cue of the same key that no fired cue names.
void find_fired_cues_again(CueEngine& engine) {
  std::unordered_map<std::string_view, std::uint32_t> positions;
  positions.reserve(engine.cues.size());
  for (std::size_t i = 0; i < engine.cues.size(); ++i) {
    positions.try_emplace(engine.cues[i].cue.id, static_cast<std::uint32_t>(i));
  }
  std::set<std::string> named;
  for (const FiredCue& fired : engine.scene_fired) named.insert(fired.id);
  for (FiredCue& fired : engine.scene_fired) {
    if (auto it = positions.find(fired.id); it != positions.end()) {
      fired.key = cue_key(engine.cues[it->second]);
      continue;
    }
    const auto [first, last] = cues_at(engine.index, fired.key.time_value);
    for (std::size_t i = first; i < last; ++i) {
      const EngineCue& candidate = engine.cues[i];
      if (!is_scene_cue(candidate.cue.action) || named.contains(candidate.cue.id) || cue_key(candidate) != fired.key) {
        continue;
      }
      named.insert(candidate.cue.id);
      rename_shown(engine, fired.id, candidate.cue.id);
      fired.id = candidate.cue.id;
      break;
    }
  }
}

// Whether the due scene is the same set of cues as the one fired for it.
bool same_scene(const CueEngine& engine, std::pair<std::size_t, std::size_t> scene) {
  std::size_t count = 0;
  for (std::size_t i = scene.first; i < scene.second; ++i) {
    const Cue& cue = engine.cues[i].cue;
    if (!is_scene_cue(cue.action)) continue;
    if (!fired_for_scene(engine, cue.id)) return false;
    ++count;
  }
  return count == engine.scene_fired.size();
}

// A cue that clears layer `layer` when its end has come, with the fade-out of
// the cue the end belongs to.
Cue layer_end_cue(const CueEngine& engine, std::uint32_t layer, const LayerMap& map,
                  std::optional<std::pair<std::size_t, std::size_t>> scene) {
  const EngineCue* source = nullptr;
  if (const auto* held = find_layer(map, layer)) {
    source = &engine.cues[engine.index.first_same_id[held->second]];
  } else if (scene) {
    for (std::size_t i = scene->second; i > scene->first; --i) {
      const EngineCue& candidate = engine.cues[i - 1];
      if (candidate.cue.action == Action::Column && first_end_on(candidate, layer) != nullptr) {
        source = &candidate;
        break;
      }
    }
  }

  const EngineEnd* end = source != nullptr ? first_end_on(*source, layer) : nullptr;
  const std::string source_label = source != nullptr ? source->cue.label : std::string();
  const float fade_out = source != nullptr ? source->cue.fadeOut : 0.0f;
  const std::string note =
      fade_out > 0 ? tr_format_fade_out_note(fade_out) : std::string(tr("播完", "ended"));

  Cue cue;
  cue.id = "end-" + std::to_string(layer);
  cue.time = end != nullptr ? tc_value_text(end->time_value) : std::string();
  cue.label = std::string(trim_unicode(source_label + " " + note));
  cue.layer = layer;
  cue.fadeOut = fade_out;
  cue.action = Action::ClearLayer;
  return cue;
}

void early_deck_switch(CueEngine& engine, std::uint64_t step_value, std::size_t due, PassContext& context) {
  if (due >= engine.cues.size()) return;
  const std::uint64_t next_value = engine.cues[due].time_value;
  const std::uint32_t rate = or_one(engine.fps);
  const std::uint64_t next_ms = tc_value_to_ms(next_value, rate);
  const std::uint64_t step_ms = tc_value_to_ms(step_value, rate);
  const std::uint64_t lead = next_ms > step_ms ? next_ms - step_ms : 0;
  if (lead > std::uint64_t{1000 / rate} + engine.options.deckDelayMs) return;
  if (engine.early_switch && engine.early_switch->time_value == next_value) return;

  const auto [first, last] = cues_at(engine.index, next_value);
  const Cue* next = nullptr;
  for (std::size_t i = first; i < last; ++i) {
    const Action a = engine.cues[i].cue.action;
    if (a == Action::Column || a == Action::Clip) {
      next = &engine.cues[i].cue;
      break;
    }
  }
  if (next == nullptr) return;

  const DeckChoice choice = resolve_deck(engine, *next, context);
  if (engine.current_deck == choice.deck) return;
  push_engine_line(context, tr_format_early_deck_switch(lead, std::to_string(choice.deck) + choice.text, next->label));
  schedule_delayed(context, OscMessage{"/composition/decks/" + std::to_string(choice.deck) + "/select", {OscArg::Int(1)}},
                   0);
  engine.current_deck = choice.deck;
  engine.early_switch = EarlySwitch{next_value, choice.deck, static_cast<std::uint32_t>(lead)};
}

}  // namespace

void schedule_delayed(PassContext& context, OscMessage message, std::uint32_t delay_ms) {
  context.delayed.push_back(DelayedOsc{context.pass_time + std::chrono::milliseconds(delay_ms), std::move(message)});
}

void push_engine_line(PassContext& context, std::string_view text) {
  std::string line;
  line.reserve(context.prefix.size() + text.size());
  line.append(context.prefix);
  line.append(text);
  context.lines.push_back(std::move(line));
}

CueEngine new_cue_engine(Options options) {
  CueEngine engine;
  engine.options = std::move(options);
  return engine;
}

void set_engine_cues(CueEngine& engine, std::vector<Cue> cues, ListChange change) {
  // The keys of the playing layer cues, read from the list they are in.
  std::map<std::uint32_t, CueKey> playing_keys;
  for (const auto& [layer, entry] : engine.playing) {
    for (const EngineCue& old : engine.cues) {
      if (old.cue.id == entry.id) {
        playing_keys.emplace(layer, cue_key(old));
        break;
      }
    }
  }

  std::vector<EngineCue> list;
  list.reserve(cues.size());
  for (Cue& cue : cues) {
    if (cue.skip) continue;
    const std::optional<Timecode> time = parse_timecode(cue.time);
    if (!time) continue;
    EngineCue entry{Cue{}, {}, tc_value(*time)};
    if (cue.action == Action::Column || cue.action == Action::Clip) {
      const std::uint32_t own_layer = or_one(cue.layer);
      for (const LayerEnd& end : cue.ends) {
        if (cue.action == Action::Clip && end.layer != own_layer) continue;
        const std::optional<Timecode> end_time = parse_timecode(end.time);
        if (!end_time) continue;
        entry.ends.push_back(EngineEnd{or_one(end.layer), tc_value(*end_time)});
      }
    }
    entry.cue = std::move(cue);
    list.push_back(std::move(entry));
  }
  // Shows usually arrive in time order already; sorting them again only moves cues about.
  const auto by_time = [](const EngineCue& a, const EngineCue& b) { return a.time_value < b.time_value; };
  if (!std::is_sorted(list.begin(), list.end(), by_time)) std::stable_sort(list.begin(), list.end(), by_time);

  engine.faded_layers.clear();
  engine.show_layers.clear();
  for (const EngineCue& entry : list) {
    const Cue& cue = entry.cue;
    const std::vector<std::uint32_t> layers = cue_layers(cue);
    engine.show_layers.insert(layers.begin(), layers.end());
    // A fade the action does not use (kept for a switch back) fades nothing.
    if ((cue.fadeIn > 0 && cue_uses_fade_in(cue)) || (cue.fadeOut > 0 && cue_uses_fade_out(cue))) {
      engine.faded_layers.insert(layers.begin(), layers.end());
    }
  }

  engine.cues = std::move(list);
  rebuild_index(engine);
  find_fired_cues_again(engine);

  // The next armed step knows the scene it fired by the ids of its cues.
  // Until then the scene stands where those cues are due now, if they are.
  engine.list_change = std::max(engine.list_change, change);
  if (engine.current_scene) {
    engine.current_scene.reset();
    const std::optional<std::pair<std::size_t, std::size_t>> scene =
        engine.last_step ? scene_of(engine, due_count(engine.index, *engine.last_step)) : std::nullopt;
    for (std::size_t i = scene ? scene->first : 0; scene && i < scene->second; ++i) {
      const Cue& cue = engine.cues[i].cue;
      if (is_scene_cue(cue.action) && fired_for_scene(engine, cue.id)) {
        engine.current_scene = engine.cues[i].time_value;
        break;
      }
    }
  }

  // A playing layer keeps its cue by id, or else a cue of the same key on
  // it that no other playing layer holds.
  std::set<std::string> held_ids;
  for (const auto& [layer, entry] : engine.playing) held_ids.insert(entry.id);
  for (auto it = engine.playing.begin(); it != engine.playing.end();) {
    const std::uint32_t layer = it->first;
    bool found = false;
    const EngineCue* same = nullptr;
    auto on_layer = std::lower_bound(engine.index.layers.begin(), engine.index.layers.end(), layer,
                                     [](const EngineCueIndex::LayerCues& l, std::uint32_t v) { return l.layer < v; });
    if (on_layer != engine.index.layers.end() && on_layer->layer == layer) {
      const auto key = playing_keys.find(layer);
      for (std::uint32_t pos : on_layer->all) {
        const EngineCue& candidate = engine.cues[pos];
        if (candidate.cue.id == it->second.id) {
          found = true;
          break;
        }
        if (same == nullptr && key != playing_keys.end() && !held_ids.contains(candidate.cue.id) &&
            cue_key(candidate) == key->second) {
          same = &candidate;
        }
      }
    }
    if (!found && same != nullptr) {
      held_ids.insert(same->cue.id);
      rename_shown(engine, it->second.id, same->cue.id);
      it->second = PlayingEntry{same->cue.id, cue_holds(same->cue)};
      found = true;
    }
    it = found ? std::next(it) : engine.playing.erase(it);
  }
}

CueKey cue_key(const EngineCue& entry) {
  const Cue& cue = entry.cue;
  CueKey key;
  key.time_value = entry.time_value;
  key.action = cue.action;
  if (cue.action == Action::Column || cue.action == Action::Clip) {
    key.deck = or_one(cue.deck);
    key.deck_name = std::string(trim_unicode(cue.deckName));
    key.column = or_one(cue.column);
  }
  if (cue.action == Action::Clip || cue.action == Action::ClearLayer) key.layer = or_one(cue.layer);
  return key;
}

std::uint64_t fade_out_start(std::uint64_t end_value, float fade_out, std::uint32_t fps) {
  if (!(fade_out > 0)) return end_value;
  const std::uint64_t rate = or_one(fps);
  const std::uint64_t frames = (end_value / 100) * rate + end_value % 100;
  // Fade frames, rounded half away from zero, in 32-bit float arithmetic like the fade itself.
  const float product = std::round(fade_out * static_cast<float>(rate));
  std::uint64_t fade_frames = 0;
  if (product >= 18446744073709551616.0f) {
    fade_frames = std::numeric_limits<std::uint64_t>::max();
  } else if (product > 0) {
    fade_frames = static_cast<std::uint64_t>(product);
  }
  const std::uint64_t count = frames > fade_frames ? frames - fade_frames : 0;
  return (count / rate) * 100 + count % rate;
}

void engine_on_timecode(CueEngine& engine, const Timecode& timecode, PassContext& context) {
  if (engine.lost) apply_recover_action(engine, context);
  if (!engine.options.armed) return;
  if (engine.refire_cleared) refire_what_loss_cleared(engine, context);

  const EngineCueIndex& index = engine.index;
  const std::uint64_t step_value = tc_value(timecode);
  const std::uint32_t due = due_count(index, step_value);

  const std::optional<std::pair<std::size_t, std::size_t>> scene = scene_of(engine, due);
  std::optional<std::uint64_t> scene_time;
  if (scene) scene_time = engine.cues[scene->first].time_value;
  std::optional<std::uint64_t> clear_time;
  if (index.clear_before[due] != 0) clear_time = engine.cues[index.clear_before[due] - 1].time_value;

  // The cue that holds each layer: the last due layer cue on it that neither a
  // clear all nor (unless it holds) the scene has replaced.
  LayerMap held_by;
  for (const EngineCueIndex::LayerCues& layer : index.layers) {
    std::optional<std::uint32_t> best;
    if (auto pos = last_below(layer.all, due); pos && (!scene_time || index.time_values[*pos] >= *scene_time)) {
      best = pos;
    }
    if (auto pos = last_below(layer.held, due); pos && (!clear_time || index.time_values[*pos] >= *clear_time)) {
      if (!best || *pos > *best) best = pos;
    }
    if (best) held_by.emplace_back(layer.layer, *best);
  }

  LayerSet scene_end_layers;  // E
  LayerSet fading;            // F
  LayerSet ended;             // D
  if (scene) {
    for (std::size_t i = scene->first; i < scene->second; ++i) {
      const EngineCue& column = engine.cues[i];
      if (column.cue.action != Action::Column) continue;
      for (const EngineEnd& end : column.ends) {
        scene_end_layers.insert(end.layer);
        if (find_layer(held_by, end.layer) != nullptr) continue;
        if (step_value >= fade_out_start(end.time_value, column.cue.fadeOut, engine.fps)) fading.insert(end.layer);
        if (step_value >= end.time_value) ended.insert(end.layer);
      }
    }
  }
  for (const auto& [layer, pos] : held_by) {
    const EngineCue& source = engine.cues[index.first_same_id[pos]];
    const EngineEnd* end = first_end_on(source, layer);
    if (end == nullptr) continue;
    if (step_value >= fade_out_start(end->time_value, source.cue.fadeOut, engine.fps)) fading.insert(layer);
    if (step_value >= end->time_value) ended.insert(layer);
  }

  LayerSet reopened;  // R
  for (std::uint32_t layer : engine.fade_started_layers) {
    if (!fading.contains(layer)) reopened.insert(layer);
  }

  // The scene decision. Between frames the scene is known by its time: a
  // jump to another scene fires that one. After a new cue list it is known
  // by the ids of the cues fired for it, wherever they now stand. Another
  // show's scene fires whole unless it is the same set of cues. After an
  // edit, nothing fired for the scene fires twice unless the scene must go
  // out whole: when a clear all is among the cues it gained, none of its
  // cues was fired, or a clear comes before the column switch. The cues it
  // gained go out with every scene cue after them in the list, so that
  // Arena ends on the scene as the list orders it.
  std::vector<std::size_t> scene_batch;  // positions of the scene cues to fire
  if (!scene_time) {
    engine.current_scene.reset();
    engine.scene_fired.clear();
  } else {
    bool whole = false;
    if (engine.list_change == ListChange::OtherShow) {
      whole = !same_scene(engine, *scene);
    } else if (engine.list_change == ListChange::Edit) {
      bool any_fired = false;
      std::optional<std::size_t> first_gained;
      for (std::size_t i = scene->first; i < scene->second; ++i) {
        const Cue& cue = engine.cues[i].cue;
        if (!is_scene_cue(cue.action)) continue;
        if (fired_for_scene(engine, cue.id)) {
          any_fired = true;
        } else {
          if (!first_gained) first_gained = i;
          whole = whole || cue.action == Action::Clear;
        }
      }
      whole = whole || !any_fired || (first_gained && engine.options.clearBeforeSwitch);
      for (std::size_t i = first_gained.value_or(scene->second); !whole && i < scene->second; ++i) {
        if (is_scene_cue(engine.cues[i].cue.action)) scene_batch.push_back(i);
      }
    } else {
      whole = engine.current_scene != scene_time;
    }
    for (auto it = engine.playing.begin(); !whole && it != engine.playing.end(); ++it) {
      whole = !it->second.hold && find_layer(held_by, it->first) == nullptr;
    }
    for (std::uint32_t layer : reopened.items()) {
      if (whole) break;
      whole = scene_end_layers.contains(layer) && find_layer(held_by, layer) == nullptr;
    }
    if (whole) {
      scene_batch.clear();
      engine.scene_fired.clear();
      for (std::size_t i = scene->first; i < scene->second; ++i) {
        if (is_scene_cue(engine.cues[i].cue.action)) scene_batch.push_back(i);
      }
    }
    for (std::size_t i : scene_batch) {
      const EngineCue& cue = engine.cues[i];
      if (!fired_for_scene(engine, cue.cue.id)) engine.scene_fired.push_back(FiredCue{cue.cue.id, cue_key(cue)});
    }
    engine.current_scene = scene_time;
  }
  engine.list_change = ListChange::None;
  engine.last_step = step_value;
  const bool scene_fires = !scene_batch.empty();

  std::vector<Cue> batch;
  for (std::size_t i : scene_batch) batch.push_back(engine.cues[i].cue);
  for (const auto& [layer, pos] : held_by) {
    if (fading.contains(layer)) continue;
    const Cue& cue = engine.cues[pos].cue;
    auto old = engine.playing.find(layer);
    if (old == engine.playing.end() || old->second.id != cue.id || reopened.contains(layer) ||
        (scene_fires && !cue_holds(cue))) {
      batch.push_back(engine.cues[index.first_same_id[pos]].cue);
    }
  }
  for (std::uint32_t layer : fading.items()) {
    if (!engine.fade_started_layers.contains(layer) || scene_fires) {
      batch.push_back(layer_end_cue(engine, layer, held_by, scene));
    }
  }

  // Commit the picture; the containers are rebuilt only when it changed.
  bool same_playing = engine.playing.size() == held_by.size();
  if (same_playing) {
    auto old = engine.playing.begin();
    for (const auto& [layer, pos] : held_by) {
      const Cue& cue = engine.cues[pos].cue;
      if (old->first != layer || old->second.id != cue.id || old->second.hold != cue_holds(cue)) {
        same_playing = false;
        break;
      }
      ++old;
    }
  }
  if (!same_playing) {
    engine.playing.clear();
    for (const auto& [layer, pos] : held_by) {
      const Cue& cue = engine.cues[pos].cue;
      engine.playing.emplace(layer, PlayingEntry{cue.id, cue_holds(cue)});
    }
  }
  fading.store_into(engine.fade_started_layers);
  ended.store_into(engine.ended_layers);

  if (!batch.empty()) fire_cues(engine, std::move(batch), "LTC", context);
  if (engine.options.deckDelayMs != 0) early_deck_switch(engine, step_value, due, context);
}

Timecode engine_step_time(const Timecode& received, std::int32_t lookahead_frames, std::uint32_t rate,
                          bool drop_frame) {
  return tc_add_frames(tc_next_frame(received, rate, drop_frame), lookahead_frames, rate, drop_frame);
}

std::vector<std::string> playing_cue_ids(const CueEngine& engine) {
  // Only what Arena was told: after a loss action cleared it, the cues fired since.
  const auto shown = [&engine](const std::string& id) {
    return !engine.shown_since_clear || engine.shown_since_clear->contains(id);
  };
  const auto shows = [&engine](const EngineCue& entry) {
    bool any = entry.ends.empty();
    for (const EngineEnd& end : entry.ends) {
      if (!engine.ended_layers.contains(end.layer) && !engine.playing.contains(end.layer)) any = true;
    }
    return any;
  };
  std::vector<std::string> ids;
  if (engine.current_scene) {
    const auto [first, last] = cues_at(engine.index, *engine.current_scene);
    for (std::size_t i = first; i < last; ++i) {
      const EngineCue& entry = engine.cues[i];
      if (!is_scene_cue(entry.cue.action) || !fired_for_scene(engine, entry.cue.id) || !shown(entry.cue.id)) continue;
      if (shows(entry)) ids.push_back(entry.cue.id);
    }
  } else if (!engine.options.armed) {
    // With Auto trigger off no step decides what Arena shows: the scene
    // fired stays there wherever its cues now stand in the list.
    for (const EngineCue& entry : engine.cues) {
      if (!is_scene_cue(entry.cue.action) || !fired_for_scene(engine, entry.cue.id) || !shown(entry.cue.id)) continue;
      if (shows(entry)) ids.push_back(entry.cue.id);
    }
  }
  for (const auto& [layer, entry] : engine.playing) {
    if (!engine.ended_layers.contains(layer) && shown(entry.id)) ids.push_back(entry.id);
  }
  return ids;
}

void engine_tick(CueEngine& engine, std::uint64_t now_ms, PassContext& context) {
  engine.now_ms = now_ms;
  for (auto it = engine.fade_ends.begin(); it != engine.fade_ends.end();) {
    if (it->second > now_ms) {
      ++it;
      continue;
    }
    queue_transition(context, it->first, 0.0f, 0);
    it = engine.fade_ends.erase(it);
  }
}

void fire_manual_cue(CueEngine& engine, const Cue& cue, std::string_view why, PassContext& context) {
  fire_cues(engine, std::vector<Cue>{cue}, why, context);
}

void reset_playback(CueEngine& engine) {
  engine.current_scene.reset();
  engine.scene_fired.clear();
  engine.shown_since_clear.reset();
  engine.backup_shown = false;
  engine.refire_cleared = false;
  engine.playing.clear();
  engine.fade_started_layers.clear();
  engine.ended_layers.clear();
  engine.current_deck.reset();
  engine.lost = false;
}

void note_arena_cleared(CueEngine& engine) { engine.shown_since_clear.emplace(); }

void note_rearmed(CueEngine& engine) {
  // While the timecode is still lost its return runs the recovery action, armed.
  if (engine.shown_since_clear && !engine.lost) engine.refire_cleared = true;
}

}  // namespace orvane
