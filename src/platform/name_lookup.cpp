#include "platform/name_lookup.h"

#include <algorithm>

#include "util/utf8.h"

namespace orvane {

std::optional<SocketAddr> resolve_target(std::string_view host, std::uint16_t port) {
  const std::string_view trimmed = trim_unicode(host);
  if (trimmed.empty() || trimmed.find('\0') != std::string_view::npos) return std::nullopt;
  auto found = platform::look_up_host(trimmed, port);
  if (!found) return std::nullopt;
  // The first IPv4 address, or else the first address of any kind.
  const std::vector<SocketAddr>& list = *found;
  const auto v4 = std::find_if(list.begin(), list.end(), [](const SocketAddr& a) { return !a.is_v6(); });
  if (v4 != list.end()) return *v4;
  if (list.empty()) return std::nullopt;
  return list.front();
}

}  // namespace orvane
