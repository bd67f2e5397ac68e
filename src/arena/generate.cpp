/*
 * Turns the start times of Arena clips into proposed cues and timecode text.
 * generate_cues_from_clips keeps the clips of the ticked columns and sorts them by start, using a
 * total order on doubles so that NaN and signed zeros sort consistently. It may fold the lowest
 * ticked column into one whole-column cue, then sorts the cues by time, kind and layer.
 * ms_to_timecode counts whole frames through saturating_count, so negative, NaN or huge times
 * still give text.
 */
#include "arena/generate.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>

#include "i18n/messages.h"

namespace orvane::arena {

namespace {

// IEEE 754 total ordering: -NaN < -inf < … < -0 < +0 < … < +inf < +NaN.
std::int64_t total_order_key(double x) {
  std::int64_t bits = std::bit_cast<std::int64_t>(x);
  // bits >> 63 is all ones for a negative value and 0 otherwise; shifted as unsigned by one, it
  // becomes a mask of every bit but the sign. Negative values get their 63 value bits inverted and
  // positives stay, so larger magnitudes sort lower; -0.0 maps to -1 and +0.0 to 0.
  bits ^= static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
  return bits;
}

bool total_less(double a, double b) { return total_order_key(a) < total_order_key(b); }

// A non-negative count; NaN and negative values give 0, too large values the
// largest count.
std::uint64_t saturating_count(double x) {
  // Written as !(x > 0) so that NaN, which fails every comparison, falls into the 0 case with the
  // negatives.
  if (!(x > 0)) return 0;
  // 2^64 is the first value past the largest std::uint64_t, where the conversion below would be
  // undefined.
  if (x >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(x);
}

}  // namespace

std::string ms_to_timecode(double ms, std::uint32_t fps) {
  const std::uint64_t f = fps == 0 ? 1 : fps;
  const double clamped = std::fmax(ms, 0.0);
  // Example at 25 fps and 3723040 ms: 93076.1 floors to 93076 frames, which is frame 1 of second
  // 3723, printed 01:02:03:01. std::fmax returns 0 for a NaN ms.
  const std::uint64_t total = saturating_count(std::floor(static_cast<double>(f) * clamped / 1000.0 + 0.1));
  const std::uint64_t frames = total % f;
  const std::uint64_t s = total / f;
  // 96 bytes hold four 20-digit fields, three colons and the terminator.
  char text[96];
  std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu:%02llu", static_cast<unsigned long long>(s / 3600),
                static_cast<unsigned long long>((s / 60) % 60), static_cast<unsigned long long>(s % 60),
                static_cast<unsigned long long>(frames));
  return text;
}

bool column_is_ticked(const ClipTiming& clip, const std::vector<std::uint32_t>& ticked_columns) {
  return std::find(ticked_columns.begin(), ticked_columns.end(), clip.column) != ticked_columns.end();
}

bool in_column(const ClipTiming& clip, std::uint32_t column) { return clip.column == column; }

bool in_layer(const ClipTiming& clip, std::uint32_t layer) { return clip.layer == layer; }

std::vector<GeneratedCue> generate_cues_from_clips(const std::vector<ClipTiming>& clips,
                                                   const std::vector<std::uint32_t>& ticked_columns,
                                                   const CueGenOptions& options) {
  std::vector<const ClipTiming*> selected;
  for (const ClipTiming& clip : clips) {
    if (column_is_ticked(clip, ticked_columns)) selected.push_back(&clip);
  }
  // No ticked clip means no leading column, and front() below needs a non-empty selection.
  if (selected.empty()) return {};
  std::stable_sort(selected.begin(), selected.end(),
                   [](const ClipTiming* a, const ClipTiming* b) { return total_less(a->start, b->start); });

  // Only the lowest ticked column that actually holds a clip may become a whole-column cue.
  std::uint32_t first = selected.front()->column;
  for (const ClipTiming* clip : selected) first = std::min(first, clip->column);
  // The selection is sorted by start, so the first clip of column `first`
  // holds the earliest start there.
  const ClipTiming* leader = *std::find_if(selected.begin(), selected.end(),
                                           [&](const ClipTiming* c) { return in_column(*c, first); });
  const double earliest = leader->start;
  const double frame = 1000.0 / static_cast<double>(options.fps == 0 ? 1 : options.fps);

  bool whole = options.whole_column;
  if (whole) {
    for (const ClipTiming* clip : selected) {
      if (!in_column(*clip, first)) continue;
      // At 25 fps one frame is 40 ms, so starts 1000 and 1039.9 fold together while 1040 does not;
      // a different timecode input or a NaN start also cancels the whole-column cue.
      if (!(clip->start - earliest < frame) || clip->ltc != leader->ltc) {
        whole = false;
        break;
      }
    }
  }

  std::vector<GeneratedCue> cues;
  cues.reserve(selected.size() + 1);
  if (whole) {
    cues.push_back(GeneratedCue{tr_format_whole_column_label(first), earliest, 0, first,
                                GeneratedCue::kPlayWholeColumn, leader->ltc});
  }
  for (const ClipTiming* clip : selected) {
    // Clips of the folded column are already covered by the whole-column cue.
    if (whole && in_column(*clip, first)) continue;
    cues.push_back(
        GeneratedCue{clip->name, clip->start, clip->layer, clip->column, GeneratedCue::kPlayOneClip, clip->ltc});
  }
  // On equal times kPlayWholeColumn (0) sorts before kPlayOneClip (1), then lower layers first;
  // the stable sort keeps start order for full ties.
  std::stable_sort(cues.begin(), cues.end(), [](const GeneratedCue& a, const GeneratedCue& b) {
    if (total_order_key(a.time_ms) != total_order_key(b.time_ms)) return total_less(a.time_ms, b.time_ms);
    if (a.kind != b.kind) return a.kind < b.kind;
    return a.layer < b.layer;
  });
  return cues;
}

}  // namespace orvane::arena
