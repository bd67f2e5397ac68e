/*
 * POSIX side of UdpSocket. bind opens the socket, restricts IPv6 sockets to IPv6 and then binds.
 * send_to and recv_from each pass a SocketAddr through to_raw or from_raw around a single system
 * call, retrying on EINTR. recv_from bounds its wait with poll against one deadline and reads
 * without blocking, so stale readiness sends it back to waiting.
 */
#include "platform/udp.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/files.h"

namespace orvane {

namespace {

// A system address with its length, in the form sendto and bind take.
struct RawAddr {
  sockaddr_storage storage{};
  socklen_t len = 0;
  const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
};

RawAddr to_raw(const SocketAddr& a) {
  RawAddr raw;
  raw.len = static_cast<socklen_t>(a.to_raw(raw.storage));
  return raw;
}

int as_fd(platform::SocketHandle handle) { return static_cast<int>(handle); }

}  // namespace

Result<UdpSocket> UdpSocket::bind(const SocketAddr& local) {
  const int family = local.is_v6() ? AF_INET6 : AF_INET;
  const int fd = ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (fd < 0) return fail(system_error_text(errno));
  // The socket owns fd from here, so each failed step below closes it.
  UdpSocket sock(platform::SocketHandle{fd}, local.is_v6());
  if (local.is_v6()) {
    const int on = 1;
    // Must be set before bind to take effect.
    if (::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on) != 0) return fail(system_error_text(errno));
  }
  const RawAddr raw = to_raw(local);
  if (::bind(fd, raw.get(), raw.len) != 0) return fail(system_error_text(errno));
  return sock;
}

Result<SocketAddr> UdpSocket::local_addr() const {
  sockaddr_storage storage{};
  socklen_t len = sizeof storage;
  if (::getsockname(as_fd(fd_), reinterpret_cast<sockaddr*>(&storage), &len) != 0) return fail(system_error_text(errno));
  auto addr = SocketAddr::from_raw(reinterpret_cast<const sockaddr*>(&storage), len);
  // A family other than IPv4 or IPv6 is reported as EAFNOSUPPORT.
  if (!addr) return fail(system_error_text(EAFNOSUPPORT));
  return *addr;
}

Status<> UdpSocket::send_to(std::span<const std::uint8_t> bytes, const SocketAddr& to) const {
  // The family mismatch is caught here, before any system call.
  if (to.is_v6() != v6_) return fail(system_error_text(EAFNOSUPPORT));
  const RawAddr raw = to_raw(to);
  for (;;) {
    const ssize_t n = ::sendto(as_fd(fd_), bytes.data(), bytes.size(), 0, raw.get(), raw.len);
    // A UDP send is either whole or fails, so any non-negative count means the datagram was
    // accepted.
    if (n >= 0) return ok();
    if (errno != EINTR) return fail(system_error_text(errno));
  }
}

Result<std::optional<Datagram>> UdpSocket::recv_from(std::span<std::uint8_t> buffer,
                                                     std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    // Rounded up, so 0.4 ms left waits 1 ms instead of polling with 0 and spinning until the
    // deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    pollfd pfd{as_fd(fd_), POLLIN, 0};
    // A negative remainder polls with 0, so a time-out of 0 checks once and returns none.
    const int ready = ::poll(&pfd, 1, static_cast<int>(std::max<std::int64_t>(0, left.count())));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return fail(system_error_text(errno));
    }
    if (ready == 0) {
      // poll may wake a little early; the time-out is never cut short.
      if (std::chrono::steady_clock::now() < deadline) continue;
      return std::optional<Datagram>{};
    }
    sockaddr_storage storage{};
    socklen_t len = sizeof storage;
    // With MSG_DONTWAIT, if the datagram poll saw is already gone, EAGAIN loops back to poll
    // instead of blocking past the deadline.
    const ssize_t n = ::recvfrom(as_fd(fd_), buffer.data(), buffer.size(), MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&storage), &len);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return fail(system_error_text(errno));
    }
    Datagram d;
    d.size = static_cast<std::size_t>(n);
    if (auto from = SocketAddr::from_raw(reinterpret_cast<const sockaddr*>(&storage), len)) d.from = *from;
    return std::optional<Datagram>{d};
  }
}

}  // namespace orvane
