// The settings file reader: any text gives a record or a positioned message;
// a record read once writes out and reads back to the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "show/settings.h"

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto settings = settings_from_json(text);
  if (!settings.ok()) {
    if (settings.error().message.empty() || settings.error().line == 0) std::abort();
    return 0;
  }
  // Paths come from JSON strings, which are valid UTF-8: writing cannot fail.
  auto written = settings_to_json(*settings);
  if (!written.ok()) std::abort();
  auto again = settings_from_json(*written);
  if (!again.ok()) std::abort();
  auto rewritten = settings_to_json(*again);
  if (!rewritten.ok() || *rewritten != *written) std::abort();
  return 0;
}
