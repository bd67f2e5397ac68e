#pragma once

// Proposing cues from the SMPTE clips of one deck: a whole-column cue for the
// first ticked column when its layers start together, a single-clip cue for
// every other clip; and the conversion of Arena's clip times (ms) to
// timecode text.

#include <cstdint>
#include <string>
#include <vector>

#include "arena/clip_timing.h"

namespace orvane::arena {

struct CueGenOptions {
  std::uint32_t fps = 0;      // frame rate; 0 counts as 1
  bool whole_column = false;  // allow the whole-column cue
};

// One proposed cue.
struct GeneratedCue {
  std::string label;       // the clip's name, or the whole-column label
  double time_ms = 0;      // when the cue fires, in ms of timecode
  std::uint32_t layer = 0; // the clip's layer; 0 for a whole-column cue
  std::uint32_t column = 0;
  std::uint8_t kind = 0;   // kPlayWholeColumn or kPlayOneClip
  std::uint8_t ltc = 0;    // timecode input (1 or 2)

  static constexpr std::uint8_t kPlayWholeColumn = 0;
  static constexpr std::uint8_t kPlayOneClip = 1;

  bool operator==(const GeneratedCue&) const = default;
};

// "HH:MM:SS:FF", each field at least two digits, hours not wrapped. The
// frame count is floor(fps × max(ms, 0) / 1000 + 0.1), so a time less than a
// tenth of a frame before the next frame already counts as that frame.
std::string ms_to_timecode(double ms, std::uint32_t fps);

// The cues for the clips of one deck in the ticked columns, ordered by time,
// then whole-column before clip cues, then layer.
std::vector<GeneratedCue> generate_cues_from_clips(const std::vector<ClipTiming>& clips,
                                                   const std::vector<std::uint32_t>& ticked_columns,
                                                   const CueGenOptions& options);

// Filters over clip lists.
bool column_is_ticked(const ClipTiming& clip, const std::vector<std::uint32_t>& ticked_columns);
bool in_column(const ClipTiming& clip, std::uint32_t column);
bool in_layer(const ClipTiming& clip, std::uint32_t layer);

}  // namespace orvane::arena
