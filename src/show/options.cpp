/*
 * Converts a show's trigger options and extra OSC targets to and from JSON, and works out the loss
 * and recover actions that are in force. Each enum is written as the text at its numeric value in
 * one table and read back as the index that the same table yields, so one table serves both
 * directions. Readers start from the struct defaults, so a missing key keeps its default, and
 * unknown keys are skipped. Each recognised key is marked in a SeenFields record by its own index.
 * An unset loss or recover action is written as null and read back as unset, so
 * effective_loss_action and effective_recover_action still decide it from the command texts.
 */
#include "show/options.h"

#include <array>
#include <string_view>

#include "i18n/tr.h"
#include "util/utf8.h"

namespace orvane {

namespace {

// Each table follows the enum's numbering: entry i is the JSON text of value i, so reordering or
// inserting entries changes which action a saved file means.
constexpr std::array<std::string_view, 5> kLossNames = {"nothing", "clearAll", "backup", "custom", "freePlay"};
constexpr std::array<std::string_view, 3> kRecoverNames = {"nothing", "refire", "custom"};
constexpr std::array<std::string_view, 4> kFpsNames = {"auto", "24", "25", "30"};

bool blank(const std::string& s) { return trim_unicode(s).empty(); }

}  // namespace

Options default_options() { return Options{}; }

// An explicit action wins. For an unset one, a command text of only white space counts as none:
// onLossOsc "  " gives Nothing, while "/composition/clear" gives Custom.
LossAction effective_loss_action(const Options& o) {
  if (o.lossAction) return *o.lossAction;
  return blank(o.onLossOsc) ? LossAction::Nothing : LossAction::Custom;
}

RecoverAction effective_recover_action(const Options& o) {
  if (o.recoverAction) return *o.recoverAction;
  return blank(o.onRecoverOsc) ? RecoverAction::Nothing : RecoverAction::Custom;
}

// Auto, and any value outside the enum, fall through to the translated label.
std::string_view fps_mode_label(FpsMode mode) {
  switch (mode) {
    case FpsMode::Fps24: return "24";
    case FpsMode::Fps25: return "25";
    case FpsMode::Fps30: return "30";
    case FpsMode::Auto: break;
  }
  return tr("自動偵測", "Auto detect");
}

// A value past the table's end yields "nothing" instead of reading out of range. Each entry views
// a whole string literal, so data() ends with a null character.
const char* loss_action_text(LossAction a) {
  const auto i = static_cast<std::size_t>(a);
  return i < kLossNames.size() ? kLossNames[i].data() : "nothing";
}

const char* recover_action_text(RecoverAction a) {
  const auto i = static_cast<std::size_t>(a);
  return i < kRecoverNames.size() ? kRecoverNames[i].data() : "nothing";
}

const char* fps_mode_text(FpsMode m) {
  const auto i = static_cast<std::size_t>(m);
  return i < kFpsNames.size() ? kFpsNames[i].data() : "auto";
}

void write_fps_mode(json::Writer& w, FpsMode m) { w.string(fps_mode_text(m)); }

void write_json(json::Writer& w, const Target& t) {
  w.begin_object();
  w.key("enabled");
  w.boolean(t.enabled);
  w.key("host");
  w.string(t.host);
  w.key("port");
  w.u64(t.port);
  w.key("name");
  w.string(t.name);
  w.end_object();
}

void write_json(json::Writer& w, const Options& o) {
  w.begin_object();
  w.key("armed");
  w.boolean(o.armed);
  w.key("deckDelayMs");
  w.u64(o.deckDelayMs);
  w.key("clearBeforeSwitch");
  w.boolean(o.clearBeforeSwitch);
  w.key("clearAddress");
  w.string(o.clearAddress);
  w.key("lossTimeoutMs");
  w.u64(o.lossTimeoutMs);
  w.key("onLossOsc");
  w.string(o.onLossOsc);
  w.key("onRecoverOsc");
  w.string(o.onRecoverOsc);
  // Unset is written as null rather than as the effective action, so a later reader still derives
  // it from onLossOsc.
  w.key("lossAction");
  if (o.lossAction) {
    w.string(loss_action_text(*o.lossAction));
  } else {
    w.null();
  }
  w.key("backupLayer");
  w.u64(o.backupLayer);
  w.key("backupColumn");
  w.u64(o.backupColumn);
  w.key("recoverAction");
  if (o.recoverAction) {
    w.string(recover_action_text(*o.recoverAction));
  } else {
    w.null();
  }
  w.key("restPort");
  w.u64(o.restPort);
  w.key("oscReplyPort");
  w.u64(o.oscReplyPort);
  w.key("keepArenaTransition");
  w.boolean(o.keepArenaTransition);
  w.key("lookaheadFrames");
  w.i64(o.lookaheadFrames);
  w.key("extraTargets");
  w.begin_array();
  for (const Target& t : o.extraTargets) write_json(w, t);
  w.end_array();
  w.end_object();
}

// The index that read_enum yields from the table is cast straight back to the enum, so this relies
// on the table order above.
LossAction read_loss_action(json::Reader& r) { return static_cast<LossAction>(r.read_enum(kLossNames)); }

RecoverAction read_recover_action(json::Reader& r) {
  return static_cast<RecoverAction>(r.read_enum(kRecoverNames));
}

FpsMode read_fps_mode(json::Reader& r) { return static_cast<FpsMode>(r.read_enum(kFpsNames)); }

Target read_target(json::Reader& r) {
  Target t;
  json::SeenFields seen;
  // Starts from a default Target, so a missing key keeps enabled true and port 7000; keys other
  // than these four are skipped.
  r.read_object("struct Target", [&](std::string_view key) {
    if (key == "enabled") {
      seen.mark(r, 0, key);
      t.enabled = r.read_bool();
    } else if (key == "host") {
      seen.mark(r, 1, key);
      t.host = r.read_string();
    } else if (key == "port") {
      seen.mark(r, 2, key);
      t.port = r.read_u16();
    } else if (key == "name") {
      seen.mark(r, 3, key);
      t.name = r.read_string();
    } else {
      r.skip();
    }
  });
  return t;
}

Options read_options(json::Reader& r) {
  Options o = default_options();
  json::SeenFields seen;
  // One index per field, used here only to tell the fields apart in `seen`; the order of keys in
  // the JSON does not matter.
  enum : unsigned { kArmed, kDeckDelay, kClearBefore, kClearAddress, kLossTimeout, kOnLoss, kOnRecover, kLossAction,
                    kBackupLayer, kBackupColumn, kRecoverAction, kRestPort, kReplyPort, kKeepTransition, kLookahead,
                    kTargets };
  r.read_object("struct Options", [&](std::string_view key) {
    if (key == "armed") {
      seen.mark(r, kArmed, key);
      o.armed = r.read_bool();
    } else if (key == "deckDelayMs") {
      seen.mark(r, kDeckDelay, key);
      o.deckDelayMs = r.read_u32();
    } else if (key == "clearBeforeSwitch") {
      seen.mark(r, kClearBefore, key);
      o.clearBeforeSwitch = r.read_bool();
    } else if (key == "clearAddress") {
      seen.mark(r, kClearAddress, key);
      o.clearAddress = r.read_string();
    } else if (key == "lossTimeoutMs") {
      seen.mark(r, kLossTimeout, key);
      o.lossTimeoutMs = r.read_u32();
    } else if (key == "onLossOsc") {
      seen.mark(r, kOnLoss, key);
      o.onLossOsc = r.read_string();
    } else if (key == "onRecoverOsc") {
      seen.mark(r, kOnRecover, key);
      o.onRecoverOsc = r.read_string();
    } else if (key == "lossAction") {
      seen.mark(r, kLossAction, key);
      // A null value leaves the action unset; any other value is read as one of kLossNames' texts.
      if (r.read_null()) {
        o.lossAction.reset();
      } else {
        o.lossAction = read_loss_action(r);
      }
    } else if (key == "backupLayer") {
      seen.mark(r, kBackupLayer, key);
      o.backupLayer = r.read_u32();
    } else if (key == "backupColumn") {
      seen.mark(r, kBackupColumn, key);
      o.backupColumn = r.read_u32();
    } else if (key == "recoverAction") {
      seen.mark(r, kRecoverAction, key);
      if (r.read_null()) {
        o.recoverAction.reset();
      } else {
        o.recoverAction = read_recover_action(r);
      }
    } else if (key == "restPort") {
      seen.mark(r, kRestPort, key);
      o.restPort = r.read_u16();
    } else if (key == "oscReplyPort") {
      seen.mark(r, kReplyPort, key);
      o.oscReplyPort = r.read_u16();
    } else if (key == "keepArenaTransition") {
      seen.mark(r, kKeepTransition, key);
      o.keepArenaTransition = r.read_bool();
    } else if (key == "lookaheadFrames") {
      seen.mark(r, kLookahead, key);
      o.lookaheadFrames = r.read_i32();
    } else if (key == "extraTargets") {
      seen.mark(r, kTargets, key);
      // The array read here replaces the list instead of adding to it, and each element is read
      // with read_target.
      o.extraTargets.clear();
      r.read_array("a sequence", [&] { o.extraTargets.push_back(read_target(r)); });
    } else {
      r.skip();
    }
  });
  return o;
}

}  // namespace orvane
