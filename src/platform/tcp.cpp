#include "platform/tcp.h"

#include "platform/name_lookup.h"

namespace orvane::platform {

Result<std::vector<SocketAddress>> resolve_tcp(const std::string& host, std::uint16_t port) {
  return look_up_host(host, port);
}

}  // namespace orvane::platform
