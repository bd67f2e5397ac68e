#include "platform/name_lookup.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <climits>
#include <optional>
#include <string>

#include "platform/paths_windows.h"
#include "platform/socket_handle.h"
#include "util/utf8.h"

namespace orvane::platform {

namespace {

// The name in UTF-16 for the wide resolver (international names too); none
// when it is not valid UTF-8.
std::optional<std::wstring> wide_name(std::string_view utf8) {
  if (!is_valid_utf8(utf8)) return std::nullopt;
  return wide_text(utf8);
}

}  // namespace

Result<std::vector<SocketAddr>> look_up_host(std::string_view host, std::uint16_t port) {
  // Windows reads an empty name as this machine's own addresses; here it is
  // no name, as elsewhere.
  if (host.empty() || host.find('\0') != std::string_view::npos) return fail(socket_error_text(WSAHOST_NOT_FOUND));
  if (const int started = start_socket_library(); started != 0) return fail(socket_error_text(started));
  const std::optional<std::wstring> name = wide_name(host);
  if (!name) return fail(socket_error_text(WSAHOST_NOT_FOUND));
  ADDRINFOW hints{};
  hints.ai_family = AF_UNSPEC;
  // One entry per address (without it each comes once per socket type).
  hints.ai_socktype = SOCK_STREAM;
  ADDRINFOW* list = nullptr;
  const int rc = ::GetAddrInfoW(name->c_str(), nullptr, &hints, &list);
  if (rc != 0) return fail(socket_error_text(rc));
  std::vector<SocketAddr> out;
  for (const ADDRINFOW* a = list; a != nullptr; a = a->ai_next) {
    if (auto address = SocketAddr::from_raw(a->ai_addr, a->ai_addrlen)) out.push_back(address->with_port(port));
  }
  ::FreeAddrInfoW(list);
  return out;
}

}  // namespace orvane::platform
