#pragma once

// Host names to addresses through the system's resolver.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/udp.h"
#include "util/result.h"

namespace orvane::platform {

// The addresses of `host` (a name, or an IPv4 or IPv6 literal), IPv4 and
// IPv6 alike, in the resolver's order, each with `port`. Blocks while the
// system resolves. The error is the resolver's text; a host that is empty or
// holds a NUL byte is no name (the resolver would read only its start).
Result<std::vector<SocketAddr>> look_up_host(std::string_view host, std::uint16_t port);

}  // namespace orvane::platform

namespace orvane {

// The host (trimmed of white space) resolved by the system with the port:
// the first IPv4 address when there is one, else the first address. None
// when resolution fails or yields nothing. Blocks while the system resolves.
std::optional<SocketAddr> resolve_target(std::string_view host, std::uint16_t port);

}  // namespace orvane
