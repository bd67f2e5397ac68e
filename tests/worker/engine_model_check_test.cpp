// A model check of what Arena shows while the show is changed as it runs.
//
// A small model of Arena takes every message the engine queues: the deck
// selected, the column last connected (each column fills its own set of the
// column layers, as in a real composition), the clip on each layer, layer
// clears, clear all and the backup clip. Random shows roll forward while
// random things happen to them: cues moved into and out of the playing
// scene, deleted, skipped, given another deck, column, slot or layer, added;
// imports under new ids; undo and redo; another show opened, a new empty one;
// Auto trigger off and on; jumps of the timecode forwards; timecode losses
// with every loss and recovery action, and settings changed during them.
// Messages leave at their deadlines, so cues fired close together meet as
// they would in Arena. After every frame at which the
// engine follows the list (Auto trigger on, the timecode running, no loss
// that cleared Arena left to its own recovery), Arena must show what the list
// says is playing at that time, worked out here from the list alone, and the
// window must list exactly those cues.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "i18n/language_guard.h"
#include "show/options.h"
#include "worker/engine.h"
#include "worker/engine_rig.h"
#include "worker/loss_actions.h"

namespace orvane::test {
namespace {

constexpr std::uint32_t kFps = 25;
constexpr std::uint32_t kColumnLayers = 3;  // layers 1..3 follow the columns
constexpr std::uint32_t kLayers = 6;        // 4 and 5 hold clips against columns; 6 is a backup layer only

// ---------------------------------------------------------------- Arena

struct Content {
  enum Kind { Column, Clip } kind = Column;
  std::uint32_t deck = 1;
  std::uint32_t number = 1;  // the column, or the clip's slot

  bool operator==(const Content&) const = default;
};

std::string text_of(const std::optional<Content>& c) {
  if (!c) return "nothing";
  return std::string(c->kind == Content::Column ? "column " : "clip ") + std::to_string(c->deck) + "/" +
         std::to_string(c->number);
}

// The layers a column's cells fill: a fixed, uneven pattern, never none.
bool column_fills(std::uint32_t deck, std::uint32_t column, std::uint32_t layer) {
  const std::uint32_t mask = (deck * 5 + column * 3) % 7 + 1;  // 1..7: which of the three layers
  return layer >= 1 && layer <= kColumnLayers && (mask >> (layer - 1)) & 1;
}

struct Arena {
  std::uint32_t deck = 1;
  std::map<std::uint32_t, Content> layers;

  // Numbers in an address between `prefix` and the next '/'.
  static std::optional<std::uint32_t> number_after(const std::string& address, const std::string& prefix,
                                                    std::size_t& at) {
    if (address.compare(at, prefix.size(), prefix) != 0) return std::nullopt;
    at += prefix.size();
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(address.data() + at, address.data() + address.size(), value);
    if (ec != std::errc{}) return std::nullopt;
    at = static_cast<std::size_t>(end - address.data());
    return value;
  }

  void take(const OscMessage& m) {
    const std::string& a = m.address;
    const bool press = m.args.size() == 1 && m.args[0].is_int() && m.args[0].as_int() == 1;
    std::size_t at = 0;
    if (a == "/composition/disconnectall") {
      if (press) layers.clear();
    } else if (auto d = number_after(a, "/composition/decks/", at); d && a.substr(at) == "/select") {
      if (press) deck = *d;
    } else if (at = 0; auto c = number_after(a, "/composition/columns/", at)) {
      ASSERT_EQ(a.substr(at), "/connect") << a;
      for (std::uint32_t l = 1; l <= kColumnLayers && press; ++l) {
        if (column_fills(deck, *c, l)) layers[l] = Content{Content::Column, deck, *c};
      }
    } else if (at = 0; auto l = number_after(a, "/composition/layers/", at)) {
      std::size_t rest = at;
      if (auto s = number_after(a, "/clips/", rest); s && a.substr(rest) == "/connect") {
        if (press) layers[*l] = Content{Content::Clip, deck, *s};
      } else if (a.substr(at) == "/clear") {
        if (press) layers.erase(*l);
      } else {
        ASSERT_EQ(a.substr(at), "/transition/duration") << a;
        ASSERT_TRUE(m.args.size() == 1 && m.args[0].is_float()) << a;
        ASSERT_GE(m.args[0].as_float(), 0.0f);
        ASSERT_LE(m.args[0].as_float(), 1.0f);
      }
    }
    // Anything else is an operator's own OSC command, which Arena's picture
    // does not depend on here.
  }

