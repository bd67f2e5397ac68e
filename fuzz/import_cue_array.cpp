// Cue-list import: any text gives cues or a message; imported cues have no
// zero deck, layer or column, come sorted, and export and import again whole.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "show/cue_list_file.h"

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto cues = import_cue_array(text);
  if (!cues.ok()) {
    if (cues.error().empty()) std::abort();
    return 0;
  }
  for (std::size_t i = 0; i < cues->size(); ++i) {
    const Cue& c = (*cues)[i];
    if (c.deck == 0 || c.layer == 0 || c.column == 0) std::abort();
    if (i > 0 && cue_time_value((*cues)[i - 1]) > cue_time_value(c)) std::abort();
  }
  auto again = import_cue_array(export_cues_json(*cues));
  if (!again.ok() || again->size() != cues->size()) std::abort();
  for (std::size_t i = 0; i < cues->size(); ++i) {
    Cue a = (*cues)[i];
    a.id = (*again)[i].id;
    if (!cue_equal(a, (*again)[i])) std::abort();
  }
  return 0;
}
