/*
 * Resolves a host with getaddrinfo over IPv4 and IPv6, returning each address with the given port,
 * or the resolver's error text.
 */
#include "platform/name_lookup.h"

#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>
#include <string>

#include "platform/files.h"

namespace orvane::platform {

Result<std::vector<SocketAddr>> look_up_host(std::string_view host, std::uint16_t port) {
  if (host.empty() || host.find('\0') != std::string_view::npos) return fail(std::string(gai_strerror(EAI_NONAME)));
  const std::string name(host);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // One entry per address (without it each comes once per socket type).
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  const int rc = ::getaddrinfo(name.c_str(), nullptr, &hints, &list);
  if (rc != 0) {
    // EAI_SYSTEM means the cause is in errno, so errno's text is reported instead.
    if (rc == EAI_SYSTEM) return fail(system_error_text(errno));
    return fail(std::string(gai_strerror(rc)));
  }
  std::vector<SocketAddr> out;
  for (const addrinfo* a = list; a != nullptr; a = a->ai_next) {
    // Entries that from_raw gives none for are skipped; the resolver's order is kept.
    if (auto address = SocketAddr::from_raw(a->ai_addr, a->ai_addrlen)) out.push_back(address->with_port(port));
  }
  ::freeaddrinfo(list);
  return out;
}

}  // namespace orvane::platform