  std::optional<Content> on(std::uint32_t layer) const {
    const auto it = layers.find(layer);
    return it == layers.end() ? std::nullopt : std::optional<Content>(it->second);
  }
};

// ---------------------------------------------------------------- what the list says

std::uint64_t value_of(const std::string& time) { return tc_value(*parse_timecode(time)); }
std::uint32_t one(std::uint32_t v) { return v == 0 ? 1 : v; }
bool is_scene(const Cue& c) { return c.action == Action::Column || c.action == Action::Clear; }
bool holds(const Cue& c) { return c.hold && c.action == Action::Clip; }

struct Said {
  bool any_due = false;
  std::map<std::uint32_t, std::optional<Content>> layers;  // a layer left out may show anything
  std::vector<std::string> ids;                             // what the window lists, in its order
};

// What the list says Arena shows at `t`, from the rules alone: the latest
// scene, the last layer cue that holds each layer (a clear all and, unless
// it holds, the scene replace earlier ones), the layers whose ends have come.
Said said_at(const std::vector<Cue>& list, std::uint64_t t) {
  std::vector<const Cue*> due;
  for (const Cue& c : list) {
    if (!c.skip && value_of(c.time) <= t) due.push_back(&c);
  }
  std::stable_sort(due.begin(), due.end(),
                   [](const Cue* a, const Cue* b) { return value_of(a->time) < value_of(b->time); });
  Said said;
  said.any_due = !due.empty();
  std::optional<std::uint64_t> scene_time;
  std::optional<std::uint64_t> clear_time;
  for (const Cue* c : due) {
    if (is_scene(*c)) scene_time = value_of(c->time);
    if (c->action == Action::Clear) clear_time = value_of(c->time);
  }
  std::vector<const Cue*> scene;
  for (const Cue* c : due) {
    if (is_scene(*c) && value_of(c->time) == scene_time) scene.push_back(c);
  }
  std::map<std::uint32_t, const Cue*> held_by;
  for (const Cue* c : due) {
    if (c->action != Action::Clip && c->action != Action::ClearLayer) continue;
    const std::uint64_t v = value_of(c->time);
    if (clear_time && v < *clear_time) continue;
    if (scene_time && !holds(*c) && v < *scene_time) continue;
    held_by[one(c->layer)] = c;
  }
  std::set<std::uint32_t> fading;
  std::set<std::uint32_t> ended;
  const auto end_of = [&](const Cue& c, const LayerEnd& e, std::uint32_t layer) {
    const std::uint64_t v = value_of(e.time);
    if (t >= fade_out_start(v, c.fadeOut, kFps)) fading.insert(layer);
    if (t >= v) ended.insert(layer);
  };
  for (const Cue* c : scene) {
    if (c->action != Action::Column) continue;
    for (const LayerEnd& e : c->ends) {
      if (!held_by.contains(one(e.layer))) end_of(*c, e, one(e.layer));
    }
  }
  for (const auto& [layer, c] : held_by) {
    for (const LayerEnd& e : c->ends) {
      if (one(e.layer) == layer) {
        end_of(*c, e, layer);
        break;
      }
    }
  }
  if (!said.any_due) return said;

  for (std::uint32_t layer = 1; layer <= kLayers; ++layer) {
    std::optional<Content> shown;
    if (fading.contains(layer)) {
      said.layers[layer] = std::nullopt;
      continue;
    }
    if (const auto it = held_by.find(layer); it != held_by.end()) {
      const Cue& c = *it->second;
      if (c.action == Action::Clip) shown = Content{Content::Clip, one(c.deck), one(c.column)};
      said.layers[layer] = shown;
      continue;
    }
    if (layer > kColumnLayers) {
      said.layers[layer] = std::nullopt;
      continue;
    }
    const Cue* filling = nullptr;
    bool cleared = false;
    for (const Cue* c : scene) {
      if (c->action == Action::Clear) cleared = true;
      if (c->action == Action::Column && column_fills(one(c->deck), one(c->column), layer)) filling = c;
    }
    if (filling != nullptr) {
      said.layers[layer] = Content{Content::Column, one(filling->deck), one(filling->column)};
    } else if (cleared) {
      said.layers[layer] = std::nullopt;
    }
    // Otherwise the layer shows whatever an earlier column left there.
  }

  for (const Cue* c : scene) {
    bool shows = c->ends.empty();
    for (const LayerEnd& e : c->ends) {
      if (!ended.contains(one(e.layer)) && !held_by.contains(one(e.layer))) shows = true;
    }
    if (shows) said.ids.push_back(c->id);
  }
  for (const auto& [layer, c] : held_by) {
    if (!ended.contains(layer)) said.ids.push_back(c->id);
  }
  return said;
}

// ---------------------------------------------------------------- random shows and changes

class Walk {
 public:
  explicit Walk(unsigned seed) : rng_(seed) {}

  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool chance(int percent) { return pick(1, 100) <= percent; }

