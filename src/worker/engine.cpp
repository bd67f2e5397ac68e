#include "worker/engine.h"

#include <algorithm>
#include <atomic>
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

  auto& first_of_id = index.first_of_id;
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

bool is_layer_cue(Action a) { return a == Action::Clip || a == Action::ClearLayer; }

const EngineCue* cue_with_id(const CueEngine& engine, const std::string& id) {
  const auto it = engine.index.first_of_id.find(id);
  return it == engine.index.first_of_id.end() ? nullptr : &engine.cues[it->second];
}

// Counts the cues sent by every engine, so that of two inputs' cues told to
// one layer the one Arena got last is known.
std::atomic<std::uint64_t> sent_count{0};

SentCue sent_cue(const EngineCue& entry) {
  SentCue sent;
  sent.id = entry.cue.id;
  sent.sent = cue_key(entry);
  sent.label = entry.cue.label;
  sent.order = ++sent_count;
  sent.hold = cue_holds(entry.cue);
  return sent;
}

// Whether what a cue told Arena is what this cue of the list says (its
// key's target, without building the key: this runs every frame).
bool told_as_is(const SentCue& told, const EngineCue& entry) {
  const Cue& cue = entry.cue;
  const CueKey& sent = told.sent;
  if (told.id != cue.id || sent.action != cue.action) return false;
  if (cue.action == Action::Column || cue.action == Action::Clip) {
    if (sent.deck != or_one(cue.deck) || sent.column != or_one(cue.column) ||
        sent.deck_name != trim_unicode(cue.deckName)) {
      return false;
    }
  }
  return (cue.action != Action::Clip && cue.action != Action::ClearLayer) || sent.layer == or_one(cue.layer);
}

// Finds a told cue in a new list: by its id, or else by its time and target
// among the cues of its kind that no told cue names. Its id and time follow
// the cue found; what was sent stays as it was. Whether the clip holds its
// layer follows the cue while the cue is still on that layer: it says how
// the operator has that layer set up in Arena, and says nothing of a layer
// the cue has left.
void follow_told_cue(const CueEngine& engine, SentCue& told, std::set<std::string>& named, bool scene) {
  const auto of_kind = [scene](Action a) { return scene ? is_scene_cue(a) : is_layer_cue(a); };
  if (const EngineCue* found = cue_with_id(engine, told.id); found != nullptr && of_kind(found->cue.action)) {
    told.sent.time_value = found->time_value;
    if (!scene && or_one(found->cue.layer) == told.sent.layer) told.hold = cue_holds(found->cue);
    return;
  }
  const auto [first, last] = cues_at(engine.index, told.sent.time_value);
  for (std::size_t i = first; i < last; ++i) {
    const EngineCue& candidate = engine.cues[i];
    if (!of_kind(candidate.cue.action) || named.contains(candidate.cue.id) || cue_key(candidate) != told.sent) continue;
    named.insert(candidate.cue.id);
    told.id = candidate.cue.id;
    told.hold = cue_holds(candidate.cue);
    return;
  }
}

void follow_told_cues(CueEngine& engine) {
  std::set<std::string> named;
  for (const SentCue& told : engine.told_scene) named.insert(told.id);
  for (SentCue& told : engine.told_scene) follow_told_cue(engine, told, named, true);
  named.clear();
  for (const auto& [layer, told] : engine.told_layers) named.insert(told.id);
  for (auto& [layer, told] : engine.told_layers) follow_told_cue(engine, told, named, false);
}

bool told_for_scene(const CueEngine& engine, const std::string& id) {
  return std::any_of(engine.told_scene.begin(), engine.told_scene.end(),
                     [&id](const SentCue& told) { return told.id == id; });
}

// The due scene's cues in the order they are fired: clears first, then
// columns, each in list order.
std::vector<std::size_t> scene_in_firing_order(const CueEngine& engine, std::pair<std::size_t, std::size_t> scene) {
  std::vector<std::size_t> order;
  for (std::size_t i = scene.first; i < scene.second; ++i) {
    if (engine.cues[i].cue.action == Action::Clear) order.push_back(i);
  }
  for (std::size_t i = scene.first; i < scene.second; ++i) {
    if (engine.cues[i].cue.action == Action::Column) order.push_back(i);
  }
  return order;
}

