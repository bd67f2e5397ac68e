#include "platform/udp.h"

#include <winsock2.h>
#include <mswsock.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>
#include <utility>

namespace orvane {

namespace {

using platform::socket_error_text;

SOCKET as_socket(platform::SocketHandle handle) { return static_cast<SOCKET>(handle); }

std::string last_error_text() { return socket_error_text(::WSAGetLastError()); }

// The most bytes one call takes.
int call_size(std::size_t size) { return static_cast<int>(std::min<std::size_t>(size, INT_MAX)); }

}  // namespace

Result<UdpSocket> UdpSocket::bind(const SocketAddr& local) {
  const int family = local.is_v6() ? AF_INET6 : AF_INET;
  const platform::SocketHandle handle = platform::open_socket(family, SOCK_DGRAM, IPPROTO_UDP);
  if (handle == platform::kNoSocket) return fail(last_error_text());
  UdpSocket sock(handle, local.is_v6());
  const SOCKET s = as_socket(handle);

  // Nobody binds over this address while the socket holds it (Windows would
  // otherwise let another program take a port in use by asking to reuse it).
  const BOOL on = TRUE;
  (void)::setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
  if (local.is_v6() &&
      ::setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&on), sizeof on) != 0) {
    return fail(last_error_text());
  }
  // A datagram sent to a port nobody listens on must not make the next
  // receive fail (Windows reports the peer's "port unreachable" there).
  BOOL report_reset = FALSE;
  DWORD returned = 0;
  (void)::WSAIoctl(s, SIO_UDP_CONNRESET, &report_reset, sizeof report_reset, nullptr, 0, &returned, nullptr,
                   nullptr);
  // Receives never block once a wait says a datagram is there; sends wait
  // for room themselves.
  u_long non_blocking = 1;
  if (::ioctlsocket(s, FIONBIO, &non_blocking) != 0) return fail(last_error_text());

  sockaddr_storage raw{};
  const std::size_t raw_len = local.to_raw(raw);
  if (::bind(s, reinterpret_cast<const sockaddr*>(&raw), static_cast<int>(raw_len)) != 0) {
    return fail(last_error_text());
  }
  return sock;
}

Result<SocketAddr> UdpSocket::local_addr() const {
  sockaddr_storage storage{};
  int len = sizeof storage;
  if (::getsockname(as_socket(fd_), reinterpret_cast<sockaddr*>(&storage), &len) != 0) return fail(last_error_text());
  auto addr = SocketAddr::from_raw(reinterpret_cast<const sockaddr*>(&storage), static_cast<std::size_t>(len));
  if (!addr) return fail(socket_error_text(WSAEAFNOSUPPORT));
  return *addr;
}

Status<> UdpSocket::send_to(std::span<const std::uint8_t> bytes, const SocketAddr& to) const {
  if (to.is_v6() != v6_) return fail(socket_error_text(WSAEAFNOSUPPORT));
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return fail(socket_error_text(WSAEMSGSIZE));
  sockaddr_storage raw{};
  const int raw_len = static_cast<int>(to.to_raw(raw));
  for (;;) {
    const int n = ::sendto(as_socket(fd_), reinterpret_cast<const char*>(bytes.data()), call_size(bytes.size()), 0,
                           reinterpret_cast<const sockaddr*>(&raw), raw_len);
    if (n != SOCKET_ERROR) return ok();
    const int error = ::WSAGetLastError();
    if (error != WSAEWOULDBLOCK && error != WSAEINTR) return fail(socket_error_text(error));
    // The socket does not block: wait until the system takes the datagram,
    // as a blocking send would.
    WSAPOLLFD p{as_socket(fd_), POLLWRNORM, 0};
    if (::WSAPoll(&p, 1, -1) == SOCKET_ERROR) return fail(last_error_text());
  }
}

Result<std::optional<Datagram>> UdpSocket::recv_from(std::span<std::uint8_t> buffer,
                                                     std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    WSAPOLLFD pfd{as_socket(fd_), POLLRDNORM, 0};
    const int wait = static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, INT_MAX));
    const int ready = ::WSAPoll(&pfd, 1, wait);
    if (ready == SOCKET_ERROR) {
      if (::WSAGetLastError() == WSAEINTR) continue;
      return fail(last_error_text());
    }
    if (ready == 0) {
      // The wait may end a little early; the time-out is never cut short.
      if (std::chrono::steady_clock::now() < deadline) continue;
      return std::optional<Datagram>{};
    }
    sockaddr_storage storage{};
    int len = sizeof storage;
    const int n = ::recvfrom(as_socket(fd_), reinterpret_cast<char*>(buffer.data()), call_size(buffer.size()), 0,
                             reinterpret_cast<sockaddr*>(&storage), &len);
    std::size_t size = 0;
    if (n == SOCKET_ERROR) {
      const int error = ::WSAGetLastError();
      // A datagram longer than the buffer arrives cut to it, as elsewhere.
      if (error == WSAEMSGSIZE) {
        size = std::min<std::size_t>(buffer.size(), INT_MAX);
      } else if (error == WSAEWOULDBLOCK || error == WSAEINTR || error == WSAECONNRESET || error == WSAENETRESET) {
        // Nothing there after all, or the report of an earlier send that
        // went nowhere: keep waiting.
        continue;
      } else {
        return fail(socket_error_text(error));
      }
    } else {
      size = static_cast<std::size_t>(n);
    }
    Datagram d;
    d.size = size;
    if (auto from = SocketAddr::from_raw(reinterpret_cast<const sockaddr*>(&storage), static_cast<std::size_t>(len))) {
      d.from = *from;
    }
    return std::optional<Datagram>{d};
  }
}

}  // namespace orvane
