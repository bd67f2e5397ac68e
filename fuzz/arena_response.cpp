// Arena's REST response as received: status line, header, chunked body.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "arena/rest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  auto response = orvane::arena::read_arena_response(input);
  if (response.ok() && response->size() > input.size()) std::abort();
  if (!response.ok() && response.error().empty()) std::abort();

  // The chunk decoder alone: its output is made of input bytes only.
  auto decoded = orvane::arena::decode_chunked(input);
  if (decoded.ok() && decoded->size() > input.size()) std::abort();
  return 0;
}
