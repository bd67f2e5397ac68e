#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/reader.h"
#include "json/value.h"
#include "json/writer.h"
#include "util/result.h"

namespace orvane {

// What a cue does.
enum class Action : std::uint8_t {
  Column = 0,      // play column `column` of the deck
  Clip = 1,        // play the clip in slot `column` of layer `layer`
  ClearLayer = 2,  // clear layer `layer`
  Clear = 3,       // clear everything
};

// JSON text of an action: "column", "clip", "clearlayer", "clear".
const char* action_text(Action a);

// One per-layer end time: at `time` the layer is cleared. A blank time means no end.
struct LayerEnd {
  std::uint32_t layer = 0;
  std::string time;

  bool operator==(const LayerEnd&) const = default;
};

// One cue of the show. Field order is the key order of its JSON object.
struct Cue {
  std::string id;
  std::string num;
  bool locked = false;
  bool skip = false;
  std::uint8_t color = 0;
  std::string time = "00:00:00:00";
  Action action = Action::Column;
  std::uint32_t deck = 1;
  std::string deckName;
  std::uint32_t layer = 1;
  bool hold = false;
  std::uint32_t column = 1;
  std::string label;
  std::vector<LayerEnd> ends;
  float fadeIn = 0;
  float fadeOut = 0;
  std::uint8_t ltc = 1;
};

// A fresh cue id: nanoseconds since 1970, "-", a process-wide counter.
std::string new_cue_id();
// A cue with every default and a fresh id.
Cue new_cue();

// Keeps the first cue of each id and gives every later cue with an id used
// before it a fresh id; the count of cues that got one. Two cues sharing an
// id cannot be told apart by the table, the undo keys or the worker.
std::size_t make_cue_ids_unique(std::vector<Cue>& cues);

// Field-by-field equality of two lists of `count` cues (the caller compares
// lengths). Fades compare as floats: 0 equals -0, NaN equals nothing.
bool cues_equal(const std::vector<Cue>& a, const std::vector<Cue>& b, std::size_t count);
bool cue_equal(const Cue& a, const Cue& b);

// The timecode input the cue follows, counted from 0: 1 (LTC 2) for `ltc` 2,
// 0 (LTC 1) for every other value. The worker fires the cue from this input
// and the cue table shows it, so both read the value here.
std::size_t cue_input(const Cue& cue);

// Layers the cue acts on, with 0 read as 1.
std::vector<std::uint32_t> cue_layers(const Cue& cue);

// Which values of a cue its action uses when it fires; the others are kept
// (the cue table hides them, so that switching back brings them back) but
// never change what is sent. A fade-in: a clip always, a column only on the
// layers of its end times. A fade-out: a layer clear (it clears with that
// fade), and a column or clip whose end time clears a layer (a clip's own
// layer only). Hold: a clip only.
bool cue_uses_fade_in(const Cue& cue);
bool cue_uses_fade_out(const Cue& cue);
bool cue_holds(const Cue& cue);

// End time of the cue's own layer, untrimmed; none when absent or blank.
std::optional<std::string> layer_end_time(const Cue& cue);

// Time value of the cue's time, or the largest value when it does not parse.
std::uint64_t cue_time_value(const Cue& cue);

// Stable sort by cue_time_value; unparsable times last in their order.
void sort_cues(std::vector<Cue>& cues);

// JSON forms.
void write_json(json::Writer& w, const LayerEnd& end);
void write_json(json::Writer& w, const Cue& cue);
void write_json(json::Writer& w, const std::vector<Cue>& cues);
void write_action(json::Writer& w, Action a);

LayerEnd read_layer_end(json::Reader& r);
Cue read_cue(json::Reader& r);
std::vector<Cue> read_cue_list(json::Reader& r);
Action read_action(json::Reader& r);

}  // namespace orvane