// What the scene Arena was told needs so that Arena ends as a firing of
// `desired` would leave it: nothing; only the cues from `from` on (those
// before it were told as they are, and every cue told after them is among
// those sent again, so each layer ends on the same column); or the whole.
struct SceneSend {
  enum Kind { Nothing, Tail, Whole } kind = Whole;
  std::size_t from = 0;
};

SceneSend compare_scene(const CueEngine& engine, const std::vector<std::size_t>& desired, bool tail_allowed) {
  const std::vector<SentCue>& told = engine.told_scene;
  std::size_t same = 0;
  while (same < told.size() && same < desired.size() && told_as_is(told[same], engine.cues[desired[same]])) ++same;
  if (same == told.size() && same == desired.size()) return {SceneSend::Nothing, 0};
  if (!tail_allowed) return {};
  for (std::size_t j = same; j < desired.size(); ++j) {
    // A clear all takes away what came before it: the whole scene goes again.
    if (engine.cues[desired[j]].cue.action == Action::Clear) return {};
  }
  for (std::size_t t = same; t < told.size(); ++t) {
    const bool again = std::any_of(desired.begin() + static_cast<std::ptrdiff_t>(same), desired.end(),
                                   [&](std::size_t j) { return told_as_is(told[t], engine.cues[j]); });
    if (!again) return {};
  }
  return {SceneSend::Tail, same};
}

// A cue that clears a layer whose clip no longer applies and that no column
// takes back.
Cue layer_left_cue(std::uint32_t layer, const SentCue& told) {
  Cue cue;
  cue.id = "left-" + std::to_string(layer);
  cue.time.clear();
  cue.label = std::string(trim_unicode(told.label + " " + std::string(tr("不再播放", "no longer playing"))));
  cue.layer = layer;
  cue.action = Action::ClearLayer;
  return cue;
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
  // The select waits for the cues fired before it, or their connects would
  // go to its deck; still going out when the next cue is due, they leave
  // its deck to it.
  const std::uint64_t after_ms = wait_for_fired(engine, context);
  if (after_ms >= lead) return;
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
  const std::uint64_t lead_left = lead > after_ms ? lead - after_ms : 0;
  push_engine_line(context,
                   tr_format_early_deck_switch(lead_left, std::to_string(choice.deck) + choice.text, next->label));
  schedule_delayed(context, OscMessage{"/composition/decks/" + std::to_string(choice.deck) + "/select", {OscArg::Int(1)}},
                   static_cast<std::uint32_t>(after_ms));
  // What fires before the next cue comes after this select, or it would
  // move those connects to the next cue's deck.
  hold_deck_until(engine, context, static_cast<std::uint32_t>(after_ms));
  engine.current_deck = choice.deck;
  engine.early_switch = EarlySwitch{next_value, choice.deck, static_cast<std::uint32_t>(lead_left)};
}

// ---------------------------------------------------------------- one step

// What the list says Arena shows at one step time.
struct Picture {
  std::uint32_t due = 0;  // the due cues are the first `due` of the list
  std::optional<std::pair<std::size_t, std::size_t>> scene;  // positions of the cues at the scene's time
  std::optional<std::uint64_t> scene_time;                   // S: the latest scene cue due
  std::optional<std::uint64_t> clear_time;                   // K: the latest clear all due
  LayerMap held_by;           // M: the layer cue that holds each layer
  LayerSet scene_end_layers;  // E: layers the scene's columns have an end on
  LayerSet fading;            // F: layers whose fade-out has started
  LayerSet ended;             // D: layers whose end has come
  LayerSet reopened;          // R: layers fading at the last step that no longer are
};