  std::string fresh_id() { return "q" + std::to_string(++ids_); }

  static std::string text(std::uint64_t value) { return tc_value_text(value); }
  // A time value moved by `frames` (at 25 fps), never before the start of the day.
  static std::uint64_t plus(std::uint64_t value, std::int64_t frames) {
    const auto count = static_cast<std::int64_t>((value / 100) * kFps + value % 100) + frames;
    const auto at = static_cast<std::uint64_t>(std::max<std::int64_t>(count, 0));
    return (at / kFps) * 100 + at % kFps;
  }
  // A number of frames from `lo_s` to `hi_s` seconds, mostly whole seconds.
  std::int64_t random_frames(int lo_s, int hi_s) {
    return static_cast<std::int64_t>(pick(lo_s, hi_s)) * kFps + (chance(70) ? 0 : pick(1, kFps - 1));
  }
  std::uint64_t random_time(int lo_s, int hi_s) { return plus(0, random_frames(lo_s, hi_s)); }

  Cue random_cue(std::uint64_t time) {
    Cue c;
    c.id = fresh_id();
    c.time = text(time);
    c.label = c.id;
    c.deck = static_cast<std::uint32_t>(pick(1, 2));
    const int kind = pick(1, 100);
    if (kind <= 40) {
      c.action = Action::Column;
      c.column = static_cast<std::uint32_t>(pick(1, 5));
      if (chance(20)) {
        c.ends.push_back(LayerEnd{static_cast<std::uint32_t>(pick(1, 3)), text(plus(time, random_frames(1, 8)))});
        if (chance(50)) c.fadeOut = static_cast<float>(pick(1, 4)) / 2.0f;
      }
    } else if (kind <= 75) {
      c.action = Action::Clip;
      c.hold = chance(40);
      c.layer = c.hold ? static_cast<std::uint32_t>(pick(4, 5)) : static_cast<std::uint32_t>(pick(1, 3));
      c.column = static_cast<std::uint32_t>(pick(1, 8));
      if (chance(15)) c.ends.push_back(LayerEnd{c.layer, text(plus(time, random_frames(1, 6)))});
      if (chance(20)) c.fadeIn = 1.0f;
    } else if (kind <= 92) {
      c.action = Action::ClearLayer;
      c.layer = static_cast<std::uint32_t>(pick(1, 5));
      if (chance(30)) c.fadeOut = 1.0f;
    } else {
      c.action = Action::Clear;
    }
    return c;
  }

  std::vector<Cue> random_show() {
    std::vector<Cue> list;
    const int count = pick(5, 14);
    for (int i = 0; i < count; ++i) list.push_back(random_cue(random_time(0, 40)));
    return list;
  }

 private:
  std::mt19937 rng_;
  int ids_ = 0;
};

class ModelRun {
 public:
  explicit ModelRun(unsigned seed) : walk_(seed), seed_(seed) {}

  void run(int events) {
    rig_.engine.options.deckDelayMs = 0;
    rig_.engine.fps = kFps;
    set_list(walk_.random_show(), ListChange::OtherShow, "a show");
    for (int i = 0; i < events && !::testing::Test::HasFatalFailure(); ++i) one_event();
  }

 private:
  // ---------------------------------------------------------------- events

