#pragma once

// List operations shared by several panels: texts for the big timecode
// display, end-time comparisons, cues made from generated entries and the
// short texts of decks, clips and layer ends. No drawing here.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "arena/clip_timing.h"
#include "arena/composition.h"
#include "arena/generate.h"
#include "show/cue.h"
#include "worker/commands.h"

namespace orvane {

// The largest time value among the end times that parse as a timecode, or
// `floor` when none is larger. Unparsable entries count as absent.
std::int64_t latest_end_value(const std::vector<LayerEnd>& ends, std::int64_t floor);

// The largest of `first` and `texts` in byte order. On timecode texts of two
// digits per field this is the latest time.
std::string max_text(const std::vector<std::string>& texts, std::string first);

// A new cue firing a generated entry: a fresh unique id, `num` the running
// `number` (which is then incremented), the time at `fps` (0 counts as 1),
// layer at least 1, ltc 1 or 2, the deck and batch colour of the window;
// everything else as in a new cue.
Cue cue_from_generated(const arena::GeneratedCue& entry, std::uint64_t& number, std::uint32_t fps,
                       std::uint32_t deck, const std::string& deck_name, std::uint8_t colour);

// "{number} {name}" for each deck, in order.
std::vector<std::string> deck_pair_texts(const std::vector<arena::ArenaDeck>& decks);

// The translated "Layer {} ends {}" line for each layer end, in order.
std::vector<std::string> layer_end_lines(const std::vector<LayerEnd>& ends);

// "L{layer} {name}" for each clip, in order.
std::vector<std::string> clip_tag_texts(const std::vector<arena::ClipTiming>& clips);

// The smallest of `first` and the entries, ordered by the first value, then
// the second.
std::pair<std::int64_t, std::int32_t> earliest_entry(
    const std::vector<std::pair<std::int64_t, std::int32_t>>& entries, std::pair<std::int64_t, std::int32_t> first);

// How a timecode of the big display is coloured.
enum class TimecodeTone : std::uint8_t {
  Live,  // the input is running (or waiting) and has a timecode
  Lost,  // frames stopped; the last timecode is still shown
  Idle,  // no timecode, or the display is hidden
};

struct TimecodeDisplay {
  std::string text;
  TimecodeTone tone = TimecodeTone::Idle;

  bool operator==(const TimecodeDisplay&) const = default;
};

// One entry per timecode input below `count` (at most two): the input's last
// timecode ("HH:MM:SS:FF", ";" before the frames for drop frame) when `shown`
// and the input has one, else "--:--:--:--" in the idle tone.
std::vector<TimecodeDisplay> timecode_displays(const WorkerStatus& status, std::size_t count, bool shown);

}  // namespace orvane