Picture picture_at(const CueEngine& engine, std::uint64_t step_value) {
  const EngineCueIndex& index = engine.index;
  Picture p;
  p.due = due_count(index, step_value);
  p.scene = scene_of(engine, p.due);
  if (p.scene) p.scene_time = engine.cues[p.scene->first].time_value;
  if (index.clear_before[p.due] != 0) p.clear_time = engine.cues[index.clear_before[p.due] - 1].time_value;

  // The cue that holds each layer: the last due layer cue on it that neither a
  // clear all nor (unless it holds) the scene has replaced.
  for (const EngineCueIndex::LayerCues& layer : index.layers) {
    std::optional<std::uint32_t> best;
    if (auto pos = last_below(layer.all, p.due); pos && (!p.scene_time || index.time_values[*pos] >= *p.scene_time)) {
      best = pos;
    }
    if (auto pos = last_below(layer.held, p.due); pos && (!p.clear_time || index.time_values[*pos] >= *p.clear_time)) {
      if (!best || *pos > *best) best = pos;
    }
    if (best) p.held_by.emplace_back(layer.layer, *best);
  }

  if (p.scene) {
    for (std::size_t i = p.scene->first; i < p.scene->second; ++i) {
      const EngineCue& column = engine.cues[i];
      if (column.cue.action != Action::Column) continue;
      for (const EngineEnd& end : column.ends) {
        p.scene_end_layers.insert(end.layer);
        if (find_layer(p.held_by, end.layer) != nullptr) continue;
        if (step_value >= fade_out_start(end.time_value, column.cue.fadeOut, engine.fps)) p.fading.insert(end.layer);
        if (step_value >= end.time_value) p.ended.insert(end.layer);
      }
    }
  }
  for (const auto& [layer, pos] : p.held_by) {
    const EngineCue& source = engine.cues[index.first_same_id[pos]];
    const EngineEnd* end = first_end_on(source, layer);
    if (end == nullptr) continue;
    if (step_value >= fade_out_start(end->time_value, source.cue.fadeOut, engine.fps)) p.fading.insert(layer);
    if (step_value >= end->time_value) p.ended.insert(layer);
  }
  for (std::uint32_t layer : engine.fade_started_layers) {
    if (!p.fading.contains(layer)) p.reopened.insert(layer);
  }
  return p;
}

// What a step does about a layer cue Arena was told (a clip put on, or a
// layer cleared) on a layer that no cue of the picture holds now. This is
// the one place that decides when the step clears such a layer.
enum class ToldLayerFate {
  Dropped,       // nothing is sent for it, and it is forgotten: its end clears the layer, or cleared it
  TakenByScene,  // the scene replaced it: the scene goes out again, for its column to take the layer back
  UnderScene,    // a clip the scene replaced before: it may still show where its column has no clip
  Cleared,       // its layer is cleared, then the scene goes out again
};

ToldLayerFate told_layer_fate(const CueEngine& engine, const Picture& p, std::uint32_t layer, const SentCue& told) {
  if (p.fading.contains(layer) || engine.fade_started_layers.contains(layer)) return ToldLayerFate::Dropped;
  // A layer cleared by a cue that no longer applies: the scene's column
  // takes it back.
  if (told.sent.action != Action::Clip) return p.scene ? ToldLayerFate::TakenByScene : ToldLayerFate::Dropped;
  const auto found = engine.index.first_of_id.find(told.id);
  const EngineCue* cue = found != engine.index.first_of_id.end() && found->second < p.due ? &engine.cues[found->second]
                                                                                           : nullptr;
  if (cue == nullptr || !told_as_is(told, *cue)) {
    // The list does not have it on this layer now: deleted, skipped, moved
    // later or to another layer, made another action or given another
    // target, left out of a file, or not yet due after the timecode went
    // back. Whatever Arena's column has on that layer, the clip is taken off.
    return ToldLayerFate::Cleared;
  }
  // Still in the list and due: a clear all replaced it (one the timecode
  // jumped over, or one the list gained, is not sent again), or the scene
  // did, whose column takes the layer back where it has a clip there.
  if (p.clear_time && cue->time_value < *p.clear_time) return ToldLayerFate::Cleared;
  if (!p.scene) return ToldLayerFate::Cleared;
  return told.under_scene ? ToldLayerFate::UnderScene : ToldLayerFate::TakenByScene;
}

