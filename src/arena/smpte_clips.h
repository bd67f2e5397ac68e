#pragma once

// The clips Arena is playing under SMPTE control right now, as the
// keep-playing thread reads them when timecode is lost.

#include <cstdint>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace orvane::arena {

// One Arena clip driven by SMPTE timecode: its layer and clip slot (both
// counted from 1, as in "/composition/layers/{layer}/clips/{clip}/...") and
// its timecode input (1 or 2).
struct SmpteClipRef {
  std::int32_t layer = 0;
  std::int32_t clip = 0;
  std::uint8_t ltc = 0;

  bool operator==(const SmpteClipRef&) const = default;
};

// Reads the composition from Arena's REST interface at host:port and lists
// the SMPTE clips Arena is playing now, layer by layer, slot by slot. Blocks
// for at most the REST time-outs. A failed read gives its message (in the UI
// language); a body that is not a composition gives an empty list.
Result<std::vector<SmpteClipRef>> fetch_connected_smpte_clips(std::string_view host, std::uint16_t port);

// The same walk over a body already read.
std::vector<SmpteClipRef> collect_connected_smpte_clips(std::string_view body);

}  // namespace orvane::arena
