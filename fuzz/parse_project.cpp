// Project files: any text gives a show or a message, never a crash; a show
// read once writes out and reads back as the same show.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "project/project_file.h"

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto show = parse_project(text);
  if (!show.ok()) {
    if (show.error().empty()) std::abort();
    return 0;
  }
  const std::string written = serialize_project(*show);
  auto again = parse_project(written);
  if (!again.ok()) std::abort();
  if (show_hash(*again) != show_hash(*show)) std::abort();
  if (serialize_project(*again) != written) std::abort();
  for (std::size_t i = 1; i < show->cues.size(); ++i) {
    if (cue_time_value(show->cues[i - 1]) > cue_time_value(show->cues[i])) std::abort();
  }
  return 0;
}