// The scene that goes out at this step: nothing, the cues it gained at its
// end, or the whole of it.
SceneSend scene_to_send(const CueEngine& engine, const Picture& p, ListChange change, bool layer_given_back,
                        std::vector<std::size_t>& desired) {
  if (!p.scene) return SceneSend{SceneSend::Nothing, 0};
  // Between frames the scene is known by its time: a jump to another scene
  // fires that one. After a new cue list it is the scene Arena was told
  // while it holds a cue that told it, wherever that cue now stands, and
  // then what Arena was told is compared with what the list says: the same
  // cues with the same targets in the same order send nothing; cues the
  // scene gained at its end (in the list's order) go out with every scene
  // cue after them; any other difference (a cue that left, a changed
  // target, a cue gained ahead of a clear, a clear before the column switch,
  // another show) sends the whole scene again, so that Arena ends as a
  // firing of the scene would leave it.
  SceneSend send{SceneSend::Nothing, 0};
  if (change == ListChange::None) {
    if (engine.current_scene != p.scene_time) send = SceneSend{};
  } else {
    desired = scene_in_firing_order(engine, *p.scene);
    if (std::any_of(desired.begin(), desired.end(),
                    [&](std::size_t i) { return told_for_scene(engine, engine.cues[i].cue.id); })) {
      const bool tail_allowed = change != ListChange::OtherShow && !engine.options.clearBeforeSwitch;
      send = compare_scene(engine, desired, tail_allowed);
    } else {
      send = SceneSend{};
    }
  }
  // A layer a clip left is given back to the scene's column.
  if (layer_given_back) send = SceneSend{};
  // A layer whose end had cleared it is open again and no cue holds it
  // (the time went back before that end, or before the clip it was a part
  // of; or the list changed it): the column takes it back.
  for (std::uint32_t layer : p.reopened.items()) {
    if (send.kind == SceneSend::Whole) break;
    if (find_layer(p.held_by, layer) == nullptr) send = SceneSend{};
  }
  if (send.kind != SceneSend::Nothing && desired.empty()) desired = scene_in_firing_order(engine, *p.scene);
  return send;
}

// Whether what Arena was told of a layer is what this cue of the picture says.
bool told_here(const SentCue& told, const EngineCue& entry) {
  return !told.stale && !told.under_scene && told_as_is(told, entry);
}

// What Arena was told of the layers of the picture, and of the clips the
// scene replaced that may still show (`under_scene`): a layer cue told as it
// stands stays as it was told (its id and time followed), every other is
// what this step sends.
void keep_told_layers(CueEngine& engine, const Picture& p, const LayerSet& sent_layers, bool clears_all,
                      const LayerSet& under_scene) {
  // Usually nothing changed.
  bool kept = sent_layers.empty() && !clears_all;
  std::size_t held = 0;
  for (auto it = engine.told_layers.begin(); kept && it != engine.told_layers.end(); ++it) {
    if (const auto* entry = find_layer(p.held_by, it->first)) {
      kept = told_here(it->second, engine.cues[entry->second]);
      ++held;
    } else {
      kept = it->second.under_scene && under_scene.contains(it->first);
    }
  }
  if (kept && held == p.held_by.size()) return;
  std::map<std::uint32_t, SentCue> told_layers;
  for (const auto& [layer, pos] : p.held_by) {
    const EngineCue& entry = engine.cues[pos];
    const auto told = engine.told_layers.find(layer);
    if (!sent_layers.contains(layer) && !clears_all && told != engine.told_layers.end() &&
        told_here(told->second, entry)) {
      told_layers.emplace(layer, std::move(told->second));
    } else {
      told_layers.emplace(layer, sent_cue(entry));
    }
  }
  if (!clears_all) {
    for (std::uint32_t layer : under_scene.items()) {
      const auto told = engine.told_layers.find(layer);
      if (told == engine.told_layers.end() || sent_layers.contains(layer)) continue;
      told->second.under_scene = true;
      told_layers.emplace(layer, std::move(told->second));
    }
  }
  engine.told_layers = std::move(told_layers);
}

