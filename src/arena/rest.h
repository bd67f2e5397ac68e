#pragma once

// The client of Arena's web-server REST interface: one blocking HTTP/1.1 GET
// of the composition, written by hand over a plain TCP connection.

#include <cstdint>
#include <string>
#include <string_view>

#include "util/result.h"

namespace orvane::arena {

// Fetches the composition document from host:port (the host as the user
// typed it; white space around it is dropped). The result is the response
// body, de-chunked when the response was chunked, or one message in the
// current UI language. Every call opens and closes its own connection.
Result<std::string> http_get_arena(std::string_view host, std::uint16_t port);

// Reads a whole response as received (at most the response cap): the status
// must be 200; the body after the header, de-chunked when the header says
// so. Errors are messages in the current UI language.
Result<std::string> read_arena_response(std::string_view response);

// Decodes a chunked-transfer body; the data of every chunk up to the
// zero-size chunk, concatenated.
Result<std::string> decode_chunked(std::string_view body);

}  // namespace orvane::arena
