// Arena composition saves: the substring scanner and its XML helpers.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "avc/scanner.h"

using namespace orvane::arena;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // Each clip needs a deck, layer and column of at least 1 and an ltc of 1 or 2. Clips come
  // ordered by deck, then column, then layer, and equal keys may repeat.
  const auto clips = scan_avc(text);
  for (std::size_t i = 0; i < clips.size(); ++i) {
    const ClipTiming& c = clips[i];
    if (c.deck < 1 || c.layer < 1 || c.column < 1 || (c.ltc != 1 && c.ltc != 2)) std::abort();
    if (i > 0) {
      const ClipTiming& p = clips[i - 1];
      if (p.deck > c.deck || (p.deck == c.deck && (p.column > c.column || (p.column == c.column && p.layer > c.layer)))) {
        std::abort();
      }
    }
  }

  // The helpers return views into the text they were given.
  const auto inside = [&](std::string_view part) {
    // True when part lies wholly within text's bytes; an empty part at text's end also passes.
    return part.data() >= text.data() && part.data() + part.size() <= text.data() + text.size();
  };
  if (const auto value = xml_attr(text, "value"); value && !inside(*value)) std::abort();
  if (const auto tag = find_xml_tag(text, "Param", "Name")) {
    if (!inside(*tag) || !tag->starts_with("<Param ") || !tag->ends_with(">")) std::abort();
  }
  // Unescaping may keep or shrink the length but never grow it.
  if (xml_unescape(text).size() > text.size()) std::abort();
  return 0;
}