  void one_event() {
    const int roll = walk_.pick(1, 100);
    if (lost_) {
      // While the timecode is away: settings, edits, Auto trigger, then its return.
      if (roll <= 15) return settings();
      if (roll <= 30) return edit();
      if (roll <= 40) return auto_trigger();
      return frame(walk_.pick(1, 150));
    }
    if (roll <= 45) return frame(walk_.chance(5) ? walk_.pick(25, 250) : walk_.pick(1, 12));  // now and then a jump
    if (roll <= 75) return edit();
    if (roll <= 80) return other_show();
    if (roll <= 85) return auto_trigger();
    if (roll <= 91) return loss();
    return settings();
  }

  void frame(int frames) {
    t_ = Walk::plus(t_, frames);
    note("frame " + Walk::text(t_));
    if (lost_) {
      lost_ = false;
      if (armed()) {
        if (effective_recover_action(rig_.engine.options) == RecoverAction::Refire) cleared_ = false;
      }
    }
    rig_.clock_to(t_, kFps);
    send_due();
    PassContext ctx = rig_.context();
    engine_on_timecode(rig_.engine, *parse_timecode(Walk::text(t_)), ctx);
    deliver();
    if (armed() && !cleared_) compare();
  }

  void loss() {
    note("loss");
    // Declared once no frame has come for the loss time-out.
    rig_.pass_time += std::chrono::milliseconds(rig_.engine.options.lossTimeoutMs);
    send_due();
    lost_ = true;
    const LossAction action = effective_loss_action(rig_.engine.options);
    if (armed() && (action == LossAction::ClearAll || action == LossAction::Backup)) cleared_ = true;
    PassContext ctx = rig_.context();
    if (apply_loss_action(rig_.engine, ctx)) note_arena_cleared(rig_.engine);
    deliver();
  }

  void auto_trigger() {
    const bool on = !armed();
    note(on ? "Auto trigger on" : "Auto trigger off");
    rig_.engine.options.armed = on;
    if (on) {
      note_rearmed(rig_.engine);
      // The next frame sends again what a loss cleared, unless the
      // timecode is still away: then its return decides.
      if (!lost_) cleared_ = false;
    }
  }

  void settings() {
    Options& o = rig_.engine.options;
    switch (walk_.pick(0, 5)) {
      case 0:
        o.lossAction = static_cast<LossAction>(walk_.pick(0, 4));
        break;
      case 1:
        o.recoverAction = static_cast<RecoverAction>(walk_.pick(0, 2));
        break;
      case 2:
        o.backupLayer = static_cast<std::uint32_t>(std::vector<int>{2, 3, 6}[walk_.pick(0, 2)]);
        o.backupColumn = static_cast<std::uint32_t>(walk_.pick(1, 5));
        break;
      case 3:
        o.clearBeforeSwitch = !o.clearBeforeSwitch;
        break;
      case 4:
        o.keepArenaTransition = !o.keepArenaTransition;
        break;
      default:
        o.deckDelayMs = walk_.chance(50) ? 0 : 40;
        break;
    }
    o.onLossOsc = "/show/lost 1";
    o.onRecoverOsc = "/show/back 1";
    std::ostringstream text;
    text << "settings: loss " << static_cast<int>(effective_loss_action(o)) << ", recover " << static_cast<int>(effective_recover_action(o))
         << ", backup " << o.backupLayer << "/" << o.backupColumn << ", clear first " << o.clearBeforeSwitch
         << ", deck wait " << o.deckDelayMs;
    note(text.str());
  }

  void other_show() {
    const int roll = walk_.pick(1, 100);
    if (roll <= 25) {
      shows_.push_back(list_);
      return set_list({}, ListChange::OtherShow, "New project");
    }
    if (roll <= 65 && !shows_.empty()) {
      std::vector<Cue> again = shows_[static_cast<std::size_t>(walk_.pick(0, static_cast<int>(shows_.size()) - 1))];
      shows_.push_back(list_);
      return set_list(std::move(again), ListChange::OtherShow, "an earlier show opened again");
    }
    shows_.push_back(list_);
    set_list(walk_.random_show(), ListChange::OtherShow, "another show");
  }

  // The current scene's time, as the list says.
  std::optional<std::uint64_t> scene_time() const {
    std::optional<std::uint64_t> s;
    for (const Cue& c : list_) {
      const std::uint64_t v = value_of(c.time);
      if (!c.skip && is_scene(c) && v <= t_ && (!s || v > *s)) s = v;
    }
    return s;
  }

