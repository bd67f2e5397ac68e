#pragma once

// One SMPTE-driven Arena clip with its place on the timecode, as a saved
// composition or a live read gives it.

#include <cstdint>
#include <string>
#include <vector>

namespace orvane::arena {

struct ClipTiming {
  std::string name;          // display name
  double start = 0;          // timecode position where the clip starts (its SMPTE offset), ms
  double end = 0;            // start plus the clip's length, ms
  std::uint32_t deck = 0;    // from 1
  std::uint32_t layer = 0;   // from 1 (1 = bottom)
  std::uint32_t column = 0;  // clip slot, from 1
  std::uint8_t ltc = 0;      // timecode input the clip follows: 1 or 2

  bool operator==(const ClipTiming&) const = default;
};

// A clip found in a composition file is the same record.
using AvcClip = ClipTiming;

// Sorts by deck, then column, then layer, ascending; clips with equal keys
// keep their order.
void sort_clip_timings(std::vector<ClipTiming>& clips);

}  // namespace orvane::arena
