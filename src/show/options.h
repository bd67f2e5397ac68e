#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/reader.h"
#include "json/writer.h"

namespace orvane {

// What happens when timecode is lost.
enum class LossAction : std::uint8_t {
  Nothing = 0,   // send nothing; the picture holds
  ClearAll = 1,  // clear everything with `clearAddress`
  Backup = 2,    // clear everything, then play the backup clip
  Custom = 3,    // send the command text `onLossOsc`
  FreePlay = 4,  // the SMPTE-driven clips play on by themselves
};

// What happens when timecode comes back.
enum class RecoverAction : std::uint8_t {
  Nothing = 0,  // wait for the next cue
  Refire = 1,   // fire again what should be playing now
  Custom = 2,   // send the command text `onRecoverOsc`
};

// Frame-rate setting of a show.
enum class FpsMode : std::uint8_t {
  Auto = 0,  // detected from the incoming timecode
  Fps24 = 1,
  Fps25 = 2,
  Fps30 = 3,
};

// One extra Arena machine that receives every OSC message.
struct Target {
  bool enabled = true;
  std::string host;
  std::uint16_t port = 7000;
  std::string name;

  bool operator==(const Target&) const = default;
};

// Trigger and connection options of a show. Field order is the key order of
// its JSON object.
struct Options {
  bool armed = true;
  std::uint32_t deckDelayMs = 60;
  bool clearBeforeSwitch = false;
  std::string clearAddress = "/composition/disconnectall";
  std::uint32_t lossTimeoutMs = 500;
  std::string onLossOsc;
  std::string onRecoverOsc;
  std::optional<LossAction> lossAction;  // empty = unset (JSON null)
  std::uint32_t backupLayer = 1;
  std::uint32_t backupColumn = 1;
  std::optional<RecoverAction> recoverAction;  // empty = unset (JSON null)
  std::uint16_t restPort = 8080;
  std::uint16_t oscReplyPort = 7001;
  bool keepArenaTransition = false;
  std::int32_t lookaheadFrames = 0;
  std::vector<Target> extraTargets;

  bool operator==(const Options&) const = default;
};

Options default_options();

// The loss action in force: the set one; unset acts as Custom when `onLossOsc`
// is not blank and as Nothing otherwise.
LossAction effective_loss_action(const Options& options);
// The same rule with `recoverAction` and `onRecoverOsc`.
RecoverAction effective_recover_action(const Options& options);

// Label for the operator: "24", "25", "30", or the translated "auto" text.
std::string_view fps_mode_label(FpsMode mode);

// JSON texts: "nothing", "clearAll", ...; "nothing", "refire", "custom";
// "auto", "24", "25", "30".
const char* loss_action_text(LossAction a);
const char* recover_action_text(RecoverAction a);
const char* fps_mode_text(FpsMode m);

// JSON forms.
void write_json(json::Writer& w, const Target& target);
void write_json(json::Writer& w, const Options& options);
void write_fps_mode(json::Writer& w, FpsMode m);

Target read_target(json::Reader& r);
Options read_options(json::Reader& r);
LossAction read_loss_action(json::Reader& r);
RecoverAction read_recover_action(json::Reader& r);
FpsMode read_fps_mode(json::Reader& r);

}  // namespace orvane