  void edit() {
    const int roll = walk_.pick(1, 100);
    if (roll <= 8 && undo_at_ > 0) {
      --undo_at_;
      return set_list(history_[undo_at_], ListChange::Edit, "undo", false);
    }
    if (roll <= 14 && undo_at_ + 1 < history_.size()) {
      ++undo_at_;
      return set_list(history_[undo_at_], ListChange::Edit, "redo", false);
    }
    std::vector<Cue> list = list_;
    if (roll <= 22) {
      // An import: the same show, or nearly, under new ids.
      for (Cue& c : list) c.id = walk_.fresh_id();
      if (!list.empty() && walk_.chance(30)) list.erase(list.begin() + walk_.pick(0, static_cast<int>(list.size()) - 1));
      return set_list(std::move(list), ListChange::Edit, "import");
    }
    if (roll <= 30 || list.empty()) {
      const std::optional<std::uint64_t> s = scene_time();
      Cue c = walk_.random_cue(s && walk_.chance(60) ? *s : walk_.random_time(0, 50));
      list.insert(list.begin() + walk_.pick(0, static_cast<int>(list.size())), c);
      return set_list(std::move(list), ListChange::Edit, "add " + c.id + " at " + c.time);
    }
    // Mostly a cue that is due, often one of the scene.
    std::vector<std::size_t> due;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (value_of(list[i].time) <= t_) due.push_back(i);
    }
    const std::size_t i = !due.empty() && walk_.chance(80)
                              ? due[static_cast<std::size_t>(walk_.pick(0, static_cast<int>(due.size()) - 1))]
                              : static_cast<std::size_t>(walk_.pick(0, static_cast<int>(list.size()) - 1));
    Cue& c = list[i];
    std::string what;
    switch (walk_.pick(0, 8)) {
      case 0: {
        const std::optional<std::uint64_t> s = scene_time();
        c.time = Walk::text(s ? *s : t_);
        what = "into the scene";
        break;
      }
      case 1:
        c.time = Walk::text(Walk::plus(t_, walk_.random_frames(1, 10)));
        what = "past the timecode";
        break;
      case 2:
        c.time = Walk::text(Walk::plus(value_of(c.time), walk_.pick(-3, 3)));
        what = "nudged";
        break;
      case 3:
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        return set_list(std::move(list), ListChange::Edit, "delete");
      case 4:
        c.skip = !c.skip;
        what = c.skip ? "skipped" : "not skipped";
        break;
      case 5:
        c.deck = c.deck == 1 ? 2 : 1;
        what = "deck";
        break;
      case 6:
        c.column = static_cast<std::uint32_t>(walk_.pick(1, 8));
        what = "column or slot";
        break;
      case 7:
        if (c.action == Action::Clip) {
          // A clip on a layer of its own holds it against columns.
          c.hold = walk_.chance(40);
          c.layer = c.hold ? static_cast<std::uint32_t>(walk_.pick(4, 5)) : static_cast<std::uint32_t>(walk_.pick(1, 3));
          for (LayerEnd& e : c.ends) e.layer = c.layer;
        } else if (c.action == Action::ClearLayer) {
          c.layer = static_cast<std::uint32_t>(walk_.pick(1, 5));
        }
        what = "layer";
        break;
      default:
        c.time = Walk::text(walk_.random_time(0, 50));
        what = "moved";
        break;
    }
    const std::string id = c.id;
    const std::string time = c.time;
    set_list(std::move(list), ListChange::Edit, what + " " + id + " (" + time + ")");
  }

  void set_list(std::vector<Cue> list, ListChange change, const std::string& what, bool record = true) {
    note(what);
    if (change == ListChange::OtherShow) {
      history_ = {list};
      undo_at_ = 0;
    } else if (record) {
      history_.resize(undo_at_ + 1);
      history_.push_back(list);
      undo_at_ = history_.size() - 1;
    }
    list_ = list;
    set_engine_cues(rig_.engine, std::move(list), change);
  }

  // ---------------------------------------------------------------- Arena and the check

