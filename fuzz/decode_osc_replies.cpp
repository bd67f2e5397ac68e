// Fuzzes the reader of Arena's OSC replies: any datagram, nested bundles
// included, must decode without reading outside it, and every reply must
// carry a valid UTF-8 address.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "osc/osc.h"
#include "util/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> packet(data, size);
  const auto replies = orvane::decode_osc_replies(packet);
  // A message takes at least 8 bytes and a bundle element 4 more.
  if (replies.size() > size / 8 + 1) std::abort();
  for (const auto& r : replies) {
    if (!orvane::is_valid_utf8(r.address)) std::abort();
  }
  for (std::size_t pos = 0; pos <= size; pos += 4) {
    if (const auto s = orvane::read_osc_string(packet, pos)) {
      if (s->second <= pos || s->second % 4 != pos % 4 || !orvane::is_valid_utf8(s->first)) std::abort();
    }
  }
  return 0;
}
