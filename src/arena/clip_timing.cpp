/*
 * Orders clip timings by comparing (deck, column, layer) tuples, e.g. (1,2,1) before (1,2,3)
 * before (2,1,1).
 */
#include "arena/clip_timing.h"

#include <algorithm>
#include <tuple>

namespace orvane::arena {

void sort_clip_timings(std::vector<ClipTiming>& clips) {
  std::stable_sort(clips.begin(), clips.end(), [](const ClipTiming& a, const ClipTiming& b) {
    return std::tie(a.deck, a.column, a.layer) < std::tie(b.deck, b.column, b.layer);
  });
}

}  // namespace orvane::arena
