// find_ttc_face on any bytes with a few names: no crash, no read past the end,
// and a face it reports is one the collection lists.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

#include "theme/font_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const unsigned char> bytes(data, size);
  const bool collection = size >= 4 && std::memcmp(data, "ttcf", 4) == 0;
  std::uint32_t faces = 0;
  if (size >= 12) faces = (std::uint32_t{data[8]} << 24) | (data[9] << 16) | (data[10] << 8) | data[11];
  for (const std::string_view name : {"", "Noto Sans CJK TC", "Caf\xC3\xA9", "\xF0\x9F\x98\x80", "Bold"}) {
    const auto face = orvane::find_ttc_face(bytes, name);
    if (!face) {
      if (!collection) std::abort();
      continue;
    }
    if (!collection ? *face != 0 : (*face < 0 || static_cast<std::uint32_t>(*face) >= faces)) std::abort();
  }
  return 0;
}
