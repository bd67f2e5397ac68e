// Arena's composition document: the deck list and the three clip walkers.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "arena/composition.h"

using namespace orvane::arena;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);

  auto decks = parse_decks(body);
  if (decks.ok()) {
    for (std::size_t i = 0; i < decks->size(); ++i) {
      if ((*decks)[i].number != i + 1) std::abort();
    }
    duplicate_names(*decks);
  }

  const auto infos = collect_smpte_clips(body);
  const auto names = collect_smpte_clip_names(body);
  const auto refs = collect_connected_smpte_clips(body);
  // Every clip Arena plays on SMPTE is an SMPTE clip of the composition, and
  // every exact SMPTE clip is also listed by name.
  for (const SmpteClipRef& r : refs) {
    if (r.layer < 1 || r.clip < 1 || (r.ltc != 1 && r.ltc != 2)) std::abort();
    const bool found = std::any_of(infos.begin(), infos.end(), [&](const SmpteClipInfo& i) {
      return static_cast<std::int32_t>(i.layer) == r.layer && static_cast<std::int32_t>(i.clip) == r.clip &&
             i.ltc == r.ltc;
    });
    if (!found) std::abort();
  }
  for (const SmpteClipInfo& i : infos) {
    if (i.rest_duration_ms && !(*i.rest_duration_ms > 0)) std::abort();
    const bool found = std::any_of(names.begin(), names.end(), [&](const ArenaSmpteClip& n) {
      return n.layer == i.layer && n.clip == i.clip && n.name == i.name;
    });
    if (!found) std::abort();
  }
  return 0;
}