  // The messages just queued join those not yet due; the worker sends each
  // at its deadline, those due together in the order queued.
  void deliver() {
    for (DelayedOsc& d : rig_.delayed) {
      std::string line = "  " + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                   d.deadline - rig_.pass_time)
                                                   .count()) +
                         " " + d.message.address;
      for (const OscArg& arg : d.message.args) line += " " + render_arg(arg);
      note(line);
      pending_.push_back(std::move(d));
    }
    rig_.delayed.clear();
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const DelayedOsc& a, const DelayedOsc& b) { return a.deadline < b.deadline; });
    for (const std::string& l : rig_.lines) note("  | " + l);
    rig_.lines.clear();
  }

  // Arena takes what is due by now.
  void send_due() {
    auto it = pending_.begin();
    for (; it != pending_.end() && it->deadline <= rig_.pass_time; ++it) arena_.take(it->message);
    pending_.erase(pending_.begin(), it);
  }

  bool armed() const { return rig_.engine.options.armed; }

  // What Arena shows once the messages queued so far are out, against what
  // the list says.
  void compare() {
    const Said said = said_at(list_, t_);
    if (!said.any_due) return;
    Arena after = arena_;
    for (const DelayedOsc& d : pending_) after.take(d.message);
    std::ostringstream wrong;
    for (const auto& [layer, content] : said.layers) {
      if (after.on(layer) != content) {
        wrong << "layer " << layer << ": Arena shows " << text_of(after.on(layer)) << ", the list says "
              << text_of(content) << "\n";
      }
    }
    const std::vector<std::string> listed = playing_cue_ids(rig_.engine);
    if (listed != said.ids) {
      wrong << "the window lists";
      for (const std::string& id : listed) wrong << " " << id;
      wrong << "; the list says";
      for (const std::string& id : said.ids) wrong << " " << id;
      wrong << "\n";
    }
    if (wrong.str().empty()) return;
    std::ostringstream report;
    report << "seed " << seed_ << " at " << Walk::text(t_) << ":\n" << wrong.str() << "the list:\n";
    for (const Cue& c : list_) {
      report << "  " << c.id << " " << c.time << " " << to_text(c.action) << " deck " << c.deck << " layer "
             << c.layer << " column " << c.column << (c.hold ? " hold" : "") << (c.skip ? " skip" : "");
      for (const LayerEnd& e : c.ends) report << " end " << e.layer << "@" << e.time;
      report << "\n";
    }
    const CueEngine& e = rig_.engine;
    report << "the engine: scene " << (e.current_scene ? Walk::text(*e.current_scene) : "none") << ", told";
    for (const SentCue& told : e.told_scene) report << " " << told.id << (told.wiped ? "(wiped)" : "");
    report << "; layers";
    for (const auto& [layer, told] : e.told_layers) {
      report << " " << layer << ":" << told.id << (told.wiped ? "(wiped)" : "") << (told.stale ? "(stale)" : "");
    }
    report << "; playing";
    for (const auto& [layer, p] : e.playing) report << " " << layer << ":" << p.id;
    report << "; ended";
    for (std::uint32_t layer : e.ended_layers) report << " " << layer;
    report << "\nwhat happened (newest last):\n";
    const std::size_t from = trace_.size() > 150 ? trace_.size() - 150 : 0;
    for (std::size_t i = from; i < trace_.size(); ++i) report << trace_[i] << "\n";
    FAIL() << report.str();
  }

  static std::string to_text(Action a) {
    switch (a) {
      case Action::Column:
        return "column";
      case Action::Clip:
        return "clip";
      case Action::ClearLayer:
        return "clearlayer";
      case Action::Clear:
        return "clear";
    }
    return "?";
  }

  void note(std::string line) { trace_.push_back(std::move(line)); }

  Walk walk_;
  unsigned seed_;
  EngineRig rig_;
  Arena arena_;
  std::vector<DelayedOsc> pending_;  // queued, not yet due
  std::vector<Cue> list_;
  std::vector<std::vector<Cue>> history_;
  std::size_t undo_at_ = 0;
  std::vector<std::vector<Cue>> shows_;
  std::uint64_t t_ = 0;
  bool lost_ = false;
  bool cleared_ = false;  // a loss cleared Arena and nothing has sent it all again yet
  std::vector<std::string> trace_;
};

TEST(EngineModelCheck, ArenaShowsWhatTheListSaysAfterEveryChange) {
  LanguageGuard english(Language::English);
  for (unsigned seed = 1; seed <= 600 && !HasFatalFailure(); ++seed) {
    ModelRun run(seed);
    run.run(400);
  }
}

}  // namespace
}  // namespace orvane::test