// The picture becomes the engine's; its containers are rebuilt only when it changed.
void commit_picture(CueEngine& engine, const Picture& p) {
  bool same_playing = engine.playing.size() == p.held_by.size();
  if (same_playing) {
    auto old = engine.playing.begin();
    for (const auto& [layer, pos] : p.held_by) {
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
    for (const auto& [layer, pos] : p.held_by) {
      const Cue& cue = engine.cues[pos].cue;
      engine.playing.emplace(layer, PlayingEntry{cue.id, cue_holds(cue)});
    }
  }
  p.fading.store_into(engine.fade_started_layers);
  p.ended.store_into(engine.ended_layers);
}

// What earlier events left to the next armed step: the backup clip to take
// away after listening started again, and what a loss cleared to send again.
RefireCleared take_pending(CueEngine& engine, PassContext& context) {
  if (std::exchange(engine.listening_restarted, false) && engine.told_backup) {
    const std::uint32_t layer = engine.told_backup->layer;
    take_backup_clip_away(engine, context);
    push_engine_line(context, tr_format_backup_clip_taken_off(layer));
    // Its column may fill that layer.
    engine.told_scene.clear();
    engine.current_scene.reset();
  }
  if (engine.refire_cleared == RefireCause::None) return RefireCleared{};
  return refire_what_loss_cleared(engine, context);
}

// Clears layers of clips that the list took away, ahead of the rest of the
// step: a column sent after them then takes the layers it has clips on.
void clear_gone_clips(CueEngine& engine, const std::vector<std::uint32_t>& layers, PassContext& context) {
  if (layers.empty()) return;
  std::vector<Cue> clears;
  for (std::uint32_t layer : layers) clears.push_back(layer_left_cue(layer, engine.told_layers.at(layer)));
  fire_cues(engine, std::move(clears), "LTC", context);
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
  follow_told_cues(engine);
  engine.new_show = change == ListChange::NewShow;
  engine.list_change = std::max(engine.list_change, engine.new_show ? ListChange::OtherShow : change);

  // Until the next armed step, the picture stands where the cues Arena was
  // told are due now, if they are; that step compares the rest.
  engine.current_scene.reset();
  engine.playing.clear();
  if (!engine.last_step) return;
  const std::uint32_t due = due_count(engine.index, *engine.last_step);
  if (const auto scene = scene_of(engine, due)) {
    for (std::size_t i = scene->first; i < scene->second; ++i) {
      if (is_scene_cue(engine.cues[i].cue.action) && told_for_scene(engine, engine.cues[i].cue.id)) {
        engine.current_scene = engine.cues[i].time_value;
        break;
      }
    }
  }
  for (const auto& [layer, told] : engine.told_layers) {
    if (told.stale || told.under_scene) continue;
    const auto it = engine.index.first_of_id.find(told.id);
    if (it == engine.index.first_of_id.end() || it->second >= due) continue;
    const EngineCue& entry = engine.cues[it->second];
    if (is_layer_cue(entry.cue.action)) engine.playing.emplace(layer, PlayingEntry{told.id, cue_holds(entry.cue)});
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

bool same_target(const CueKey& a, const CueKey& b) {
  return a.action == b.action && a.deck == b.deck && a.deck_name == b.deck_name && a.layer == b.layer &&
         a.column == b.column;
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

bool engine_on_timecode(CueEngine& engine, const Timecode& timecode, PassContext& context) {
  // The recovery action of a loss, armed or not.
  const bool refired = engine.lost && apply_recover_action(engine, context);
  if (!engine.options.armed) return refired;
  const RefireCleared refire = take_pending(engine, context);

  const std::uint64_t step_value = tc_value(timecode);
  engine.last_step = step_value;
  const Picture p = picture_at(engine, step_value);

  if (p.due == 0) {
    // Nothing is due, and nothing fires but the clears of the clips Arena
    // was told: an edit or another show took them away, or the time went
    // back before them. After a new, empty show (a new project) Arena keeps
    // what it shows, and its record stays for the first step that has cues
    // to compare it with; so does the change of the list, and so do the
    // layers the ends cleared.
    engine.current_scene.reset();
    engine.playing.clear();
    std::vector<std::uint32_t> cleared;
    if (!engine.new_show) {
      for (const auto& [layer, told] : engine.told_layers) {
        if (!told.wiped && told_layer_fate(engine, p, layer, told) == ToldLayerFate::Cleared) {
          cleared.push_back(layer);
        }
      }
    }
    if (refire.backup_cleared || (refire.dropped && !cleared.empty())) push_refire_line(context, refire.cause);
    clear_gone_clips(engine, cleared, context);
    for (std::uint32_t layer : cleared) engine.told_layers.erase(layer);
    // The column Arena was told no longer has those layers.
    if (!cleared.empty()) engine.told_scene.clear();
    if (engine.list_change == ListChange::None) {
      // Only the time moved: what Arena shows is left behind, and no
      // longer compared.
      engine.told_scene.clear();
      engine.told_layers.clear();
      engine.fade_started_layers.clear();
      engine.ended_layers.clear();
    }
    if (engine.options.deckDelayMs != 0) early_deck_switch(engine, step_value, p.due, context);
    return refired;
  }

  const ListChange change = std::exchange(engine.list_change, ListChange::None);

  // Layer cues Arena was told on layers that no cue of the picture holds now.
  std::vector<std::uint32_t> cleared;  // layers to clear first
  LayerSet under_scene;                // clips the scene replaced, which may still show
  bool layer_given_back = false;       // the scene goes out again for a layer a cue left
  bool layer_cue_left = false;         // a clip put on, or a layer cleared, left its layer
  for (const auto& [layer, told] : engine.told_layers) {
    if (told.wiped || find_layer(p.held_by, layer) != nullptr) continue;
    if (!told.under_scene) layer_cue_left = true;
    switch (told_layer_fate(engine, p, layer, told)) {
      case ToldLayerFate::Dropped:
        break;
      case ToldLayerFate::TakenByScene:
        layer_given_back = true;
        if (told.sent.action == Action::Clip) under_scene.insert(layer);
        break;
      case ToldLayerFate::UnderScene:
        under_scene.insert(layer);
        break;
      case ToldLayerFate::Cleared:
        cleared.push_back(layer);
        layer_given_back = true;
        break;
    }
  }

  // The scene.
  std::vector<std::size_t> desired;  // the due scene's cues in firing order, when worked out
  const SceneSend send = scene_to_send(engine, p, change, layer_given_back, desired);
  std::vector<std::size_t> scene_batch;  // positions of the scene cues to fire
  if (send.kind != SceneSend::Nothing) {
    scene_batch.assign(desired.begin() + static_cast<std::ptrdiff_t>(send.kind == SceneSend::Tail ? send.from : 0),
                       desired.end());
  }
  if (p.scene) {
    engine.current_scene = p.scene_time;
  } else {
    engine.current_scene.reset();
  }
  const bool scene_fires = !scene_batch.empty();
  const bool scene_clears_all = std::any_of(scene_batch.begin(), scene_batch.end(), [&](std::size_t i) {
    return engine.cues[i].cue.action == Action::Clear;
  });
  // A clear all goes first: then every layer starts empty.
  const bool clears_all = scene_clears_all || (scene_fires && engine.options.clearBeforeSwitch);
  if (clears_all) cleared.clear();

  // The batch: the scene cues (in list order), the layer cues, the layer ends.
  std::vector<Cue> batch;
  if (!scene_batch.empty()) {
    std::vector<std::size_t> in_list_order = scene_batch;
    std::sort(in_list_order.begin(), in_list_order.end());
    for (std::size_t i : in_list_order) batch.push_back(engine.cues[i].cue);
  }
  LayerSet sent_layers;  // layers this step sends something to
  for (std::uint32_t layer : cleared) sent_layers.insert(layer);
  for (const auto& [layer, pos] : p.held_by) {
    if (p.fading.contains(layer)) continue;
    const EngineCue& entry = engine.cues[pos];
    const auto old = engine.playing.find(layer);
    const auto told = engine.told_layers.find(layer);
    const bool as_told = told != engine.told_layers.end() && told_here(told->second, entry);
    // After a clear all in the scene, every layer cue goes again; after a
    // column, every layer cue it would replace.
    if (old == engine.playing.end() || old->second.id != entry.cue.id || !as_told || p.reopened.contains(layer) ||
        (scene_fires && !cue_holds(entry.cue)) || scene_clears_all) {
      batch.push_back(engine.cues[engine.index.first_same_id[pos]].cue);
      sent_layers.insert(layer);
    }
  }
  for (std::uint32_t layer : p.fading.items()) {
    if (!engine.fade_started_layers.contains(layer) || scene_fires) {
      batch.push_back(layer_end_cue(engine, layer, p.held_by, p.scene));
      sent_layers.insert(layer);
    }
  }

  // What Arena is told from now on. With no scene due, a layer cue that
  // left (a clip, or a clear of the layer), or an end that no longer
  // applies to the layer it cleared, leaves that layer without the column
  // Arena was told: that scene, due again, goes out again.
  if (!p.scene && (layer_cue_left || !cleared.empty() || !p.reopened.empty())) engine.told_scene.clear();
  if (send.kind == SceneSend::Whole) engine.told_scene.clear();
  if (send.kind != SceneSend::Nothing) {
    engine.told_scene.resize(std::min(engine.told_scene.size(), send.from));
    for (std::size_t i : scene_batch) engine.told_scene.push_back(sent_cue(engine.cues[i]));
  }
  if (engine.told_backup && (clears_all || sent_layers.contains(engine.told_backup->layer))) engine.told_backup.reset();

  if (refire.backup_cleared || (refire.dropped && (!batch.empty() || !cleared.empty()))) {
    push_refire_line(context, refire.cause);
  }
  // The layers the clips left are cleared first; the scene's columns then
  // take back those they have clips on.
  clear_gone_clips(engine, cleared, context);
  keep_told_layers(engine, p, sent_layers, clears_all, under_scene);
  commit_picture(engine, p);
  if (!batch.empty()) fire_cues(engine, std::move(batch), "LTC", context);
  if (engine.options.deckDelayMs != 0) early_deck_switch(engine, step_value, p.due, context);
  return refired;
}

Timecode engine_step_time(const Timecode& received, std::int32_t lookahead_frames, std::uint32_t rate,
                          bool drop_frame) {
  return tc_add_frames(tc_next_frame(received, rate, drop_frame), lookahead_frames, rate, drop_frame);
}

std::vector<std::string> playing_cue_ids(const CueEngine& engine) {
  // Only what Arena was told and still shows, as the list now says it.
  const auto shown = [&engine](const EngineCue& entry) {
    return std::any_of(engine.told_scene.begin(), engine.told_scene.end(),
                       [&entry](const SentCue& told) { return !told.wiped && told_as_is(told, entry); });
  };
  const auto shows = [&engine](const EngineCue& entry) {
    bool any = entry.ends.empty();
    for (const EngineEnd& end : entry.ends) {
      if (!engine.ended_layers.contains(end.layer) && !engine.playing.contains(end.layer)) any = true;
    }
    return any;
  };
  std::vector<std::string> ids;
  if (engine.current_scene || !engine.options.armed) {
    // With Auto trigger off no step decides what Arena shows: the scene
    // told stays there wherever its cues now stand in the list.
    const auto [first, last] = engine.current_scene ? cues_at(engine.index, *engine.current_scene)
                                                    : std::pair<std::size_t, std::size_t>{0, engine.cues.size()};
    for (std::size_t i = first; i < last; ++i) {
      const EngineCue& entry = engine.cues[i];
      if (is_scene_cue(entry.cue.action) && shown(entry) && shows(entry)) ids.push_back(entry.cue.id);
    }
  }
  for (const auto& [layer, entry] : engine.playing) {
    if (engine.ended_layers.contains(layer)) continue;
    const auto told = engine.told_layers.find(layer);
    if (told == engine.told_layers.end() || told->second.wiped || told->second.stale || told->second.under_scene) {
      continue;
    }
    const EngineCue* cue = cue_with_id(engine, entry.id);
    if (cue != nullptr && told_as_is(told->second, *cue)) ids.push_back(entry.id);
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
  engine.told_scene.clear();
  for (auto& [layer, told] : engine.told_layers) told.stale = true;
  engine.refire_cleared = RefireCause::None;
  engine.playing.clear();
  engine.fade_started_layers.clear();
  engine.ended_layers.clear();
  engine.current_deck.reset();
  engine.lost = false;
}

void note_listening_restarted(CueEngine& engine) { engine.listening_restarted = true; }

void note_arena_cleared(CueEngine& engine) {
  for (SentCue& told : engine.told_scene) told.wiped = true;
  for (auto& [layer, told] : engine.told_layers) told.wiped = true;
}

namespace {

bool anything_wiped(const CueEngine& engine) {
  const auto wiped = [](const SentCue& told) { return told.wiped; };
  return std::any_of(engine.told_scene.begin(), engine.told_scene.end(), wiped) ||
         std::any_of(engine.told_layers.begin(), engine.told_layers.end(),
                     [&wiped](const auto& entry) { return wiped(entry.second); });
}

}  // namespace

void note_rearmed(CueEngine& engine) {
  // While the timecode is still lost its return runs the recovery action, armed.
  if (engine.lost || engine.refire_cleared != RefireCause::None) return;
  if (engine.told_backup || anything_wiped(engine)) engine.refire_cleared = RefireCause::AutoTriggerOn;
}

void note_other_input_refired(CueEngine& engine) {
  if (engine.refire_cleared == RefireCause::None && anything_wiped(engine)) {
    engine.refire_cleared = RefireCause::OtherInputBack;
  }
}

void hand_over_told_layers(CueEngine& from, CueEngine& to, const std::vector<Cue>& from_list,
                           const std::vector<Cue>& to_list) {
  if (from.told_layers.empty()) return;
  const auto listed = [](const std::vector<Cue>& list, const std::string& id) {
    return std::any_of(list.begin(), list.end(), [&id](const Cue& cue) { return cue.id == id; });
  };
  for (auto it = from.told_layers.begin(); it != from.told_layers.end();) {
    const std::uint32_t layer = it->first;
    const SentCue& told = it->second;
    const auto moved = std::find_if(to_list.begin(), to_list.end(), [&told](const Cue& cue) { return cue.id == told.id; });
    // A record a loss wiped shows nothing: the input the cue went to sends it.
    if (told.wiped || moved == to_list.end() || moved->skip || !is_layer_cue(moved->action) ||
        or_one(moved->layer) != layer || listed(from_list, told.id)) {
      ++it;
      continue;
    }
    const auto theirs = to.told_layers.find(layer);
    const bool theirs_later = theirs != to.told_layers.end() && theirs->second.order > told.order;
    const std::optional<Timecode> time = parse_timecode(moved->time);
    const bool due_there = to.last_step && time && tc_value(*time) <= *to.last_step;
    if (!theirs_later && !due_there) {
      // Not due where it went: the input it left takes it off its layer.
      ++it;
      continue;
    }
    // Arena shows the other input's cue on that layer, told since; or the
    // cue, still due where it went, goes on as told there.
    if (!theirs_later) to.told_layers.insert_or_assign(layer, std::move(it->second));
    from.playing.erase(layer);
    it = from.told_layers.erase(it);
  }
}

}  // namespace orvane
